/*
 * Builds scripted answers for the device list and the registration endpoint. A connection's
 * requests are answered in turn: a list request goes to the test's own function with its page
 * number, a registration gets one fixed answer, and the rest get 404.
 */
#include "device_server.hpp"

#include <charconv>
#include <string_view>

namespace inkwarden::enrolment::testing {

using inkwarden::testing::Connection;
using inkwarden::testing::http_response;

// Ids and statuses are pasted in unescaped, so they must need no JSON escaping. The total counts
// this page's devices alone; total_pages is the caller's claim and need not fit.
std::string device_page(std::uint32_t page, const Devices& devices, std::uint32_t total_pages) {
    std::string items;
    for (const auto& [id, status] : devices) {
        if (!items.empty()) items += ',';
        items += R"({"id":")" + id + R"(","name":"a machine","status":")" + status + R"("})";
    }
    const std::string body = R"({"items":[)" + items + R"(],"meta":{"page":)" + std::to_string(page) +
                             R"(,"limit":100,"total":)" + std::to_string(devices.size()) + R"(,"totalPages":)" +
                             std::to_string(total_pages) + "}}";
    return http_response(200, body, {"Content-Type: application/json"});
}

inkwarden::testing::TestServer::Handler device_server(std::function<std::string(std::uint32_t page)> list,
                                                      std::string registration) {
    return [list = std::move(list), registration = std::move(registration)](Connection& connection) {
        while (auto request = connection.read_request()) {
            constexpr std::string_view list_prefix = "/api/devices?page=";
            const std::string_view target = request->target;
            std::string answer = http_response(404, R"({"message":"Not Found"})");
            if (request->method == "GET" && target.starts_with(list_prefix)) {
                std::uint32_t page = 0;
                const auto digits = target.substr(list_prefix.size());
                // Parsing stops at the first non-digit, so "3&limit=100" gives 3; without digits
                // page stays 0.
                std::from_chars(digits.data(), digits.data() + digits.size(), page);
                answer = list(page);
            } else if (request->method == "POST" && target == "/api/devices/register") {
                answer = registration;
            }
            // A failed write ends the connection's loop.
            if (!connection.write(answer)) return;
        }
    };
}

} // namespace inkwarden::enrolment::testing
