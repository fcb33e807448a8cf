// The one open document: what the server's open answer fixed, where the
// reader is, and the page cache around it.
#pragma once

#include "base/ids.hpp"
#include "session/page_cache.hpp"

#include <cstdint>
#include <string>

namespace inkwarden::session {

struct DocumentSession {
    ids::DocumentId document_id;
    ids::DeviceId device_id;
    ids::SessionId session_id;
    std::uint32_t page_count = 0;
    std::uint32_t window = 0;
    std::uint32_t current_page = 1; // always equal to cache.centre
    float scale = 1.0f;
    PageCache cache;
};

// A session as it starts: current page 1, scale 1, an empty cache centred
// on page 1.
DocumentSession make_session(ids::DocumentId document_id, ids::DeviceId device_id, ids::SessionId session_id,
                             std::uint32_t page_count, std::uint32_t window);

} // namespace inkwarden::session
