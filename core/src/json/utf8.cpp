/*
 * Walks bytes one UTF-8 sequence at a time, with one function deciding where a sequence ends and
 * whether it is well formed. Validation stops at the first bad sequence; repair copies the good
 * ones and puts a replacement character for each bad stretch.
 */
#include "json/utf8.hpp"

#include <cstddef>

namespace inkwarden::json {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence starting at `i`, or 0 and in `subpart`
// the length of the maximal subpart to replace.
std::size_t sequence_length(std::string_view s, std::size_t i, std::size_t& subpart) {
    const auto b = static_cast<unsigned char>(s[i]);
    // At least one byte is reported, so the repair loop moves forward on every pass.
    subpart = 1;
    if (b < 0x80) {
        return 1;
    }
    std::size_t need = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    // C0 and C1 could only start overlong forms, so they end in the last branch with the stray
    // continuation bytes.
    if (b >= 0xC2 && b <= 0xDF) {
        need = 1;
    } else if (b == 0xE0) {
        need = 2;
        // E0 9F BF would spell U+07FF, which fits in two bytes.
        lo = 0xA0;
    } else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) {
        need = 2;
    } else if (b == 0xED) {
        need = 2;
        hi = 0x9F; // U+D800..U+DFFF are not characters
    } else if (b == 0xF0) {
        need = 3;
        // F0 8F BF BF would spell U+FFFF, which fits in three bytes.
        lo = 0x90;
    } else if (b >= 0xF1 && b <= 0xF3) {
        need = 3;
    } else if (b == 0xF4) {
        need = 3;
        hi = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    std::size_t j = i + 1;
    for (std::size_t k = 0; k < need; ++k, ++j) {
        // Text cut off after E2 82 gives a subpart of 2, hence one replacement for both bytes.
        if (j >= s.size()) {
            subpart = j - i;
            return 0;
        }
        const auto c = static_cast<unsigned char>(s[j]);
        // The narrowed bounds apply to the second byte alone; later ones take the full 80..BF.
        if (c < (k == 0 ? lo : 0x80) || c > (k == 0 ? hi : 0xBF)) {
            // The offending byte is left out and examined next as a possible start: E2 41 becomes
            // one replacement followed by "A".
            subpart = j - i;
            return 0;
        }
    }
    return need + 1;
}

} // namespace

bool is_valid_utf8(std::string_view bytes) {
    std::size_t subpart = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = sequence_length(bytes, i, subpart);
        if (n == 0) {
            return false;
        }
        i += n;
    }
    return true;
}

std::string replace_invalid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t subpart = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = sequence_length(bytes, i, subpart);
        if (n == 0) {
            out += replacement;
            i += subpart;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

} // namespace inkwarden::json
