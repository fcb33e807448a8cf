// Watches the session bus for the Secret Service calls the tests need to
// see: CreateItem, which stores a secret (gnome-keyring does not keep content
// types, it answers "text/plain" for every secret, so the call on the bus is
// the only place to check one), and Unlock, which may show a prompt.
#pragma once

#include "platform/owned.hpp"

#include <gio/gio.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace inkwarden::keyring::testing {

class SecretCallMonitor {
public:
    // Connects to the session bus as a monitor of those calls.
    SecretCallMonitor();
    ~SecretCallMonitor();
    SecretCallMonitor(const SecretCallMonitor&) = delete;
    SecretCallMonitor& operator=(const SecretCallMonitor&) = delete;

    bool connected() const { return static_cast<bool>(connection_); }

    // The content types of the first `count` items stored under the entry
    // name, waiting until that many have been seen.
    std::vector<std::string> content_types(std::string_view entry_name, std::size_t count);

    // How many Unlock calls were made so far: every call this process sent
    // before asking is counted.
    std::size_t unlock_calls();

private:
    struct Seen {
        std::string member;
        std::string entry_name;
        std::string content_type;
    };
    static GDBusMessage* on_message(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer self) noexcept;
    void record(GDBusMessage* message);

    std::mutex mutex_;
    std::condition_variable seen_changed_;
    std::vector<Seen> seen_;
    std::size_t markers_sent_ = 0;
    glib::Object<GDBusConnection> connection_;
    guint filter_ = 0;
};

} // namespace inkwarden::keyring::testing
