// Watches the session bus for the Secret Service CreateItem calls that store
// secrets, to see the content type each secret is sent with. gnome-keyring
// does not keep content types (it answers "text/plain" for every secret), so
// the call on the bus is the only place to check it.
#pragma once

#include <gio/gio.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace inkwarden::keyring::testing {

class CreateItemMonitor {
public:
    // Connects to the session bus as a monitor of CreateItem calls.
    CreateItemMonitor();
    ~CreateItemMonitor();
    CreateItemMonitor(const CreateItemMonitor&) = delete;
    CreateItemMonitor& operator=(const CreateItemMonitor&) = delete;

    bool connected() const { return connection_ != nullptr; }

    // The content types of the first `count` items stored under the entry
    // name, waiting until that many have been seen.
    std::vector<std::string> content_types(std::string_view entry_name, std::size_t count);

private:
    struct Seen {
        std::string entry_name;
        std::string content_type;
    };
    static GDBusMessage* on_message(GDBusConnection*, GDBusMessage* message, gboolean incoming,
                                    gpointer self) noexcept;
    void record(GDBusMessage* message);

    std::mutex mutex_;
    std::condition_variable seen_changed_;
    std::vector<Seen> seen_;
    GDBusConnection* connection_ = nullptr;
    guint filter_ = 0;
};

} // namespace inkwarden::keyring::testing
