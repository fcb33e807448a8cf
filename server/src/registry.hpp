#pragma once
// Everything the server remembers while it runs: bearer tokens, devices and
// reading sessions. All of it lives in memory behind one mutex; requests
// arrive on httplib's worker threads.

#include "library.hpp"
#include "refusal.hpp"
#include "users.hpp"

#include <expected>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace devserver {

enum class DeviceStatus { Active, Pending, Revoked };

std::string_view device_status_name(DeviceStatus status);

struct Device {
    std::string id;
    std::string user_id;
    std::string name;
    std::string platform;
    DeviceStatus status = DeviceStatus::Active;
};

struct ReadingSession {
    std::string id;
    std::string user_id;
    std::string device_id;
    std::string document_id;
    unsigned page_count = 0;
    // The last page requested with focus or sought to; every page request is
    // judged against it.
    unsigned current_page = 1;
};

struct DeviceListing {
    std::vector<Device> items;
    unsigned total = 0;
};

// Which session a page or seek request names; the ids are already canonical.
struct SessionRef {
    std::string device_id;
    std::string session_id;
    std::string document_id;
};

class Registry {
public:
    Registry(std::vector<User> users, bool hold_devices, unsigned window);

    const std::vector<User>& users() const { return users_; }
    unsigned window() const { return window_; }

    // Nothing when the random source fails.
    std::optional<std::string> issue_token(const User& user);
    std::optional<User> user_for_token(std::string_view token) const;
    void revoke_token(std::string_view token);

    std::expected<Device, Refusal> register_device(const User& user, std::string name, std::string platform);
    // Devices of the user in registration order; `page` counts from 1.
    DeviceListing list_devices(const User& user, unsigned page, unsigned limit) const;
    // Admin: approve (PENDING to ACTIVE) or revoke. Revoking ends the device's sessions.
    std::expected<Device, Refusal> approve_device(std::string_view device_id);
    std::expected<Device, Refusal> revoke_device(std::string_view device_id);

    // The device belongs to the user and may read.
    std::expected<void, Refusal> check_device(const User& user, std::string_view device_id) const;

    // Starts the one session of this device for this document at page 1,
    // replacing an earlier one.
    std::expected<ReadingSession, Refusal> open_session(const User& user, std::string_view device_id,
                                                        const Document& document, unsigned page_count);

    // The window rule, kept strictly: a page is admitted only within `window`
    // of the session's current page, focused or not; a focused request then
    // makes it the current page. A reader that moves without telling the server
    // (onto a page it holds) must seek before fetching that page's neighbours.
    std::expected<void, Refusal> admit_page(const User& user, const SessionRef& ref, unsigned page, bool focus);

    // Moves the session to any page of the document.
    std::expected<void, Refusal> seek(const User& user, const SessionRef& ref, unsigned page);

private:
    std::expected<const Device*, Refusal> usable_device(const User& user, std::string_view device_id) const;
    std::expected<ReadingSession*, Refusal> session_for(const User& user, const SessionRef& ref);

    const std::vector<User> users_;
    const bool hold_devices_;
    const unsigned window_;

    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::string> tokens_; // token -> user id
    std::vector<Device> devices_;                         // registration order
    std::unordered_map<std::string, std::size_t> device_index_;
    std::unordered_map<std::string, ReadingSession> sessions_;
    std::map<std::pair<std::string, std::string>, std::string> session_of_; // (device, document)
};

} // namespace devserver
