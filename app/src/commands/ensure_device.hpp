// Device enrolment: makes sure the signed-in user has a usable device on the
// configured server, reusing the one named in the settings file while the
// server still lists it unrevoked, and otherwise registering a new one.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "client/api_client.hpp"
#include "client/send.hpp"
#include "commands/device_name.hpp"
#include "commands/device_store.hpp"

namespace inkwarden::enrolment {

// The device id on success; on failure the text the sign-in reports. Every
// request goes through `client`, so it carries the client's token; the key
// and the settings record go to `store`.
// `server_address` is the configured address text, compared with and written
// to the settings file byte for byte.
std::expected<std::string, std::string> ensure_device(const DeviceStore& store, const client::ApiClient& client,
                                                      std::string_view server_address,
                                                      const client::SendOptions& options = {});

// The same with the device name taken from `name_source`, for tests.
std::expected<std::string, std::string> ensure_device(const DeviceStore& store, const client::ApiClient& client,
                                                      std::string_view server_address,
                                                      const client::SendOptions& options,
                                                      const NameSource& name_source);

} // namespace inkwarden::enrolment
