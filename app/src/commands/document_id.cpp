/*
 * Checks an identifier by length, then character by character, without allocating.
 */
#include "commands/document_id.hpp"

namespace inkwarden::commands {

namespace {

// Not std::isxdigit: that follows the locale.
bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

} // namespace

bool is_hyphenated_uuid(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Groups of 8, 4, 4 and 4 digits put the hyphens at 8, 8+1+4=13, 18 and 23, leaving 12
        // digits at the end.
        const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen_place ? text[i] != '-' : !is_hex_digit(text[i])) return false;
    }
    return true;
}

} // namespace inkwarden::commands
