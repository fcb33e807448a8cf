// The account commands and the browser sign-in against a loopback server and
// the program's own stores: a real keyring and a settings file (run inside
// run_with_keyring.sh).
#include "commands/app_state.hpp"
#include "commands/bodies.hpp"
#include "commands/command_table.hpp"
#include "commands/links.hpp"
#include "commands/system_stores.hpp"
#include "direct_secrets.hpp"
#include "platform/keyring.hpp"
#include "private_session.hpp"
#include "session/document_session.hpp"
#include "temp_dir.hpp"
#include "test_server.hpp"

#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

namespace inkwarden::commands {
namespace {

using testing_server = inkwarden::testing::TestServer;
using inkwarden::testing::Connection;
using inkwarden::testing::http_response;

// The avatar member is here but not in user_out, so a test that compares with user_out proves the
// answer is built from chosen members and is not the server's text passed on.
const std::string sample_user = R"({"id":"u1","email":"reader@example.org","name":"Reader","role":"USER","avatar":"x"})";
const std::string user_out = R"({"id":"u1","email":"reader@example.org","name":"Reader","role":"USER"})";
const std::string no_devices = R"({"items":[],"meta":{"page":1,"limit":100,"total":0,"totalPages":0}})";
// The parentheses matter: with braces this would be a two-character string made of the character
// with code 43 and a K.
const std::string sample_token(43, 'K');

// A document server whose answers are set per path.
struct FakeServer {
    // Guards answers: the handler reads the map while it serves a connection, and tests change it
    // between calls. The server is declared last, so it is built after the mutex and the map it
    // uses and destroyed before them.
    std::mutex mutex;
    std::map<std::string, std::string> answers; // path without query -> whole HTTP answer
    testing_server server{[this](Connection& connection) {
        // One connection may carry several requests. The loop ends when no further request can be
        // read or an answer cannot be written.
        while (auto request = connection.read_request()) {
            // Without a question mark find gives npos and substr keeps the whole target, while
            // "/api/devices?page=1" is looked up as "/api/devices".
            std::string path = request->target.substr(0, request->target.find('?'));
            std::string answer;
            {
                // Held only while the answer is copied out, so a slow write to the client never
                // blocks set().
                std::lock_guard guard(mutex);
                auto found = answers.find(path);
                // A path no test has set answers 404 with a message of its own, so a request
                // nobody expected shows up as "No such path" in the command's answer.
                answer = found != answers.end() ? found->second : http_response(404, R"({"message":"No such path"})");
            }
            if (!connection.write(answer)) return;
        }
    }};

    // Replaces an earlier answer for the same path, which lets one test change the server's mind
    // between two calls.
    void set(const std::string& path, int status, const std::string& body) {
        std::lock_guard guard(mutex);
        answers[path] = http_response(status, body, {"Content-Type: application/json"});
    }
    // Gives method and full target, query included, such as "POST /api/auth/logout". An empty
    // result means that no request reached the server.
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const auto& request : server.requests()) out.push_back(request.method + " " + request.target);
        return out;
    }
};

// Members are built in the order they are declared: dir reads temp, state reads dir and context
// takes state. Moving one above what it reads would use an object that does not exist yet.
struct Fixture : ::testing::Test {
    FakeServer fake;
    inkwarden::testing::TempDir temp;
    std::filesystem::path dir = temp.path();
    AppState state{dir / "settings.json"};
    Context context{state, Services{}};
    std::mutex mutex;
    // The event's name and its payload as JSON text, in the order they were emitted.
    std::vector<std::pair<std::string, std::string>> events;
    std::vector<std::string> opened;

    Fixture() {
        // The keyring outlives a single test, so a token left by the one before is removed first
        // and every test starts signed out.
        keyring::clear_token();
        context.services.tokens = stores::token_store();
        context.services.device = stores::device_store(state.settings_path);
        // Runs the task on the caller's own thread, so whatever a command or link hands to spawn
        // is finished when the call returns and the tests can check the outcome without waiting.
        context.services.spawn = [](std::function<void()> task) { task(); };
        context.services.emit = [this](const std::string& e, const std::string& p) {
            std::lock_guard guard(mutex);
            events.emplace_back(e, p);
        };
        context.services.bring_to_front = [] {};
        // Records the address instead of opening a browser. The empty braces are the success value
        // of the expected.
        context.services.open_uri = [this](const std::string& uri) -> std::expected<void, std::string> {
            opened.push_back(uri);
            return {};
        };
        context.services.server_address = fake.server.origin();
        context.services.request_timeout = std::chrono::seconds(5);
        // Defaults that let enrolment and sign-out succeed, so a test sets only the answers it is
        // about.
        fake.set("/api/devices", 200, no_devices);
        fake.set("/api/devices/register", 200, R"({"id":"device-1","status":"ACTIVE"})");
        fake.set("/api/auth/logout", 200, "{}");
    }
};

