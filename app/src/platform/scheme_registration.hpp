// Makes this executable the user's handler of inkwarden: links through a
// freedesktop desktop entry.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace inkwarden::desktop {

// One argument of an Exec line, quoted and escaped so that no path can add
// arguments or field codes of its own.
std::string exec_argument(std::string_view argument);

// The desktop entry's text for the executable at `executable`.
std::string desktop_entry(const std::filesystem::path& executable);

// The file name of the entry, also its desktop file id.
inline constexpr const char* desktop_file_name = "com.inkwarden.desktop.desktop";

// Makes the executable the default handler of x-scheme-handler/inkwarden.
// When one of `system_dirs` holds an installed entry with this id that runs
// the executable (a packaged program), that entry is made the default and no
// entry of the user's is kept, because one under `data_dir` would shadow the
// installed one in menus. Otherwise an entry is written under
// `data_dir`/applications and made the default.
std::expected<void, std::string> register_url_scheme(const std::filesystem::path& data_dir,
                                                     const std::vector<std::filesystem::path>& system_dirs,
                                                     const std::filesystem::path& executable);

// The system's data directories ($XDG_DATA_DIRS, as GLib reads them).
std::vector<std::filesystem::path> system_data_dirs();

// The running executable's path (/proc/self/exe resolved).
std::expected<std::filesystem::path, std::string> running_executable();

} // namespace inkwarden::desktop
