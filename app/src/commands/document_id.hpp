// The one form of a document identifier the program accepts.
#pragma once

#include <string_view>

namespace inkwarden::commands {

// 8-4-4-4-12 hexadecimal digits in either case, nothing else; version and
// variant digits are not looked at. An id that passes is also free of '/',
// '?' and the like, so it can go into a request path as it is.
bool is_hyphenated_uuid(std::string_view text);

} // namespace inkwarden::commands