TEST_F(Fixture, MeWithoutATokenAnswersNullAndAsksNobody) {
    EXPECT_EQ(to_answer(me(context)).text, "null");
    EXPECT_TRUE(fake.paths().empty());
}

TEST_F(Fixture, MeAnswersTheUserInTableOrder) {
    // The token holds a two-byte UTF-8 character. The header check below shows that the bytes pass
    // through the keyring and the request unchanged.
    ASSERT_TRUE(keyring::store_token("tok\xc3\xa9n").has_value());
    fake.set("/api/auth/me", 200, sample_user);
    const auto answer = to_answer(me(context));
    EXPECT_EQ(answer.kind, Answer::Kind::Json);
    EXPECT_EQ(answer.text, user_out);
    EXPECT_EQ(fake.server.requests().at(0).header("Authorization"), "Bearer tok\xc3\xa9n");
}

TEST_F(Fixture, MeMeeting401ForgetsTheTokenAndTheNextMeAsksNobody) {
    ASSERT_TRUE(keyring::store_token(sample_token).has_value());
    fake.set("/api/auth/me", 401, R"({"message":"Unauthorized"})");
    EXPECT_EQ(to_answer(me(context)).text, "null");
    EXPECT_FALSE(keyring::load_token().has_value());
    EXPECT_EQ(to_answer(me(context)).text, "null");
    // One request for two calls: the second me found no token and stopped before asking the
    // server.
    EXPECT_EQ(fake.paths().size(), 1u);
}

// One way for the server to fail and the text the user should then see.
struct Refusal {
    int status;
    const char* body;
    const char* text;
};

// Only a 401 drops the token. Each answer here is a failure that says nothing final about the
// token, so signing out because of it would be wrong.
TEST_F(Fixture, MeFailingOtherwiseKeepsTheToken) {
    ASSERT_TRUE(keyring::store_token(sample_token).has_value());
    // The rows take three routes to a text: a JSON message is shown as it is, an error without one
    // gives a fixed text, and a 200 that is not JSON is still a failure.
    for (const Refusal& r :
         {Refusal{403, R"({"message":"Forbidden"})", "Forbidden"}, Refusal{500, "<html>oops</html>", "Request failed"},
          Refusal{200, "<html>not json</html>", "unexpected answer from the server"}}) {
        SCOPED_TRACE(r.status);
        fake.set("/api/auth/me", r.status, r.body);
        const auto answer = to_answer(me(context));
        EXPECT_EQ(answer.kind, Answer::Kind::Failure);
        EXPECT_EQ(answer.text, r.text);
        EXPECT_EQ(keyring::load_token(), sample_token);
    }
}

TEST_F(Fixture, WithTheServerUnreachableMeFailsAndLogoutStillSignsOut) {
    ASSERT_TRUE(keyring::store_token(sample_token).has_value());
    // Relies on nothing listening on this loopback port, so the connection fails at once and no
    // time limit has to run out.
    context.services.server_address = "http://127.0.0.1:1";
    EXPECT_EQ(to_answer(me(context)).text, "could not reach the server");
    EXPECT_EQ(keyring::load_token(), sample_token);
    // The server cannot be told, yet the sign-out succeeds, since the local token is what keeps
    // the user signed in here.
    EXPECT_EQ(to_answer(logout(context)).text, "null");
    EXPECT_FALSE(keyring::load_token().has_value());
}

TEST_F(Fixture, LogoutEndsTheOpenDocumentTellsTheServerAndForgetsTheToken) {
    ASSERT_TRUE(keyring::store_token(sample_token).has_value());
    {
        // The session is put into the state directly, with no document opened through the server.
        // The block ends the guard before logout runs, which needs the same lock to clear the
        // session.
        auto inner = state.inner.lock();
        inner->session =
            session::make_session(ids::DocumentId{"doc"}, ids::DeviceId{"device-1"}, ids::SessionId{"s1"}, 10, 2);
    }
    EXPECT_EQ(to_answer(logout(context)).text, "null");
    EXPECT_FALSE(state.inner.lock()->session.has_value());
    EXPECT_FALSE(keyring::load_token().has_value());
    const auto requests = fake.server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method + " " + requests[0].target, "POST /api/auth/logout");
    // The request still carries the token, so logout has to read it before removing it from the
    // keyring.
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer " + sample_token);
}

