// Strict JSON reading.
#pragma once

#include <expected>
#include <string_view>

#include "json/value.hpp"

namespace inkwarden::json {

// Reads `text` as exactly one JSON value (RFC 8259) with only JSON white
// space around it. Refused as well: nesting deeper than `max_depth`, a member
// name given twice in one object, strings that are not valid UTF-8 or hold a
// lone surrogate escape, a byte order mark, and NUL bytes anywhere.
// Numbers keep how they were written: an integer without sign is an unsigned
// number, an integer with a minus sign a signed one, and anything with a
// fraction or exponent a float.
std::expected<Value, Error> parse(std::string_view text);

} // namespace inkwarden::json
