#pragma once
// The accounts the server knows: given on the command line or the demo user.

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace devserver {

struct User {
    std::string id;
    std::string email;
    std::string name;
    std::string role;
    std::string password;
};

inline constexpr std::string_view demo_email = "demo@inkwarden.test";
inline constexpr std::string_view demo_password = "inkwarden-demo";

User demo_user();

// "EMAIL:PASSWORD"; the password may itself contain ':'.
std::expected<User, std::string> parse_user(std::string_view text);

// Case-insensitive e-mail match and a password compare whose time does not
// depend on where the texts differ.
std::optional<User> check_password(std::span<const User> users, std::string_view email, std::string_view password);

// The SessionUser record.
nlohmann::ordered_json session_user_json(const User& user);

} // namespace devserver
