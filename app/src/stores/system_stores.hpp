// The stores of the running program: the token and the device key in the
// system keyring, the settings record in the settings file.
#pragma once

#include "commands/services.hpp"
#include "enrolment/device_store.hpp"

#include <filesystem>

namespace inkwarden::keyring {

commands::TokenStore keyring_token_store();

enrolment::DeviceStore system_device_store(std::filesystem::path settings_path);

} // namespace inkwarden::keyring
