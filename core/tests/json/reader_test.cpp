/*
 * Feeds JSON texts to `parse` from two parameterised tables, one of texts that must be read and
 * one of texts that must be refused. An accepted value is written back with `write_compact` and
 * compared as text, so one string checks structure, number kind and string decoding together, and
 * a fault in the writer can fail these tests too. Refused texts must give an error with a
 * non-empty message, whose wording is left open. The two nesting helpers build inputs on either
 * side of the 128-level limit.
 */
#include "json/reader.hpp"
#include "json/writer.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace inkwarden::json {
namespace {

std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The scalar 1 sits inside the innermost object and adds no level: a depth of 2 gives
// {"a":{"a":1}}.
std::string nested_objects(std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) {
        text += "{\"a\":";
    }
    text += "1";
    text += std::string(depth, '}');
    return text;
}

struct Accepted {
    const char* name;
    std::string text;
    std::string written; // the value written back compactly (members sorted)
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// type. Failures then show the case name, not a dump of the text, which may hold control bytes.
void PrintTo(const Accepted& c, std::ostream* os) { *os << c.name; }

class ReaderAccepts : public testing::TestWithParam<Accepted> {};

TEST_P(ReaderAccepts, ReadsTheWholeValue) {
    const auto& c = GetParam();
    auto v = parse(c.text);
    // An assertion that stops the test, because the next line dereferences the value.
    ASSERT_TRUE(v.has_value()) << v.error().message;
    EXPECT_EQ(write_compact(*v), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReaderAccepts,
    testing::Values(
        Accepted{"WhiteSpaceAround", " \t\r\n{\"a\" : [ 1 , true ,null ] }\r\n ", R"({"a":[1,true,null]})"},
        Accepted{"Scalars", "\"x\"", "\"x\""}, Accepted{"ArraysNested128Deep", nested_arrays(128), nested_arrays(128)},
        Accepted{"ObjectsNested128Deep", nested_objects(128), nested_objects(128)},
        Accepted{"SameNameInSiblingObjects", R"([{"a":1},{"a":2,"b":{"a":3}}])", R"([{"a":1},{"a":2,"b":{"a":3}}])"},
        Accepted{"NamesDifferingInCase", R"({"a":1,"A":2})", R"({"A":2,"a":1})"},
        Accepted{"SurrogatePairEscape", R"("\ud83d\ude00")", "\"\xF0\x9F\x98\x80\""},
        Accepted{"RawNonAscii", "\"d\xC3\xA9j\xC3\xA0 \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85\"",
                 "\"d\xC3\xA9j\xC3\xA0 \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85\""},
        Accepted{"EscapedNulInString", R"("a\u0000b")", R"("a\u0000b")"},
        Accepted{"EscapedSolidus", R"("a\/b")", R"("a/b")"}, Accepted{"LargestUnsigned32", "4294967295", "4294967295"},
        Accepted{"FloatKeepsItsKind", "10.0", "10.0"}, Accepted{"NegativeInteger", "-7", "-7"}),
    [](const auto& info) { return std::string(info.param.name); });

struct Refused {
    const char* name;
    std::string text;
};

void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }

class ReaderRefuses : public testing::TestWithParam<Refused> {};

TEST_P(ReaderRefuses, GivesAnError) {
    const auto& c = GetParam();
    auto v = parse(c.text);
    // The streamed part is evaluated only when the expectation fails, that is when there is a
    // value, so `*v` is not reached on an error.
    EXPECT_FALSE(v.has_value()) << "read as " << write_compact(*v);
    if (!v) {
        EXPECT_FALSE(v.error().message.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReaderRefuses,
    testing::Values(
        Refused{"Empty", ""}, Refused{"OnlyWhiteSpace", " \n\t"}, Refused{"TrailingWord", "{} x"},
        Refused{"SecondValue", "{}{}"}, Refused{"SecondNumber", "1 2"}, Refused{"ExtraBracket", "[1]]"},
        Refused{"TruncatedObject", R"({"a":1)"}, Refused{"NulAfterValue", std::string("{}\0", 3)},
        Refused{"NulAfterValueThenGarbage", std::string("{}\0xyz", 6)}, Refused{"ByteOrderMark", "\xEF\xBB\xBF{}"},
        Refused{"FormFeedIsNotWhiteSpace", "\f{}"}, Refused{"NoBreakSpaceIsNotWhiteSpace", "\xC2\xA0{}"},
        Refused{"Comment", "/* c */ {}"}, Refused{"TrailingCommaInArray", "[1,]"},
        Refused{"TrailingCommaInObject", R"({"a":1,})"}, Refused{"SingleQuotes", "{'a':1}"},
        Refused{"UnquotedName", "{a:1}"}, Refused{"LeadingZero", "01"}, Refused{"PlusSign", "+1"},
        Refused{"BareFraction", ".5"}, Refused{"DotWithoutDigits", "1."}, Refused{"NaN", "NaN"},
        Refused{"Infinity", "Infinity"}, Refused{"RawTabInString", "\"a\tb\""},
        Refused{"ArraysNested129Deep", nested_arrays(129)}, Refused{"ObjectsNested129Deep", nested_objects(129)},
        Refused{"MixedNesting129Deep", "{\"a\":" + nested_arrays(128) + "}"},
        Refused{"VeryDeepNesting", nested_arrays(100000)}, Refused{"DuplicateAtTop", R"({"a":1,"b":2,"a":3})"},
        Refused{"DuplicateWithSameValue", R"({"a":1,"a":1})"},
        Refused{"DuplicateInArrayElement", R"([{"x":1},{"y":1,"y":2}])"},
        Refused{"DuplicateDeep", R"({"a":{"b":{"c":[{"d":1,"d":null}]}}})"},
        Refused{"DuplicateThroughEscape", R"({"a":1,"\u0061":2})"}, Refused{"InvalidByteInString", "\"a\xFF\""},
        Refused{"InvalidByteInName", "{\"\xFE\":1}"}, Refused{"OverlongEncoding", "\"\xC0\xAF\""},
        Refused{"EncodedSurrogate", "\"\xED\xA0\x80\""}, Refused{"TruncatedSequence", "\"\xE2\x82\""},
        Refused{"AboveUnicodeRange", "\"\xF4\x90\x80\x80\""}, Refused{"LoneContinuationByte", "\"\x80\""},
        Refused{"NonAsciiOutsideString", "[1]\xC3\xA9"}, Refused{"LoneHighSurrogate", R"("\ud800")"},
        Refused{"LoneLowSurrogate", R"("\udc00")"}, Refused{"HighSurrogateThenLetter", R"("\ud800x")"},
        Refused{"HighSurrogateThenNonSurrogate", R"("\ud800\u0041")"},
        Refused{"SwappedSurrogates", R"("\ude00\ud83d")"}, Refused{"ShortUnicodeEscape", R"("\u12")"},
        Refused{"UnknownEscape", R"("\x41")"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace inkwarden::json
