#include "base/utf8.hpp"

#include <gtest/gtest.h>

namespace inkwarden::text {
namespace {

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::u32string code_points;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class Decode : public testing::TestWithParam<DecodeCase> {};

// Decoding agrees with validation and repair, and encoding the well-formed
// result gives the repaired bytes back.
TEST_P(Decode, OneReplacementPerMaximalSubpart) {
    const auto& c = GetParam();
    const auto decoded = decode(c.bytes);
    EXPECT_EQ(decoded, c.code_points);
    EXPECT_EQ(encode(decoded), replace_invalid(c.bytes));
    EXPECT_EQ(is_valid(c.bytes), decoded.find(U'\uFFFD') == std::u32string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Decode,
    testing::Values(DecodeCase{"Empty", "", U""},
                    DecodeCase{"OneOfEachLength", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"a\u00E9\u20AC\U0001F600"},
                    DecodeCase{"BomKept", "\xEF\xBB\xBFx", U"\uFEFFx"},
                    DecodeCase{"LoneContinuation", "\x80x", U"\uFFFDx"},
                    DecodeCase{"OverlongTwoBytes", "\xC0\xAF", U"\uFFFD\uFFFD"},
                    DecodeCase{"OverlongThreeBytes", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
                    DecodeCase{"Surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
                    DecodeCase{"AboveLastCodePoint", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
                    DecodeCase{"TruncatedIsOneReplacement", "\xF0\x9F\x98", U"\uFFFD"},
                    DecodeCase{"BadByteStartsAfresh", "\xE2\x82x", U"\uFFFDx"},
                    DecodeCase{"TruncatedThenLead", "\xE2\xC3\xA9", U"\uFFFD\u00E9"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FirstCodePoints, CountsCodePointsNotBytes) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    EXPECT_EQ(first_code_points(text, 0), "");
    EXPECT_EQ(first_code_points(text, 2), "a\xC3\xA9");
    EXPECT_EQ(first_code_points(text, 4), text);
    EXPECT_EQ(first_code_points(text, 9), text);
}

} // namespace
} // namespace inkwarden::text
