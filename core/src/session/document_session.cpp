/*
 * Builds the starting session by moving in the identifiers and giving the session and its cache
 * the same window and page count.
 */
#include "session/document_session.hpp"

#include <utility>

namespace inkwarden::session {

DocumentSession make_session(ids::DocumentId document_id, ids::DeviceId device_id, ids::SessionId session_id,
                             std::uint32_t page_count, std::uint32_t window) {
    DocumentSession session;
    session.document_id = std::move(document_id);
    session.device_id = std::move(device_id);
    session.session_id = std::move(session_id);
    session.page_count = page_count;
    session.window = window;
    // The new cache is centred on 1, matching the default current_page.
    session.cache = make_page_cache(window, page_count);
    return session;
}

} // namespace inkwarden::session
