// The one shared state of the running program.
#pragma once

#include "state/fifo_lock.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace inkwarden {

struct AppInner {
    bool ui_ready = false;
    std::optional<std::string> pending_link;     // a lower-case document id
    std::optional<std::string> sign_in_state;    // the browser sign-in's state value
};

struct AppState {
    explicit AppState(std::filesystem::path settings) : settings_path(std::move(settings)) {}
    const std::filesystem::path settings_path;
    Guarded<AppInner> inner;
};

} // namespace inkwarden
