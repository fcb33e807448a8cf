// The executable itself: start-up line, serving, log, and a clean stop on
// SIGTERM and SIGINT.

#include "server_fixtures.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace devserver::testing {
namespace {

// A failed pipe leaves pid at -1 and out null, and a failed fork also gives -1, so checking for
// pid > 0 covers both.
struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;
};

// Starts the server binary with its stdout on a pipe that the test reads and its stderr in
// err_file. The caller must collect the process with waitpid and close out.
Child spawn(const std::vector<std::string>& args, const std::filesystem::path& err_file) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipe_fds[1], STDOUT_FILENO);
        FILE* err = std::fopen(err_file.c_str(), "w");
        if (err != nullptr) dup2(fileno(err), STDERR_FILENO);
        // Stdout is now a copy of the write end, so neither original descriptor is needed in the
        // child.
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(INKWARDEN_DEVSERVER_PATH));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv failed. _exit skips the exit handlers and buffered output copied
        // from the test process; 127 is the shell's code for a command not found.
        _exit(127);
    }
    // The parent must drop its write end, or reading would never meet the end of the file after
    // the child exits.
    close(pipe_fds[1]);
    return Child{pid, fdopen(pipe_fds[0], "r")};
}

// Blocks until a newline, which it drops, or the end of the file. c stays an int so that EOF
// differs from the byte 0xFF.
std::string read_line(FILE* in) {
    std::string line;
    for (int c = std::fgetc(in); c != EOF && c != '\n'; c = std::fgetc(in)) line.push_back(static_cast<char>(c));
    return line;
}

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The parameter is the signal that stops the server.
class Executable : public ::testing::TestWithParam<int> {};

TEST_P(Executable, PrintsAddressServesLogsAndStopsCleanly) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "docs");
    write_test_pdf(dir.path() / "docs" / "one.pdf", 3);
    const std::filesystem::path err = dir.path() / "stderr.txt";
    Child child =
        spawn({"--port", "0", "--docs", (dir.path() / "docs").string(), "--data", (dir.path() / "data").string()}, err);
    ASSERT_GT(child.pid, 0);

    // Waiting for this line also holds the test back until the server reports that it is
    // listening.
    const std::string first = read_line(child.out);
    const std::string prefix = "inkwarden-devserver listening on http://127.0.0.1:";
    ASSERT_TRUE(first.starts_with(prefix)) << first << "\n" << read_file(err);
    // Port 0 lets the system choose, so the real port is read from the line; stoi takes the digits
    // after the prefix.
    const int port = std::stoi(first.substr(prefix.size()));
    EXPECT_EQ(read_line(child.out), "demo user: demo@inkwarden.test password: inkwarden-demo");

    httplib::Client client("127.0.0.1", port);
    const std::string token = login(client, "demo@inkwarden.test", "inkwarden-demo");
    const auto library = client.Get("/api/library?page=1", bearer(token));
    ASSERT_TRUE(library);
    EXPECT_EQ(json_of(library)["items"][0]["title"], "one");
    client.stop();

    ASSERT_EQ(kill(child.pid, GetParam()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
    std::fclose(child.out);
    // False if the signal itself ended the process, which is what SIGTERM and SIGINT do without a
    // handler.
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // Read only after waitpid, when the process can write no more. The path must be logged without
    // its query, and the token must not appear at all.
    const std::string log = read_file(err);
    EXPECT_NE(log.find("POST /api/auth/login 200 "), std::string::npos) << log;
    EXPECT_NE(log.find("GET /api/library 200 "), std::string::npos) << log;
    EXPECT_EQ(log.find(token), std::string::npos);
    EXPECT_EQ(log.find("page=1"), std::string::npos);
    EXPECT_TRUE(log.ends_with("stopped\n")) << log;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "data")) << "--docs needs no data directory";
}

INSTANTIATE_TEST_SUITE_P(Signals, Executable, ::testing::Values(SIGTERM, SIGINT));

TEST(ExecutableOptions, BadOptionExitsWithUsage) {
    TempDir dir;
    Child child = spawn({"--port", "x"}, dir.path() / "stderr.txt");
    ASSERT_GT(child.pid, 0);
    int status = 0;
    waitpid(child.pid, &status, 0);
    std::fclose(child.out);
    // The code 2 sets a refused option apart from the 127 of a program that could not be run.
    EXPECT_EQ(WEXITSTATUS(status), 2);
    const std::string err = read_file(dir.path() / "stderr.txt");
    EXPECT_NE(err.find("--port wants a number from 0 to 65535"), std::string::npos) << err;
    EXPECT_NE(err.find("Usage: inkwarden-devserver"), std::string::npos) << err;
}

} // namespace
} // namespace devserver::testing
