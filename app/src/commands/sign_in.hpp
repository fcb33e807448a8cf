// The end of a browser sign-in, run as a task once its link arrived.
#pragma once

#include "commands/dispatcher.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace inkwarden::commands {

// Checks the token with the server, stores it, enrols the device, then hands
// the user to the page (or parks it until the page asks). Every failure is
// reported as a "sign-in-failed" event.
void complete_browser_sign_in(Context& context, const std::string& token);

// The token of a sign-in, stored for the length of its device enrolment.
// A failed enrolment leaves the user signed out, and so must a process that
// ends during one: the end of the process deletes the token of every
// enrolment still running (end_enrolments), since it does not wait for key
// generation or a stuck keyring call to finish.
//
// Stores the token and counts the enrolment as running; fails with the
// store's text, or when the process is ending (nothing is stored then).
std::expected<void, std::string> begin_enrolment(Context& context, std::string_view token);
// After ensure_device: a failed enrolment deletes the token first.
void finish_enrolment(Context& context, bool enrolled);
// For the end of the process: no sign-in stores a token from now on, and
// the token of a running enrolment is deleted.
void end_enrolments(Context& context);

// 32 bytes from the secure random source as 43 Base64url characters.
std::optional<std::string> make_state_value();

} // namespace inkwarden::commands
