#include "client/refusal_message.hpp"

#include "json/reader.hpp"
#include "text/utf8.hpp"

namespace inkwarden::client {
namespace {

// The parser accepts only well-formed UTF-8, so a cut at a code point
// boundary stays well formed.
std::string bounded(const std::string& message) {
    return std::string(text::first_code_points(message, max_message_length));
}

} // namespace

std::string refusal_message(std::string_view body) {
    static const std::string fallback = "Request failed";
    const auto value = json::parse(text::replace_invalid(body));
    if (!value || !value->is_object()) return fallback;
    const auto member = value->find("message");
    if (member == value->end()) return fallback;
    if (member->is_string()) {
        const auto& text = member->get_ref<const std::string&>();
        return text.empty() ? fallback : bounded(text);
    }
    if (member->is_array() && !member->empty() && member->front().is_string())
        return bounded(member->front().get_ref<const std::string&>());
    return fallback;
}

} // namespace inkwarden::client
