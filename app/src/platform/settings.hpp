// The settings file: which device this machine is, and for which server.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace inkwarden::settings {

struct Settings {
    std::optional<std::string> device_id;
    std::optional<std::string> device_server;

    bool operator==(const Settings&) const = default;
};

// The record from the file's text. Anything that is not exactly one JSON
// object with string or null members `device_id` and `device_server` (other
// members ignored) gives the empty record.
Settings decode_settings(std::string_view text);

// The file's text: two-space indented JSON, `device_id` first, unset members
// as null, no line break at the end.
std::string encode_settings(const Settings& settings);

// Reads the file afresh; never fails: a missing, unreadable or invalid file
// reads as the empty record.
Settings load_settings(const std::filesystem::path& path);

// Writes the whole file in one go, creating it (mode 0666 less the umask) or
// truncating it. The error is the operating system's description.
std::expected<void, std::string> save_settings(const std::filesystem::path& path, const Settings& settings);

} // namespace inkwarden::settings
