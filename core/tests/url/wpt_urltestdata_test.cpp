// urltestdata.json: every entry is one test, named after its index and input.
#include "url/url.hpp"
#include "wpt_data.hpp"

#include <gtest/gtest.h>

namespace inkwarden::url::test {
namespace {

using Getter = std::string (*)(const Url&);

struct Attribute {
    const char* name;
    Getter get;
};

constexpr Attribute attributes[] = {
    {"href", href},
    {"protocol", protocol},
    {"username", [](const Url& u) { return u.username; }},
    {"password", [](const Url& u) { return u.password; }},
    {"host", host},
    {"hostname", hostname},
    {"port", port},
    {"pathname", pathname},
    {"search", search},
    {"hash", hash},
};

// Parses as the URL constructor does: a base that fails makes the whole parse fail.
std::optional<Url> parse_entry(const nlohmann::json& data) {
    const std::string input = data["input"];
    if (data["base"].is_null()) return parse(input);
    const auto base = parse(data["base"].get<std::string>());
    if (!base) return std::nullopt;
    return parse(input, &*base);
}

class UrlTestData : public testing::TestWithParam<WptEntry> {};

TEST_P(UrlTestData, Parse) {
    const auto& data = GetParam().data;
    const auto result = parse_entry(data);

    if (data.value("failure", false)) {
        EXPECT_FALSE(result.has_value()) << "parsed as " << href(*result);
        // relativeTo: the input is relative and resolves against such a base
        // (one of the same scheme when it names one, as "https:@/x" does).
        const std::string input = data["input"];
        const std::string relative_to = data.value("relativeTo", "");
        if (!relative_to.empty()) {
            const auto http_base = parse("http://example.test/dir/file");
            const auto https_base = parse("https://example.test/dir/file");
            EXPECT_TRUE(parse(input, &*http_base) || parse(input, &*https_base));
        }
        if (relative_to == "any-base") {
            const auto opaque_base = parse("mailto:someone@example.test");
            EXPECT_TRUE(parse(input, &*opaque_base).has_value());
        }
        return;
    }

    ASSERT_TRUE(result.has_value()) << "expected " << data["href"].get<std::string>();
    for (const auto& attribute : attributes) {
        EXPECT_EQ(attribute.get(*result), data[attribute.name].get<std::string>()) << attribute.name;
    }
    // searchParams is the query read and written back as form data.
    if (data.contains("searchParams")) {
        const std::string query = result->query.value_or("");
        EXPECT_EQ(form_urlencoded_serialize(form_urlencoded_parse(query)), data["searchParams"].get<std::string>());
    }
    // The serialisation parses back to itself.
    const auto again = parse(href(*result));
    ASSERT_TRUE(again.has_value()) << "href does not parse again";
    EXPECT_EQ(href(*again), href(*result));
}

INSTANTIATE_TEST_SUITE_P(Wpt, UrlTestData, testing::ValuesIn(load_wpt_entries("urltestdata.json")),
                         [](const testing::TestParamInfo<WptEntry>& info) {
                             return case_name(info.param.index, info.param.data["input"].get<std::string>());
                         });

} // namespace
} // namespace inkwarden::url::test
