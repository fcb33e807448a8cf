// The window closes while a sign-in enrols this device, after its token was
// stored: the end of the process does not wait for the enrolment, and the
// next start must find no token (a token without a device would show the
// library, and every open would fail). Runs inside run_with_keyring.sh, one
// process per case: the end has no way back.
#include "commands/bodies.hpp"
#include "commands/links.hpp"
#include "commands/system_stores.hpp"
#include "platform/keyring.hpp"
#include "shell/main_thread.hpp"
#include "shell/shell.hpp"

#include "direct_secrets.hpp"
#include "private_session.hpp"
#include "temp_dir.hpp"
#include "test_server.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace inkwarden::shell {
namespace {

using namespace std::chrono_literals;
using inkwarden::testing::Connection;
using inkwarden::testing::http_response;

const std::string sample_token(43, 'T');
const std::string sample_user = R"({"id":"u1","email":"reader@example.org","name":"Reader","role":"USER"})";

// Answers by path; the path in `silent` is read and never answered.
struct FakeServer {
    const std::string silent;
    std::map<std::string, std::string> answers{
        {"/api/auth/me", http_response(200, sample_user)},
        {"/api/auth/login", http_response(200, R"({"token":")" + sample_token + R"(","user":)" + sample_user + "}")},
        {"/api/devices", http_response(200, R"({"items":[],"meta":{"page":1,"limit":100,"total":0,"totalPages":0}})")},
        {"/api/devices/register", http_response(200, R"({"id":"device-1","status":"ACTIVE"})")},
    };
    inkwarden::testing::TestServer server{[this](Connection& connection) {
        while (auto request = connection.read_request()) {
            const std::string path = request->target.substr(0, request->target.find('?'));
            if (path == silent) return connection.wait_until_closed();
            const auto found = answers.find(path);
            if (!connection.write(found != answers.end() ? found->second : http_response(404, "{}"))) return;
        }
    }};
    bool saw(const std::string& path) const {
        for (const auto& request : server.requests())
            if (request.target.starts_with(path)) return true;
        return false;
    }
};

// A step of enrolment that the end cannot cut short, as key generation or
// a keyring call waiting on its provider: it waits until released.
struct Stuck {
    std::mutex mutex;
    std::condition_variable changed;
    bool reached = false;
    bool released = false;

    void wait_here() {
        std::unique_lock lock(mutex);
        reached = true;
        changed.notify_all();
        changed.wait(lock, [this] { return released; });
    }
    void wait_until_reached() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return reached; });
    }
    void release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
};

enum class SignIn { Browser, Password };

struct Program {
    FakeServer fake;
    inkwarden::testing::TempDir temp;
    Stuck stuck;
    Shell& s = shell();

    Program(bool stuck_in_enrolment, std::string silent_path) : fake{std::move(silent_path)} {
        keyring::clear_token();
        s.state = std::make_unique<AppState>(temp.path() / "settings.json");
        commands::Services services;
        services.tokens = stores::token_store();
        services.device = stores::device_store(s.state->settings_path);
        if (stuck_in_enrolment) {
            // The first step of enrolment, right after the token was stored.
            services.device.load_settings = [this, load = services.device.load_settings] {
                stuck.wait_here();
                return load();
            };
        }
        services.spawn = [](std::function<void()> task) { run_on_worker(std::move(task)); };
        services.emit = [](const std::string&, const std::string&) {};
        services.bring_to_front = [] {};
        services.open_uri = [](const std::string&) -> std::expected<void, std::string> { return {}; };
        services.server_address = fake.server.origin();
        s.commands = std::make_unique<commands::Context>(commands::Context{*s.state, std::move(services)});
    }

    void sign_in(SignIn kind) {
        if (kind == SignIn::Password) {
            run_on_worker([this] { (void)commands::login(*s.commands, {"reader@example.org", "secret"}); });
            return;
        }
        ASSERT_TRUE(commands::start_browser_login(*s.commands).has_value());
        const auto state = s.state->inner.lock()->sign_in_state.value();
        commands::handle_link(*s.commands, "inkwarden://auth?token=" + sample_token + "&state=" + state);
    }

    // Closes the window: the program's own end, with its own budget.
    void close() {
        begin_shutdown(s);
        (void)finish_shutdown(s);
    }

    // What the next start finds: the keyring as another program sees it.
    void expect_signed_out_at_next_start() {
        EXPECT_EQ(keyring::testing::count_directly(keyring::token_entry), 0u);
        EXPECT_EQ(keyring::load_token(), std::nullopt);
    }

    ~Program() {
        stuck.release();
        (void)wait_for_tasks(std::chrono::steady_clock::now() + 1min);
    }
};

void wait_for(const std::function<bool()>& condition) {
    // The wrapper's timeout bounds the wait.
    while (!condition()) std::this_thread::sleep_for(5ms);
}

TEST(EnrolmentShutdown, BrowserSignInClosedWhileEnrolmentCannotBeCutShort) {
    Program program(true, "");
    program.sign_in(SignIn::Browser);
    program.stuck.wait_until_reached();
    ASSERT_EQ(keyring::load_token(), sample_token);
    program.close();
    program.expect_signed_out_at_next_start();
}

TEST(EnrolmentShutdown, PasswordSignInClosedWhileEnrolmentCannotBeCutShort) {
    Program program(true, "");
    program.sign_in(SignIn::Password);
    program.stuck.wait_until_reached();
    ASSERT_EQ(keyring::load_token(), sample_token);
    program.close();
    program.expect_signed_out_at_next_start();
}

TEST(EnrolmentShutdown, BrowserSignInClosedWhileTheRegistrationIsInFlight) {
    Program program(false, "/api/devices/register");
    program.sign_in(SignIn::Browser);
    wait_for([&] { return program.fake.saw("/api/devices/register"); });
    ASSERT_EQ(keyring::load_token(), sample_token);
    program.close();
    program.expect_signed_out_at_next_start();
}

} // namespace
} // namespace inkwarden::shell

int main(int argc, char** argv) {
    // Never touch a developer's own keyring: the wrapper provides a private one.
    inkwarden::testing::require_private_session();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
