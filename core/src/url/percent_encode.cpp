/*
 * Percent-encodes text for a chosen part of a URL and turns percent-encoded bytes back. The encode
 * sets are compile-time tables, each built by adding characters to a smaller one. Encoding decodes
 * the input to code points, looks each up in its set and writes escapes for the UTF-8 bytes;
 * decoding works on raw bytes and needs no set.
 */
#include "percent_encode.hpp"

#include "base/utf8.hpp"

#include <array>

namespace inkwarden::url::detail {
namespace {

using AsciiSet = std::array<bool, 128>;

constexpr AsciiSet with(AsciiSet set, std::string_view extra) {
    for (char c : extra) set[static_cast<unsigned char>(c)] = true;
    return set;
}

constexpr AsciiSet c0_control_set() {
    AsciiSet set{};
    for (std::size_t c = 0; c < 0x20; ++c) set[c] = true;
    set[0x7F] = true;
    return set;
}

constexpr AsciiSet c0_control_encode_set = c0_control_set();
constexpr AsciiSet fragment_encode_set = with(c0_control_encode_set, " \"<>`");
constexpr AsciiSet query_encode_set = with(c0_control_encode_set, " \"#<>");
constexpr AsciiSet special_query_encode_set = with(query_encode_set, "'");
constexpr AsciiSet path_encode_set = with(query_encode_set, "?^`{}");
constexpr AsciiSet userinfo_encode_set = with(path_encode_set, "/:;=@[\\]|");
// From this set on "%" is encoded as well; the smaller sets leave it alone, so escapes already in
// the input pass through them unchanged.
constexpr AsciiSet component_encode_set = with(userinfo_encode_set, "$%&+,");
constexpr AsciiSet form_urlencoded_encode_set = with(component_encode_set, "!'()~");

const AsciiSet& table(EncodeSet set) {
    switch (set) {
    case EncodeSet::c0_control: return c0_control_encode_set;
    case EncodeSet::fragment: return fragment_encode_set;
    case EncodeSet::query: return query_encode_set;
    case EncodeSet::special_query: return special_query_encode_set;
    case EncodeSet::path: return path_encode_set;
    case EncodeSet::userinfo: return userinfo_encode_set;
    case EncodeSet::component: return component_encode_set;
    case EncodeSet::form_urlencoded: return form_urlencoded_encode_set;
    }
    return form_urlencoded_encode_set;
}

constexpr char upper_hex[] = "0123456789ABCDEF";

void append_encoded_byte(std::string& out, unsigned char byte) {
    out.push_back('%');
    out.push_back(upper_hex[byte >> 4]);
    out.push_back(upper_hex[byte & 0x0F]);
}

// Gives -1 for a non-digit, which percent_decode tests before it combines two values.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

bool in_encode_set(char32_t c, EncodeSet set) {
    // Every set contains all code points above U+007E.
    return c >= 0x7F || table(set)[c];
}

void append_percent_encoded(std::string& out, char32_t c, EncodeSet set) {
    if (!in_encode_set(c, set)) {
        out.push_back(static_cast<char>(c));
        return;
    }
    // One code point can give several escapes: U+00E9 is the bytes C3 A9 and comes out as
    // "%C3%A9".
    std::string bytes;
    text::append(bytes, c);
    for (char b : bytes) append_encoded_byte(out, static_cast<unsigned char>(b));
}

std::string percent_encode(std::string_view utf8, EncodeSet set, bool space_as_plus) {
    std::string out;
    out.reserve(utf8.size());
    for (char32_t c : text::decode(utf8)) {
        // Tested before the set, since every set but c0_control holds the space and would turn it
        // into "%20".
        if (space_as_plus && c == U' ') {
            out.push_back('+');
        } else {
            append_percent_encoded(out, c, set);
        }
    }
    return out;
}

std::string percent_decode(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The length test guards both digit reads, so a "%4" that ends the input is copied as it
        // is.
        if (bytes[i] == '%' && i + 2 < bytes.size() && hex_value(bytes[i + 1]) >= 0 && hex_value(bytes[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex_value(bytes[i + 1]) * 16 + hex_value(bytes[i + 2])));
            // Decoding is a single pass: with both digits skipped, "%2541" gives "%41", not "A".
            i += 2;
        } else {
            out.push_back(bytes[i]);
        }
    }
    return out;
}

bool is_ascii_hex_digit(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'F') || (c >= U'a' && c <= U'f');
}

} // namespace inkwarden::url::detail
