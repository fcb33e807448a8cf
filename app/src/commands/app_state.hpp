// The one shared state of the running program.
#pragma once

#include "client/records.hpp"
#include "commands/fifo_lock.hpp"
#include "session/document_session.hpp"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace inkwarden {

// Everything here is read and written only while `AppState::inner` is held.
struct AppInner {
    std::optional<session::DocumentSession> session;    // the one open document
    std::optional<std::string> pending_link;            // a lower-case document id
    std::optional<client::SessionUser> pending_sign_in; // a browser sign-in finished before the page asked
    std::optional<std::string> sign_in_state;           // the started browser sign-in's state value
    bool ui_ready = false;                              // the page has started collecting
};

// Sign-ins whose token is stored while their device enrolment runs. Apart
// from `inner`: the end of the process reaches it while a page request may
// still hold that lock.
struct Enrolments {
    std::mutex mutex;
    int running = 0;
    bool ending = false; // the process is ending: no sign-in stores a token any more
};

struct AppState {
    explicit AppState(std::filesystem::path settings) : settings_path(std::move(settings)) {}
    const std::filesystem::path settings_path;
    Guarded<AppInner> inner;
    Enrolments enrolments;
};

} // namespace inkwarden
