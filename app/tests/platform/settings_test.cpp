/*
 * Runs load_settings and save_settings on real files, with a new temporary directory for each
 * test. The fixture supplies the directory, the settings path and raw byte access, so file
 * contents are planted and inspected without going through the functions under test. Tables of
 * named cases drive the parameterised suites: contents to load, records to save with their exact
 * bytes, and paths that cannot be written. Loading has no error result and gives an empty record
 * for whatever it cannot use, while saving reports failure as text.
 */
#include "platform/settings.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

namespace inkwarden::settings {
namespace {

namespace fs = std::filesystem;

class SettingsFile : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs this writable string, which
        // holds the real directory name afterwards.
        std::string pattern = (fs::temp_directory_path() / "inkwarden-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        dir_ = pattern;
        path_ = dir_ / "settings.json";
    }
    void TearDown() override {
        std::error_code ec;
        // Gives the owner full access again, since a directory without it could not be listed or
        // emptied. Both calls report through ec, so a failed clean-up neither throws nor fails the
        // test.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }

    void write_file(const std::string& bytes) const {
        // Binary mode keeps the bytes as given, invalid UTF-8 included. The stream closes on
        // return, so the contents are flushed before the caller loads them.
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    std::string read_file() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
    fs::path path_;
};

// Neither member set: the expected result for a missing, unreadable or malformed file.
const Settings empty{};

struct LoadCase {
    const char* name;
    std::string contents;
    Settings expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of a byte
// dump of the struct.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadSettings : public SettingsFile, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoadSettings, ReadsTheRecordOrNothing) {
    write_file(GetParam().contents);
    EXPECT_EQ(load_settings(path_), GetParam().expected);
}

// A null or missing member leaves just that member unset, but a wrong type discards the whole
// record: IdNumber expects empty although its server "s" is valid. White space around the object
// is accepted, other trailing text is not.
INSTANTIATE_TEST_SUITE_P(
    Contents, LoadSettings,
    testing::Values(
        LoadCase{
            "BothMembers", R"({"device_id":"d1","device_server":"https://s.example"})", {"d1", "https://s.example"}},
        LoadCase{"AsWrittenByTheProgram",
                 "{\n  \"device_id\": \"d1\",\n  \"device_server\": \"https://s\"\n}",
                 {"d1", "https://s"}},
        LoadCase{"EmptyObject", "{}", empty},
        LoadCase{"IdNull", R"({"device_id":null,"device_server":"https://s"})", {std::nullopt, "https://s"}},
        LoadCase{"ServerMissing", R"({"device_id":"d1"})", {"d1", std::nullopt}},
        LoadCase{"ExtraMemberIgnored", R"({"device_id":"d1","theme":"dark","device_server":"s"})", {"d1", "s"}},
        LoadCase{"WhiteSpaceAround", " \n{\"device_id\":\"d1\"}\n\n", {"d1", std::nullopt}},
        LoadCase{"EscapesAndNonAscii",
                 R"({"device_id":"a\"b\u00e9","device_server":"https://کتاب.example"})",
                 {"a\"b\xC3\xA9", "https://کتاب.example"}},
        LoadCase{"IdNumber", R"({"device_id":42,"device_server":"s"})", empty},
        LoadCase{"ServerArray", R"({"device_id":"d1","device_server":["s"]})", empty},
        LoadCase{"DuplicateMember", R"({"device_id":"d1","device_id":"d2"})", empty},
        LoadCase{"Truncated", R"({"device_id":"d1","device_se)", empty},
        LoadCase{"TextAfterRecord", R"({"device_id":"d1"} x)", empty},
        LoadCase{"SecondRecord", R"({"device_id":"d1"}{})", empty},
        LoadCase{"InvalidUtf8", "{\"device_id\":\"d\xFF\"}", empty},
        LoadCase{"ByteOrderMark", "\xEF\xBB\xBF{\"device_id\":\"d1\"}", empty},
        LoadCase{"NotAnObject", R"(["d1","s"])", empty}, LoadCase{"Null", "null", empty},
        LoadCase{"EmptyFile", "", empty}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFile, MissingFileReadsEmpty) { EXPECT_EQ(load_settings(path_), empty); }

TEST_F(SettingsFile, DirectoryReadsEmpty) {
    // On Linux a directory can be opened for reading and fails only at the read, so this takes a
    // different path from a missing file.
    fs::create_directory(path_);
    EXPECT_EQ(load_settings(path_), empty);
}

TEST_F(SettingsFile, UnreadableFileReadsEmpty) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not stop root";
    }
    write_file(R"({"device_id":"d1"})");
    fs::permissions(path_, fs::perms::none);
    EXPECT_EQ(load_settings(path_), empty);
}

struct SaveCase {
    const char* name;
    Settings settings;
    std::string bytes;
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class SaveSettings : public SettingsFile, public testing::WithParamInterface<SaveCase> {};

// The old contents are 502 bytes ending in {}. If their tail survived the save, the byte
// comparison would fail.
TEST_P(SaveSettings, WritesExactBytesThatReadBack) {
    write_file(std::string(500, ' ') + "{}"); // longer than the record: must be truncated
    ASSERT_TRUE(save_settings(path_, GetParam().settings).has_value());
    EXPECT_EQ(read_file(), GetParam().bytes);
    EXPECT_EQ(load_settings(path_), GetParam().settings);
}

// The expected bytes fix the layout: two-space indent, device_id first, null for an unset member,
// no final newline. Quotes and backslashes are escaped; slashes and non-ASCII text stay as they
// are.
INSTANTIATE_TEST_SUITE_P(
    Records, SaveSettings,
    testing::Values(SaveCase{"BothSet",
                             {"2f0c6a1e-77d2-4b7e-9a55-0d6c1f3e8b21", "https://books.example.com"},
                             "{\n  \"device_id\": \"2f0c6a1e-77d2-4b7e-9a55-0d6c1f3e8b21\",\n"
                             "  \"device_server\": \"https://books.example.com\"\n}"},
                    SaveCase{"Unset", {}, "{\n  \"device_id\": null,\n  \"device_server\": null\n}"},
                    SaveCase{
                        "QuoteSlashAndNonAscii",
                        {"a\"b\\c", "https://کتاب.example/x"},
                        "{\n  \"device_id\": \"a\\\"b\\\\c\",\n  \"device_server\": \"https://کتاب.example/x\"\n}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFile, ExtraMembersAreDroppedAtTheNextWrite) {
    // The server comes first here and the id first in the result, so the output order does not
    // follow the input.
    write_file(R"({"device_server":"s","extra":{"a":1},"device_id":"d"})");
    ASSERT_TRUE(save_settings(path_, load_settings(path_)).has_value());
    EXPECT_EQ(read_file(), "{\n  \"device_id\": \"d\",\n  \"device_server\": \"s\"\n}");
}

TEST_F(SettingsFile, NewFileTakesModeFromTheUmask) {
    for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
        const mode_t old = ::umask(mask);
        // The mode is applied only when a file is created, so the one from the previous round has
        // to go.
        fs::remove(path_);
        // The umask belongs to the whole process. The result is kept and checked after the old
        // mask is back, because a failing ASSERT returns at once and would leave the changed mask
        // behind.
        const auto saved = save_settings(path_, {"d", "s"});
        ::umask(old);
        ASSERT_TRUE(saved.has_value()) << saved.error();
        struct stat st {};
        ASSERT_EQ(::stat(path_.c_str(), &st), 0);
        // Masking with 0777 drops the file type bits. Umask 022 gives 0644, 077 gives 0600 and 0
        // gives 0666.
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "umask " << mask;
    }
}

struct SaveErrorCase {
    const char* name;
    const char* relative; // below the test directory, whose "file" is a plain file
    int error;
};

void PrintTo(const SaveErrorCase& c, std::ostream* os) { *os << c.name; }

class SaveSettingsError : public SettingsFile, public testing::WithParamInterface<SaveErrorCase> {};

TEST_P(SaveSettingsError, GivesTheSystemDescription) {
    std::ofstream(dir_ / "file") << "x";
    fs::create_directory(dir_ / "dir");
    const auto saved = save_settings(dir_ / GetParam().relative, {"d", "s"});
    ASSERT_FALSE(saved.has_value());
    // The text must equal the system's description exactly, with no path or prefix added.
    EXPECT_EQ(saved.error(), std::strerror(GetParam().error));
}

// ParentMissing expects ENOENT, so saving must not create missing parent directories.
INSTANTIATE_TEST_SUITE_P(Paths, SaveSettingsError,
                         testing::Values(SaveErrorCase{"ParentIsAFile", "file/settings.json", ENOTDIR},
                                         SaveErrorCase{"ParentMissing", "missing/settings.json", ENOENT},
                                         SaveErrorCase{"PathIsADirectory", "dir", EISDIR}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace inkwarden::settings
