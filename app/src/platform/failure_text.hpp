// The keyring's own descriptions of its failures.
#pragma once

#include <glib.h>

#include <string>
#include <string_view>

namespace inkwarden::keyring {

inline constexpr std::string_view no_access_prefix = "Couldn't access platform secure storage: ";
inline constexpr std::string_view platform_failure_prefix = "Platform secure storage failure: ";
inline constexpr std::string_view no_entry_text = "No matching entry found in secure storage";
inline constexpr std::string_view not_utf8_text = "Data is not UTF-8 encoded";

// The keyring cannot be reached or refuses access.
std::string no_access(std::string_view detail);
// Any other failure of the keyring service.
std::string platform_failure(std::string_view detail);

// Whether an error from a Secret Service call means the keyring cannot be
// reached or refuses access: there is no session bus connection, no
// provider owns or can be started for the bus name, the bus refuses the
// call, or the secret is in a collection that stays locked.
bool is_access_failure(const GError& error);

// The description of an error from a Secret Service call, ending with its
// message (without the "GDBus.Error:<name>: " prefix of remote errors).
std::string describe(const GError& error);

} // namespace inkwarden::keyring
