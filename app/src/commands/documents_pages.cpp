// Page delivery: pages from the session's cache or the server, and moving
// the server's session for a far jump.
#include "commands/bodies.hpp"
#include "commands/server_client.hpp"

#include "base/try.hpp"
#include "client/endpoints.hpp"
#include "commands/app_state.hpp"
#include "session/page_fetch.hpp"
#include "session/page_image.hpp"

#include <type_traits>
#include <variant>

namespace inkwarden::commands {
namespace {

constexpr const char* no_document_text = "No document is open";

// Sends the page request; the lock is held by the caller throughout, so at
// most one page or seek request is in flight and the session cannot change
// underneath it.
Result<PageBytes> fetch_from_server(const Context& context, const client::ApiClient& client,
                                    session::DocumentSession& open, std::uint32_t page, bool focus, float scale) {
    auto answer = client::fetch_page(client, open.document_id, page, open.device_id, open.session_id, scale, focus,
                                     send_options(context));
    if (!answer) return failure(document_request_error(answer.error()));
    // Read no further than the largest page there can be.
    if (answer->over_limit) return failure(std::string(session::page_too_large_text));
    // A body cut short is a lost connection, not a strange page.
    if (!answer->complete) return failure(client::error_text(client::unreachable()));
    // Whatever else a success may carry (an error page, an empty body, a WebP
    // header over something else) is no page: kept, it would be served from
    // the cache on every later ask. What follows the image (a relay's padding)
    // is neither kept nor handed on.
    if (!session::cut_to_image(answer->body)) return failure(std::string(session::not_an_image_text));
    // The cache takes a copy; the body itself goes on to the page, and is
    // wiped when the web view lets it go.
    session::finish_fetch(open, page, focus, answer->body);
    return std::move(answer->body);
}

} // namespace

Result<PageBytes> get_page(Context& context, const GetPageArguments& args) {
    const auto [page, focus, scale] = args;
    const auto client = TRY(signed_in_client(context));

    auto inner = context.state.inner.lock();
    if (!inner->session) return failure(no_document_text);
    auto& open = *inner->session;

    auto step = session::plan_fetch(open, page, focus, scale);
    return std::visit(
        [&](auto& planned) -> Result<PageBytes> {
            using Step = std::decay_t<decltype(planned)>;
            if constexpr (std::is_same_v<Step, session::NoSuchPage>) {
                return failure(std::string(session::no_such_page_text));
            } else if constexpr (std::is_same_v<Step, session::Far>) {
                return failure(std::string(session::far_page_text));
            } else if constexpr (std::is_same_v<Step, session::Cached>) {
                return std::move(planned.bytes);
            } else {
                return fetch_from_server(context, client, open, page, focus, scale);
            }
        },
        step);
}

Result<Null> seek(Context& context, const SeekArguments& args) {
    const auto page = args.page;
    const auto client = TRY(signed_in_client(context));

    auto inner = context.state.inner.lock();
    if (!inner->session) return failure(no_document_text);
    auto& open = *inner->session;
    if (!session::has_page(open, page)) return failure(std::string(session::no_such_page_text));

    // Any page may be sought, the current one included: the server's session
    // moves only when it is told.
    const auto sought =
        client::seek_page(client, open.document_id, open.device_id, page, open.session_id, send_options(context));
    if (!sought) return failure(document_request_error(sought.error()));
    session::finish_seek(open, page);
    return Null{};
}

} // namespace inkwarden::commands
