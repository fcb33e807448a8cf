/*
 * Connects the store interfaces used by the commands to the system keyring and the settings file.
 * Each function object only forwards its call and passes the result back, so nothing is cached
 * here.
 */
#include "commands/system_stores.hpp"

#include "platform/keyring.hpp"
#include "platform/settings.hpp"

#include <utility>

namespace inkwarden::stores {

commands::TokenStore token_store() {
    return {
        .load = [] { return keyring::load_token(); },
        .store = [](std::string_view token) { return keyring::store_token(token); },
        .clear = [] { keyring::clear_token(); },
        .remove = [] { return keyring::remove_token(); },
    };
}

enrolment::DeviceStore device_store(std::filesystem::path settings_path) {
    // Both settings functions capture their own copy of the path, since they are called after this
    // function's parameter is gone.
    return {
        .store_key = [](std::span<const std::uint8_t> key) { return keyring::store_device_key(key); },
        .load_settings = [settings_path] { return settings::load_settings(settings_path); },
        .save_settings =
            [settings_path](const settings::Settings& record) {
                return settings::save_settings(settings_path, record);
            },
    };
}

} // namespace inkwarden::stores
