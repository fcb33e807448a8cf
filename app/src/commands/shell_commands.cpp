#include "commands/bodies.hpp"

namespace inkwarden::commands {

Result<std::optional<std::string>> get_server(Context& context) { return context.services.server_address; }

Result<Never> restart_app(Context& context) {
    context.services.restart();
    // The program is closing now: nothing is answered.
    return Never{};
}

} // namespace inkwarden::commands
