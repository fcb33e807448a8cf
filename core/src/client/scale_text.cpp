#include "client/scale_text.hpp"

#include <array>
#include <charconv>

namespace inkwarden::client {

std::string format_scale(float scale) {
    std::array<char, 64> buf{}; // the longest text, "-0.", 44 zeros and "1", has 48 characters
    const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), scale, std::chars_format::fixed);
    if (ec != std::errc{}) return "0";   // cannot happen: the buffer holds every float
    return std::string(buf.data(), end); // also "inf", "-inf" and "nan"
}

} // namespace inkwarden::client
