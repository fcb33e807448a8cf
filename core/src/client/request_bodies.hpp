// The JSON bodies of the requests the client sends.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/ids.hpp"
#include "json/value.hpp"

namespace inkwarden::client {

// Members in ascending order of their names.
json::OrderedValue login_body(std::string_view email, std::string_view password);
json::OrderedValue open_body(const ids::DeviceId& device_id);
json::OrderedValue seek_body(const ids::DeviceId& device_id, std::uint32_t page, const ids::SessionId& session_id);
json::OrderedValue register_body(std::string_view name, std::string_view public_key_pem);

} // namespace inkwarden::client
