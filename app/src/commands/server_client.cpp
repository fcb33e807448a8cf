/*
 * Prepares server requests from the shell's services and words their failures. The one-argument
 * client function loads the token and passes it to the other, which decides whether an address
 * exists.
 */
#include "commands/server_client.hpp"

namespace inkwarden::commands {

std::expected<client::ApiClient, std::string> signed_in_client(const Context& context) {
    const auto& address = context.services.server_address;
    // Without an address there is no client, and the keyring is not asked.
    if (!address || address->empty()) return signed_in_client(context, std::nullopt);
    return signed_in_client(context, context.services.tokens.load());
}

std::expected<client::ApiClient, std::string> signed_in_client(const Context& context,
                                                               std::optional<std::string> token) {
    const auto& address = context.services.server_address;
    // An empty address counts as none, and a token passed in is then left unused.
    if (!address || address->empty()) return client::api_client(std::nullopt, std::nullopt);
    return client::api_client(*address, std::move(token));
}

client::SendOptions send_options(const Context& context) {
    client::SendOptions options;
    options.time_limit = context.services.request_timeout;
    return options;
}

std::string document_request_error(const client::ApiError& error) {
    // The status counts only for errors of the Server kind; other failures, a 404 for instance,
    // keep the general wording.
    if (error.kind == client::ApiErrorKind::Server && error.status == 403) {
        return "Access was refused. This device may still be waiting for approval, or your access to the document "
               "has ended.";
    }
    return client::error_text(error);
}

} // namespace inkwarden::commands
