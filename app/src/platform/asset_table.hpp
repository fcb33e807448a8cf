// Serving the embedded interface: lookup by path, decompression, content
// types and the page's security policy.
#pragma once

#include "platform/embedded_file.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace inkwarden::assets {

struct Asset {
    std::vector<unsigned char> body;
    std::string content_type;
    std::optional<std::string> content_security_policy; // the page only
};

// The policy sent with the page; its seven directives in their fixed order.
std::string page_security_policy();

std::string content_type_for(std::string_view path);

// The file at `path` ("/" means the page), decompressed; nothing when the
// table has no such path or its bytes do not decompress.
std::optional<Asset> find_asset(std::span<const EmbeddedFile> table, std::string_view path);

} // namespace inkwarden::assets
