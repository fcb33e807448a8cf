// inkwarden-url: parses one URL per line of standard input and prints one
// line of JSON per input with the URL API's attributes, or {"failure":true}.
// With one argument, every input is parsed against that base URL.
#include "url/url.hpp"

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

namespace {

using inkwarden::url::Url;

// A JSON string literal. The attributes are ASCII, but the escaping does not rely on it.
std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

std::string describe(const Url& url) {
    namespace u = inkwarden::url;
    const std::pair<const char*, std::string> attributes[] = {
        {"href", u::href(url)},     {"protocol", u::protocol(url)}, {"username", url.username},
        {"password", url.password}, {"host", u::host(url)},         {"hostname", u::hostname(url)},
        {"port", u::port(url)},     {"pathname", u::pathname(url)}, {"search", u::search(url)},
        {"hash", u::hash(url)},
    };
    std::string out = "{";
    for (const auto& [name, value] : attributes) {
        if (out.size() > 1) out.push_back(',');
        out += json_string(name) + ":" + json_string(value);
    }
    out.push_back('}');
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::cerr << "usage: inkwarden-url [base-url] < inputs\n";
        return 2;
    }
    std::optional<Url> base;
    const bool has_base = argc == 2;
    if (has_base) base = inkwarden::url::parse(argv[1]);

    std::string line;
    while (std::getline(std::cin, line)) {
        std::optional<Url> url;
        if (!has_base) {
            url = inkwarden::url::parse(line);
        } else if (base) {
            url = inkwarden::url::parse(line, &*base);
        }
        std::cout << (url ? describe(*url) : std::string(R"({"failure":true})")) << '\n';
    }
    return std::cout.good() ? 0 : 1;
}
