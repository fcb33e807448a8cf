/*
 * Works out a per-application settings directory from environment values and creates it on
 * request. config_dir_from_environment gathers the inputs and passes them to config_dir, which
 * only computes a path and touches no disk. make_config_dir is a separate step, to be called
 * before writing there.
 */
#include "platform/config_dir.hpp"

#include "platform/identity.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace inkwarden::desktop {

namespace {

std::optional<std::string> env(const char* name) {
    if (const char* value = std::getenv(name)) return std::string(value);
    return std::nullopt;
}

} // namespace

std::expected<std::filesystem::path, std::string> config_dir(std::optional<std::string> xdg_config_home,
                                                             std::optional<std::string> home) {
    std::filesystem::path base;
    // An empty or relative value is skipped, not reported: "conf" with home "/home/u" gives
    // "/home/u/.config/com.inkwarden.desktop".
    if (xdg_config_home && std::filesystem::path(*xdg_config_home).is_absolute()) {
        base = *xdg_config_home;
    } else if (home && !home->empty()) {
        base = std::filesystem::path(*home) / ".config";
    } else {
        return std::unexpected("could not determine the configuration directory: no home directory");
    }
    return base / identifier;
}

std::expected<std::filesystem::path, std::string> config_dir_from_environment() {
    auto home = env("HOME");
    if (!home || home->empty()) {
        // getpwuid returns storage that later calls may overwrite, so the path is copied. If the
        // lookup fails, home stays unset or empty and config_dir can succeed only through
        // XDG_CONFIG_HOME.
        if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) home = std::string(entry->pw_dir);
    }
    return config_dir(env("XDG_CONFIG_HOME"), home);
}

std::expected<void, std::string> make_config_dir(const std::filesystem::path& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) return std::unexpected(dir.string() + ": " + error.message());
    // create_directories accepts an existing non-directory at the last step
    // on some library versions; insist on a directory.
    if (!std::filesystem::is_directory(dir, error))
        return std::unexpected(dir.string() + ": " + std::strerror(ENOTDIR));
    return {};
}

} // namespace inkwarden::desktop
