// JSON writing. Members come out in insertion order; strings are escaped only
// where JSON requires it (quote, backslash, control characters), so "/" and
// non-ASCII text stay as they are; invalid UTF-8 in a string is written as
// U+FFFD. Integers are written in decimal without fraction.
#pragma once

#include <string>
#include <string_view>

#include "json/value.hpp"

namespace inkwarden::json {

// No white space at all.
std::string write_compact(const OrderedValue& v);
std::string write_compact(const Value& v);

// Two spaces per level, one member or element per line, ": " after names,
// no line break after the last line; empty objects and arrays as {} and [].
std::string write_indented(const OrderedValue& v);

// `text` as one JSON string literal, quotes included.
std::string string_literal(std::string_view text);

} // namespace inkwarden::json
