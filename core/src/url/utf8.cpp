/*
 * Converts between UTF-8 bytes and code points. Decoding is a small state machine that tracks how
 * many continuation bytes are needed and seen and which range the next may have; malformed input
 * becomes U+FFFD instead of a failure. Encoding does not check its code points and relies on the
 * caller for valid ones, which utf8_decode produces.
 */
#include "utf8.hpp"

namespace inkwarden::url::detail {

std::u32string utf8_decode(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    char32_t code_point = 0;
    int needed = 0;
    int seen = 0;
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (needed == 0) {
            if (byte <= 0x7F) {
                out.push_back(byte);
            } else if (byte >= 0xC2 && byte <= 0xDF) {
                needed = 1;
                code_point = byte & 0x1F;
            } else if (byte >= 0xE0 && byte <= 0xEF) {
                // A second byte below A0 would spell a value that fits in two bytes.
                if (byte == 0xE0) lower = 0xA0;
                if (byte == 0xED) upper = 0x9F; // no surrogates
                needed = 2;
                code_point = byte & 0x0F;
            } else if (byte >= 0xF0 && byte <= 0xF4) {
                if (byte == 0xF0) lower = 0x90;
                if (byte == 0xF4) upper = 0x8F; // nothing above U+10FFFF
                needed = 3;
                code_point = byte & 0x07;
            } else {
                out.push_back(U'\uFFFD');
            }
            continue;
        }
        if (byte < lower || byte > upper) {
            // The sequence so far is one error; the byte starts afresh.
            code_point = 0;
            needed = seen = 0;
            lower = 0x80;
            upper = 0xBF;
            out.push_back(U'\uFFFD');
            // Steps back so the loop reads this byte again as a possible start: E2 41 gives U+FFFD
            // and then "A".
            --i;
            continue;
        }
        // The narrowed range holds only for the byte right after the lead.
        lower = 0x80;
        upper = 0xBF;
        // Each byte adds six low bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code_point = (code_point << 6) | (byte & 0x3F);
        if (++seen == needed) {
            out.push_back(code_point);
            code_point = 0;
            needed = seen = 0;
        }
    }
    // Input that ends inside a sequence gives one U+FFFD, however many of its bytes arrived.
    if (needed != 0) out.push_back(U'\uFFFD');
    return out;
}

void utf8_append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string utf8_encode(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) utf8_append(out, c);
    return out;
}

bool is_ascii(std::string_view bytes) {
    for (char c : bytes) {
        // The cast matters where char is signed: a byte such as C3 would be negative there and
        // pass as ASCII.
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

} // namespace inkwarden::url::detail
