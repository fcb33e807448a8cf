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
    // The program is closing now: this answer is never delivered.
    return Answer::null();
}

} // namespace inkwarden::commands
