// Typed extraction of a command's named arguments from the page's JSON
// object, done before any command body runs.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace inkwarden::commands {

enum class ArgType { U32, F32, Bool, String };

struct ArgSpec {
    std::string_view name;
    ArgType type;
};

using ArgValue = std::variant<std::uint32_t, float, bool, std::string>;

// Values in the order of `specs`. Extra members are ignored; a missing or
// ill-typed one refuses the call with a message naming command and argument.
std::expected<std::vector<ArgValue>, std::string> extract_arguments(std::string_view command,
                                                                    std::span<const ArgSpec> specs,
                                                                    std::string_view args_json);

} // namespace inkwarden::commands
