// The browser sign-in page and its hand-back link.

#include "ids.hpp"
#include "server_fixtures.hpp"

#include <gtest/gtest.h>

namespace devserver::testing {
namespace {

// Drives the browser sign-in page over HTTP: fetches the form, posts it and checks the redirect
// that hands a token to the desktop app. The tests share this state of 43 base64url characters,
// which must come back unchanged in the form, in the redirect and after a wrong password. A
// malformed or repeated state, or a missing desktop=1, gets 400.
const std::string state = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ-_01234";

class LoginPage : public ::testing::Test {
protected:
    // The caller encodes the form itself, for example %40 for the @ of an address.
    httplib::Result post(const std::string& form) {
        return client.Post("/login", form, "application/x-www-form-urlencoded");
    }

    // The server is built from a library in this folder, so the folder comes first and the client
    // last.
    TempDir dir;
    RunningServer server{test_options(), make_test_library(dir.path()).library};
    httplib::Client client = server.client();
};

TEST_F(LoginPage, FormCarriesTheState) {
    // 43 is the length of 32 bytes in base64url without padding: 256 bits at 6 bits a character,
    // rounded up.
    ASSERT_EQ(state.size(), 43u);
    const auto result = client.Get("/login?desktop=1&state=" + state);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(result->body.find("name=\"state\" value=\"" + state + "\""), std::string::npos);
    EXPECT_NE(result->body.find("<form method=\"post\" action=\"/login\">"), std::string::npos);
}

TEST_F(LoginPage, RightPasswordRedirectsToAppWithSameStateAndWorkingToken) {
    const auto result = post("desktop=1&state=" + state + "&email=demo%40inkwarden.test&password=inkwarden-demo");
    ASSERT_TRUE(result);
    // The client must not follow the redirect, or the Location header could not be read here.
    EXPECT_EQ(result->status, 302);
    const std::string location = result->get_header_value("Location");
    const std::string prefix = "inkwarden://auth?token=";
    ASSERT_TRUE(location.starts_with(prefix)) << location;
    const std::string token = location.substr(prefix.size(), 43);
    EXPECT_TRUE(is_base64url_43(token));
    // Nothing may stand between the 43 characters of the token and the state, or after the state.
    EXPECT_EQ(location.substr(prefix.size() + 43), "&state=" + state);

    // A token of the right shape could still be worthless, so it is used once to show whose it is.
    const auto me = client.Get("/api/auth/me", bearer(token));
    ASSERT_TRUE(me);
    EXPECT_EQ(me->status, 200);
    EXPECT_EQ(json_of(me)["email"], "demo@inkwarden.test");
}

TEST_F(LoginPage, WrongPasswordShowsFormAgainWithEscapedEmail) {
    // The e-mail decodes to "><script>x</script>, which would end the value attribute and start a
    // script if it were written back unescaped.
    const auto result = post("desktop=1&state=" + state + "&email=%22%3E%3Cscript%3Ex%3C%2Fscript%3E&password=nope");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 401);
    EXPECT_FALSE(result->has_header("Location"));
    EXPECT_NE(result->body.find("Wrong e-mail or password"), std::string::npos);
    EXPECT_NE(result->body.find("value=\"&quot;&gt;&lt;script&gt;x&lt;/script&gt;\""), std::string::npos);
    EXPECT_EQ(result->body.find("<script>"), std::string::npos);
    EXPECT_NE(result->body.find("value=\"" + state + "\""), std::string::npos);
}

// States of any other shape are neither echoed nor answered with a link.
TEST_F(LoginPage, MalformedStatesAreRefused) {
    // One character short, one too many, then 43 characters ending in "=" or "+", which base64url
    // without padding does not contain, then encoded markup and an empty state.
    const std::vector<std::string> bad_states = {state.substr(0, 42),
                                                 state + "A",
                                                 state.substr(0, 42) + "=",
                                                 state.substr(0, 42) + "+",
                                                 "%22%3E%3Cb%3E" + state.substr(0, 33),
                                                 ""};
    for (const std::string& bad : bad_states) {
        const auto page = client.Get("/login?desktop=1&state=" + bad);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 400) << bad;
        EXPECT_EQ(page->body.find("<b>"), std::string::npos) << bad;

        // E-mail and password are right, so the refusal can only come from the state.
        const auto sign_in = post("desktop=1&state=" + bad + "&email=demo%40inkwarden.test&password=inkwarden-demo");
        ASSERT_TRUE(sign_in);
        EXPECT_EQ(sign_in->status, 400) << bad;
        EXPECT_FALSE(sign_in->has_header("Location")) << bad;
    }
    EXPECT_EQ(client.Get("/login?state=" + state)->status, 400);
    const std::string other_state(43, 'Z');
    // Both states are well formed; giving two is what gets refused.
    EXPECT_EQ(client.Get("/login?desktop=1&state=" + state + "&state=" + other_state)->status, 400);
    EXPECT_EQ(post("state=" + state + "&email=demo%40inkwarden.test&password=inkwarden-demo")->status, 400);
}

} // namespace
} // namespace devserver::testing
