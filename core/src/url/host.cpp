/*
 * Turns a URL's host text into the one string it is stored as, or nullopt when it is no valid
 * host. parse_host picks the route: a leading bracket leads to the IPv6 parser, an opaque host is
 * percent-encoded, and the rest is percent-decoded, converted to an ASCII domain and tested for a
 * numeric last label. A numeric ending commits the host to the IPv4 parser, so a bad number fails
 * instead of passing as a domain. Addresses are written out again from their numeric value, which
 * gives different spellings of one address the same text.
 */
#include "host.hpp"

#include "base/utf8.hpp"
#include "percent_encode.hpp"
#include "url.hpp"

#include <vector>

namespace inkwarden::url::detail {
namespace {

bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Yields one more part than there are dots, empty ones included, so callers may use back() at
// once: "1.2." gives "1", "2" and "". The parts are views into `input`.
std::vector<std::string_view> split_on_dots(std::string_view input) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = input.find('.', start);
        if (dot == std::string_view::npos) {
            parts.push_back(input.substr(start));
            return parts;
        }
        parts.push_back(input.substr(start, dot - start));
        start = dot + 1;
    }
}

struct Ipv4Number {
    std::uint64_t value; // saturated: anything above 2^32 only needs to stay above it
    bool non_decimal;
};

// The IPv4 number parser.
std::optional<Ipv4Number> parse_ipv4_number(std::string_view input) {
    if (input.empty()) return std::nullopt;
    bool non_decimal = false;
    unsigned radix = 10;
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        non_decimal = true;
        input.remove_prefix(2);
        radix = 16;
    } else if (input.size() >= 2 && input[0] == '0') {
        non_decimal = true;
        input.remove_prefix(1);
        radix = 8;
    }
    // Only a bare "0x" or "0X" has nothing left here, and it counts as zero; a lone "0" is too
    // short for either prefix and is read as decimal.
    if (input.empty()) return Ipv4Number{0, true};
    constexpr std::uint64_t saturation_bound = std::uint64_t{1} << 40;
    std::uint64_t value = 0;
    for (char c : input) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        // The prefix's radix judges the digit: "08" is refused as octal and "1f" as decimal, while
        // "010" is 8.
        if (digit >= radix) return std::nullopt;
        value = value * radix + digit;
        // Capping after each digit keeps the next step, at most 2^40 * 16 + 15, within 64 bits
        // however long the input is.
        if (value > saturation_bound) value = saturation_bound;
    }
    return Ipv4Number{value, non_decimal};
}

constexpr char lower_hex[] = "0123456789abcdef";

// The piece index where "::" goes: the first longest run of two or more zeros.
std::optional<std::size_t> compressed_piece_index(const Ipv6Address& address) {
    std::optional<std::size_t> longest_index;
    // Starting at 1 means that a run needs two zeros to win. The strict comparisons keep the
    // earlier of two equal runs: 1:0:0:2:0:0:3:4 gives index 1.
    std::size_t longest_size = 1;
    std::optional<std::size_t> found_index;
    std::size_t found_size = 0;
    for (std::size_t i = 0; i < address.size(); ++i) {
        if (address[i] != 0) {
            if (found_size > longest_size) {
                longest_index = found_index;
                longest_size = found_size;
            }
            found_index.reset();
            found_size = 0;
        } else {
            if (!found_index) found_index = i;
            ++found_size;
        }
    }
    // A run that reaches the last piece has no non-zero piece after it to close it, so it is
    // weighed here.
    if (found_size > longest_size) return found_index;
    return longest_index;
}

} // namespace

bool is_forbidden_host_code_point(char32_t c) {
    switch (c) {
    case U'\0':
    case U'\t':
    case U'\n':
    case U'\r':
    case U' ':
    case U'#':
    case U'/':
    case U':':
    case U'<':
    case U'>':
    case U'?':
    case U'@':
    case U'[':
    case U'\\':
    case U']':
    case U'^':
    case U'|': return true;
    default: return false;
    }
}

