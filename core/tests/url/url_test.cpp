// Behaviour beyond the web-platform-tests data: byte input that is not
// UTF-8, the addresses other modules depend on, strict domain processing and
// the form-urlencoded format.
#include "url/url.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace inkwarden::url {
namespace {

using namespace std::string_literals;

struct ParseCase {
    std::string input;
    std::optional<std::string> href; // nothing: the parse fails
    std::string host = {};
};

void PrintTo(const ParseCase& c, std::ostream* out) { *out << testing::PrintToString(c.input); }

class ParseBytes : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseBytes, GivesHref) {
    const auto& c = GetParam();
    const auto result = parse(c.input);
    if (!c.href) {
        EXPECT_FALSE(result.has_value()) << "parsed as " << href(*result);
        return;
    }
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(href(*result), *c.href);
    EXPECT_EQ(host(*result), c.host);
}

INSTANTIATE_TEST_SUITE_P(
    Url, ParseBytes,
    testing::Values(
        // Invalid UTF-8 is read as U+FFFD, which is then percent-encoded (or refused in a domain).
        ParseCase{"https://example.test/\xFF", "https://example.test/%EF%BF%BD", "example.test"},
        ParseCase{"https://example.test/?\xC3#\xE2\x82", "https://example.test/?%EF%BF%BD#%EF%BF%BD", "example.test"},
        ParseCase{"https://ex\xFFmple.test/", std::nullopt},
        ParseCase{"foo://h\xE9/x", "foo://h%EF%BF%BD/x", "h%EF%BF%BD"},
        ParseCase{"https://example.test/\xED\xA0\x80", "https://example.test/%EF%BF%BD%EF%BF%BD%EF%BF%BD",
                  "example.test"},
        ParseCase{"https://a/b\0c"s, "https://a/b%00c", "a"},
        // Server addresses: case, default port, trailing slash.
        ParseCase{"HTTPS://Example.COM:443", "https://example.com/", "example.com"},
        ParseCase{"http://127.0.0.1:8080/", "http://127.0.0.1:8080/", "127.0.0.1:8080"},
        ParseCase{"http://[0:0::1]:80/api", "http://[::1]/api", "[::1]"}, ParseCase{"https://", std::nullopt},
        ParseCase{"example.com", std::nullopt},
        ParseCase{"mailto:someone@example.test", "mailto:someone@example.test", ""},
        // Links of the application's scheme: the host is opaque and keeps its case.
        ParseCase{"INKWARDEN://open?pdf=0F8fAD5B-d9cb-469f-a165-70867728950e",
                  "inkwarden://open?pdf=0F8fAD5B-d9cb-469f-a165-70867728950e", "open"},
        ParseCase{"inkwarden://Auth?token=a%2Bb&state=x", "inkwarden://Auth?token=a%2Bb&state=x", "Auth"}));

struct DomainCase {
    std::string domain;
    std::optional<std::string> relaxed;
    std::optional<std::string> strict;
};

void PrintTo(const DomainCase& c, std::ostream* out) { *out << testing::PrintToString(c.domain); }

class DomainToAscii : public testing::TestWithParam<DomainCase> {};

TEST_P(DomainToAscii, RelaxedAndStrict) {
    const auto& c = GetParam();
    EXPECT_EQ(domain_to_ascii(c.domain), c.relaxed);
    EXPECT_EQ(domain_to_ascii(c.domain, true), c.strict);
}

