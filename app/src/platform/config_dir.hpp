// Where the program keeps its settings file.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace inkwarden::desktop {

// The user's configuration directory joined with the application id:
// $XDG_CONFIG_HOME when it holds an absolute path, else $HOME/.config.
std::expected<std::filesystem::path, std::string> config_dir(std::optional<std::string> xdg_config_home,
                                                             std::optional<std::string> home);

// The same, from this process's environment (falling back to the password
// database when HOME is unset).
std::expected<std::filesystem::path, std::string> config_dir_from_environment();

// Creates the directory and its parents; an existing directory is fine.
std::expected<void, std::string> make_config_dir(const std::filesystem::path& dir);

} // namespace inkwarden::desktop
