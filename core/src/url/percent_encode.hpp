// Percent-encoding and -decoding with the URL Standard's encode sets.
#pragma once

#include <string>
#include <string_view>

namespace inkwarden::url::detail {

// Each set contains the one before it in this list, except that the
// fragment set is not part of the query set.
enum class EncodeSet {
    c0_control,
    fragment,
    query,
    special_query,
    path,
    userinfo,
    component,
    form_urlencoded,
};

bool in_encode_set(char32_t c, EncodeSet set);

// UTF-8 percent-encode one code point and append the result.
void append_percent_encoded(std::string& out, char32_t c, EncodeSet set);

// UTF-8 percent-encode a UTF-8 string; with space_as_plus, U+0020 becomes "+"
// (the form-urlencoded serialiser's rule). Invalid UTF-8 is treated as U+FFFD.
std::string percent_encode(std::string_view utf8, EncodeSet set, bool space_as_plus = false);

// Percent-decode a byte string: "%" followed by two hex digits becomes that
// byte; any other "%" stays.
std::string percent_decode(std::string_view bytes);

bool is_ascii_hex_digit(char32_t c);

} // namespace inkwarden::url::detail
