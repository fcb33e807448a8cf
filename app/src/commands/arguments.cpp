#include "commands/arguments.hpp"

#include <limits>
#include <nlohmann/json.hpp>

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

std::optional<ArgValue> convert(const nlohmann::json& value, ArgType type) {
    switch (type) {
    case ArgType::U32:
        // JSON.stringify writes whole numbers without a fraction, so a
        // fractional or negative number is a real fraction or sign.
        if (value.is_number_unsigned() && value.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()) {
            return static_cast<std::uint32_t>(value.get<std::uint64_t>());
        }
        return std::nullopt;
    case ArgType::F32:
        if (value.is_number()) return static_cast<float>(value.get<double>());
        return std::nullopt;
    case ArgType::Bool:
        if (value.is_boolean()) return value.get<bool>();
        return std::nullopt;
    case ArgType::String:
        if (value.is_string()) return value.get<std::string>();
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::expected<std::vector<ArgValue>, std::string> extract_arguments(std::string_view command,
                                                                    std::span<const ArgSpec> specs,
                                                                    std::string_view args_json) {
    const std::string prefix = "invalid args for command " + std::string(command) + ": ";
    nlohmann::json object = nlohmann::json::object();
    if (!args_json.empty()) {
        object = nlohmann::json::parse(args_json, nullptr, false);
        if (object.is_discarded() || !object.is_object()) return std::unexpected(prefix + "arguments must be an object");
    }
    std::vector<ArgValue> values;
    values.reserve(specs.size());
    for (const auto& wanted : specs) {
        const auto member = object.find(std::string(wanted.name));
        if (member == object.end()) {
            return std::unexpected(prefix + "missing required argument " + std::string(wanted.name));
        }
        auto value = convert(*member, wanted.type);
        if (!value) {
            return std::unexpected(prefix + "argument " + std::string(wanted.name) + " must be " + type_name(wanted.type));
        }
        values.push_back(std::move(*value));
    }
    return values;
}

} // namespace inkwarden::commands
