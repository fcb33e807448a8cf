// What the desktop shell lends the commands: worker threads, events, the
// window and the browser. Tests supply their own.
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace inkwarden::commands {

struct Services {
    // Runs a task on a worker thread.
    std::function<void(std::function<void()>)> spawn;
    // Sends an event with a JSON payload to the page. Never called with the lock held.
    std::function<void(const std::string& event, const std::string& payload_json)> emit;
    // Shows, un-minimises and focuses the main window.
    std::function<void()> bring_to_front;
    // Opens an address in the user's browser.
    std::function<std::expected<void, std::string>(const std::string& uri)> open_uri;
    // Ends this process and starts the program again; the calling command's
    // answer is never delivered.
    std::function<void()> restart;
    // The server address compiled into this build, if any.
    std::optional<std::string> server_address;
    // Overall limit of one server request; tests shorten it.
    std::chrono::milliseconds request_timeout{std::chrono::seconds(60)};
};

} // namespace inkwarden::commands
