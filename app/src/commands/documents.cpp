// The library listing and the end of a document session: the two document
// commands that keep no state of their own across a request.
#include "commands/bodies.hpp"
#include "commands/server_client.hpp"

#include "client/endpoints.hpp"
#include "client/records.hpp"
#include "state/app_state.hpp"

namespace inkwarden::commands {

// Takes no lock: the listing shares nothing with the open document, so it
// answers even while a page request holds the session.
Answer library(Context& context, std::uint32_t page) {
    const auto client = signed_in_client(context);
    if (!client) return Answer::failure(client.error());
    const auto listing = client::get_library(*client, page, send_options(context));
    // A 403 here is an ordinary refusal: the document wording is not used.
    if (!listing) return Answer::failure(client::error_text(listing.error()));
    return Answer::json(client::encode(*listing));
}

Answer close_session(Context& context) {
    auto inner = context.state.inner.lock();
    inner->session.reset(); // the cache wipes its pages as it goes
    return Answer::null();
}

} // namespace inkwarden::commands