TEST_F(Fixture, LogoutInABuildWithoutAServerForgetsTheToken) {
    ASSERT_TRUE(keyring::store_token(sample_token).has_value());
    context.services.server_address.reset();
    EXPECT_EQ(to_answer(logout(context)).text, "null");
    EXPECT_FALSE(keyring::load_token().has_value());
    EXPECT_TRUE(fake.paths().empty());
}

TEST_F(Fixture, LoginStoresTheTokenEnrolsAndAnswersTheUser) {
    // The raw pieces leave the quotes around the token to their edges: the first ends with the
    // opening quote and the next begins with the closing one, giving
    // {"token":"KK...","user":{...}}.
    fake.set("/api/auth/login", 200, R"({"token":")" + sample_token + R"(","user":)" + sample_user + "}");
    // The spaces around the address and the quote in the password are deliberate: the body checked
    // below must carry the address untrimmed and the password escaped.
    const auto answer = to_answer(login(context, {" a@b ", "p\"w"}));
    ASSERT_EQ(answer.kind, Answer::Kind::Json) << answer.text;
    EXPECT_EQ(answer.text, user_out);
    EXPECT_EQ(keyring::load_token(), sample_token);
    const auto requests = fake.server.requests();
    ASSERT_EQ(requests.size(), 2u); // no settings yet: straight to registration
    EXPECT_EQ(requests[0].target, "/api/auth/login");
    EXPECT_EQ(requests[0].body, R"({"client":"desktop","email":" a@b ","password":"p\"w"})");
    EXPECT_FALSE(requests[0].header("Authorization").has_value());
    EXPECT_EQ(requests[1].target, "/api/devices/register");
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer " + sample_token);
    std::ifstream settings(dir / "settings.json");
    // The empty braces make a default iterator, which marks the end of the stream, so the whole
    // file is read.
    std::string text((std::istreambuf_iterator<char>(settings)), {});
    // Compares the exact text, so indentation, key order and the missing final newline are all
    // part of what is checked.
    EXPECT_EQ(text, "{\n  \"device_id\": \"device-1\",\n  \"device_server\": \"" + fake.server.origin() + "\"\n}");
}

// A 401 for a login concerns the password just typed, not the stored token, so unlike a 401 for me
// it must not clear the keyring.
TEST_F(Fixture, ARefusedPasswordKeepsTheEarlierToken) {
    ASSERT_TRUE(keyring::store_token("earlier").has_value());
    fake.set("/api/auth/login", 401, R"({"message":"Unauthorized"})");
    EXPECT_EQ(to_answer(login(context, {"a", "b"})).text, "Unauthorized");
    EXPECT_EQ(keyring::load_token(), "earlier");
}

TEST_F(Fixture, ALoginWhoseEnrolmentFailsLeavesTheUserSignedOut) {
    fake.set("/api/auth/login", 200, R"({"token":")" + sample_token + R"(","user":)" + sample_user + "}");
    // The message may be a list, of which only the first entry reaches the user: "Registration is
    // closed" is shown and "x" is dropped.
    fake.set("/api/devices/register", 500, R"({"message":["Registration is closed","x"]})");
    EXPECT_EQ(to_answer(login(context, {"a", "b"})).text, "Registration is closed");
    EXPECT_FALSE(keyring::load_token().has_value());
    EXPECT_EQ(to_answer(me(context)).text, "null");
}

TEST_F(Fixture, ALoginAnswerWithANumericTokenStoresNothing) {
    // The token is the number 5, not a string. It must be refused and not turned into the text
    // "5".
    fake.set("/api/auth/login", 200, R"({"token":5,"user":)" + sample_user + "}");
    EXPECT_EQ(to_answer(login(context, {"a", "b"})).text, "unexpected answer from the server");
    EXPECT_FALSE(keyring::load_token().has_value());
}

// The browser sign-in from the button to the signed-in user.
std::string state_of(const std::string& login_address) {
    const std::string marker = "/login?desktop=1&state=";
    const auto at = login_address.find(marker);
    // Takes everything after the marker, so the state has to be the last parameter:
    // ".../login?desktop=1&state=abc" gives "abc". An address without the marker gives an empty
    // string.
    return at == std::string::npos ? "" : login_address.substr(at + marker.size());
}

