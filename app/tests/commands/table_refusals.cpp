// Lines of the command table that must not compile, one per definition; the
// build tests in this folder's CMakeLists.txt compile each and expect the
// compiler's refusal. Without a definition the right lines compile, so the
// refusals come from the wrong text alone.
#include "commands/command_table.hpp"

namespace inkwarden::commands {

#if defined(FIELD_NOT_LISTED)
struct TwoArguments {
    std::string first;
    std::string second;
};
template <>
constexpr auto arguments_of<TwoArguments> = std::tuple{&TwoArguments::first};
Result<Null> two(Context& context, const TwoArguments& args);
const Command line = command<two>("two", Runs::Worker, "null", {"first"});
#elif defined(SWAPPED_ARGUMENT_NAMES)
const Command line = command<login>("login", Runs::Worker, "SessionUser", {"password", "email"});
#elif defined(ARGUMENT_NAME_NOT_A_FIELD)
const Command line = command<open_pdf>("open_pdf", Runs::Worker, "PagesSession", {"pdf_id"});
#elif defined(ARGUMENT_NAME_MISSING)
const Command line = command<get_page>("get_page", Runs::Worker, "bytes", {"page", "focus"});
#elif defined(ANSWER_WITHOUT_ITS_NULL)
const Command line = command<me>("me", Runs::Worker, "SessionUser");
#elif defined(ANSWER_OF_ANOTHER_COMMAND)
const Command line = command<library>("library", Runs::Worker, "PagesSession", {"page"});
#else
const Command line = command<login>("login", Runs::Worker, "SessionUser", {"email", "password"});
const Command other = command<me>("me", Runs::Worker, "SessionUser | null");
#endif

} // namespace inkwarden::commands
