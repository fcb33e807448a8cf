/*
 * Walks the device list one request at a time from page 1 and stops at the first matching id, the
 * last page the server reports, or the page cap. Running out of pages gives the same answer as a
 * revoked device.
 */
#include "commands/device_check.hpp"

#include <algorithm>

#include "base/try.hpp"
#include "client/endpoints.hpp"

namespace inkwarden::enrolment {

std::expected<DeviceStanding, client::ApiError> check_device(const client::ApiClient& client,
                                                             std::string_view device_id,
                                                             const client::SendOptions& options) {
    for (std::uint32_t page = 1; page <= max_device_pages; ++page) {
        const auto listed = TRY(client::list_devices(client, page, options));
        const auto& items = listed.items;
        const auto match = std::find_if(items.begin(), items.end(),
                                        [device_id](const client::Row& row) { return row.id == device_id; });
        // The comparison is exact, so a status this code does not know, or "revoked" in lower
        // case, counts as usable.
        if (match != items.end()) return match->status == "REVOKED" ? DeviceStanding::Gone : DeviceStanding::Usable;
        // totalPages 0 or 1 ends the search after the first page.
        if (page >= listed.meta.total_pages) break;
    }
    return DeviceStanding::Gone;
}

} // namespace inkwarden::enrolment
