// The stores of the running program: the token and the device key in the
// system keyring, the settings record in the settings file.
#pragma once

#include "commands/device_store.hpp"
#include "commands/services.hpp"

#include <filesystem>

namespace inkwarden::stores {

commands::TokenStore token_store();

enrolment::DeviceStore device_store(std::filesystem::path settings_path);

} // namespace inkwarden::stores
