/*
 * Trims by decoding one code point at a time, first from the front, then from the back. It only
 * narrows the view, so nothing is copied and the result points into the caller's bytes.
 */
#include "client/unicode_trim.hpp"

#include <cstddef>

#include "base/utf8.hpp"

namespace inkwarden::client {
namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

} // namespace

std::string_view trim_unicode_white_space(std::string_view text) {
    while (!text.empty()) {
        const auto d = text::decode_at(text, 0);
        if (!d.valid || !is_white_space(d.code_point)) break;
        text.remove_prefix(d.length);
    }
    while (!text.empty()) {
        // The last code point starts at most three continuation bytes back.
        std::size_t start = text.size() - 1;
        while (start > 0 && text.size() - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        const auto d = text::decode_at(text, start);
        // For "a", a space and a stray 0x80, the walk back lands on the space, which ends at 2
        // rather than 3, so trimming stops.
        if (!d.valid || start + d.length != text.size() || !is_white_space(d.code_point)) break;
        text.remove_suffix(d.length);
    }
    return text;
}

} // namespace inkwarden::client
