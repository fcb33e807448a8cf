// Loading the web-platform-tests URL data files beside these tests.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace inkwarden::url::test {

// One test object of a data file with its position among the test objects.
struct WptEntry {
    std::size_t index;
    nlohmann::json data;
};

// Failure messages show the entry as JSON.
void PrintTo(const WptEntry& entry, std::ostream* out);

// The test objects of data/wpt-url/<file_name>; the comment strings are
// dropped. A \u escape of a lone surrogate (which strict JSON readers
// refuse) is read as U+FFFD, as the URL API's USVString conversion does.
std::vector<WptEntry> load_wpt_entries(const std::string& file_name);

// A GoogleTest parameter name: the zero-padded index, then the input with
// everything but ASCII letters and digits turned into "_", shortened.
std::string case_name(std::size_t index, std::string_view input);

// ICU 72 carries Unicode 15.0 and its UTS #46 mapping table; the data
// follows a later version, in which some code points are assigned for the
// first time and some that were disallowed are mapped or ignored.
struct UnicodeVersionGap {
    std::string reason;
    // The input with the later table's mappings applied by hand, when that
    // is the whole difference; nothing for code points ICU does not know.
    std::optional<std::string> input_in_later_table;
};

// Nothing when the input holds no code point that differs between the versions.
std::optional<UnicodeVersionGap> unicode_version_gap(std::string_view input);

// What one entry's check found: empty when the result is what `output` expects.
using Mismatch = std::string (*)(const std::string& input, const nlohmann::json& output);

// Checks one entry: a mismatch passes as skipped when the Unicode version gap
// explains it (the input with the later table's mappings matches), and fails
// otherwise.
void expect_match(Mismatch mismatch, const std::string& input, const nlohmann::json& output);

// The input written with C-style escapes for everything outside printable ASCII.
std::string escaped(std::string_view text);

} // namespace inkwarden::url::test
