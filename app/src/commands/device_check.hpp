// Whether the server still knows a device: a search of the user's device
// list, page by page.
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>

#include "client/api_client.hpp"
#include "client/api_error.hpp"
#include "client/send.hpp"

namespace inkwarden::enrolment {

// The search stops after this many pages of 100 devices.
inline constexpr std::uint32_t max_device_pages = 5;

enum class DeviceStanding {
    Usable, // listed with any status but "REVOKED"
    Gone,   // listed as "REVOKED", or not found in the pages searched
};

// The first item whose id equals `device_id` byte for byte decides. Any
// failed list request ends the search with its error.
std::expected<DeviceStanding, client::ApiError> check_device(const client::ApiClient& client,
                                                             std::string_view device_id,
                                                             const client::SendOptions& options);

} // namespace inkwarden::enrolment
