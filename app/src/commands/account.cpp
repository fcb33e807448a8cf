#include "commands/bodies.hpp"

namespace inkwarden::commands {

Answer login(Context&, const std::string&, const std::string&) { return Answer::failure("This command is not available in this build yet"); }
Answer logout(Context&) { return Answer::null(); }
Answer me(Context&) { return Answer::null(); }

} // namespace inkwarden::commands
