#include "client/refusal_message.hpp"

#include "json/reader.hpp"
#include "text/utf8.hpp"

namespace inkwarden::client {

std::string refusal_message(std::string_view body) {
    static const std::string fallback = "Request failed";
    const auto value = json::parse(text::replace_invalid(body));
    if (!value || !value->is_object()) return fallback;
    const auto member = value->find("message");
    if (member == value->end()) return fallback;
    if (member->is_string()) {
        const auto& text = member->get_ref<const std::string&>();
        return text.empty() ? fallback : text;
    }
    if (member->is_array() && !member->empty() && member->front().is_string())
        return member->front().get<std::string>();
    return fallback;
}

} // namespace inkwarden::client
