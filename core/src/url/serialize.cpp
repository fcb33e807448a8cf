// The URL serialiser, the URL API's getters and the special schemes.
#include "url.hpp"

#include <array>

namespace inkwarden::url {
namespace {

// Without a default_port a scheme is still special, as file is.
struct SpecialScheme {
    std::string_view name;
    std::optional<std::uint16_t> default_port;
};

constexpr std::array<SpecialScheme, 6> special_schemes{{
    {"ftp", 21},
    {"file", std::nullopt},
    {"http", 80},
    {"https", 443},
    {"ws", 80},
    {"wss", 443},
}};

} // namespace

bool is_special(std::string_view scheme) {
    for (const auto& special : special_schemes) {
        if (special.name == scheme) return true;
    }
    return false;
}

// Gives nothing for file as well as for an unknown scheme; is_special tells the two apart.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
    for (const auto& special : special_schemes) {
        if (special.name == scheme) return special.default_port;
    }
    return std::nullopt;
}

std::string href(const Url& url) {
    std::string output = url.scheme + ":";
    if (url.host) {
        output += "//";
        // Either part alone brings the "@"; a password without a username is written as ":pw@".
        if (!url.username.empty() || !url.password.empty()) {
            output += url.username;
            if (!url.password.empty()) output += ":" + url.password;
            output += "@";
        }
        output += host(url);
    } else if (!url.opaque_path && url.path.size() > 1 && url.path[0].empty()) {
        // Without "/." a path starting with "//" would read back as a host.
        output += "/.";
    }
    output += pathname(url);
    // A query that is present but empty keeps its "?" here, while search() drops it; the fragment
    // and hash() differ in the same way.
    if (url.query) output += "?" + *url.query;
    if (url.fragment) output += "#" + *url.fragment;
    return output;
}

std::string protocol(const Url& url) { return url.scheme + ":"; }

std::string host(const Url& url) {
    if (!url.host) return {};
    // A stored port is written whatever its value, so leaving out default ports is up to whoever
    // fills the record.
    if (!url.port) return *url.host;
    return *url.host + ":" + std::to_string(*url.port);
}

std::string hostname(const Url& url) { return url.host.value_or(std::string()); }

std::string port(const Url& url) { return url.port ? std::to_string(*url.port) : std::string(); }

// An opaque path gets no leading slash. Otherwise an empty list gives "" and a single empty
// segment gives "/".
std::string pathname(const Url& url) {
    if (url.opaque_path) return url.path.empty() ? std::string() : url.path[0];
    std::string output;
    for (const auto& segment : url.path) {
        output += "/";
        output += segment;
    }
    return output;
}

std::string search(const Url& url) {
    if (!url.query || url.query->empty()) return {};
    return "?" + *url.query;
}

std::string hash(const Url& url) {
    if (!url.fragment || url.fragment->empty()) return {};
    return "#" + *url.fragment;
}

} // namespace inkwarden::url