std::optional<std::string> parse_host(std::u32string_view input, bool is_opaque) {
    if (!input.empty() && input.front() == U'[') {
        if (input.size() < 2 || input.back() != U']') return std::nullopt;
        auto address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address) return std::nullopt;
        // Appended piece by piece: GCC 12 at -O2 takes `"[" + std::string&&`
        // for an overlapping copy and warns (-Wrestrict) although it is not one.
        std::string host = "[";
        host += serialize_ipv6(*address);
        host += ']';
        return host;
    }
    // Opaque hosts leave before the emptiness check, so a URL whose scheme is not special may have
    // an empty host.
    if (is_opaque) return parse_opaque_host(input);
    if (input.empty()) return std::nullopt;

    // The domain parser decodes the bytes as UTF-8 itself.
    const std::string domain = percent_decode(text::encode(input));
    // The escapes are already decoded, so the checks below see the real characters: "%31.1"
    // becomes "1.1" and then the address 1.0.0.1.
    auto ascii_domain = domain_to_ascii(domain, false);
    if (!ascii_domain) return std::nullopt;
    if (ends_in_a_number(*ascii_domain)) {
        auto address = parse_ipv4(*ascii_domain);
        if (!address) return std::nullopt;
        return serialize_ipv4(*address);
    }
    return ascii_domain;
}

bool ends_in_a_number(std::string_view ascii) {
    auto parts = split_on_dots(ascii);
    // One trailing dot is dropped, so "1.2.3.4." still ends in a number.
    if (parts.back().empty()) {
        parts.pop_back();
        if (parts.empty()) return false;
    }
    const std::string_view last = parts.back();
    // Digits alone are enough, even when they form no valid number: "09" fails as octal, but it
    // must reach parse_ipv4 and be refused there. The call below adds hexadecimal labels such as
    // "0x1f".
    if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
    return parse_ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view ascii) {
    auto parts = split_on_dots(ascii);
    // An empty input keeps its one empty part, which the number parser refuses, so `numbers` is
    // not empty when back() is used below.
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > 4) return std::nullopt;
    std::vector<std::uint64_t> numbers;
    for (std::string_view part : parts) {
        auto number = parse_ipv4_number(part);
        if (!number) return std::nullopt;
        numbers.push_back(number->value);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255) return std::nullopt;
    }
    const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
    if (numbers.back() >= limit) return std::nullopt;
    std::uint64_t ipv4 = numbers.back();
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) ipv4 += numbers[i] << (8 * (3 - i));
    return static_cast<std::uint32_t>(ipv4);
}

