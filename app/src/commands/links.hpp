// Links of the inkwarden: scheme, from the command line or a later launch.
#pragma once

#include "commands/dispatcher.hpp"

#include <optional>
#include <string>
#include <vector>

namespace inkwarden::commands {

// The link among a launch's arguments: only when it is the one argument and
// a URL of the inkwarden scheme.
std::optional<std::string> single_link(const std::vector<std::string>& arguments);

// Handles one link; called on the main thread during start-up or on the link
// thread afterwards, never on a worker (it blocks on the state lock).
void handle_link(Context& context, const std::string& link);

} // namespace inkwarden::commands
