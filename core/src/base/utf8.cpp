/*
 * Converts, checks and repairs UTF-8 by stepping through it one sequence at a time. The loops
 * advance by the length decode_at reports, which is at least 1, so they end on malformed input
 * too. append is the encoding counterpart, shared by encode and replace_invalid.
 */
#include "base/utf8.hpp"

namespace inkwarden::text {

// The lead byte fixes how many continuation bytes follow, and each adds six bits. E2 82 AC starts
// as 2, becomes 0x82, then 0x20AC, with length 3.
Decoded decode_at(std::string_view bytes, std::size_t i) {
    constexpr char32_t replacement = U'\uFFFD';
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) return {lead, 1, true};
    std::size_t needed = 0;
    char32_t code_point = 0;
    // The bounds of the first continuation byte; later ones are 80..BF.
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
        code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        code_point = lead & 0x0F;
        if (lead == 0xE0) lower = 0xA0; // no overlong forms
        if (lead == 0xED) upper = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        code_point = lead & 0x07;
        if (lead == 0xF0) lower = 0x90; // no overlong forms
        if (lead == 0xF4) upper = 0x8F; // nothing above U+10FFFF
    } else {
        // Reached by a stray continuation byte (80..BF), by C0 and C1, which could only begin
        // overlong forms, and by F5..FF.
        return {replacement, 1, false};
    }
    for (std::size_t k = 1; k <= needed; ++k) {
        // Text cut off after E2 82 gives one replacement of length 2.
        if (i + k >= bytes.size()) return {replacement, k, false};
        const auto byte = static_cast<unsigned char>(bytes[i + k]);
        // The offending byte is not consumed: in E2 41 the length is 1, and 41 is decoded next as
        // "A".
        if (byte < lower || byte > upper) return {replacement, k, false};
        // The narrowed bounds apply to the first continuation byte only.
        lower = 0x80;
        upper = 0xBF;
        code_point = (code_point << 6) | (byte & 0x3F);
    }
    return {code_point, needed + 1, true};
}

std::u32string decode(std::string_view bytes) {
    std::u32string out;
    // Enough for any input, as each code point uses up at least one byte.
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const Decoded d = decode_at(bytes, i);
        out.push_back(d.code_point);
        i += d.length;
    }
    return out;
}

void append(std::string& out, char32_t c) {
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

std::string encode(std::u32string_view code_points) {
    std::string out;
    out.reserve(code_points.size());
    for (char32_t c : code_points) append(out, c);
    return out;
}

bool is_valid(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const Decoded d = decode_at(bytes, i);
        // Tests the flag, not the code point, because a correctly encoded U+FFFD (EF BF BD) is
        // valid text.
        if (!d.valid) return false;
        i += d.length;
    }
    return true;
}

std::string replace_invalid(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const Decoded d = decode_at(bytes, i);
        if (d.valid) {
            out.append(bytes.substr(i, d.length));
        } else {
            // Can lengthen the text: a lone FF becomes three bytes.
            append(out, d.code_point);
        }
        i += d.length;
    }
    return out;
}

bool is_ascii(std::string_view bytes) {
    for (char c : bytes) {
        // The cast matters where char is signed, as bytes from 0x80 up would compare as negative.
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// The result points into valid_text and must not outlive its bytes. A count beyond the end gives
// the whole text.
std::string_view first_code_points(std::string_view valid_text, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t seen = 0; seen < count && i < valid_text.size(); ++seen) {
        i += decode_at(valid_text, i).length;
    }
    return valid_text.substr(0, i);
}

} // namespace inkwarden::text
