// IdnaTestV2.json against domain_to_ascii (the URL Standard's domain parser,
// beStrict false).
#include "url/url.hpp"
#include "wpt_data.hpp"

#include <gtest/gtest.h>

namespace inkwarden::url::test {
namespace {

// Empty when domain_to_ascii gives what the entry expects.
std::string mismatch(const std::string& input, const nlohmann::json& output) {
    // The whole input goes in as one domain, with no URL around it, so a mismatch points at the
    // domain conversion and not at URL parsing.
    const auto result = domain_to_ascii(input);
    // A null output means the conversion has to fail, so any result is itself the mismatch and is
    // quoted in the message.
    if (output.is_null()) return result ? "gave " + *result : "";
    const std::string expected = output;
    if (!result) return "failed, expected " + expected;
    return *result == expected ? "" : "gave " + *result + ", expected " + expected;
}

class IdnaTestV2 : public testing::TestWithParam<WptEntry> {};

TEST_P(IdnaTestV2, DomainToAscii) {
    const auto& data = GetParam().data;
    const std::string input = data["input"];
    // The failure is asserted before the skip, so an empty input that began to convert would show
    // up as a failed test and not as a skipped one.
    if (input.empty()) {
        ASSERT_FALSE(domain_to_ascii(input).has_value());
        GTEST_SKIP() << "UTS #46 ToASCII gives the empty string, but the URL Standard's domain parser "
                        "fails on an empty result (WPT leaves this entry out too)";
    }
    expect_match(mismatch, input, data["output"]);
}

// GoogleTest needs a distinct name for each parameter. Two inputs can look alike once their
// punctuation is replaced, so the entry's index is what keeps the names apart.
INSTANTIATE_TEST_SUITE_P(Wpt, IdnaTestV2, testing::ValuesIn(load_wpt_entries("IdnaTestV2.json")),
                         [](const testing::TestParamInfo<WptEntry>& info) {
                             return case_name(info.param.index, info.param.data["input"].get<std::string>());
                         });

} // namespace
} // namespace inkwarden::url::test
