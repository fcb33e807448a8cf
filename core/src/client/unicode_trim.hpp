// Removal of Unicode White_Space at both ends of UTF-8 text.
#pragma once

#include <string_view>

namespace inkwarden::client {

// Strips every White_Space code point (tab, line feed, space, no-break space,
// the general punctuation spaces, ideographic space...) at both ends. Bytes
// that do not decode as UTF-8 are not white space and stop the trimming.
std::string_view trim_unicode_white_space(std::string_view text);

} // namespace inkwarden::client
