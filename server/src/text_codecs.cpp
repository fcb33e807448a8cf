/*
 * Decodes form bodies into pairs and escapes text for HTML. A body is cut at each '&' and a pair
 * at its first '=' before anything is decoded, so an escaped %26 or %3D stays inside its key or
 * value. One bad pair discards the whole result, including the pairs already read.
 */
#include "text_codecs.hpp"

namespace devserver {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> form_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // Both digits must be present: "%4" has size 2, so 0 + 2 >= 2 refuses it, while "%41"
            // passes and gives 4 * 16 + 1 = 65, the letter A.
            if (i + 2 >= text.size()) return std::nullopt;
            const int hi = hex_value(text[i + 1]);
            const int lo = hex_value(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace

std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Each input character is looked at once, so the '&' of an entity just written is not escaped
    // again.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

std::optional<std::map<std::string, std::string>> parse_form(std::string_view body) {
    std::map<std::string, std::string> pairs;
    while (!body.empty()) {
        const auto amp = body.find('&');
        const std::string_view pair = body.substr(0, amp);
        body = amp == std::string_view::npos ? std::string_view{} : body.substr(amp + 1);
        // Skips the gap in "a=1&&b=2". A lone "=" is not empty and yields an empty key with an
        // empty value.
        if (pair.empty()) continue;
        const auto eq = pair.find('=');
        // Without '=', eq is npos and the whole pair becomes the key, with an empty value.
        auto key = form_decode(pair.substr(0, eq));
        auto value = form_decode(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1));
        if (!key || !value) return std::nullopt;
        if (!pairs.emplace(std::move(*key), std::move(*value)).second) return std::nullopt;
    }
    return pairs;
}

} // namespace devserver
