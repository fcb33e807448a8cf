// The one entry point for the page's command calls.
#pragma once

#include "commands/answer.hpp"
#include "commands/services.hpp"

#include <functional>
#include <string_view>

namespace inkwarden {
struct AppState;
}

namespace inkwarden::commands {

struct Context {
    AppState& state;
    Services services;
};

using Reply = std::function<void(Answer)>;

// Runs the command `name` with the JSON argument object `args_json`. Main
// commands answer before this returns; worker commands answer later from a
// worker thread. Returns false, without answering, when `name` is not a
// command (names are exact and case-sensitive).
bool dispatch(Context& context, std::string_view name, std::string_view args_json, Reply reply);

// The message for a call of a name that is no command.
std::string unknown_command_message(std::string_view name);

} // namespace inkwarden::commands
