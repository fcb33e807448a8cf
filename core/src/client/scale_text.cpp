#include "client/scale_text.hpp"

#include <array>
#include <charconv>
#include <cstdlib>
#include <string_view>

namespace inkwarden::client {

std::string format_scale(float scale) {
    // Shortest round-trip digits; to_chars picks scientific form when it is
    // shorter, which a query must not carry, so that form is written out.
    std::array<char, 64> buf{};
    const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), scale);
    if (ec != std::errc{}) {
        return "0"; // cannot happen: 64 characters hold every float
    }
    const std::string_view text(buf.data(), static_cast<std::size_t>(end - buf.data()));
    const auto e = text.find('e');
    if (e == std::string_view::npos) {
        return std::string(text); // also "inf", "-inf" and "nan"
    }

    std::string_view mantissa = text.substr(0, e);
    std::string sign;
    if (mantissa.starts_with('-')) {
        sign = "-";
        mantissa.remove_prefix(1);
    }
    std::string digits;
    long point = 0; // position of the decimal point within `digits`
    const auto dot = mantissa.find('.');
    if (dot == std::string_view::npos) {
        digits = mantissa;
        point = static_cast<long>(mantissa.size());
    } else {
        digits = std::string(mantissa.substr(0, dot)) + std::string(mantissa.substr(dot + 1));
        point = static_cast<long>(dot);
    }
    point += std::strtol(std::string(text.substr(e + 1)).c_str(), nullptr, 10);

    const long count = static_cast<long>(digits.size());
    if (point <= 0) {
        return sign + "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    }
    if (point >= count) {
        return sign + digits + std::string(static_cast<std::size_t>(point - count), '0');
    }
    return sign + digits.substr(0, static_cast<std::size_t>(point)) + "." +
           digits.substr(static_cast<std::size_t>(point));
}

} // namespace inkwarden::client
