/*
 * Keeps the server's tokens, devices and reading sessions in memory and decides which requests
 * they permit. A token leads to a user, a user's device must be active before it can open a
 * session, and a session then admits pages near its current one. Public methods that touch this
 * state take mutex_ themselves, while usable_device and session_for rely on their caller holding
 * it. Results are handed out as copies, so they stay valid after the lock is released.
 */
#include "registry.hpp"

#include "ids.hpp"

#include <algorithm>

namespace devserver {
namespace {

Refusal forbidden(std::string message) { return Refusal{403, std::move(message)}; }

// Subtracts the smaller from the larger, since a plain unsigned difference would wrap below zero.
unsigned distance(unsigned a, unsigned b) { return a > b ? a - b : b - a; }

} // namespace

std::string_view device_status_name(DeviceStatus status) {
    switch (status) {
    case DeviceStatus::Active: return "ACTIVE";
    case DeviceStatus::Pending: return "PENDING";
    case DeviceStatus::Revoked: return "REVOKED";
    }
    // Reached only by a value outside the enumerators, which is then reported as the most
    // restrictive status.
    return "REVOKED";
}

Registry::Registry(std::vector<User> users, bool hold_devices, unsigned window)
    : users_(std::move(users)), hold_devices_(hold_devices), window_(window) {}

std::optional<std::string> Registry::issue_token(const User& user) {
    auto token = random_token();
    if (!token) return std::nullopt;
    std::lock_guard lock(mutex_);
    // Each token is its own entry, so a user can hold several at once and revoking one leaves the
    // others working.
    tokens_[*token] = user.id;
    return token;
}

std::optional<User> Registry::user_for_token(std::string_view token) const {
    std::string user_id;
    {
        // The lock covers the token lookup alone. The user id is copied out, and users_ is not
        // changed by any method here, so the search below runs without it.
        std::lock_guard lock(mutex_);
        const auto it = tokens_.find(std::string(token));
        if (it == tokens_.end()) return std::nullopt;
        user_id = it->second;
    }
    const auto user = std::find_if(users_.begin(), users_.end(), [&](const User& u) { return u.id == user_id; });
    if (user == users_.end()) return std::nullopt;
    return *user;
}

void Registry::revoke_token(std::string_view token) {
    std::lock_guard lock(mutex_);
    tokens_.erase(std::string(token));
}

std::expected<Device, Refusal> Registry::register_device(const User& user, std::string name, std::string platform) {
    std::lock_guard lock(mutex_);
    std::optional<std::string> id;
    do {
        id = random_uuid();
        if (!id) return std::unexpected(Refusal{500, "The server cannot make a device id"});
    } while (device_index_.contains(*id));
    Device device{.id = *id,
                  .user_id = user.id,
                  .name = std::move(name),
                  .platform = std::move(platform),
                  .status = hold_devices_ ? DeviceStatus::Pending : DeviceStatus::Active};
    // The index stores the position the device is about to get, so this must come before
    // push_back. Devices are not removed, even when revoked, so positions stay valid.
    device_index_[device.id] = devices_.size();
    devices_.push_back(device);
    return device;
}

DeviceListing Registry::list_devices(const User& user, unsigned page, unsigned limit) const {
    std::lock_guard lock(mutex_);
    DeviceListing listing;
    // Pages count from 1, and page 0 would wrap. Page 3 with limit 10 gives first = 20, so the
    // user's first 20 devices are skipped.
    const std::size_t first = static_cast<std::size_t>(page - 1) * limit;
    for (const Device& device : devices_) {
        if (device.user_id != user.id) continue;
        if (listing.total >= first && listing.items.size() < limit) listing.items.push_back(device);
        // Counts every device of the user, also those outside the page, so the caller learns the
        // full total.
        ++listing.total;
    }
    return listing;
}

std::expected<Device, Refusal> Registry::approve_device(std::string_view device_id) {
    std::lock_guard lock(mutex_);
    const auto it = device_index_.find(std::string(device_id));
    if (it == device_index_.end()) return std::unexpected(Refusal{404, "No such device"});
    Device& device = devices_[it->second];
    // Revocation is final. Approving a device that is already active succeeds and changes nothing.
    if (device.status == DeviceStatus::Revoked) {
        return std::unexpected(Refusal{409, "A revoked device cannot be approved"});
    }
    device.status = DeviceStatus::Active;
    return device;
}

std::expected<Device, Refusal> Registry::revoke_device(std::string_view device_id) {
    std::lock_guard lock(mutex_);
    const auto it = device_index_.find(std::string(device_id));
    if (it == device_index_.end()) return std::unexpected(Refusal{404, "No such device"});
    Device& device = devices_[it->second];
    device.status = DeviceStatus::Revoked;
    // Ends the device's sessions for all documents. The session is erased first because its id is
    // read from the entry that the next line removes. Revoking twice succeeds again.
    for (auto s = session_of_.begin(); s != session_of_.end();) {
        if (s->first.first == device.id) {
            sessions_.erase(s->second);
            s = session_of_.erase(s);
        } else {
            ++s;
        }
    }
    return device;
}

// The caller must hold mutex_ and drop the pointer before releasing it, since a later registration
// can move the elements of devices_.
std::expected<const Device*, Refusal> Registry::usable_device(const User& user, std::string_view device_id) const {
    const auto it = device_index_.find(std::string(device_id));
    // An unknown device and one of another user get the same answer, so the reply does not tell
    // whether the id exists.
    if (it == device_index_.end() || devices_[it->second].user_id != user.id) {
        return std::unexpected(forbidden("This device is not registered to your account"));
    }
    const Device& device = devices_[it->second];
    if (device.status == DeviceStatus::Pending) {
        return std::unexpected(forbidden("This device is waiting for approval"));
    }
    if (device.status == DeviceStatus::Revoked) {
        return std::unexpected(forbidden("This device has been revoked"));
    }
    return &device;
}

std::expected<void, Refusal> Registry::check_device(const User& user, std::string_view device_id) const {
    std::lock_guard lock(mutex_);
    auto device = usable_device(user, device_id);
    if (!device) return std::unexpected(device.error());
    return {};
}

std::expected<ReadingSession, Refusal> Registry::open_session(const User& user, std::string_view device_id,
                                                              const Document& document, unsigned page_count) {
    std::lock_guard lock(mutex_);
    auto device = usable_device(user, device_id);
    if (!device) return std::unexpected(device.error());
    std::optional<std::string> id;
    do {
        id = random_uuid();
        if (!id) return std::unexpected(Refusal{500, "The server cannot make a session id"});
    } while (sessions_.contains(*id));

    const auto key = std::make_pair(std::string(device_id), document.id);
    // A device has at most one session per document: opening it again ends the earlier session,
    // whose id is refused from then on.
    if (const auto old = session_of_.find(key); old != session_of_.end()) sessions_.erase(old->second);
    ReadingSession session{.id = *id,
                           .user_id = user.id,
                           .device_id = std::string(device_id),
                           .document_id = document.id,
                           .page_count = page_count,
                           .current_page = 1};
    session_of_[key] = session.id;
    sessions_[session.id] = session;
    return session;
}

// The caller must hold mutex_ for as long as it uses the pointer. The device is checked on each
// call, so a session is of no use once its device is not active.
std::expected<ReadingSession*, Refusal> Registry::session_for(const User& user, const SessionRef& ref) {
    auto device = usable_device(user, ref.device_id);
    if (!device) return std::unexpected(device.error());
    const auto it = sessions_.find(ref.session_id);
    // The session must match the user, the device and the document together; a valid id used with
    // another document is refused like an unknown one.
    if (it == sessions_.end() || it->second.user_id != user.id || it->second.device_id != ref.device_id ||
        it->second.document_id != ref.document_id) {
        return std::unexpected(forbidden("No such reading session for this device and document"));
    }
    return &it->second;
}

std::expected<void, Refusal> Registry::admit_page(const User& user, const SessionRef& ref, unsigned page, bool focus) {
    std::lock_guard lock(mutex_);
    auto session = session_for(user, ref);
    if (!session) return std::unexpected(session.error());
    ReadingSession& s = **session;
    if (page == 0 || page > s.page_count) return std::unexpected(Refusal{404, "No such page"});
    // With window 2 and current page 5, pages 3 to 7 pass and page 8 is refused. Window 0 leaves
    // just the current page.
    if (distance(page, s.current_page) > window_) {
        return std::unexpected(forbidden("This page is outside the reading window: seek to it first"));
    }
    // Only a focused request moves the window. Focusing page 7 from page 5 makes pages up to 9
    // available, while fetching 7 without focus leaves the limit at 7.
    if (focus) s.current_page = page;
    return {};
}

// Moves the window to any page of the document without the distance check, which is how a reader
// jumps further than admit_page allows.
std::expected<void, Refusal> Registry::seek(const User& user, const SessionRef& ref, unsigned page) {
    std::lock_guard lock(mutex_);
    auto session = session_for(user, ref);
    if (!session) return std::unexpected(session.error());
    if (page == 0 || page > (*session)->page_count) {
        return std::unexpected(Refusal{404, "No such page"});
    }
    (*session)->current_page = page;
    return {};
}

} // namespace devserver