INSTANTIATE_TEST_SUITE_P(
    Url, DomainToAscii,
    testing::Values(DomainCase{"Bücher.Example", "xn--bcher-kva.example", "xn--bcher-kva.example"},
                    DomainCase{"EXAMPLE.com", "example.com", "example.com"},
                    DomainCase{"example.com.", "example.com.", "example.com."},
                    // ASCII is only lower-cased unless strict: invalid Punycode, hyphens,
                    // empty labels, STD3 and DNS length rules are not applied.
                    DomainCase{"xn--a", "xn--a", std::nullopt}, DomainCase{"-x.example", "-x.example", std::nullopt},
                    DomainCase{"a..b", "a..b", std::nullopt}, DomainCase{"a_b.example", "a_b.example", std::nullopt},
                    DomainCase{std::string(64, 'a') + ".example", std::string(64, 'a') + ".example", std::nullopt},
                    // Forbidden domain code points, U+FFFD and an empty result fail.
                    DomainCase{"exa%mple", std::nullopt, std::nullopt},
                    DomainCase{"a\x7F"
                               "b",
                               std::nullopt, std::nullopt},
                    DomainCase{"ex\xFFmple", std::nullopt, std::nullopt},
                    DomainCase{"\xC2\xAD", std::nullopt, std::nullopt}, // soft hyphen maps to nothing
                    DomainCase{"", std::nullopt, std::nullopt}));

struct FormCase {
    std::string encoded;
    FormPairs pairs;
};

void PrintTo(const FormCase& c, std::ostream* out) { *out << testing::PrintToString(c.encoded); }

class FormParse : public testing::TestWithParam<FormCase> {};

TEST_P(FormParse, GivesPairs) { EXPECT_EQ(form_urlencoded_parse(GetParam().encoded), GetParam().pairs); }

INSTANTIATE_TEST_SUITE_P(Url, FormParse,
                         testing::Values(FormCase{"a=b&c=d", {{"a", "b"}, {"c", "d"}}},
                                         FormCase{"a+b=c+d%20e", {{"a b", "c d e"}}},
                                         FormCase{"%2B=%26%3D", {{"+", "&="}}}, FormCase{"&&a&&", {{"a", ""}}},
                                         FormCase{"=x&y=", {{"", "x"}, {"y", ""}}}, FormCase{"a=b=c", {{"a", "b=c"}}},
                                         FormCase{"%zz=%4", {{"%zz", "%4"}}},
                                         FormCase{"%C3%A9=%FF%C3", {{"\xC3\xA9", "\xEF\xBF\xBD\xEF\xBF\xBD"}}},
                                         FormCase{"t=\xFF", {{"t", "\xEF\xBF\xBD"}}}, FormCase{"", {}}));

class FormSerialize : public testing::TestWithParam<FormCase> {};

TEST_P(FormSerialize, WritesAndReadsBack) {
    EXPECT_EQ(form_urlencoded_serialize(GetParam().pairs), GetParam().encoded);
    EXPECT_EQ(form_urlencoded_parse(GetParam().encoded), GetParam().pairs);
}

INSTANTIATE_TEST_SUITE_P(
    Url, FormSerialize,
    testing::Values(FormCase{"page=2", {{"page", "2"}}}, FormCase{"a+b=c%2Bd", {{"a b", "c+d"}}},
                    FormCase{"*-._=%7E%21%27%28%29", {{"*-._", "~!'()"}}},
                    FormCase{"%26%3D%25=%2F%3F%23", {{"&=%", "/?#"}}},
                    FormCase{"%C3%A9=%E2%82%AC%F0%9F%98%80", {{"\xC3\xA9", "\xE2\x82\xAC\xF0\x9F\x98\x80"}}},
                    FormCase{"=&x=", {{"", ""}, {"x", ""}}},
                    FormCase{"deviceId=d-1&sessionId=s%2F2&scale=1.5&focus=true",
                             {{"deviceId", "d-1"}, {"sessionId", "s/2"}, {"scale", "1.5"}, {"focus", "true"}}},
                    FormCase{"", {}}));

TEST(FormSerialize, WritesInvalidUtf8AsReplacementCharacter) {
    EXPECT_EQ(form_urlencoded_serialize({{"k", "a\xFF"}}), "k=a%EF%BF%BD");
}

} // namespace
} // namespace inkwarden::url
