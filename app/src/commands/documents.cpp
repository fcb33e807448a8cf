#include "commands/bodies.hpp"

namespace inkwarden::commands {

Answer library(Context&, std::uint32_t) { return Answer::failure("This command is not available in this build yet"); }
Answer open_pdf(Context&, const std::string&) { return Answer::failure("This command is not available in this build yet"); }
Answer get_page(Context&, std::uint32_t, bool, float) { return Answer::failure("This command is not available in this build yet"); }
Answer seek(Context&, std::uint32_t) { return Answer::failure("This command is not available in this build yet"); }
Answer close_session(Context&) { return Answer::null(); }

} // namespace inkwarden::commands
