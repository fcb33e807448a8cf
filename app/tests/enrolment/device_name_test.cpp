// The device name from a stand-in "hostname" program and host name file.
#include "commands/device_name.hpp"

#include "temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace inkwarden::enrolment {
namespace {

namespace fs = std::filesystem;
using inkwarden::testing::TempDir;
using inkwarden::testing::write_file;

// Runs device_name against small shell scripts and files in a temporary directory and compares the
// name it settles on. A table covers the order of sources, the trimming and the cut at 100
// characters, with each row getting a directory of its own. A separate test changes PATH for the
// whole process and puts it back, so it must not run alongside code that reads the environment.
std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Two-, three- and four-byte characters in turn.
const std::string mixed = "ж界😀";

// A shell script that prints `output` byte for byte and then runs `tail`.
void write_program(const fs::path& program, const fs::path& output_file, const std::string& output,
                   const std::string& tail, bool executable) {
    // The text goes through a file and cat, so bytes such as 0xff, or no bytes at all, need no
    // shell quoting.
    write_file(output_file, output);
    write_file(program, "#!/bin/sh\ncat '" + output_file.string() + "'\n" + tail + "\n");
    // Without this step the script exists but cannot be started, which is a different case from a
    // missing program.
    if (executable) fs::permissions(program, fs::perms::owner_exec, fs::perm_options::add);
}

struct NameCase {
    const char* label;
    std::optional<std::string> output; // what the program prints; none: there is no such program
    std::optional<std::string> file;   // the host name file; none: it does not exist
    std::string expected;
    std::string tail = ""; // more script after the printing
    bool executable = true;
};

TEST(DeviceName, FromProgramOrFile) {
    // One mixed is three characters in nine bytes: 50 repeats make 150 characters, and 33 repeats
    // plus one make the 100 kept, which are 299 bytes. In the row that trims first, 110 characters
    // remain after trimming, and the cut leaves a space at the end that is not trimmed again.
    const NameCase cases[] = {
        {"program output, file ignored", "workstation-7\n", "from-file\n", "workstation-7"},
        {"only a line feed gives the fallback without reading the file", "\n", "from-file\n", "Desktop"},
        {"empty output gives the fallback without reading the file", "", "from-file\n", "Desktop"},
        {"output that is not UTF-8 falls back to the file", "host\xff\xfe\n", "from-file\n", "from-file"},
        {"overlong UTF-8 is not UTF-8", "\xc0\xaf\n", "from-file\n", "from-file"},
        {"missing program falls back to the file", std::nullopt, " from-file \n", "from-file"},
        {"program that cannot be executed falls back to the file", "never-run\n", "from-file\n", "from-file", "",
         false},
        {"exit status is not looked at", "failing-host\n", "from-file\n", "failing-host", "exit 3"},
        {"the program runs without arguments", "", std::nullopt, "args=0", R"(printf 'args=%s' "$#")"},
        {"no program and no file", std::nullopt, std::nullopt, "Desktop"},
        {"no program and a file that is not UTF-8", std::nullopt, "bad\xff\n", "Desktop"},
        {"no program and a blank file", std::nullopt, " \t\n", "Desktop"},
        {"white space at both ends trimmed, inside kept", " \t my host\r\n", std::nullopt, "my host"},
        {"Unicode white space trimmed", "\u00a0\u3000host\u2003\n", std::nullopt, "host"},
        {"150 multi-byte characters cut to 100", repeat(mixed, 50) + "\n", std::nullopt, repeat(mixed, 33) + "ж"},
        {"exactly 100 characters kept", repeat(mixed, 33) + "ж\n", std::nullopt, repeat(mixed, 33) + "ж"},
        {"trimmed before it is cut", "   " + repeat("a", 99) + " " + repeat("b", 10) + "\n", std::nullopt,
         repeat("a", 99) + " "},
        {"file text cut to 100 characters", std::nullopt, repeat("界", 150), repeat("界", 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const TempDir dir;
        NameSource source{(dir.path() / "no-such-program").string(), dir.path() / "hostname-file"};
        // An empty string still makes a program, one that prints nothing and leads to "Desktop";
        // only a missing value leaves the path without a program.
        if (c.output) {
            source.program = (dir.path() / "hostname").string();
            write_program(source.program, dir.path() / "output", *c.output, c.tail, c.executable);
        }
        if (c.file) write_file(source.file, *c.file);
        EXPECT_EQ(device_name(source), c.expected);
    }
}

// A bare program name is looked up on PATH, as "hostname" is.
TEST(DeviceName, FindsTheProgramOnThePath) {
    const TempDir dir;
    write_program(dir.path() / "hostname", dir.path() / "output", "on-the-path\n", "", true);
    const char* saved = std::getenv("PATH");
    // Copied at once, since getenv's pointer may no longer hold after setenv.
    const std::optional<std::string> old_path = saved ? std::optional<std::string>(saved) : std::nullopt;
    ::setenv("PATH", ("/nonexistent:" + dir.path().string() + ":" + old_path.value_or("/usr/bin:/bin")).c_str(), 1);

    // Only the file is set, so the program keeps its default; as the file is absent, a failed
    // lookup cannot yield the expected text.
    const std::string name = device_name(NameSource{.file = dir.path() / "absent"});

    // PATH is restored before the check, and a variable that was unset is unset again.
    if (old_path)
        ::setenv("PATH", old_path->c_str(), 1);
    else
        ::unsetenv("PATH");
    EXPECT_EQ(name, "on-the-path");
}

} // namespace
} // namespace inkwarden::enrolment
