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

constexpr AsciiSet kC0Control = c0_control_set();
constexpr AsciiSet kFragment = with(kC0Control, " \"<>`");
constexpr AsciiSet kQuery = with(kC0Control, " \"#<>");
constexpr AsciiSet kSpecialQuery = with(kQuery, "'");
constexpr AsciiSet kPath = with(kQuery, "?^`{}");
constexpr AsciiSet kUserinfo = with(kPath, "/:;=@[\\]|");
constexpr AsciiSet kComponent = with(kUserinfo, "$%&+,");
constexpr AsciiSet kFormUrlencoded = with(kComponent, "!'()~");

const AsciiSet& table(EncodeSet set) {
    switch (set) {
    case EncodeSet::c0_control: return kC0Control;
    case EncodeSet::fragment: return kFragment;
    case EncodeSet::query: return kQuery;
    case EncodeSet::special_query: return kSpecialQuery;
    case EncodeSet::path: return kPath;
    case EncodeSet::userinfo: return kUserinfo;
    case EncodeSet::component: return kComponent;
    case EncodeSet::form_urlencoded: return kFormUrlencoded;
    }
    return kFormUrlencoded;
}

constexpr char kUpperHex[] = "0123456789ABCDEF";

void append_encoded_byte(std::string& out, unsigned char byte) {
    out.push_back('%');
    out.push_back(kUpperHex[byte >> 4]);
    out.push_back(kUpperHex[byte & 0x0F]);
}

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
    std::string bytes;
    text::append(bytes, c);
    for (char b : bytes) append_encoded_byte(out, static_cast<unsigned char>(b));
}

std::string percent_encode(std::string_view utf8, EncodeSet set, bool space_as_plus) {
    std::string out;
    out.reserve(utf8.size());
    for (char32_t c : text::decode(utf8)) {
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
        if (bytes[i] == '%' && i + 2 < bytes.size() && hex_value(bytes[i + 1]) >= 0 && hex_value(bytes[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex_value(bytes[i + 1]) * 16 + hex_value(bytes[i + 2])));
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
