#include "client/scale_text.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>

namespace inkwarden::client {
namespace {

struct ScaleCase {
    const char* name;
    float scale;
    const char* text;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class ScaleText : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleText, ShortestPlainDecimalThatReadsBack) {
    const auto& c = GetParam();
    const std::string text = format_scale(c.scale);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(std::strtof(text.c_str(), nullptr), c.scale) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Scales, ScaleText,
    testing::Values(ScaleCase{"One", 1.0f, "1"}, ScaleCase{"OneAndAHalf", 1.5f, "1.5"}, ScaleCase{"Two", 2.0f, "2"},
                    ScaleCase{"Three", 3.0f, "3"}, ScaleCase{"OneTenth", 0.1f, "0.1"}, ScaleCase{"Zero", 0.0f, "0"},
                    ScaleCase{"Negative", -2.25f, "-2.25"}, ScaleCase{"NotExactInDecimal", 1.1f, "1.1"},
                    ScaleCase{"SevenDigits", 123456.7f, "123456.7"}, ScaleCase{"LargeWhole", 1e10f, "10000000000"},
                    ScaleCase{"WholeBeyond2To24", 1e17f, "99999998430674944"},
                    ScaleCase{"Power2To24", 16777216.0f, "16777216"}, ScaleCase{"Small", 1.5e-7f, "0.00000015"},
                    ScaleCase{"NegativeSmall", -1e-5f, "-0.00001"},
                    ScaleCase{"Largest", 3.4028235e38f, "340282346638528859811704183484516925440"},
                    ScaleCase{"SmallestSubnormal", 1e-45f, "0.000000000000000000000000000000000000000000001"}),
    [](const auto& info) { return std::string(info.param.name); });

// The text the scale had before it was std::to_chars in fixed form: the
// shortest digits of the general form, written out without an exponent.
std::string shortest_digits_written_out(float scale) {
    std::array<char, 64> buf{};
    const auto end = std::to_chars(buf.data(), buf.data() + buf.size(), scale).ptr;
    const std::string_view text(buf.data(), static_cast<std::size_t>(end - buf.data()));
    const auto e = text.find('e');
    if (e == std::string_view::npos) return std::string(text);
    const std::string_view mantissa = text.substr(0, e);
    std::string digits;
    for (const char c : mantissa)
        if (c != '.') digits += c;
    const auto dot = mantissa.find('.');
    long point = static_cast<long>(dot == std::string_view::npos ? mantissa.size() : dot);
    point += std::strtol(std::string(text.substr(e + 1)).c_str(), nullptr, 10);
    const auto count = static_cast<long>(digits.size());
    if (point <= 0) return "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    if (point >= count) return digits + std::string(static_cast<std::size_t>(point - count), '0');
    return digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
}

float float_of(std::uint32_t bits) { return std::bit_cast<float>(bits); }

std::string hex(float scale) {
    std::array<char, 32> buf{};
    std::snprintf(buf.data(), buf.size(), "%a", static_cast<double>(scale));
    return buf.data();
}

constexpr std::uint32_t two_to_24 = 0x4B80'0000; // the bits of 2^24
constexpr std::uint32_t infinity = 0x7F80'0000;

// Every positive float below 2^24, in shards that ctest can run side by
// side; negative ones are the same text after a '-' (the table above).
class ScaleTextBelow2To24 : public testing::TestWithParam<std::uint32_t> {};

TEST_P(ScaleTextBelow2To24, IsTheShortestDigitsWrittenOut) {
    constexpr std::uint32_t shards = 8;
    const std::uint32_t first = two_to_24 / shards * GetParam();
    const std::uint32_t last = GetParam() + 1 == shards ? two_to_24 : first + two_to_24 / shards;
    std::uint64_t differing = 0;
    for (std::uint32_t bits = first; bits < last; ++bits) {
        const float scale = float_of(bits);
        if (format_scale(scale) != shortest_digits_written_out(scale) && ++differing <= 5)
            ADD_FAILURE() << hex(scale) << ": " << format_scale(scale);
    }
    EXPECT_EQ(differing, 0u);
}

INSTANTIATE_TEST_SUITE_P(Shards, ScaleTextBelow2To24, testing::Range(std::uint32_t{0}, std::uint32_t{8}));

// From 2^24 on every float is whole; the text is its exact value, which is
// never longer than the shortest digits written out. Every 4099th float
// (odd, so every last digit of the bits comes up) and every power of two.
TEST(ScaleTextFrom2To24, IsTheExactWholeNumberAndNoLonger) {
    const auto exact = [](float scale) {
        const auto bits = std::bit_cast<std::uint32_t>(scale);
        __extension__ typedef unsigned __int128 Wide; // holds every float below 2^128
        Wide value = (bits & 0x7F'FFFF) | 0x80'0000;
        value <<= (bits >> 23) - 150;
        std::string text;
        for (; value != 0; value /= 10) text.insert(text.begin(), static_cast<char>('0' + value % 10));
        return text;
    };
    for (std::uint64_t bits = two_to_24; bits < infinity; bits += 4099) {
        const float scale = float_of(static_cast<std::uint32_t>(bits));
        const std::string text = format_scale(scale);
        ASSERT_EQ(text, exact(scale)) << hex(scale);
        ASSERT_LE(text.size(), shortest_digits_written_out(scale).size()) << hex(scale);
    }
    for (std::uint32_t bits = two_to_24; bits < infinity; bits += 0x80'0000)
        EXPECT_EQ(format_scale(float_of(bits)), exact(float_of(bits)));
    // Shorter than the digits written out: the exact value has one digit fewer.
    EXPECT_EQ(format_scale(1e17f), "99999998430674944");
    EXPECT_EQ(shortest_digits_written_out(1e17f), "100000000000000000");
}

} // namespace
} // namespace inkwarden::client
