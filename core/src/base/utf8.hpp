// UTF-8: decoding one sequence at a time, whole-string conversion between
// bytes and code points, validation and repair. Every decoder in the program
// goes through `decode_at`, so they all agree on what is well formed (no
// overlong forms, no surrogates, nothing above U+10FFFF) and on how much of an
// ill-formed sequence one U+FFFD replaces (the maximal subpart, as Unicode
// recommends and the Encoding Standard's decoder does).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace inkwarden::text {

struct Decoded {
    char32_t code_point; // U+FFFD when `valid` is false
    std::size_t length;  // bytes consumed; at least 1 when anything is left
    bool valid;
};

// Decodes the sequence starting at byte `i` (< bytes.size()). An ill-formed
// sequence consumes its maximal subpart: the lead byte and the continuation
// bytes that were acceptable before the one that was not.
Decoded decode_at(std::string_view bytes, std::size_t i);

// Decodes the whole string, one U+FFFD per maximal ill-formed subpart. A
// leading byte order mark is kept.
std::u32string decode(std::string_view bytes);

// Appends the UTF-8 encoding of a scalar value.
void append(std::string& out, char32_t c);

std::string encode(std::u32string_view code_points);

bool is_valid(std::string_view bytes);

// `bytes` with every ill-formed sequence replaced by U+FFFD.
std::string replace_invalid(std::string_view bytes);

bool is_ascii(std::string_view bytes);

// The first `count` code points of well-formed UTF-8 text.
std::string_view first_code_points(std::string_view valid_text, std::size_t count);

} // namespace inkwarden::text
