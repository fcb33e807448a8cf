// The name a new device is registered under: the machine's host name.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace inkwarden::enrolment {

inline constexpr std::size_t max_device_name_length = 100; // Unicode scalar values
inline constexpr std::string_view fallback_device_name = "Desktop";

// Where the host name comes from; tests point both elsewhere.
struct NameSource {
    std::string program = "hostname";             // looked up on PATH unless it holds a "/"
    std::filesystem::path file = "/etc/hostname"; // read when the program gives no usable output
};

// The program's standard output when it ran and the output is UTF-8 (even
// when empty); otherwise the file's text when it is readable UTF-8; otherwise
// nothing.
std::optional<std::string> raw_device_name(const NameSource& source);

// The raw name trimmed of white space at both ends and cut to its first 100
// scalar values; "Desktop" when that leaves nothing or there is no raw name.
std::string device_name_from(std::optional<std::string_view> raw);

std::string device_name(const NameSource& source = {});

} // namespace inkwarden::enrolment
