// UTF-8 validation and repair of byte strings that should be text.
#pragma once

#include <string>
#include <string_view>

namespace inkwarden::json {

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// `bytes` with every ill-formed sequence replaced by U+FFFD, one replacement
// per maximal subpart as Unicode recommends (and as browsers decode).
std::string replace_invalid_utf8(std::string_view bytes);

} // namespace inkwarden::json
