/*
 * Checks a command's arguments against its specs and hands them on as typed values. The text is
 * parsed once, then each spec in turn looks up its member and converts it. The first problem ends
 * the work with a message, so a caller gets either one value per spec, in the same order, or none.
 */
#include "commands/arguments.hpp"

#include <optional>

#include "json/members.hpp"
#include "json/reader.hpp"

namespace inkwarden::commands {

namespace {

const char* type_name(ArgType type) {
    switch (type) {
    case ArgType::U32: return "an unsigned 32-bit integer";
    case ArgType::F32: return "a number";
    case ArgType::Bool: return "a boolean";
    case ArgType::String: return "a string";
    }
    return "a value";
}

// The member's value as `type`. JSON.stringify writes whole numbers without a
// fraction, so a U32 written with a fraction or sign really has one.
std::optional<ArgValue> convert(const json::Value& value, ArgType type) {
    const auto to_arg = [](auto result) -> std::optional<ArgValue> {
        // Tests whether a value was read, not the value itself, so a boolean false or a number 0
        // still counts as given.
        if (!result) return std::nullopt;
        return ArgValue(std::move(*result));
    };
    switch (type) {
    case ArgType::U32: return to_arg(json::as_u32(value));
    case ArgType::F32: return to_arg(json::as_f32(value));
    case ArgType::Bool: return to_arg(json::as_bool(value));
    case ArgType::String: return to_arg(json::as_string(value));
    }
    return std::nullopt;
}

} // namespace

std::expected<std::vector<ArgValue>, std::string> extract_arguments(std::string_view command,
                                                                    std::span<const ArgSpec> specs,
                                                                    std::string_view args_json) {
    const std::string prefix = "invalid args for command " + std::string(command) + ": ";
    json::Value object = json::Value::object();
    // Empty text stands for an object without members: enough for a command without arguments,
    // while any other is told its first argument is missing.
    if (!args_json.empty()) {
        auto parsed = json::parse(args_json);
        if (!parsed || !parsed->is_object()) return std::unexpected(prefix + "arguments must be an object");
        object = std::move(*parsed);
    }
    std::vector<ArgValue> values;
    values.reserve(specs.size());
    for (const auto& wanted : specs) {
        const auto member = object.find(wanted.name);
        if (member == object.end()) {
            return std::unexpected(prefix + "missing required argument " + std::string(wanted.name));
        }
        auto value = convert(*member, wanted.type);
        if (!value) {
            // For a text given as the page of get_page this reads "invalid args for command
            // get_page: argument page must be an unsigned 32-bit integer".
            return std::unexpected(prefix + "argument " + std::string(wanted.name) + " must be " +
                                   type_name(wanted.type));
        }
        values.push_back(std::move(*value));
    }
    return values;
}

} // namespace inkwarden::commands
