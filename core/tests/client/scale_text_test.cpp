#include "client/scale_text.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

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
                    ScaleCase{"Power2To24", 16777216.0f, "16777216"}, ScaleCase{"Small", 1.5e-7f, "0.00000015"},
                    ScaleCase{"NegativeSmall", -1e-5f, "-0.00001"},
                    ScaleCase{"Largest", 3.4028235e38f, "340282350000000000000000000000000000000"},
                    ScaleCase{"SmallestSubnormal", 1e-45f, "0.000000000000000000000000000000000000000000001"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace inkwarden::client
