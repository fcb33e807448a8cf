#include "session/page_fetch.hpp"

#include "session/page_window.hpp"

#include <cfloat>
#include <cmath>

namespace inkwarden::session {
namespace {

// Keeps the current page and the cache centre together; a page outside the
// document moves neither.
void move_to(DocumentSession& session, std::uint32_t page) {
    if (!is_page(page, session.page_count)) return;
    session.current_page = page;
    recentre(session.cache, page);
}

} // namespace

bool has_page(const DocumentSession& session, std::uint32_t page) { return is_page(page, session.page_count); }

bool scale_changed(float current, float requested) {
    const float difference = requested - current;
    // Comparisons with NaN are false, so a NaN scale is no change.
    return std::fabs(difference) > FLT_EPSILON;
}

PageStep plan_fetch(DocumentSession& session, std::uint32_t page, bool focus, float scale) {
    if (!is_page(page, session.page_count)) return NoSuchPage{};
    if (scale_changed(session.scale, scale)) {
        clear(session.cache);
        session.scale = scale;
    }
    if (auto held = lookup(session.cache, page)) {
        Cached cached{wipe::Bytes(held->begin(), held->end())};
        if (focus) move_to(session, page);
        return cached;
    }
    if (page_distance(page, session.current_page) > session.window) return Far{};
    return NeedsRequest{};
}

void finish_fetch(DocumentSession& session, std::uint32_t page, bool focus, std::span<const std::uint8_t> bytes) {
    if (focus) move_to(session, page);
    insert(session.cache, page, wipe::Bytes(bytes.begin(), bytes.end()));
}

void finish_seek(DocumentSession& session, std::uint32_t page) { move_to(session, page); }

} // namespace inkwarden::session
