/*
 * Makes and checks the textual ids and tokens of the server. Random bytes or a SHA-256 digest go
 * in at one end, and format_uuid or base64url turns them into text. The two checkers at the end
 * accept the same shapes coming back from clients. The functions share no mutable state, and the
 * random ones return nothing when OpenSSL reports failure, so callers must test the result.
 */
#include "ids.hpp"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>

namespace devserver {
namespace {

constexpr std::string_view base64url_alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

bool is_base64url_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string format_uuid(std::array<unsigned char, 16> bytes, unsigned version) {
    // The high half of byte 6 becomes the version digit: 0x9c with version 4 gives 0x4c.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | (version << 4));
    // The top two bits of byte 8 become 10, the UUID variant, so that digit is 8, 9, a or b: 0xff
    // gives 0xbf.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    constexpr std::string_view hex = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23, where
        // canonical_uuid expects them.
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(hex[bytes[i] >> 4]);
        out.push_back(hex[bytes[i] & 0x0f]);
    }
    return out;
}

} // namespace

std::string base64url(std::span<const unsigned char> bytes) {
    std::string out;
    // The exact unpadded length, rounded up: 32 bytes give (128 + 2) / 3 = 43.
    out.reserve((bytes.size() * 4 + 2) / 3);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = (unsigned{bytes[i]} << 16) | (unsigned{bytes[i + 1]} << 8) | bytes[i + 2];
        out.push_back(base64url_alphabet[(v >> 18) & 63]);
        out.push_back(base64url_alphabet[(v >> 12) & 63]);
        out.push_back(base64url_alphabet[(v >> 6) & 63]);
        out.push_back(base64url_alphabet[v & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    // One leftover byte needs two characters and two bytes need three; the unused low bits of the
    // last character are zero.
    if (rest == 1) {
        const unsigned v = unsigned{bytes[i]} << 16;
        out.push_back(base64url_alphabet[(v >> 18) & 63]);
        out.push_back(base64url_alphabet[(v >> 12) & 63]);
    } else if (rest == 2) {
        const unsigned v = (unsigned{bytes[i]} << 16) | (unsigned{bytes[i + 1]} << 8);
        out.push_back(base64url_alphabet[(v >> 18) & 63]);
        out.push_back(base64url_alphabet[(v >> 12) & 63]);
        out.push_back(base64url_alphabet[(v >> 6) & 63]);
    }
    return out;
}

std::optional<std::string> random_token() {
    std::array<unsigned char, 32> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return std::nullopt;
    return base64url(bytes);
}

std::optional<std::string> random_uuid() {
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return std::nullopt;
    return format_uuid(bytes, 4);
}

// Keeps the first 16 of the 32 digest bytes. The same name yields the same id, so altering how
// callers build the name alters the ids clients already hold.
std::string name_uuid(std::string_view name) {
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    SHA256(reinterpret_cast<const unsigned char*>(name.data()), name.size(), digest.data());
    std::array<unsigned char, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = digest[i];
    return format_uuid(bytes, 5);
}

std::optional<std::string> canonical_uuid(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (out[i] != '-') return std::nullopt;
        } else if (!is_hex(out[i])) {
            return std::nullopt;
        } else if (out[i] >= 'A' && out[i] <= 'F') {
            out[i] = static_cast<char>(out[i] - 'A' + 'a');
        }
    }
    return out;
}

// Checks the shape only. 43 is what 32 bytes encode to: ten groups of three make 40 characters,
// and the two bytes left make 3.
bool is_base64url_43(std::string_view text) {
    if (text.size() != 43) return false;
    for (char c : text) {
        if (!is_base64url_char(c)) return false;
    }
    return true;
}

} // namespace devserver
