// The two device endpoints of a document server, scripted per test, on the
// loopback test server (which records every request).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "test_server.hpp"

namespace inkwarden::enrolment::testing {

// (id, status) of each listed device.
using Devices = std::vector<std::pair<std::string, std::string>>;

// A 200 answer holding one page of the device list.
std::string device_page(std::uint32_t page, const Devices& devices, std::uint32_t total_pages);

// Answers GET /api/devices?page=N... with list(N) and POST
// /api/devices/register with `registration` (full HTTP answers); anything
// else with 404.
inkwarden::testing::TestServer::Handler device_server(std::function<std::string(std::uint32_t page)> list,
                                                      std::string registration);

} // namespace inkwarden::enrolment::testing