TEST_F(Fixture, ABrowserSignInBeforeThePageAsksIsParkedAndHandedOutOnce) {
    fake.set("/api/auth/me", 200, sample_user);
    ASSERT_EQ(to_answer(start_browser_login(context)).text, "null");
    ASSERT_EQ(opened.size(), 1u);
    const std::string state_value = state_of(opened[0]);
    EXPECT_EQ(opened[0], fake.server.origin() + "/login?desktop=1&state=" + state_value);
    // Any parameter added after the state would end up in state_value, so the length check also
    // catches that.
    EXPECT_EQ(state_value.size(), 43u);

    handle_link(context, "inkwarden://auth?token=" + sample_token + "&state=" + state_value);
    // The page has not asked for anything yet, so an event would reach nobody; the user is kept
    // for take_pending_auth, which empties the slot on the first call.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(keyring::load_token(), sample_token);
    EXPECT_EQ(to_answer(take_pending_auth(context)).text, user_out);
    EXPECT_EQ(to_answer(take_pending_auth(context)).text, "null");
}

TEST_F(Fixture, ABrowserSignInAfterThePageAskedIsSentAsAnEvent) {
    fake.set("/api/auth/me", 200, sample_user);
    EXPECT_EQ(to_answer(take_pending_link(context)).text, "null"); // the page is listening now
    (void)start_browser_login(context);
    (void)start_browser_login(context); // only the newest state counts
    // Uses the state of the second start, and puts it before the token, the reverse of the test
    // above: the order of the parameters must not matter.
    handle_link(context, "inkwarden://auth?state=" + state_of(opened.at(1)) + "&token=" + sample_token);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (std::pair<std::string, std::string>{"signed-in", user_out}));
}

// The token from the link is tried against the server before it is stored, so a refused one never
// replaces the earlier token.
TEST_F(Fixture, ATokenTheServerRefusesFailsTheSignInAndLeavesTheKeyringAlone) {
    ASSERT_TRUE(keyring::store_token("earlier").has_value());
    fake.set("/api/auth/me", 401, R"({"message":"Unauthorized"})");
    (void)start_browser_login(context);
    handle_link(context, "inkwarden://auth?token=" + sample_token + "&state=" + state_of(opened.at(0)));
    ASSERT_EQ(events.size(), 1u);
    // The payload is a JSON string, so the quotes belong to the expected text.
    EXPECT_EQ(events[0], (std::pair<std::string, std::string>{"sign-in-failed", "\"Unauthorized\""}));
    EXPECT_EQ(keyring::load_token(), "earlier");
}

// Run alone (account.locked_keyring): the keyring stays locked for the rest
// of the process, and the process's one unlock request is used up.
using LockedKeyring = Fixture;

TEST_F(LockedKeyring, ASignOutThatLeavesTheTokenSaysSoAndWorksOnceUnlocked) {
    ASSERT_TRUE(keyring::store_token(sample_token).has_value());
    keyring::testing::lock_login_collection();
    // The start's `me` asks to unlock; nothing here can answer the prompt.
    EXPECT_EQ(to_answer(me(context)).text, "null");

    // The token cannot be removed while the keyring is locked, so logout has to report a failure;
    // answering null would tell the user they were signed out.
    const auto answer = to_answer(logout(context));
    EXPECT_EQ(answer.kind, Answer::Kind::Failure);
    EXPECT_EQ(answer.text,
              "Your sign-in could not be removed from the system keyring. Unlock the keyring and sign out again.");
    EXPECT_EQ(keyring::testing::count_directly(keyring::token_entry), 1u);

    // Unlocked at the next login, the token is there, as the user was told;
    // signing out again removes it.
    keyring::testing::restart_keyring_unlocked();
    // Needed only from here on: while the keyring was locked, me found no token and never asked
    // the server.
    fake.set("/api/auth/me", 200, sample_user);
    EXPECT_EQ(to_answer(me(context)).text, user_out);
    EXPECT_EQ(to_answer(logout(context)).text, "null");
    EXPECT_EQ(keyring::testing::count_directly(keyring::token_entry), 0u);
    EXPECT_EQ(to_answer(me(context)).text, "null");
}

TEST_F(Fixture, WithoutAServerAddressTheBrowserSignInCannotStart) {
    context.services.server_address.reset();
    EXPECT_EQ(to_answer(start_browser_login(context)).text, "This build has no server address configured");
    EXPECT_TRUE(opened.empty());
    // A start that fails must leave no state value behind for a later link to match.
    EXPECT_FALSE(state.inner.lock()->sign_in_state.has_value());
}

} // namespace
} // namespace inkwarden::commands

int main(int argc, char** argv) {
    // Never touch a developer's own keyring: the wrapper provides a private one.
    inkwarden::testing::require_private_session();
    ::testing::InitGoogleTest(&argc, argv);
    // Returns the result as the exit code, without which a failed test would look like a success
    // to the caller.
    return RUN_ALL_TESTS();
}
