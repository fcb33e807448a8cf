#include "wpt_data.hpp"

#include "base/utf8.hpp"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace inkwarden::url::test {
namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int hex4(std::string_view text, std::size_t at) {
    if (at + 4 > text.size()) return -1;
    int value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

bool is_high_surrogate(int v) { return v >= 0xD800 && v <= 0xDBFF; }
bool is_low_surrogate(int v) { return v >= 0xDC00 && v <= 0xDFFF; }

// Rewrites "\uD9xx" escapes that are not half of a pair as "\uFFFD".
std::string replace_lone_surrogate_escapes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out.push_back(text[i]);
            continue;
        }
        if (text[i + 1] != 'u') {
            out.append(text.substr(i, 2)); // keeps "\\" from starting a false escape
            ++i;
            continue;
        }
        const int unit = hex4(text, i + 2);
        const bool pair =
            is_high_surrogate(unit) && text.substr(i + 6, 2) == "\\u" && is_low_surrogate(hex4(text, i + 8));
        if (pair) {
            out.append(text.substr(i, 12));
            i += 11;
        } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
            out += "\\uFFFD";
            i += 5;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

struct TableChange {
    char32_t first;
    char32_t last;
    char32_t mapped_first; // 0: ignored (mapped to nothing) in the later table
};

// Disallowed (U+1E9E: mapped to "ss") in the UTS #46 table of Unicode 15.0,
// mapped or ignored since Unicode 15.1: those of them that the data uses.
constexpr TableChange later_table[] = {
    {0x04C0, 0x04C0, 0x04CF},   // CYRILLIC LETTER PALOCHKA
    {0x10A0, 0x10C5, 0x2D00},   // GEORGIAN CAPITAL LETTER AN..HOE
    {0x115F, 0x1160, 0},        // HANGUL CHOSEONG/JUNGSEONG FILLER
    {0x17B4, 0x17B4, 0},        // KHMER VOWEL INHERENT AQ
    {0x180E, 0x180E, 0},        // MONGOLIAN VOWEL SEPARATOR
    {0x1E9E, 0x1E9E, 0x00DF},   // LATIN CAPITAL LETTER SHARP S (was mapped to "ss")
    {0x206B, 0x206B, 0},        // ACTIVATE SYMMETRIC SWAPPING
    {0x2132, 0x2132, 0x214E},   // TURNED CAPITAL F
    {0x2183, 0x2183, 0x2184},   // ROMAN NUMERAL REVERSED ONE HUNDRED
    {0xFFA0, 0xFFA0, 0},        // HALFWIDTH HANGUL FILLER
    {0x1D175, 0x1D175, 0},      // MUSICAL SYMBOL BEGIN TIE
    {0x2F868, 0x2F868, 0x36FC}, // CJK COMPATIBILITY IDEOGRAPHs
    {0x2F874, 0x2F874, 0x5F53}, {0x2F91F, 0x2F91F, 0x243AB}, {0x2F95F, 0x2F95F, 0x7AEE}, {0x2F9BF, 0x2F9BF, 0x45D7},
};

const TableChange* later_table_change(char32_t c) {
    for (const auto& change : later_table) {
        if (c >= change.first && c <= change.last) return &change;
    }
    return nullptr;
}

std::string code_point_name(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

} // namespace

std::optional<UnicodeVersionGap> unicode_version_gap(std::string_view input) {
    std::string unassigned;
    std::string changed;
    std::string adjusted;
    for (char32_t c : text::decode(input)) {
        if (u_charType(static_cast<UChar32>(c)) == U_UNASSIGNED) {
            unassigned += (unassigned.empty() ? "" : ", ") + code_point_name(c);
        }
        if (const auto* change = later_table_change(c)) {
            changed += (changed.empty() ? "" : ", ") + code_point_name(c);
            if (change->mapped_first != 0) text::append(adjusted, change->mapped_first + (c - change->first));
        } else {
            text::append(adjusted, c);
        }
    }
    if (!unassigned.empty()) {
        return UnicodeVersionGap{unassigned + " not assigned in Unicode " U_UNICODE_VERSION " (ICU " U_ICU_VERSION ")",
                                 std::nullopt};
    }
    if (!changed.empty()) {
        return UnicodeVersionGap{changed + " treated differently by the UTS #46 table of Unicode " U_UNICODE_VERSION
                                           " (ICU " U_ICU_VERSION ") than by the table of Unicode 15.1 and later",
                                 adjusted};
    }
    return std::nullopt;
}

void expect_match(Mismatch mismatch, const std::string& input, const nlohmann::json& output) {
    const std::string problem = mismatch(input, output);
    if (problem.empty()) return;
    if (const auto gap = unicode_version_gap(input)) {
        if (gap->input_in_later_table) {
            ASSERT_EQ(mismatch(*gap->input_in_later_table, output), "")
                << "the Unicode version does not explain: " << problem;
        }
        GTEST_SKIP() << gap->reason;
    }
    ADD_FAILURE() << problem;
}

void PrintTo(const WptEntry& entry, std::ostream* out) { *out << entry.data.dump(); }

std::vector<WptEntry> load_wpt_entries(const std::string& file_name) {
    const auto text = read_file(std::string(INKWARDEN_WPT_URL_DIR) + "/" + file_name);
    const auto document = nlohmann::json::parse(replace_lone_surrogate_escapes(text));
    std::vector<WptEntry> entries;
    for (const auto& item : document) {
        if (item.is_object()) entries.push_back({entries.size(), item});
    }
    return entries;
}

std::string case_name(std::size_t index, std::string_view input) {
    constexpr std::size_t max_input = 40;
    std::string tail;
    for (char c : input) {
        if (tail.size() == max_input) break;
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alnum) {
            tail.push_back(c);
        } else if (!tail.empty() && tail.back() != '_') {
            tail.push_back('_');
        }
    }
    while (!tail.empty() && tail.back() == '_') tail.pop_back();
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%04zu", index);
    return tail.empty() ? std::string(prefix) : std::string(prefix) + "_" + tail;
}

std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '\\') {
            out.push_back(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    return out;
}

} // namespace inkwarden::url::test
