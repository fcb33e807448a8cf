/*
 * Turns the page's argument text into a JSON object, and a failed record read into the refusal
 * text the page receives. Empty text passes as an empty object; malformed JSON and non-objects
 * share one refusal.
 */
#include "commands/arguments.hpp"

#include "json/reader.hpp"

namespace inkwarden::commands {

std::expected<json::Value, std::string> argument_object(std::string_view args_json) {
    if (args_json.empty()) return json::Value::object();
    auto parsed = json::parse(args_json);
    if (!parsed || !parsed->is_object()) return std::unexpected(std::string("arguments must be an object"));
    return std::move(*parsed);
}

std::string argument_refusal(const json::Error& error) {
    // An empty `expected` marks an absent member.
    if (error.expected.empty()) return "missing required argument " + error.member;
    return "argument " + error.member + " must be " + error.expected;
}

} // namespace inkwarden::commands
