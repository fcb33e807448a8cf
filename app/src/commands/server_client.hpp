// The pieces every command that talks to the server starts from.
#pragma once

#include "client/api_client.hpp"
#include "client/send.hpp"
#include "commands/dispatcher.hpp"

#include <expected>
#include <optional>
#include <string>

namespace inkwarden::commands {

// The signed-in client: the build's server address and the stored token,
// read from the token store on every call.
std::expected<client::ApiClient, std::string> signed_in_client(const Context& context);

// The same with a token the caller has just read.
std::expected<client::ApiClient, std::string> signed_in_client(const Context& context,
                                                               std::optional<std::string> token);

// Request options of this program (the overall time limit).
client::SendOptions send_options(const Context& context);

// The wording of a failed document request: 403 has its own sentence.
std::string document_request_error(const client::ApiError& error);

} // namespace inkwarden::commands
