// Password sign-in, the signed-in user, sign-out, and the bearer-token rule.

#include "ids.hpp"
#include "server_fixtures.hpp"

#include <gtest/gtest.h>

#include <cctype>

namespace devserver::testing {
namespace {

// Each test gets its own server on a fresh directory. Members are built top to bottom and
// destroyed in reverse, so the client goes first, then the server, and the directory that holds
// the test library last. Keep this order when adding members.
class AuthApi : public ::testing::Test {
protected:
    TempDir dir;
    RunningServer server{test_options(), make_test_library(dir.path()).library};
    httplib::Client client = server.client();
};

// Signs in and then uses the returned token for a second request, which shows that the token is
// registered and that both endpoints give the same user record.
TEST_F(AuthApi, PasswordSignInAnswersTokenAndUser) {
    const Json body{{"client", "desktop"}, {"email", "demo@inkwarden.test"}, {"password", "inkwarden-demo"}};
    const auto result = client.Post("/api/auth/login", body.dump(), "application/json");
    // The result is false when no answer arrived at all. Dereferencing it would then be undefined,
    // so the test stops here.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    const Json answer = json_of(result);
    ASSERT_TRUE(answer["token"].is_string());
    EXPECT_TRUE(is_base64url_43(answer["token"].get<std::string>()));
    const User demo = demo_user();
    // The whole object is compared, so an extra field, such as the password, would fail the test
    // too.
    EXPECT_EQ(answer["user"],
              (Json{{"id", demo.id}, {"email", "demo@inkwarden.test"}, {"name", "Demo Reader"}, {"role", "USER"}}));

    const auto me = client.Get("/api/auth/me", bearer(answer["token"]));
    ASSERT_TRUE(me);
    EXPECT_EQ(me->status, 200);
    EXPECT_EQ(json_of(me), answer["user"]);
}

// Both spellings reach the same account, yet the second sign-in must neither return the first
// token nor end it, so both are used after both were issued.
TEST_F(AuthApi, EmailMatchesWithoutCaseAndEachSignInGetsItsOwnToken) {
    const std::string first = login(client, "DEMO@Inkwarden.TEST", "inkwarden-demo");
    const std::string second = login(client, "demo@inkwarden.test", "inkwarden-demo");
    EXPECT_NE(first, second);
    EXPECT_EQ(client.Get("/api/auth/me", bearer(first))->status, 200);
    EXPECT_EQ(client.Get("/api/auth/me", bearer(second))->status, 200);
}

// One refused sign-in: the raw body, and the status and message it must get. The name becomes the
// test's suffix, so it has to be unique and made of letters, digits or underscores.
struct BadLogin {
    const char* name;
    std::string body;
    int status;
    std::string message;
};

// googletest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the struct's bytes.
void PrintTo(const BadLogin& c, std::ostream* out) { *out << c.name; }

// WithParamInterface adds just the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one from AuthApi.
class AuthApiRefusals : public AuthApi, public ::testing::WithParamInterface<BadLogin> {};

TEST_P(AuthApiRefusals, AnswerStatusAndMessage) {
    // The body goes out as the literal text of the case, not through a Json value, because some
    // cases are not valid JSON.
    const auto result = client.Post("/api/auth/login", GetParam().body, "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, GetParam().status);
    EXPECT_EQ(json_of(result), (Json{{"message", GetParam().message}}));
}

INSTANTIATE_TEST_SUITE_P(
    Login, AuthApiRefusals,
    ::testing::Values(
        BadLogin{"WrongPassword", R"({"client":"desktop","email":"demo@inkwarden.test","password":"nope"})", 401,
                 "Unauthorized"},
        BadLogin{"PasswordOfAnotherUser",
                 R"({"client":"desktop","email":"demo@inkwarden.test","password":"other-password"})", 401,
                 "Unauthorized"},
        BadLogin{"UnknownUser", R"({"client":"desktop","email":"who@inkwarden.test","password":"inkwarden-demo"})", 401,
                 "Unauthorized"},
        BadLogin{"MalformedJson", R"({"email":"demo@inkwarden.test",)", 400, "The request body is not valid JSON"},
        BadLogin{"NotAnObject", R"(["demo@inkwarden.test","inkwarden-demo"])", 400,
                 "The request body must be a JSON object"},
        BadLogin{"EmailNumber", R"({"email":5,"password":"inkwarden-demo"})", 400, "\"email\" must be a string"},
        BadLogin{"PasswordMissing", R"({"client":"desktop","email":"demo@inkwarden.test"})", 400,
                 "\"password\" is missing"},
        BadLogin{"ClientNull", R"({"client":null,"email":"demo@inkwarden.test","password":"inkwarden-demo"})", 400,
                 "\"client\" must be a string"},
        BadLogin{"EmptyBody", "", 400, "The request body is not valid JSON"}),
    [](const auto& info) { return std::string(info.param.name); });

// The path may carry a query; it is sent unchanged and also feeds the test name.
struct Endpoint {
    const char* method;
    std::string path;
};

void PrintTo(const Endpoint& e, std::ostream* out) { *out << e.method << ' ' << e.path; }

class AuthApiNeedsToken : public AuthApi, public ::testing::WithParamInterface<Endpoint> {};

// Every endpoint but the sign-in refuses a missing, malformed or unknown token.
TEST_P(AuthApiNeedsToken, RefusesWithUnauthorized) {
    // Four ways to lack a valid token: no header, another scheme, a value of the wrong shape, and
    // 43 plausible characters that no sign-in returned.
    for (const httplib::Headers& headers :
         {httplib::Headers{}, httplib::Headers{{"Authorization", "Basic ZGVtbzpkZW1v"}}, bearer("not-a-token"),
          bearer(std::string(43, 'A'))}) {
        const std::string path = GetParam().path;
        // Anything but GET is sent as a POST with an empty JSON object. The 401 has to come
        // whatever that body or the id in the path would otherwise lead to.
        const auto result = std::string(GetParam().method) == "GET"
                                ? client.Get(path, headers)
                                : client.Post(path, headers, "{}", "application/json");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 401) << path;
        EXPECT_EQ(json_of(result), (Json{{"message", "Unauthorized"}})) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Endpoints, AuthApiNeedsToken,
                         ::testing::Values(Endpoint{"GET", "/api/auth/me"}, Endpoint{"POST", "/api/auth/logout"},
                                           Endpoint{"GET", "/api/library?page=1"},
                                           Endpoint{"GET", "/api/devices?page=1&limit=100"},
                                           Endpoint{"POST", "/api/devices/register"},
                                           Endpoint{"POST", "/api/pdf/0/open"}, Endpoint{"GET", "/api/pdf/0/pages/1"},
                                           Endpoint{"POST", "/api/pdf/0/seek"}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so "GET"
                             // and "/api/library?page=1" become "GET_api_library_page_1". The
                             // method in front keeps two methods on one path apart.
                             std::string name = std::string(info.param.method) + info.param.path;
                             for (char& c : name) {
                                 // isalnum is undefined for negative values, which a plain char
                                 // can hold, hence the cast.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

// Two tokens of one account show that signing out ends a token and not the user's other sign-ins.
TEST_F(AuthApi, LogoutRevokesOnlyThatToken) {
    const std::string kept = login(client, "demo@inkwarden.test", "inkwarden-demo");
    const std::string ended = login(client, "demo@inkwarden.test", "inkwarden-demo");
    const auto logout = client.Post("/api/auth/logout", bearer(ended), "", "application/json");
    ASSERT_TRUE(logout);
    EXPECT_EQ(logout->status, 204);

    const auto refused = client.Get("/api/auth/me", bearer(ended));
    EXPECT_EQ(refused->status, 401);
    EXPECT_EQ(json_of(refused), (Json{{"message", "Unauthorized"}}));
    // An ended token is refused even for signing out again: 401, not a second 204.
    EXPECT_EQ(client.Post("/api/auth/logout", bearer(ended), "", "application/json")->status, 401);
    EXPECT_EQ(client.Get("/api/auth/me", bearer(kept))->status, 200);
}

TEST_F(AuthApi, BearerSchemeIsCaseInsensitive) {
    const std::string token = login(client, "other@inkwarden.test", "other-password");
    // The header is written by hand to get the scheme in lower case. Using the second account also
    // shows that the user is looked up from the token.
    const auto result = client.Get("/api/auth/me", {{"Authorization", "bearer " + token}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(json_of(result)["email"], "other@inkwarden.test");
}

TEST_F(AuthApi, UnknownApiPathAnswersJsonMessage) {
    const std::string token = login(client, "demo@inkwarden.test", "inkwarden-demo");
    // A valid token is sent so that a 401 for lack of one cannot hide the 404.
    const auto result = client.Get("/api/nothing-here", bearer(token));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 404);
    EXPECT_EQ(json_of(result), (Json{{"message", "Not found"}}));
}

} // namespace
} // namespace devserver::testing
