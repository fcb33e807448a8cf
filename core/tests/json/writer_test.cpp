/*
 * Pins the exact bytes that the JSON writers produce and checks that they repair invalid UTF-8 in
 * the same way. One table feeds each ordered value to the compact and the indented writer. A
 * second table takes raw bytes through text::replace_invalid, then through string_literal and
 * write_compact, which must agree. The last test covers string_literal alone.
 */
#include "json/writer.hpp"
#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace inkwarden::json {
namespace {

struct WriteCase {
    const char* name;
    OrderedValue value;
    std::string compact;
    std::string indented;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of dumping
// the struct.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class Writer : public testing::TestWithParam<WriteCase> {};

TEST_P(Writer, WritesExactBytes) {
    const auto& c = GetParam();
    EXPECT_EQ(write_compact(c.value), c.compact);
    EXPECT_EQ(write_indented(c.value), c.indented);
}

// The keys are out of alphabetical order, so a value type or writer that sorted them would put
// alpha first and fail.
OrderedValue members_in_insertion_order() {
    OrderedValue v = OrderedValue::object();
    v["zeta"] = 1;
    v["alpha"] = nullptr;
    v["mid"] = "x";
    return v;
}

// Empty containers stay on one line as {} and [] even in the indented form.
OrderedValue nested() {
    OrderedValue inner = OrderedValue::object();
    inner["b"] = nullptr;
    OrderedValue v = OrderedValue::object();
    v["a"] = OrderedValue::array({1, inner});
    v["c"] = OrderedValue::object();
    v["d"] = OrderedValue::array();
    return v;
}

// The control character case passes a length of 5 because its string ends in a NUL, which would
// otherwise be lost. The literals around the replacement are split before the letter b, since b is
// a hex digit and would be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Values, Writer,
    testing::Values(
        WriteCase{"MembersInInsertionOrder", members_in_insertion_order(), R"({"zeta":1,"alpha":null,"mid":"x"})",
                  "{\n  \"zeta\": 1,\n  \"alpha\": null,\n  \"mid\": \"x\"\n}"},
        WriteCase{"Nested", nested(), R"({"a":[1,{"b":null}],"c":{},"d":[]})",
                  "{\n  \"a\": [\n    1,\n    {\n      \"b\": null\n    }\n  ],\n  \"c\": {},\n  \"d\": []\n}"},
        WriteCase{"EscapesOnlyWhatJsonRequires", OrderedValue("q\"b\\s/d\xC3\xA9\x01\n\t\x7F\xD8\xB3"),
                  "\"q\\\"b\\\\s/d\xC3\xA9\\u0001\\n\\t\x7F\xD8\xB3\"",
                  "\"q\\\"b\\\\s/d\xC3\xA9\\u0001\\n\\t\x7F\xD8\xB3\""},
        WriteCase{"OtherControlCharacters", OrderedValue(std::string("\b\f\r\x1F\0", 5)), R"("\b\f\r\u001f\u0000")",
                  R"("\b\f\r\u001f\u0000")"},
        WriteCase{"InvalidUtf8BecomesReplacement",
                  OrderedValue("a\xFF"
                               "b"),
                  "\"a\xEF\xBF\xBD"
                  "b\"",
                  "\"a\xEF\xBF\xBD"
                  "b\""},
        WriteCase{"IntegersWithoutFraction", OrderedValue::array({std::uint32_t{0}, std::uint32_t{4294967295u}}),
                  "[0,4294967295]", "[\n  0,\n  4294967295\n]"},
        WriteCase{"Booleans", OrderedValue::array({true, false}), "[true,false]", "[\n  true,\n  false\n]"}),
    [](const auto& info) { return std::string(info.param.name); });

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::string repaired;
};

void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

class Utf8Repair : public testing::TestWithParam<Utf8Case> {};

// One U+FFFD per maximal subpart, the same through every writer.
TEST_P(Utf8Repair, ReplacesEachMaximalSubpart) {
    const auto& c = GetParam();
    EXPECT_EQ(text::replace_invalid(c.bytes), c.repaired);
    EXPECT_EQ(text::is_valid(c.bytes), c.bytes == c.repaired);
    // Raw bytes through one writer must match repaired bytes through the other; the next line
    // gives raw bytes to both.
    EXPECT_EQ(string_literal(c.bytes), write_compact(OrderedValue(c.repaired)));
    EXPECT_EQ(write_compact(OrderedValue(c.bytes)), string_literal(c.bytes));
}

// A macro rather than a constant, because only adjacent literals are joined into one string.
#define R3 "\xEF\xBF\xBD"
// The bytes F0 9F 98 begin a well-formed sequence, so together they give one replacement. In E0 80
// AF the second byte may not follow the first, so each byte gives its own, three in all.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8Repair,
    testing::Values(
        Utf8Case{"Empty", "", ""}, Utf8Case{"Ascii", "Access denied", "Access denied"},
        Utf8Case{"ValidMultibyte", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        Utf8Case{"StrayByte", "x\xFFy", "x" R3 "y"}, Utf8Case{"LeadThenAscii", "\xC3(", R3 "("},
        Utf8Case{"OverlongTwoByte", "\xC0\xAF", R3 R3}, Utf8Case{"OverlongThreeByte", "\xE0\x80\xAF", R3 R3 R3},
        Utf8Case{"EncodedSurrogate", "\xED\xA0\x80", R3 R3 R3}, Utf8Case{"TruncatedFourByte", "\xF0\x9F\x98", R3},
        Utf8Case{"TruncatedThenAscii", "\xE2\x82z", R3 "z"}, Utf8Case{"AboveRange", "\xF4\x90\x80\x80", R3 R3 R3 R3},
        Utf8Case{"LargestCodePoint", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        Utf8Case{"LoneContinuations", "\x80\xBF", R3 R3}),
    [](const auto& info) { return std::string(info.param.name); });
#undef R3

TEST(StringLiteral, QuotesAndEscapes) {
    EXPECT_EQ(string_literal(""), "\"\"");
    EXPECT_EQ(string_literal("could not reach the server"), "\"could not reach the server\"");
    EXPECT_EQ(string_literal("say \"hi\"\\\n"), R"("say \"hi\"\\\n")");
}

} // namespace
} // namespace inkwarden::json
