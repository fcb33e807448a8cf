// Where enrolment keeps what it learns: the device's private key (the
// keyring) and the settings record naming the device (the settings file).
// The program wires in the real stores; tests supply their own.
#pragma once

#include "platform/settings.hpp"

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>

namespace inkwarden::enrolment {

struct DeviceStore {
    // Stores the private key (PKCS#8 DER), replacing any earlier one; the
    // failure is the text the sign-in reports.
    std::function<std::expected<void, std::string>(std::span<const std::uint8_t> key)> store_key;
    // The settings record, read afresh; never fails (empty when unreadable).
    std::function<settings::Settings()> load_settings;
    // Writes the whole record; the failure is the operating system's text.
    std::function<std::expected<void, std::string>(const settings::Settings&)> save_settings;
};

} // namespace inkwarden::enrolment
