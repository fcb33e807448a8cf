// UTF-8 conversion between byte strings and code point strings.
#pragma once

#include <string>
#include <string_view>

namespace inkwarden::url::detail {

// UTF-8 decode without BOM: each maximal ill-formed subsequence becomes one
// U+FFFD, as the Encoding Standard's decoder does. A leading BOM is kept.
std::u32string utf8_decode(std::string_view bytes);

// Appends the UTF-8 encoding of a scalar value.
void utf8_append(std::string& out, char32_t c);

std::string utf8_encode(std::u32string_view text);

bool is_ascii(std::string_view bytes);

} // namespace inkwarden::url::detail
