/*
 * Placeholder command bodies that ignore the context and their arguments, answering with a fixed
 * failure or with null.
 */
#include "commands/bodies.hpp"

namespace inkwarden::commands {

namespace {
Answer not_ready() { return Answer::failure("This command is not available in this build yet"); }
} // namespace

Answer start_browser_login(Context&) { return not_ready(); }
// Null is among the answers the command table declares for this command, so the caller sees an
// ordinary success with nothing pending, not an error.
Answer take_pending_auth(Context&) { return Answer::null(); }
Answer take_pending_link(Context&) { return Answer::null(); }
Answer login(Context&, const std::string&, const std::string&) { return not_ready(); }
Answer logout(Context&) { return Answer::null(); }
Answer me(Context&) { return Answer::null(); }
Answer library(Context&, std::uint32_t) { return not_ready(); }
Answer open_pdf(Context&, const std::string&) { return not_ready(); }
Answer get_page(Context&, std::uint32_t, bool, float) { return not_ready(); }
Answer seek(Context&, std::uint32_t) { return not_ready(); }
Answer close_session(Context&) { return Answer::null(); }

} // namespace inkwarden::commands
