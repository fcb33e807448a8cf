/*
 * Creates accounts, from the command line or the built-in demo values, and matches sign-ins
 * against them. Addresses are lower-cased both when an id is derived and when a sign-in is
 * compared, so spelling in another case leads to the same account. Passwords stay in memory as
 * given and are hashed only at the moment of comparison.
 */
#include "users.hpp"

#include "ids.hpp"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <array>

namespace devserver {
namespace {

// Changes A to Z only, independent of the locale; bytes of non-ASCII characters pass through
// unchanged.
std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

User make_user(std::string_view email, std::string_view password, std::string name) {
    const std::string normalised = lower_ascii(email);
    // The id comes from the lower-cased address, so it does not change with the case typed, while
    // email keeps the original spelling.
    return User{.id = name_uuid("inkwarden-devserver/user/" + normalised),
                .email = std::string(email),
                .name = std::move(name),
                .role = "USER",
                .password = std::string(password)};
}

std::array<unsigned char, SHA256_DIGEST_LENGTH> digest(std::string_view text) {
    std::array<unsigned char, SHA256_DIGEST_LENGTH> out{};
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), out.data());
    return out;
}

} // namespace

User demo_user() { return make_user(demo_email, demo_password, "Demo Reader"); }

std::expected<User, std::string> parse_user(std::string_view text) {
    // The first colon separates the parts: "a@b:c:d" gives the address a@b and the password c:d.
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::unexpected("--user wants EMAIL:PASSWORD");
    const std::string_view email = text.substr(0, colon);
    const std::string_view password = text.substr(colon + 1);
    const auto at = email.find('@');
    // Asks only for text on both sides of the first '@'. The part before it later becomes the
    // display name.
    if (at == std::string_view::npos || at == 0 || at + 1 == email.size()) {
        return std::unexpected("--user: \"" + std::string(email) + "\" is not an e-mail address");
    }
    if (password.empty()) return std::unexpected("--user: the password must not be empty");
    return make_user(email, password, std::string(email.substr(0, at)));
}

std::optional<User> check_password(std::span<const User> users, std::string_view email, std::string_view password) {
    const std::string wanted = lower_ascii(email);
    // Digests have equal length, so CRYPTO_memcmp hides where passwords differ.
    const auto given = digest(password);
    for (const User& user : users) {
        if (lower_ascii(user.email) != wanted) continue;
        const auto stored = digest(user.password);
        if (CRYPTO_memcmp(given.data(), stored.data(), given.size()) == 0) return user;
        // The first account with the address decides; a later duplicate is not tried.
        return std::nullopt;
    }
    return std::nullopt;
}

// The password is left out on purpose of the record's four fields, which ordered_json keeps in
// this order.
nlohmann::ordered_json session_user_json(const User& user) {
    return nlohmann::ordered_json{{"id", user.id}, {"email", user.email}, {"name", user.name}, {"role", user.role}};
}

} // namespace devserver
