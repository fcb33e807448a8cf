// One interface file as stored in the executable: Brotli-compressed bytes
// under the path the web view asks for.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace inkwarden::assets {

struct EmbeddedFile {
    std::string_view path; // "/index.html", "/assets/index-<hash>.js", ...
    const unsigned char* data;
    std::size_t size;
};

// The table generated at build time from the built interface.
std::span<const EmbeddedFile> embedded_files();

} // namespace inkwarden::assets
