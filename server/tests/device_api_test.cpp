// Device registration, the paginated device list, and loopback approval.

#include "http_support.hpp"
#include "ids.hpp"
#include "server_fixtures.hpp"

#include <gtest/gtest.h>

#include <set>

namespace devserver::testing {
namespace {

// Checks device registration, the per-user device list and the admin approve and revoke calls over
// HTTP, and tests the loopback address check directly. The fixture builds a small library in a
// temporary folder, starts a server on it, connects a client and logs in, so a test begins with a
// working token and no devices. Refused registrations run as a table of parameters through one
// test body. A derived fixture turns on holding, which makes a new device start as PENDING instead
// of ACTIVE.
class DeviceApi : public ::testing::Test {
protected:
    explicit DeviceApi(bool hold = false) : server(options(hold), make_test_library(dir.path()).library) {}
    // Static because the constructor calls it while the members are still being built.
    static Options options(bool hold) {
        Options o = test_options();
        o.hold_devices = hold;
        return o;
    }
    // The query brings its own "?" or is empty. The status is not looked at, so a test that
    // expects a refusal calls client.Get itself.
    Json devices(const std::string& query) { return json_of(client.Get("/api/devices" + query, bearer(token))); }

    // The order of these members matters: the server needs the folder, the client needs the server
    // and the login needs the client. They are destroyed in reverse, so the server goes before its
    // folder.
    TempDir dir;
    RunningServer server;
    httplib::Client client = server.client();
    std::string token = login(client, "demo@inkwarden.test", "inkwarden-demo");
};

TEST_F(DeviceApi, RegisteredDeviceIsActiveAndListed) {
    const Json body{{"name", "کامپیوتر من"}, {"platform", "linux"}, {"publicKey", rsa_public_key_pem()}};
    const auto result = client.Post("/api/devices/register", bearer(token), body.dump(), "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 201);
    const Json device = json_of(result);
    // Exactly two members, so the answer repeats neither the name nor the key.
    ASSERT_EQ(device.size(), 2u);
    ASSERT_TRUE(device["id"].is_string());
    // Equal only if the server already sends the id in its canonical spelling.
    EXPECT_EQ(canonical_uuid(device["id"].get<std::string>()), device["id"].get<std::string>());
    EXPECT_EQ(device["status"], "ACTIVE");

    // The registration answer itself is the expected item, so both routes must agree on id and
    // status. Whole objects are compared, and an extra member fails too.
    EXPECT_EQ(devices("?page=1&limit=100"),
              (Json{{"items", Json::array({device})},
                    {"meta", {{"page", 1}, {"limit", 100}, {"total", 1}, {"totalPages", 1}}}}));
}

TEST_F(DeviceApi, ListIsPaginatedPerUserAndLimitIsCappedAt100) {
    std::vector<std::string> ids;
    for (int i = 0; i < 5; ++i) ids.push_back(register_device(client, token));
    const std::string other = login(client, "other@inkwarden.test", "other-password");
    // A sixth device under another account: a list that ignored the owner would report a total of
    // 6 instead of 5.
    register_device(client, other);
    // A set drops duplicates, so size 5 means that the five ids differ.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 5u);

    struct Case {
        std::string query;
        std::vector<std::string> ids;
        Json meta;
    };
    // Five devices at limit 2 make 3 pages, since 5 / 2 rounds up. Page 3 holds just the fifth
    // device, and page 4 is empty yet still answers with the same totals. A limit of 500 is
    // lowered to 100 rather than refused, and an empty query means page 1 at limit 20. Items are
    // expected in the order of registration.
    const std::vector<Case> cases = {
        {"?page=1&limit=2", {ids[0], ids[1]}, {{"page", 1}, {"limit", 2}, {"total", 5}, {"totalPages", 3}}},
        {"?page=3&limit=2", {ids[4]}, {{"page", 3}, {"limit", 2}, {"total", 5}, {"totalPages", 3}}},
        {"?page=4&limit=2", {}, {{"page", 4}, {"limit", 2}, {"total", 5}, {"totalPages", 3}}},
        {"?page=1&limit=500", ids, {{"page", 1}, {"limit", 100}, {"total", 5}, {"totalPages", 1}}},
        {"", ids, {{"page", 1}, {"limit", 20}, {"total", 5}, {"totalPages", 1}}},
    };
    for (const Case& c : cases) {
        const Json answer = devices(c.query);
        std::vector<std::string> got;
        for (const Json& item : answer["items"]) got.push_back(item["id"]);
        EXPECT_EQ(got, c.ids) << c.query;
        EXPECT_EQ(answer["meta"], c.meta) << c.query;
    }
}

// Too small, non-numeric and repeated values are refused, unlike a limit that is too large, which
// is lowered. The wording of the message is left open here.
TEST_F(DeviceApi, BadListQueriesAreRefused) {
    for (const std::string query : {"?page=0", "?page=abc", "?limit=0", "?limit=-1", "?page=1&page=2"}) {
        const auto result = client.Get("/api/devices" + query, bearer(token));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400) << query;
        EXPECT_TRUE(json_of(result)["message"].is_string()) << query;
    }
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct BadRegistration {
    const char* name;
    Json body;
    std::string message;
};

// GoogleTest finds this through the namespace of the type and prints the name when a case fails;
// without it the raw bytes of the struct would be printed.
void PrintTo(const BadRegistration& c, std::ostream* out) { *out << c.name; }

class DeviceApiRefusals : public DeviceApi, public ::testing::WithParamInterface<BadRegistration> {};

TEST_P(DeviceApiRefusals, AnswerBadRequestWithMessage) {
    const auto result = client.Post("/api/devices/register", bearer(token), GetParam().body.dump(), "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 400);
    EXPECT_EQ(json_of(result), (Json{{"message", GetParam().message}}));
    // A refused registration must store nothing. The server is new for each case, so the expected
    // total is 0.
    EXPECT_EQ(devices("")["meta"]["total"], 0);
}

// Shared by the cases whose key is a string but no usable RSA key: plain text, an elliptic curve
// key and a PEM cut off after 200 characters.
const std::string key_message = "\"publicKey\" must be an RSA public key in PEM (SubjectPublicKeyInfo)";

// Leaves out a member whose argument is discarded, so one helper can build bodies with a missing
// member as well as with a wrong type.
Json registration(Json name, Json platform, Json key) {
    Json body = Json::object();
    if (!name.is_discarded()) body["name"] = name;
    if (!platform.is_discarded()) body["platform"] = platform;
    if (!key.is_discarded()) body["publicKey"] = key;
    return body;
}

// Null would not do as the marker, because it is a JSON value that would be sent as a member.
const Json absent = Json(Json::value_t::discarded);

INSTANTIATE_TEST_SUITE_P(
    Register, DeviceApiRefusals,
    ::testing::Values(
        BadRegistration{"KeyNotPem", registration("box", "linux", "hello"), key_message},
        BadRegistration{"KeyIsEllipticCurve", registration("box", "linux", ec_public_key_pem()), key_message},
        BadRegistration{"KeyTruncated", registration("box", "linux", rsa_public_key_pem().substr(0, 200)), key_message},
        BadRegistration{"KeyNumber", registration("box", "linux", 42), "\"publicKey\" must be a string"},
        BadRegistration{"KeyMissing", registration("box", "linux", absent), "\"publicKey\" is missing"},
        BadRegistration{"NameEmpty", registration("", "linux", rsa_public_key_pem()),
                        "\"name\" must have 1 to 100 characters"},
        // 101 two-byte characters: counted as characters, not bytes.
        BadRegistration{"Name101Characters",
                        registration(
                            [] {
                                std::string name;
                                for (int i = 0; i < 101; ++i) name += "ب";
                                return name;
                            }(),
                            "linux", rsa_public_key_pem()),
                        "\"name\" must have 1 to 100 characters"},
        BadRegistration{"PlatformMissing", registration("box", absent, rsa_public_key_pem()),
                        "\"platform\" is missing"},
        BadRegistration{"NameArray", registration(Json::array({"box"}), "linux", rsa_public_key_pem()),
                        "\"name\" must be a string"}),
    [](const auto& info) { return std::string(info.param.name); });

// The upper edge of the name rule: 100 letters of two bytes each are 200 bytes, so a limit counted
// in bytes would refuse this name.
TEST_F(DeviceApi, HundredCharacterNameIsAccepted) {
    std::string name;
    for (int i = 0; i < 100; ++i) name += "ب";
    const Json body{{"name", name}, {"platform", "linux"}, {"publicKey", rsa_public_key_pem()}};
    const auto result = client.Post("/api/devices/register", bearer(token), body.dump(), "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 201);
}

class HeldDeviceApi : public DeviceApi {
protected:
    HeldDeviceApi() : DeviceApi(true) {}
    // Sends no bearer token, unlike the calls under /api.
    httplib::Result admin(const std::string& id, const char* action) {
        return client.Post("/admin/devices/" + id + "/" + action, "", "application/json");
    }
};

TEST_F(HeldDeviceApi, NewDeviceWaitsUntilApprovedAndRevokedDeviceStaysRevoked) {
    const std::string id = register_device(client, token);
    EXPECT_EQ(devices("")["items"][0], (Json{{"id", id}, {"status", "PENDING"}}));

    struct Step {
        const char* action;
        int status;
        Json answer;
    };
    // The steps run in order on one device, each starting from the state the last one left.
    // Repeating approve or revoke gives the same answer again. REVOKED is final: the approve after
    // it gets 409, and the next steps show that it changed nothing.
    const std::vector<Step> steps = {
        {"approve", 200, {{"id", id}, {"status", "ACTIVE"}}},
        {"approve", 200, {{"id", id}, {"status", "ACTIVE"}}},
        {"revoke", 200, {{"id", id}, {"status", "REVOKED"}}},
        {"approve", 409, {{"message", "A revoked device cannot be approved"}}},
        {"revoke", 200, {{"id", id}, {"status", "REVOKED"}}},
    };
    for (const Step& step : steps) {
        const auto result = admin(id, step.action);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, step.status) << step.action;
        EXPECT_EQ(json_of(result), step.answer) << step.action;
    }
    EXPECT_EQ(devices("")["items"][0], (Json{{"id", id}, {"status", "REVOKED"}}));
}

// A well-formed id that belongs to no device gets 404, while text that is no UUID gets 400.
TEST_F(HeldDeviceApi, AdminRefusesUnknownAndMalformedIds) {
    const auto unknown = admin("11111111-2222-4333-8444-555555555555", "approve");
    EXPECT_EQ(unknown->status, 404);
    EXPECT_EQ(json_of(unknown), (Json{{"message", "No such device"}}));
    const auto malformed = admin("not-a-uuid", "revoke");
    EXPECT_EQ(malformed->status, 400);
    EXPECT_EQ(json_of(malformed), (Json{{"message", "The device id is not a valid id"}}));
}

TEST(LoopbackAddress, OnlyLoopbackPeersCountAsLocal) {
    struct Case {
        const char* address;
        bool loopback;
    };
    for (const Case& c :
         {Case{"127.0.0.1", true}, Case{"127.8.9.10", true}, Case{"::1", true}, Case{"::ffff:127.0.0.1", true},
          Case{"10.0.0.1", false}, Case{"128.0.0.1", false}, Case{"::ffff:10.0.0.1", false}, Case{"::2", false},
          Case{"", false}, Case{"fe80::1", false}}) {
        EXPECT_EQ(is_loopback_address(c.address), c.loopback) << c.address;
    }
}

} // namespace
} // namespace devserver::testing
