#include "client/refusal_message.hpp"

#include "base/utf8.hpp"
#include "json/reader.hpp"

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
    // An empty text is no message: shown as it is, a failure would read as
    // no failure at all (an empty error line, a sign-in that never ends).
    const auto* text = member->is_string()                                                     ? &*member
                       : member->is_array() && !member->empty() && member->front().is_string() ? &member->front()
                                                                                               : nullptr;
    if (text == nullptr || text->get_ref<const std::string&>().empty()) return fallback;
    return bounded(text->get_ref<const std::string&>());
}

} // namespace inkwarden::client
