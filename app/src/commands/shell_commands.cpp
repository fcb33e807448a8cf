#include "commands/bodies.hpp"
#include "json/writer.hpp"

namespace inkwarden::commands {

Answer get_server(Context& context) {
    const auto& address = context.services.server_address;
    if (!address) return Answer::null();
    return Answer::json(json::string_literal(*address));
}

Answer restart_app(Context& context) {
    context.services.restart();
    // The program is closing now: this answer is never delivered.
    return Answer::null();
}

} // namespace inkwarden::commands
