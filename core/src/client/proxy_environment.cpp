/*
 * Chooses the proxy settings for a scheme by asking a lookup function for one variable name after
 * another; the default lookup reads the process environment.
 */
#include "client/proxy_environment.hpp"

#include <cstdlib>
#include <initializer_list>

namespace inkwarden::client {
namespace {

// Gives the first non-empty value in list order, or an empty string when there is none.
std::string first_set(const Environment& environment, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (auto value = environment(name); value && !value->empty()) return *value;
    return {};
}

} // namespace

std::optional<std::string> process_environment(const char* name) {
    if (const char* value = std::getenv(name)) return std::string(value);
    return std::nullopt;
}

ProxySettings proxy_settings(std::string_view scheme, const Environment& environment) {
    ProxySettings settings;
    if (scheme == "https")
        settings.proxy = first_set(environment, {"https_proxy", "HTTPS_PROXY"});
    else if (scheme == "http")
        settings.proxy = first_set(environment, {"http_proxy", "HTTP_PROXY"});
    // Also reached for a scheme other than http and https, which has no variables of its own.
    if (settings.proxy.empty()) settings.proxy = first_set(environment, {"all_proxy", "ALL_PROXY"});
    settings.no_proxy = first_set(environment, {"no_proxy", "NO_PROXY"});
    return settings;
}

} // namespace inkwarden::client
