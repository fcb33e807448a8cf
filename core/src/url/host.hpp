// The host parser and serialisers: domains, IPv4, IPv6 and opaque hosts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace inkwarden::url::detail {

using Ipv6Address = std::array<std::uint16_t, 8>;

bool is_forbidden_host_code_point(char32_t c);

// The host parser; returns the serialised host. is_opaque is true for URLs
// whose scheme is not special.
std::optional<std::string> parse_host(std::u32string_view input, bool is_opaque);

bool ends_in_a_number(std::string_view ascii);
std::optional<std::uint32_t> parse_ipv4(std::string_view ascii);
std::optional<Ipv6Address> parse_ipv6(std::u32string_view input);
std::optional<std::string> parse_opaque_host(std::u32string_view input);

std::string serialize_ipv4(std::uint32_t address);
std::string serialize_ipv6(const Ipv6Address& address); // without brackets

} // namespace inkwarden::url::detail
