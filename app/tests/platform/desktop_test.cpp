/*
 * Checks how the program settles into a Linux desktop: where its configuration directory lies, how
 * that directory is made, and how its desktop entry is written and registered for the inkwarden
 * URL scheme. Most tests need only strings or a temporary directory. The last one goes the whole
 * way: it registers a program with an awkward path, then asks GLib for the default handler and
 * parses the command back.
 */
#include "platform/config_dir.hpp"
#include "platform/owned.hpp"
#include "platform/scheme_registration.hpp"
#include "temp_dir.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <fstream>
#include <sstream>

namespace inkwarden::desktop {
namespace {

// The two variables are passed in as values, so the cases do not depend on the environment of the
// test run. An empty optional stands for an unset variable.
struct ConfigDirCase {
    const char* name;
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    std::optional<std::string> expected; // nullopt: an error
};

class ConfigDirTest : public ::testing::TestWithParam<ConfigDirCase> {};

// An XDG value counts only when it is an absolute path; "cfg" and the empty string fall through to
// ".config" under the home directory. With no usable home either, the result is an error, not a
// relative path.
TEST_P(ConfigDirTest, ResolvesLikeTheXdgRules) {
    const auto& c = GetParam();
    const auto dir = config_dir(c.xdg, c.home);
    if (c.expected) {
        ASSERT_TRUE(dir.has_value()) << dir.error();
        EXPECT_EQ(dir->string(), *c.expected);
    } else {
        EXPECT_FALSE(dir.has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConfigDirTest,
    ::testing::Values(ConfigDirCase{"absolute_xdg", "/tmp/cfg", "/home/u", "/tmp/cfg/com.inkwarden.desktop"},
                    ConfigDirCase{"relative_xdg_ignored", "cfg", "/home/u", "/home/u/.config/com.inkwarden.desktop"},
                    ConfigDirCase{"empty_xdg_ignored", "", "/home/u", "/home/u/.config/com.inkwarden.desktop"},
                    ConfigDirCase{"no_xdg", std::nullopt, "/home/u", "/home/u/.config/com.inkwarden.desktop"},
                    ConfigDirCase{"nothing_usable", "rel", std::nullopt, std::nullopt},
                    ConfigDirCase{"empty_home", std::nullopt, "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

using inkwarden::testing::TempDir;

// The second call finds the directory in place and must still succeed.
TEST(MakeConfigDir, CreatesParentsAndAcceptsAnExistingDirectory) {
    const TempDir root;
    const auto dir = root.path() / "a" / "b" / "com.inkwarden.desktop";
    ASSERT_TRUE(make_config_dir(dir).has_value());
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    EXPECT_TRUE(make_config_dir(dir).has_value());
}

TEST(MakeConfigDir, AFileInThePlaceOfTheDirectoryFails) {
    const TempDir root;
    const auto dir = root.path() / "com.inkwarden.desktop";
    // The temporary stream is closed at the end of this statement, so the file is on disk before
    // the call below.
    std::ofstream(dir) << "not a directory";
    const auto result = make_config_dir(dir);
    ASSERT_FALSE(result.has_value());
    // The message has to name the path, so that the user can tell what is in the way.
    EXPECT_NE(result.error().find(dir.string()), std::string::npos);
}

struct ExecCase {
    const char* name;
    const char* path;
    const char* exec_value; // as it stands after "Exec=" in the file
};

class ExecLineTest : public ::testing::TestWithParam<ExecCase> {};

// Two layers of escaping meet here: quoting for the Exec line, then the escapes of desktop file
// strings. One backslash in the path becomes two by quoting and four in the file; a double quote,
// dollar or backtick ends up with two backslashes before it. A percent sign is doubled, since a
// single one would start a field code. A line feed is written as a backslash and an "n", so the
// rest of the path cannot become a line of its own.
TEST_P(ExecLineTest, EscapesThePathSoItStaysOneArgument) {
    const auto& c = GetParam();
    const auto entry = desktop_entry(c.path);
    EXPECT_NE(entry.find(std::string("\nExec=") + c.exec_value + " %u\n"), std::string::npos) << entry;
}

INSTANTIATE_TEST_SUITE_P(Table, ExecLineTest,
                         ::testing::Values(ExecCase{"plain", "/opt/inkwarden/inkwarden", "/opt/inkwarden/inkwarden"},
                                         ExecCase{"space", "/opt/my apps/inkwarden", "\"/opt/my apps/inkwarden\""},
                                         ExecCase{"field_code", "/opt/%u/inkwarden", "/opt/%%u/inkwarden"},
                                         ExecCase{"quote_and_dollar", "/opt/a\"$b/x", "\"/opt/a\\\\\"\\\\$b/x\""},
                                         ExecCase{"backslash", "/opt/a\\b/x", "\"/opt/a\\\\\\\\b/x\""},
                                         ExecCase{"newline", "/opt/a\nExec=evil/x", "\"/opt/a\\nExec=evil/x\""},
                                         ExecCase{"semicolon_and_backtick", "/opt/a;`b`", "\"/opt/a;\\\\`b\\\\`\""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DesktopEntry, DeclaresTheSchemeHandler) {
    const auto entry = desktop_entry("/usr/bin/inkwarden");
    // rfind from position 0 can match only at the start, so this says that the group header comes
    // first.
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(entry.find("\nName=Inkwarden\n"), std::string::npos);
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(entry.find("\nMimeType=x-scheme-handler/inkwarden;\n"), std::string::npos);
}

// GLib reads the user's directories once per process, so this test runs with
// XDG_DATA_HOME and XDG_CONFIG_HOME pointing at a fresh directory (set by ctest).
TEST(RegisterUrlScheme, BecomesTheDefaultHandlerAndGLibReadsTheExecLineBack) {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(data_home, nullptr);
    // GLib accepts an entry only when its program exists.
    const TempDir root;
    // The space, the dollar sign and the quote each need escaping, so a slip in any layer changes
    // the path read back below.
    const auto executable = root.path() / "odd dir" / "$HOME" / "ink\"warden";
    std::filesystem::create_directories(executable.parent_path());
    std::filesystem::copy_file("/bin/true", executable);
    const auto registered = register_url_scheme(data_home, system_data_dirs(), executable);
    ASSERT_TRUE(registered.has_value()) << registered.error();

    const auto info = glib::Object<GAppInfo>::adopt(g_app_info_get_default_for_uri_scheme("inkwarden"));
    ASSERT_TRUE(info);
    EXPECT_STREQ(g_app_info_get_id(info.get()), desktop_file_name);
    // GLib's own parser turns the Exec line back into exactly one argument.
    gint argc = 0;
    glib::GStrvPtr argv;
    // GLib has already undone the string escapes while reading the file; this step undoes the
    // quoting. The field code %u is still in the command line and comes out as a further argument,
    // hence the check for at least one.
    ASSERT_TRUE(g_shell_parse_argv(g_app_info_get_commandline(info.get()), &argc, glib::out(argv), nullptr));
    ASSERT_GE(argc, 1);
    EXPECT_EQ(std::string(argv.get()[0]), executable.string());

    // Registering again (every start does) keeps one working entry.
    ASSERT_TRUE(register_url_scheme(data_home, system_data_dirs(), executable).has_value());
}

} // namespace
} // namespace inkwarden::desktop
