// Lines of the command table that must not compile, one per definition; the
// build tests in this folder's CMakeLists.txt compile each and expect the
// compiler's refusal. Without a definition the right lines compile, so the
// refusals come from the wrong text alone.
#include "commands/command_table.hpp"

namespace inkwarden::commands {

struct TwoArguments {
    std::string first;
    std::string second;
};
Result<Null> two(Context& context, const TwoArguments& args);

} // namespace inkwarden::commands

namespace inkwarden::json {

#if defined(FIELD_NOT_LISTED)
template <>
inline constexpr auto members_of<commands::TwoArguments> = std::tuple{member("first", &commands::TwoArguments::first)};
#else
template <>
inline constexpr auto members_of<commands::TwoArguments> = std::tuple{
    member("first", &commands::TwoArguments::first),
    member("second", &commands::TwoArguments::second),
};
#endif

} // namespace inkwarden::json

namespace inkwarden::commands {

const Command line = command<two>("two", Runs::Worker);

} // namespace inkwarden::commands
