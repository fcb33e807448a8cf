// The decisions of a page fetch and a seek that need no network: which page
// may be served from memory, which needs a request, which is refused, and
// how the session moves once a request has succeeded. The caller holds the
// session lock from plan_fetch to finish_fetch.
#pragma once

#include "session/document_session.hpp"

#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "base/wipe.hpp"

namespace inkwarden::session {

inline constexpr std::string_view no_such_page_text = "no such page";
inline constexpr std::string_view far_page_text = "this page is far from the current one: jump to it first";

// The page is 0 or beyond the page count.
struct NoSuchPage {};
// Served from the cache; `bytes` is the caller's own copy.
struct Cached {
    wipe::Bytes bytes;
};
// Not cached and farther than the window from the current page.
struct Far {};
// The page must be requested from the server, then given to finish_fetch.
struct NeedsRequest {};

using PageStep = std::variant<NoSuchPage, Cached, Far, NeedsRequest>;

// Whether `page` is a page of the session's document (1 ≤ page ≤ page
// count); a seek to any other page is "no such page".
bool has_page(const DocumentSession& session, std::uint32_t page);

// Whether a fetch at `requested` changes the session's scale: the float
// difference exceeds FLT_EPSILON (2^-23). A NaN difference is no change.
bool scale_changed(float current, float requested);

// Checks the page, applies a scale change (clearing the cache, even when the
// fetch is then refused) and serves a cached page, moving the current page
// there when `focus` is set.
PageStep plan_fetch(DocumentSession& session, std::uint32_t page, bool focus, float scale);

// After the server answered a NeedsRequest: with `focus`, moves the current
// page to `page`; then caches a copy of the bytes, the one copy a page gets:
// the caller hands the answer's own buffer on.
void finish_fetch(DocumentSession& session, std::uint32_t page, bool focus, std::span<const std::uint8_t> bytes);

// After the server accepted a seek: moves the current page to `page`,
// dropping the pages outside the new window. A page outside the document is
// ignored.
void finish_seek(DocumentSession& session, std::uint32_t page);

} // namespace inkwarden::session
