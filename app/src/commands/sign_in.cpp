#include "commands/bodies.hpp"

namespace inkwarden::commands {

Answer start_browser_login(Context&) { return Answer::failure("This command is not available in this build yet"); }
Answer take_pending_auth(Context&) { return Answer::null(); }
Answer take_pending_link(Context&) { return Answer::null(); }

} // namespace inkwarden::commands
