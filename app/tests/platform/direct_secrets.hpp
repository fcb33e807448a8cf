// Reads and writes keyring entries through libsecret directly, beside the
// code under test: the program has no reader for the device key, and tests
// plant secrets the program would never write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace inkwarden::keyring::testing {

// The secret stored for (service "com.inkwarden.desktop", name), looked up
// by that pair alone under a schema of another name.
std::optional<std::vector<std::uint8_t>> lookup_directly(std::string_view name);

// How many items match the pair.
std::size_t count_directly(std::string_view name);

void store_directly(std::string_view name, const std::vector<std::uint8_t>& bytes, const char* content_type);

void clear_directly(std::string_view name);

// Locks the login collection, as the desktop does when the screen locks.
void lock_login_collection();

// Starts the keyring anew, unlocked with the wrapper's test password, as at
// the user's next login; returns once the new one owns the bus name.
void restart_keyring_unlocked();

} // namespace inkwarden::keyring::testing
