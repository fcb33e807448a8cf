// What the desktop shell lends the commands: worker threads, events, the
// window, the browser and the stores. Tests supply their own.
#pragma once

#include "commands/device_store.hpp"

#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace inkwarden::commands {

// The sign-in token's store. Commands read it afresh every time they need it.
struct TokenStore {
    // The stored token, or nothing: nothing stored and every failure alike.
    std::function<std::optional<std::string>()> load;
    // Stores the token, replacing any earlier one; the failure is the text
    // the sign-in reports.
    std::function<std::expected<void, std::string>(std::string_view token)> store;
    // Deletes the token; failures are ignored.
    std::function<void()> clear;
    // Deletes the token for a sign-out the user asked for. Fails, with a
    // description, only when a token is known to stay stored.
    std::function<std::expected<void, std::string>()> remove;
};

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
    // The sign-in token, and the device key and settings record of enrolment.
    TokenStore tokens;
    enrolment::DeviceStore device;
    // Overall limit of one server request; tests shorten it.
    std::chrono::milliseconds request_timeout{std::chrono::seconds(60)};
};

} // namespace inkwarden::commands
