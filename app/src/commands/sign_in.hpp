// The end of a browser sign-in, run as a task once its link arrived.
#pragma once

#include "commands/dispatcher.hpp"

#include <string>

namespace inkwarden::commands {

// Checks the token with the server, stores it, enrols the device, then hands
// the user to the page (or parks it until the page asks). Every failure is
// reported as a "sign-in-failed" event.
void complete_browser_sign_in(Context& context, const std::string& token);

// 32 bytes from the secure random source as 43 Base64url characters.
std::optional<std::string> make_state_value();

} // namespace inkwarden::commands
