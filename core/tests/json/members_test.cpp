/*
 * Checks the typed member lookups on parsed JSON objects: which values each one accepts and how it
 * refuses the rest. Number cases are tables whose text is pasted into a small object and parsed
 * first, so a lookup is judged on a number as it was spelled in the input. The remaining tests
 * parse fixed objects and cover strings, booleans, containers, error messages and values that are
 * not objects. Refusals come back as results without a value, which the tests inspect directly.
 */
#include "json/members.hpp"
#include "json/reader.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace inkwarden::json {
namespace {

// Parses text that a test expects to be valid. A parse failure is recorded with the text, then a
// default Value is returned so the test runs on; the ASSERT macros can't be used here because they
// need a void function.
Value read(const std::string& text) {
    auto v = parse(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v.value_or(Value());
}

struct U32Case {
    const char* name;
    const char* number;
    std::optional<std::uint32_t> expected; // nothing when refused
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const U32Case& c, std::ostream* os) { *os << c.name; }

class U32Member : public testing::TestWithParam<U32Case> {};

TEST_P(U32Member, AcceptsOnlyPlainIntegersInRange) {
    const auto& c = GetParam();
    // The number goes in unquoted, so "10.0" yields {"n":10.0} and "\"5\"" yields a JSON string.
    const Value object = read(std::string("{\"n\":") + c.number + "}");
    auto n = required_u32(object, "n");
    if (c.expected) {
        ASSERT_TRUE(n.has_value()) << n.error().message;
        EXPECT_EQ(*n, *c.expected);
    } else {
        // The streamed *n is evaluated only if the expectation fails, which is when n does hold a
        // value.
        EXPECT_FALSE(n.has_value()) << "read as " << *n;
    }
}

// The limits step over each width: 4294967295 is the largest 32-bit value, and
// 18446744073709551616 is one more than 64 unsigned bits can hold. Spelling counts as well as
// value, so 10.0, 1e2 and -0 are refused though each is a whole number. The case names become part
// of the test names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Numbers, U32Member,
    testing::Values(U32Case{"Zero", "0", 0u}, U32Case{"One", "1", 1u}, U32Case{"Largest", "4294967295", 4294967295u},
                    U32Case{"OnePastLargest", "4294967296", std::nullopt},
                    U32Case{"Unsigned64Max", "18446744073709551615", std::nullopt},
                    U32Case{"BeyondUnsigned64", "18446744073709551616", std::nullopt},
                    U32Case{"WholeWithFraction", "10.0", std::nullopt}, U32Case{"Fraction", "2.5", std::nullopt},
                    U32Case{"Exponent", "1e2", std::nullopt}, U32Case{"CapitalExponent", "1E2", std::nullopt},
                    U32Case{"ZeroExponent", "0e0", std::nullopt}, U32Case{"Negative", "-1", std::nullopt},
                    U32Case{"NegativeZero", "-0", std::nullopt}, U32Case{"NumberAsString", "\"5\"", std::nullopt},
                    U32Case{"Boolean", "true", std::nullopt}, U32Case{"Null", "null", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct F32Case {
    const char* name;
    const char* number;
    // Nothing when the lookup must refuse the member.
    std::optional<float> expected;
};

void PrintTo(const F32Case& c, std::ostream* os) { *os << c.name; }

class F32Member : public testing::TestWithParam<F32Case> {};

TEST_P(F32Member, TakesAnyNumberAsNearestFloat) {
    const auto& c = GetParam();
    const Value object = read(std::string("{\"s\":") + c.number + "}");
    auto s = required_f32(object, "s");
    if (c.expected) {
        ASSERT_TRUE(s.has_value()) << s.error().message;
        // Exact equality is intended: 0.1 has no exact binary form, so the result must be the same
        // nearest float as the literal 0.1f.
        EXPECT_EQ(*s, *c.expected);
    } else {
        EXPECT_FALSE(s.has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(Numbers, F32Member,
                         testing::Values(F32Case{"Integer", "2", 2.0f}, F32Case{"Fraction", "1.5", 1.5f},
                                         F32Case{"Negative", "-3", -3.0f}, F32Case{"Exponent", "1e1", 10.0f},
                                         F32Case{"RoundsToFloat", "0.1", 0.1f},
                                         F32Case{"String", "\"1\"", std::nullopt},
                                         F32Case{"Null", "null", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StringMembers, RequiredAndOptionalDifferOnMissingAndNull) {
    const Value object = read(R"({"s":"x","empty":"","nothing":null,"number":1})");

    // The fallback "?" differs from both expected strings, so a refusal can't pass for the empty
    // string.
    EXPECT_EQ(required_string(object, "s").value_or("?"), "x");
    EXPECT_EQ(required_string(object, "empty").value_or("?"), "");
    EXPECT_FALSE(required_string(object, "missing").has_value());
    EXPECT_FALSE(required_string(object, "nothing").has_value());
    EXPECT_FALSE(required_string(object, "number").has_value());
    EXPECT_FALSE(required_string(object, "S").has_value()) << "names match with case";

    // There are two layers here: the outer result says whether the lookup succeeded, the inner
    // optional whether a string was there. Missing and null both succeed with nothing inside,
    // while a number is an error.
    EXPECT_EQ(optional_string(object, "s").value(), std::optional<std::string>("x"));
    EXPECT_EQ(optional_string(object, "missing").value(), std::nullopt);
    EXPECT_EQ(optional_string(object, "nothing").value(), std::nullopt);
    EXPECT_FALSE(optional_string(object, "number").has_value());
}

TEST(Members, ErrorsNameTheMember) {
    const Value object = read(R"({"n":-1})");
    auto n = required_u32(object, "n");
    ASSERT_FALSE(n.has_value());
    // The search includes the quotes, since a bare n could match a letter of any other word in the
    // message.
    EXPECT_NE(n.error().message.find("\"n\""), std::string::npos) << n.error().message;
    auto m = required_bool(object, "missing");
    ASSERT_FALSE(m.has_value());
    EXPECT_NE(m.error().message.find("\"missing\""), std::string::npos) << m.error().message;
}

TEST(Members, ContainersAndBooleans) {
    const Value object = read(R"({"o":{"k":true},"a":[1],"b":false,"s":"true"})");

    auto o = required_object(object, "o");
    ASSERT_TRUE(o.has_value());
    // The first star opens the result and the second follows the pointer-like handle inside it.
    // Each boolean fallback in this test is the opposite of the expected value, so a refusal fails
    // the check.
    EXPECT_EQ(required_bool(**o, "k").value_or(false), true);
    EXPECT_FALSE(required_object(object, "a").has_value());

    auto a = required_array(object, "a");
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ((*a)->size(), 1u);
    EXPECT_FALSE(required_array(object, "o").has_value());

    EXPECT_EQ(required_bool(object, "b").value_or(true), false);
    // The string "true" is not converted to a boolean.
    EXPECT_FALSE(required_bool(object, "s").has_value());
}

TEST(Members, LookupOnANonObjectIsAnError) {
    // Even the optional lookup must fail on these: it excuses a member absent from an object, not
    // a value that has no members at all.
    for (const char* text : {"[]", "\"s\"", "1", "null"}) {
        const Value v = read(text);
        EXPECT_FALSE(required_string(v, "a").has_value()) << text;
        EXPECT_FALSE(optional_string(v, "a").has_value()) << text;
        EXPECT_FALSE(required_u32(v, "a").has_value()) << text;
    }
}

} // namespace
} // namespace inkwarden::json
