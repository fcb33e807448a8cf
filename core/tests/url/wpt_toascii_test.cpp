// toascii.json, through the host parser as the URL API reaches it:
// "https://" + input + "/x".
#include "url/url.hpp"
#include "wpt_data.hpp"

#include <gtest/gtest.h>

namespace inkwarden::url::test {
namespace {

// Empty when the URL made from the input is what the entry expects.
std::string mismatch(const std::string& input, const nlohmann::json& output) {
    // The fixed path "/x" marks where the host should end. An input that spills into the path, or
    // cuts the host short, then shows up in pathname or href even if the host looks right.
    const auto result = parse("https://" + input + "/x");
    if (output.is_null()) return result ? "parsed as " + href(*result) : "";
    const std::string expected = output;
    if (!result) return "failed, expected host " + expected;
    std::string problems;
    // The order matters: each getter's value is compared with the element of the array below that
    // has the same index.
    const std::pair<const char*, std::string> actual[] = {
        {"host", host(*result)},
        {"hostname", hostname(*result)},
        {"pathname", pathname(*result)},
        {"href", href(*result)},
    };
    const std::string wanted[] = {expected, expected, "/x", "https://" + expected + "/x"};
    for (std::size_t i = 0; i < std::size(actual); ++i) {
        // Differences are collected instead of returned at the first one, so one message names
        // each attribute that is off.
        if (actual[i].second != wanted[i]) {
            problems += std::string(actual[i].first) + " is " + actual[i].second + ", expected " + wanted[i] + "; ";
        }
    }
    return problems;
}

class ToAscii : public testing::TestWithParam<WptEntry> {};

TEST_P(ToAscii, HostOfHttpsUrl) {
    const auto& data = GetParam().data;
    expect_match(mismatch, data["input"], data["output"]);
}

INSTANTIATE_TEST_SUITE_P(Wpt, ToAscii, testing::ValuesIn(load_wpt_entries("toascii.json")),
                         [](const testing::TestParamInfo<WptEntry>& info) {
                             return case_name(info.param.index, info.param.data["input"].get<std::string>());
                         });

} // namespace
} // namespace inkwarden::url::test
