// The program's packaged identity.
#pragma once

namespace inkwarden::desktop {

// Defines the program's names and window sizes as compile-time constants.
inline constexpr const char* product_name = "Inkwarden";
inline constexpr const char* description = "Inkwarden viewer";
// config_dir appends this as the last path component, so changing it makes the program look for
// its settings in a different directory.
inline constexpr const char* identifier = "com.inkwarden.desktop";
inline constexpr const char* url_scheme = "inkwarden";
inline constexpr const char* window_label = "main";
inline constexpr const char* window_title = "Inkwarden";
inline constexpr int window_width = 1100;
inline constexpr int window_height = 800;
inline constexpr int window_min_width = 720;
inline constexpr int window_min_height = 520;

} // namespace inkwarden::desktop
