// Proxy settings from the standard environment variables.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace inkwarden::client {

struct ProxySettings {
    std::string proxy;    // proxy URL; empty for a direct connection
    std::string no_proxy; // hosts reached directly, as NO_PROXY lists them
};

using Environment = std::function<std::optional<std::string>(const char* name)>;

// The process environment.
std::optional<std::string> process_environment(const char* name);

// The proxy for a request with `scheme` ("http" or "https"): http_proxy or
// HTTP_PROXY, https_proxy or HTTPS_PROXY, else all_proxy or ALL_PROXY, the
// lower-case form first; empty values count as unset. Both forms are read
// here because libcurl refuses the upper-case HTTP_PROXY.
ProxySettings proxy_settings(std::string_view scheme, const Environment& environment = process_environment);

} // namespace inkwarden::client
