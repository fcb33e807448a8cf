#include "client/unicode_trim.hpp"

#include <cstddef>
#include <optional>

namespace inkwarden::client {
namespace {

bool is_white_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F
        || c == 0x205F || c == 0x3000;
}

struct Decoded {
    char32_t code_point;
    std::size_t length;
};

// Decodes the well-formed UTF-8 sequence at the start of `text`, if any.
std::optional<Decoded> decode_first(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return Decoded{lead, 1};
    std::size_t length = 0;
    char32_t c = 0;
    unsigned char lower = 0x80, upper = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        if (lead == 0xE0) lower = 0xA0;
        if (lead == 0xED) upper = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        if (lead == 0xF0) lower = 0x90;
        if (lead == 0xF4) upper = 0x8F;
    } else {
        return std::nullopt;
    }
    if (text.size() < length)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < lower || byte > upper)
            return std::nullopt;
        lower = 0x80;
        upper = 0xBF;
        c = (c << 6) | (byte & 0x3F);
    }
    return Decoded{c, length};
}

} // namespace

std::string_view trim_unicode_white_space(std::string_view text)
{
    while (auto d = decode_first(text)) {
        if (!is_white_space(d->code_point))
            break;
        text.remove_prefix(d->length);
    }
    while (!text.empty()) {
        // The last code point starts at most three continuation bytes back.
        std::size_t start = text.size() - 1;
        while (start > 0 && text.size() - start < 4
               && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        const auto d = decode_first(text.substr(start));
        if (!d || start + d->length != text.size() || !is_white_space(d->code_point))
            break;
        text.remove_suffix(d->length);
    }
    return text;
}

} // namespace inkwarden::client
