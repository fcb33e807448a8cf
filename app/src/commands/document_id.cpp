/*
 * Checks the spelling of a document identifier one character at a time.
 */
#include "commands/document_id.hpp"

#include <cctype>

namespace inkwarden::commands {

bool is_hyphenated_uuid(std::string_view text) {
    // 32 digits and 4 hyphens.
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
        // The cast matters: isxdigit is undefined for negative char values.
        if (hyphen_place ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

} // namespace inkwarden::commands
