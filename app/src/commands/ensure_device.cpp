#include "commands/ensure_device.hpp"

#include <utility>

#include "base/try.hpp"
#include "client/endpoints.hpp"
#include "commands/device_check.hpp"
#include "commands/device_key.hpp"

namespace inkwarden::enrolment {
namespace {

// A new key pair and a new device. Nothing is rolled back: a device
// registered before a later step fails stays registered on the server.
std::expected<std::string, std::string> enrol_new_device(const DeviceStore& store, const client::ApiClient& client,
                                                         std::string_view server_address,
                                                         const client::SendOptions& options,
                                                         const NameSource& name_source) {
    // Wiped when it goes out of scope, on every path.
    const auto keys = TRY(make_device_key_pair());

    const std::string name = device_name(name_source);
    auto device = client::register_device(client, name, keys.public_key_pem, options);
    if (!device) return std::unexpected(client::error_text(device.error()));

    TRY(store.store_key(keys.private_key_der));
    const settings::Settings record{device->id, std::string(server_address)};
    TRY(store.save_settings(record));
    return std::move(device->id);
}

} // namespace

std::expected<std::string, std::string> ensure_device(const DeviceStore& store, const client::ApiClient& client,
                                                      std::string_view server_address,
                                                      const client::SendOptions& options,
                                                      const NameSource& name_source) {
    const settings::Settings recorded = store.load_settings();
    if (recorded.device_id && recorded.device_server && *recorded.device_server == server_address) {
        const auto standing = check_device(client, *recorded.device_id, options);
        if (!standing) return std::unexpected(client::error_text(standing.error()));
        // A usable device is kept as it is: neither the keyring nor the file is touched.
        if (*standing == DeviceStanding::Usable) return *recorded.device_id;
    }
    return enrol_new_device(store, client, server_address, options, name_source);
}

std::expected<std::string, std::string> ensure_device(const DeviceStore& store, const client::ApiClient& client,
                                                      std::string_view server_address,
                                                      const client::SendOptions& options) {
    return ensure_device(store, client, server_address, options, NameSource{});
}

} // namespace inkwarden::enrolment
