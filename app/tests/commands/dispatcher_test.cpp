/*
 * Calls commands by name with JSON argument text, as the page does, and checks what the dispatcher
 * answers or refuses. Harness supplies a context with stub services; its spawn starts a thread,
 * and call() turns the answer callback into a value by waiting on a future. A table of cases
 * checks the typing of arguments, and the other tests cover exact names, single commands and the
 * contract file shared with the interface. The harness must outlive the commands it starts, which
 * is why call() waits for the answer before it returns.
 */
#include "commands/dispatcher.hpp"
#include "commands/app_state.hpp"
#include "commands/command_table.hpp"

#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

namespace inkwarden::commands {
namespace {

struct Harness {
    // A path that does not exist, so no test depends on a settings file of the machine. The
    // context works on this state, which is therefore declared first.
    AppState state{"/nonexistent/settings.json"};
    Context context{state, Services{}};

    Harness() {
        // Runs each task on a thread of its own, so an answer may arrive before or after dispatch
        // returns and call() has to cope with both.
        context.services.spawn = [](std::function<void()> task) { std::thread(std::move(task)).detach(); };
        context.services.emit = [](const std::string&, const std::string&) {};
        context.services.bring_to_front = [] {};
        context.services.restart = [] {};
    }

    // Runs one call and waits for its answer; nullopt when it is no command.
    std::optional<Answer> call(std::string_view name, std::string_view args) {
        // Shared with the callback: get() can return while set_value is still finishing on the
        // other thread, and a promise local to this function could then be destroyed under it.
        auto answer = std::make_shared<std::promise<Answer>>();
        auto future = answer->get_future();
        // False means that the name is no command. The callback will then not deliver an answer,
        // so waiting on the future would be wrong.
        if (!dispatch(context, name, args, [answer](Answer a) { answer->set_value(std::move(a)); }))
            return std::nullopt;
        // Waits without a time limit: a command that never answers hangs the test here.
        return future.get();
    }
};

bool refused_as_ill_typed(const Answer& answer) {
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // A failure from the command's body has another text and does not count as ill-typed.
    return answer.kind == Answer::Kind::Failure && answer.text.rfind("invalid args for command ", 0) == 0;
}

// One call and the refusal expected of it. The name becomes part of the test's name, so it must be
// unique and hold only letters, digits and underscores. Where refused is false the last two
// members stay empty and are not compared.
struct ArgCase {
    const char* name;
    const char* command;
    const char* args;
    bool refused;               // by the shell, before the body runs
    const char* names_argument; // the argument the refusal must name
    const char* text;           // the whole refusal, as the page shows it
};

class ArgumentTyping : public testing::TestWithParam<ArgCase> {};

TEST_P(ArgumentTyping, RefusesBeforeTheBodyRuns) {
    const auto& c = GetParam();
    Harness harness;
    const auto answer = harness.call(c.command, c.args);
    ASSERT_TRUE(answer.has_value());
    // A call that passes the typing may still fail in its body, for example because no document is
    // open. Only the kind of refusal is compared, not success.
    EXPECT_EQ(refused_as_ill_typed(*answer), c.refused) << answer->text;
    if (c.refused) {
        EXPECT_NE(answer->text.find(c.command), std::string::npos) << answer->text;
        EXPECT_NE(answer->text.find(c.names_argument), std::string::npos) << answer->text;
        EXPECT_EQ(answer->text, c.text);
    }
}

// The page cases sit on both sides of the 32-bit limit: 4294967295 reaches the body and 4294967296
// is refused. Zero passes too, since judging whether such a page exists is left to the body. The
// no_object row expects the command's name, as there is no argument to blame.
INSTANTIATE_TEST_SUITE_P(
    Table, ArgumentTyping,
    testing::Values(ArgCase{"u32_fraction", "seek", R"({"page":1.5})", true, "page",
                            "invalid args for command seek: argument page must be an unsigned 32-bit integer"},
                    ArgCase{"u32_negative", "seek", R"({"page":-1})", true, "page",
                            "invalid args for command seek: argument page must be an unsigned 32-bit integer"},
                    ArgCase{"u32_too_large", "seek", R"({"page":4294967296})", true, "page",
                            "invalid args for command seek: argument page must be an unsigned 32-bit integer"},
                    ArgCase{"u32_largest", "seek", R"({"page":4294967295})", false, "", ""},
                    ArgCase{"u32_zero_reaches_body", "seek", R"({"page":0})", false, "", ""},
                    ArgCase{"u32_string", "seek", R"({"page":"3"})", true, "page",
                            "invalid args for command seek: argument page must be an unsigned 32-bit integer"},
                    ArgCase{"u32_bool", "seek", R"({"page":true})", true, "page",
                            "invalid args for command seek: argument page must be an unsigned 32-bit integer"},
                    ArgCase{"u32_null", "seek", R"({"page":null})", true, "page",
                            "invalid args for command seek: argument page must be an unsigned 32-bit integer"},
                    ArgCase{"missing", "seek", R"({})", true, "page",
                            "invalid args for command seek: missing required argument page"},
                    ArgCase{"no_object", "seek", R"([1])", true, "seek",
                            "invalid args for command seek: arguments must be an object"},
                    ArgCase{"extra_members_ignored", "seek", R"({"page":2,"other":"x"})", false, "", ""},
                    ArgCase{"string_missing", "open_pdf", R"({})", true, "pdfId",
                            "invalid args for command open_pdf: missing required argument pdfId"},
                    ArgCase{"string_as_number", "open_pdf", R"({"pdfId":5})", true, "pdfId",
                            "invalid args for command open_pdf: argument pdfId must be a string"},
                    ArgCase{"bool_as_number", "get_page", R"({"page":1,"focus":1,"scale":1})", true, "focus",
                            "invalid args for command get_page: argument focus must be a boolean"},
                    ArgCase{"float_as_string", "get_page", R"({"page":1,"focus":true,"scale":"1"})", true, "scale",
                            "invalid args for command get_page: argument scale must be a number"},
                    ArgCase{"float_any_number", "get_page", R"({"page":1,"focus":false,"scale":1.5})", false, "", ""},
                    ArgCase{"second_string_missing", "login", R"({"email":"a"})", true, "password",
                            "invalid args for command login: missing required argument password"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Dispatch, NamesAreExactAndCaseSensitive) {
    Harness harness;
    // Near misses of a real name in case, separator and leading space, then an empty name and one
    // that was never a command.
    for (const char* name : {"Get_Server", "GET_SERVER", "get-server", "getServer", " get_server", "", "eval"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(harness.call(name, "{}").has_value());
    }
    EXPECT_EQ(unknown_command_message("Get_Server"), "command Get_Server not found");
}

TEST(Dispatch, EveryCommandOfTheTableIsKnown) {
    Harness harness;
    for (const char* name :
         {"get_server", "restart_app", "start_browser_login", "take_pending_auth", "take_pending_link", "login",
          "logout", "me", "library", "open_pdf", "get_page", "seek", "close_session"}) {
        SCOPED_TRACE(name);
        // Empty arguments are enough: a command that needs some answers with a refusal, which is
        // still an answer. Only an unknown name gives nullopt.
        EXPECT_TRUE(harness.call(name, "{}").has_value());
    }
}

TEST(GetServer, AnswersTheConfiguredTextUnchangedOrNull) {
    Harness harness;
    harness.context.services.server_address = std::nullopt;
    EXPECT_EQ(harness.call("get_server", "{}")->text, "null");
    // Spaces, upper case, the port and the quotes would all change if the address were parsed and
    // rebuilt. Only JSON escaping may be added.
    harness.context.services.server_address = "  HTTPS://Example.org:443/ \"x\"";
    const auto answer = harness.call("get_server", "{}");
    EXPECT_EQ(answer->kind, Answer::Kind::Json);
    EXPECT_EQ(answer->text, R"("  HTTPS://Example.org:443/ \"x\"")");
}

TEST(RestartApp, AsksTheShellToRestart) {
    Harness harness;
    bool restarted = false;
    // Sets a local variable from the command's thread. The check below reads it once call() has
    // the answer, so the command has to ask for the restart before it answers.
    harness.context.services.restart = [&] { restarted = true; };
    harness.call("restart_app", "{}");
    EXPECT_TRUE(restarted);
}

// The interface checks its bridge against ui/src/bridge/contract.json; this
// keeps that file the dispatcher's own table, so neither side changes alone.
// INKWARDEN_WRITE_CONTRACT=1 writes the table there instead.
TEST(Contract, TheInterfaceCopyIsTheCommandTable) {
    // The newline lets the file end like an ordinary text file; the comparison below includes it.
    const std::string table = contract_json() + "\n";
    // The temporary stream is closed at the end of this statement, so the text is on file before
    // it is opened for reading below, and the comparison then runs on what was just written.
    if (std::getenv("INKWARDEN_WRITE_CONTRACT")) std::ofstream(INKWARDEN_UI_CONTRACT, std::ios::binary) << table;
    // Binary mode keeps line endings as they are, so the comparison is byte for byte on every
    // platform.
    std::ifstream file(INKWARDEN_UI_CONTRACT, std::ios::binary);
    ASSERT_TRUE(file) << INKWARDEN_UI_CONTRACT;
    std::ostringstream copy;
    copy << file.rdbuf();
    EXPECT_EQ(copy.str(), table) << INKWARDEN_UI_CONTRACT
                                 << " differs from the command table: run this test with INKWARDEN_WRITE_CONTRACT=1";
}

} // namespace
} // namespace inkwarden::commands
