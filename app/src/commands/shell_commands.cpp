#include "commands/bodies.hpp"

#include <nlohmann/json.hpp>

namespace inkwarden::commands {

Answer get_server(Context& context) {
    const auto& address = context.services.server_address;
    if (!address) return Answer::null();
    return Answer::json(nlohmann::json(*address).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

Answer restart_app(Context& context) {
    context.services.restart();
    // Only reached when the restart could not end this process.
    return Answer::failure("could not restart");
}

} // namespace inkwarden::commands
