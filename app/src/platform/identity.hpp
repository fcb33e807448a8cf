// The program's packaged identity.
#pragma once

namespace inkwarden::desktop {

inline constexpr const char* kProductName = "Inkwarden";
inline constexpr const char* kDescription = "Inkwarden viewer";
inline constexpr const char* kIdentifier = "com.inkwarden.desktop";
inline constexpr const char* kUrlScheme = "inkwarden";
inline constexpr const char* kWindowLabel = "main";
inline constexpr const char* kWindowTitle = "Inkwarden";
inline constexpr int kWindowWidth = 1100;
inline constexpr int kWindowHeight = 800;
inline constexpr int kWindowMinWidth = 720;
inline constexpr int kWindowMinHeight = 520;

} // namespace inkwarden::desktop