// Fills `address` from the left, with piece_index as the next free slot, and afterwards moves what
// followed a "::" to the right end. Slots that are not written stay zero.
std::optional<Ipv6Address> parse_ipv6(std::u32string_view input) {
    Ipv6Address address{};
    std::size_t piece_index = 0;
    std::optional<std::size_t> compress;
    std::size_t pointer = 0;
    auto c = [&]() -> char32_t { return pointer < input.size() ? input[pointer] : U'\0'; };
    auto at_eof = [&] { return pointer >= input.size(); };

    if (!at_eof() && c() == U':') {
        if (pointer + 1 >= input.size() || input[pointer + 1] != U':') return std::nullopt;
        pointer += 2;
        // The "::" takes a slot at once, so it stands for at least one zero piece; `compress` is
        // the slot after it.
        ++piece_index;
        compress = piece_index;
    }
    while (!at_eof()) {
        if (piece_index == 8) return std::nullopt;
        if (c() == U':') {
            // A second "::" is refused, since the zeros could not be shared out between the two.
            if (compress) return std::nullopt;
            ++pointer;
            ++piece_index;
            compress = piece_index;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        while (length < 4 && !at_eof() && is_ascii_hex_digit(c())) {
            const char32_t h = c();
            const unsigned digit = h <= U'9' ? h - U'0' : (h | 0x20) - U'a' + 10;
            value = value * 0x10 + digit;
            ++pointer;
            ++length;
        }
        if (!at_eof() && c() == U'.') {
            // An IPv4 address in the last two pieces.
            if (length == 0) return std::nullopt;
            // These digits were read as hexadecimal, so go back and read them again as decimal.
            pointer -= length;
            // The address needs two free slots, so it may start at index 6 at the latest.
            if (piece_index > 6) return std::nullopt;
            int numbers_seen = 0;
            while (!at_eof()) {
                std::optional<unsigned> ipv4_piece;
                if (numbers_seen > 0) {
                    if (c() == U'.' && numbers_seen < 4) {
                        ++pointer;
                    } else {
                        return std::nullopt;
                    }
                }
                if (at_eof() || !is_ascii_digit(c())) return std::nullopt;
                while (!at_eof() && is_ascii_digit(c())) {
                    const unsigned number = c() - U'0';
                    if (!ipv4_piece) {
                        ipv4_piece = number;
                    } else if (*ipv4_piece == 0) {
                        // A zero may only stand alone: "0" passes, "01" does not.
                        return std::nullopt;
                    } else {
                        ipv4_piece = *ipv4_piece * 10 + number;
                    }
                    if (*ipv4_piece > 255) return std::nullopt;
                    ++pointer;
                }
                // Two decimal numbers share one 16-bit piece: 192 and 168 give 0xC0A8.
                address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
            }
            if (numbers_seen != 4) return std::nullopt;
            break;
        }
        if (!at_eof() && c() == U':') {
            ++pointer;
            if (at_eof()) return std::nullopt;
        } else if (!at_eof()) {
            return std::nullopt;
        }
        address[piece_index] = static_cast<std::uint16_t>(value);
        ++piece_index;
    }
    if (compress) {
        // In "1::2" the 1 is in slot 0, compress is 2 and the 2 is in slot 2, so piece_index is 3
        // and swaps is 1. Slot 2 is swapped with slot 7, which leaves zeros between them.
        std::size_t swaps = piece_index - *compress;
        piece_index = 7;
        while (piece_index != 0 && swaps > 0) {
            std::swap(address[piece_index], address[*compress + swaps - 1]);
            --piece_index;
            --swaps;
        }
    } else if (piece_index != 8) {
        return std::nullopt;
    }
    return address;
}

std::optional<std::string> parse_opaque_host(std::u32string_view input) {
    std::string out;
    out.reserve(input.size());
    for (char32_t c : input) {
        if (is_forbidden_host_code_point(c)) return std::nullopt;
        append_percent_encoded(out, c, EncodeSet::c0_control);
    }
    return out;
}

std::string serialize_ipv4(std::uint32_t address) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += std::to_string((address >> shift) & 0xFF);
        if (shift != 0) out.push_back('.');
    }
    return out;
}

std::string serialize_ipv6(const Ipv6Address& address) {
    std::string out;
    const auto compress = compressed_piece_index(address);
    bool ignore0 = false;
    for (std::size_t i = 0; i < address.size(); ++i) {
        if (ignore0 && address[i] == 0) continue;
        ignore0 = false;
        if (compress == i) {
            // The piece before has already written one colon, so one more completes the "::"; at
            // index 0 nothing has been written yet.
            out += i == 0 ? "::" : ":";
            ignore0 = true;
            continue;
        }
        const unsigned piece = address[i];
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            const unsigned digit = (piece >> shift) & 0xF;
            // Leading zeros are skipped but the last digit is always written: 0x00A0 gives "a0"
            // and 0 gives "0".
            if (digit != 0 || started || shift == 0) {
                out.push_back(lower_hex[digit]);
                started = true;
            }
        }
        if (i != 7) out.push_back(':');
    }
    return out;
}

} // namespace inkwarden::url::detail
