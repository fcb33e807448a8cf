// The library listing and the end of a document session: the two document
// commands that keep no state of their own across a request.
#include "commands/bodies.hpp"
#include "commands/server_client.hpp"

#include "base/try.hpp"
#include "client/endpoints.hpp"
#include "client/records.hpp"
#include "commands/app_state.hpp"

namespace inkwarden::commands {

// Takes no lock: the listing shares nothing with the open document, so it
// answers even while a page request holds the session.
Result<client::LibraryPage> library(Context& context, const LibraryArguments& args) {
    const auto client = TRY(signed_in_client(context));
    const auto listing = client::get_library(client, args.page, send_options(context));
    if (!listing && listing.error().kind == client::ApiErrorKind::TooLarge)
        return failure(std::string(client::library_too_large_text));
    // A 403 here is an ordinary refusal: the document wording is not used.
    if (!listing) return failure(client::error_text(listing.error()));
    return std::move(*listing);
}

Result<Null> close_session(Context& context) {
    auto inner = context.state.inner.lock();
    inner->session.reset(); // the cache wipes its pages as it goes
    return Null{};
}

} // namespace inkwarden::commands
