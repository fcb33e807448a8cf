// Makes this executable the user's handler of inkwarden: links through a
// freedesktop desktop entry.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace inkwarden::desktop {

// One argument of an Exec line, quoted and escaped so that no path can add
// arguments or field codes of its own.
std::string exec_argument(std::string_view argument);

// The desktop entry's text for the executable at `executable`.
std::string desktop_entry(const std::filesystem::path& executable);

// The file name of the entry, also its desktop file id.
inline constexpr const char* kDesktopFileName = "com.inkwarden.desktop.desktop";

// Writes the entry under `data_dir`/applications and makes it the default
// handler of x-scheme-handler/inkwarden.
std::expected<void, std::string> register_url_scheme(const std::filesystem::path& data_dir,
                                                     const std::filesystem::path& executable);

// The running executable's path (/proc/self/exe resolved).
std::expected<std::filesystem::path, std::string> running_executable();

} // namespace inkwarden::desktop
