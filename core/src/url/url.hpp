// WHATWG URL Standard parsing and serialisation, and the
// application/x-www-form-urlencoded format. The server address, the request
// addresses and the inkwarden: links are read by it, as the interface's own
// URL reads them. Written here because libcurl's URL API parses by RFC 3986
// with additions of its own, and Debian has no such parser for C++; the Web
// Platform Tests' URL tables in core/tests/url hold it to the standard.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace inkwarden::url {

// A parsed URL record, as the standard defines it. Hosts are kept in their
// serialised form (domains in ASCII lower case, IPv6 in brackets). Every
// string member is ASCII.
struct Url {
    std::string scheme;                  // lower case, without ":"
    std::string username;                // percent-encoded
    std::string password;                // percent-encoded
    std::optional<std::string> host;     // serialised host; empty string is a valid (empty) host
    std::optional<std::uint16_t> port;   // absent when default or not given
    bool opaque_path = false;            // true for "mailto:x" style URLs
    std::vector<std::string> path;       // segments; one element when opaque_path
    std::optional<std::string> query;    // without "?"
    std::optional<std::string> fragment; // without "#"
};

// The basic URL parser. Returns nothing on failure. The input is UTF-8;
// invalid sequences are read as U+FFFD. With a base, relative references
// are resolved against it.
std::optional<Url> parse(std::string_view input, const Url* base = nullptr);

// The URL serialiser (href).
std::string href(const Url& url);

// The URL API's getters.
std::string protocol(const Url& url); // scheme + ":"
std::string host(const Url& url);     // hostname and ":port" when a port is set
std::string hostname(const Url& url);
std::string port(const Url& url); // decimal, or empty
std::string pathname(const Url& url);
std::string search(const Url& url); // "?" + query, or empty when the query is empty or absent
std::string hash(const Url& url);   // "#" + fragment, or empty when empty or absent

// ftp, file, http, https, ws and wss.
bool is_special(std::string_view scheme);

// 21, 80 or 443 for the special schemes that have one; nothing otherwise.
std::optional<std::uint16_t> default_port(std::string_view scheme);

using FormPairs = std::vector<std::pair<std::string, std::string>>;

// application/x-www-form-urlencoded parser and serialiser (UTF-8). The parser
// turns "+" into a space, percent-decodes, and replaces invalid UTF-8 with
// U+FFFD; the serialiser writes a space as "+" and percent-encodes all but
// ASCII alphanumerics and "*-._".
FormPairs form_urlencoded_parse(std::string_view input);
std::string form_urlencoded_serialize(const FormPairs& pairs);

// Domain to ASCII with UTS #46 processing as the URL Standard calls it
// (beStrict false). Returns nothing on failure. With be_strict false an
// ASCII domain is only lower-cased; a result that is empty or holds a
// forbidden domain code point fails. With be_strict true the STD3 rules,
// hyphen checks and DNS length limits apply as well.
std::optional<std::string> domain_to_ascii(std::string_view domain, bool be_strict = false);

} // namespace inkwarden::url
