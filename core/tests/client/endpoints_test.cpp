// Each endpoint against a loopback server: what the server sees (method,
// path, query, body, token) and what the caller gets back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "client/encode.hpp"
#include "client/endpoints.hpp"
#include "test_server.hpp"

namespace inkwarden::client {
namespace {

using testing::http_response;
using testing::TestServer;
using namespace std::chrono_literals;

ids::DocumentId doc(const char* text) { return ids::DocumentId{text}; }
ids::DeviceId device(const char* text) { return ids::DeviceId{text}; }
ids::SessionId session(const char* text) { return ids::SessionId{text}; }

const char* const user_json = R"({"id":"u1","email":"a@example.com","name":"Ann","role":"reader","avatar":"x.png"})";
const char* const pages_json =
    R"({"delivery":"PAGES","id":"doc-9","title":"T","sessionId":"s1","pageCount":12,"window":2,"watermark":"w","extra":1})";
const char* const pem = "-----BEGIN PUBLIC KEY-----\nMFkw\n-----END PUBLIC KEY-----\n";

struct EndpointCase {
    const char* label;
    // Calls the endpoint and describes its outcome as text.
    std::function<std::string(const ApiClient&)> call;
    std::string response;
    std::string method;
    std::string target;
    std::string body; // empty: no body
    std::string outcome;
};

void PrintTo(const EndpointCase& c, std::ostream* os) { *os << c.label; }

template <typename T>
std::string describe(const std::expected<T, ApiError>& result, const std::function<std::string(const T&)>& what) {
    return result ? what(*result) : "error: " + error_text(result.error());
}

std::string describe(const std::expected<void, ApiError>& result) {
    return result ? "ok" : "error: " + error_text(result.error());
}

std::string describe_open(const std::expected<OpenResponse, ApiError>& result) {
    if (!result) return "error: " + error_text(result.error());
    if (const auto* session = std::get_if<PagesSession>(&*result)) return encode(*session);
    return "file";
}

std::vector<EndpointCase> endpoint_cases() {
    return {
        {"me",
         [](const ApiClient& c) { return describe<SessionUser>(get_me(c), [](const auto& u) { return encode(u); }); },
         http_response(200, user_json), "GET", "/api/auth/me", "",
         R"({"id":"u1","email":"a@example.com","name":"Ann","role":"reader"})"},
        {"login",
         [](const ApiClient& c) {
             return describe<LoginResponse>(post_login(c, " a@example.com", "p w\"é"),
                                            [](const auto& r) { return r.token + " " + encode(r.user); });
         },
         http_response(200, std::string(R"({"token":"tok-2","user":)") + user_json + "}"), "POST", "/api/auth/login",
         R"({"client":"desktop","email":" a@example.com","password":"p w\"é"})",
         R"(tok-2 {"id":"u1","email":"a@example.com","name":"Ann","role":"reader"})"},
        {"logout", [](const ApiClient& c) { return describe(post_logout(c)); }, http_response(200, "not json at all"),
         "POST", "/api/auth/logout", "", "ok"},
        {"library_page_0",
         [](const ApiClient& c) {
             return describe<LibraryPage>(get_library(c, 0), [](const auto& p) { return encode(p); });
         },
         http_response(
             200,
             R"({"items":[{"id":"d","title":"T","delivery":"PAGES","allowOffline":false,"availability":"AVAILABLE"}],"meta":{"page":0,"limit":20,"total":1,"totalPages":1}})"),
         "GET", "/api/library?page=0", "",
         R"({"items":[{"id":"d","title":"T","description":null,"delivery":"PAGES","allowOffline":false,"availability":"AVAILABLE","expiresAt":null}],"meta":{"page":0,"limit":20,"total":1,"totalPages":1}})"},
        {"library_last_page",
         [](const ApiClient& c) {
             return describe<LibraryPage>(get_library(c, 4294967295u),
                                          [](const auto& p) { return std::to_string(p.items.size()); });
         },
         http_response(200, R"({"items":[],"meta":{"page":4294967295,"limit":20,"total":0,"totalPages":0}})"), "GET",
         "/api/library?page=4294967295", "", "0"},
        {"devices",
         [](const ApiClient& c) {
             return describe<DevicePage>(list_devices(c, 3), [](const auto& p) {
                 return p.items.at(0).id + " " + p.items.at(0).status + " " + std::to_string(p.meta.total_pages);
             });
         },
         http_response(
             200,
             R"({"items":[{"id":"dev-1","status":"REVOKED"}],"meta":{"page":3,"limit":100,"total":201,"totalPages":3}})"),
         "GET", "/api/devices?page=3&limit=100", "", "dev-1 REVOKED 3"},
        {"register",
         [](const ApiClient& c) {
             return describe<DeviceInfo>(register_device(c, "my host", pem), [](const auto& d) { return d.id; });
         },
         http_response(201, R"({"id":"dev-7","status":"PENDING"})"), "POST", "/api/devices/register",
         R"({"name":"my host","platform":"linux","publicKey":"-----BEGIN PUBLIC KEY-----\nMFkw\n-----END PUBLIC KEY-----\n"})",
         "dev-7"},
        {"open_pages",
         [](const ApiClient& c) {
             return describe_open(open_document(c, doc("0A1B2C3D-0000-4000-8000-ABCDEFABCDEF"), device("dev-1")));
         },
         http_response(200, pages_json), "POST", "/api/pdf/0A1B2C3D-0000-4000-8000-ABCDEFABCDEF/open",
         R"({"deviceId":"dev-1"})",
         R"({"id":"doc-9","title":"T","sessionId":"s1","pageCount":12,"window":2,"watermark":"w"})"},
        {"open_file",
         [](const ApiClient& c) {
             return describe_open(open_document(c, doc("0a1b2c3d-0000-4000-8000-abcdefabcdef"), device("d")));
         },
         http_response(200, R"({"delivery":"FILE"})"), "POST", "/api/pdf/0a1b2c3d-0000-4000-8000-abcdefabcdef/open",
         R"({"deviceId":"d"})", "file"},
        {"page",
         [](const ApiClient& c) {
             return describe<Answer>(
                 fetch_page(c, doc("doc-9"), 12, device("dev 1"), session("s&1"), 1.5f, true), [](const auto& a) {
                     return std::string(wipe::as_text(a.body)) + (a.complete ? " complete" : " incomplete");
                 });
         },
         http_response(200, "RIFF....WEBP", {"Content-Type: image/webp"}), "GET",
         "/api/pdf/doc-9/pages/12?deviceId=dev+1&sessionId=s%261&scale=1.5&focus=true", "", "RIFF....WEBP complete"},
        {"page_unfocused_whole_scale",
         [](const ApiClient& c) {
             return describe<Answer>(fetch_page(c, doc("doc-9"), 1, device("d"), session("s"), 2.0f, false),
                                     [](const auto& a) { return std::to_string(a.body.size()); });
         },
         http_response(200, ""), "GET", "/api/pdf/doc-9/pages/1?deviceId=d&sessionId=s&scale=2&focus=false", "", "0"},
        {"seek",
         [](const ApiClient& c) { return describe(seek_page(c, doc("doc-9"), device("dev-1"), 40, session("s1"))); },
         "HTTP/1.1 204 No Content\r\n\r\n", "POST", "/api/pdf/doc-9/seek",
         R"({"deviceId":"dev-1","page":40,"sessionId":"s1"})", "ok"},
    };
}

class Endpoint : public ::testing::TestWithParam<EndpointCase> {
protected:
    void SetUp() override {
        for (const char* name : {"HTTP_PROXY", "http_proxy", "ALL_PROXY", "all_proxy"}) unsetenv(name);
    }
};

TEST_P(Endpoint, SendsTheRequestAndReadsTheAnswer) {
    const auto& c = GetParam();
    TestServer server(testing::answer_each(c.response));
    const bool login = c.target == "/api/auth/login";
    const ApiClient client{server.origin(), login ? std::nullopt : std::optional<std::string>("tok-1")};

    EXPECT_EQ(c.call(client), c.outcome);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& seen = requests[0];
    EXPECT_EQ(seen.method, c.method);
    EXPECT_EQ(seen.target, c.target);
    EXPECT_EQ(seen.body, c.body);
    EXPECT_EQ(seen.header("Content-Type"),
              c.body.empty() ? std::nullopt : std::optional<std::string>("application/json"));
    EXPECT_EQ(seen.header("Authorization"), login ? std::nullopt : std::optional<std::string>("Bearer tok-1"));
    EXPECT_EQ(seen.header("User-Agent"), "Inkwarden-Desktop/0.1.0");
}

INSTANTIATE_TEST_SUITE_P(All, Endpoint, ::testing::ValuesIn(endpoint_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

// A document server that answers the reading requests by path.
void answer_reading(testing::Connection& connection) {
    while (auto seen = connection.read_request()) {
        std::string response = http_response(200, "RIFF....WEBP");
        if (seen->target.ends_with("/open")) response = http_response(200, pages_json);
        if (seen->target.ends_with("/seek")) response = "HTTP/1.1 204 No Content\r\n\r\n";
        if (!connection.write(response)) return;
    }
}

// The open goes out on a connection of its own; every turn after it (a seek
// and a page) rides on that connection.
TEST(Reading, TurnsAfterTheOpenOpenNoConnection) {
    for (const char* name : {"HTTP_PROXY", "http_proxy", "ALL_PROXY", "all_proxy"}) unsetenv(name);
    TestServer server(answer_reading);
    const ApiClient client{server.origin(), "t"};
    ASSERT_TRUE(open_document(client, doc("0a1b2c3d-0000-4000-8000-abcdefabcdef"), device("d")).has_value());
    const auto after_open = server.accepted_connections();
    constexpr std::uint32_t turns = 30;
    for (std::uint32_t page = 2; page < 2 + turns; ++page) {
        ASSERT_TRUE(seek_page(client, doc("doc-9"), device("d"), page, session("s1")).has_value());
        const auto bytes = fetch_page(client, doc("doc-9"), page + 2, device("d"), session("s1"), 1.0f, false);
        ASSERT_TRUE(bytes && bytes->complete);
    }
    EXPECT_EQ(after_open, 1u);
    EXPECT_EQ(server.accepted_connections(), after_open);
    EXPECT_EQ(server.requests().size(), 1 + 2 * turns);
}

// Failures reach the caller as ApiError whatever the endpoint.
TEST(EndpointFailures, RefusalKeepsStatusAndMessage) {
    TestServer server(testing::answer_each(http_response(403, R"({"message":"Access denied"})")));
    const auto opened = open_document({server.origin(), "t"}, doc("0a1b2c3d-0000-4000-8000-abcdefabcdef"), device("d"));
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error(), server_error(403, "Access denied"));
    const auto sought = seek_page({server.origin(), "t"}, doc("doc"), device("d"), 2, session("s"));
    ASSERT_FALSE(sought.has_value());
    EXPECT_EQ(sought.error(), server_error(403, "Access denied"));
}

template <typename T>
std::optional<ApiError> error_of(const std::expected<T, ApiError>& result) {
    return result ? std::nullopt : std::optional(result.error());
}

TEST(EndpointFailures, AnswerThatIsNotTheRecordIsUnexpected) {
    // One bad item spoils the page; a lower-case delivery is no delivery.
    TestServer library(testing::answer_each(
        http_response(200, R"({"items":[{"id":"d"}],"meta":{"page":1,"limit":1,"total":1,"totalPages":1}})")));
    EXPECT_EQ(error_of(get_library({library.origin(), "t"}, 1)), unexpected_answer());
    TestServer open(testing::answer_each(http_response(200, R"({"delivery":"pages"})")));
    EXPECT_EQ(error_of(open_document({open.origin(), "t"}, doc("x"), device("d"))), unexpected_answer());
    TestServer login(testing::answer_each(http_response(200, R"({"token":7,"user":{}})")));
    EXPECT_EQ(error_of(post_login({login.origin(), std::nullopt}, "a", "b")), unexpected_answer());
}

// A library page of exactly `size` bytes whose one item carries the bulk as
// its title.
std::string library_answer_of_size(std::size_t size) {
    const std::string head = R"({"items":[{"id":"d","title":")";
    const std::string tail = R"(","delivery":"PAGES","allowOffline":false,"availability":"AVAILABLE"}],)"
                             R"("meta":{"page":1,"limit":1,"total":4294967295,"totalPages":4294967295}})";
    return head + std::string(size - head.size() - tail.size(), 'W') + tail;
}

// A device page of exactly `size` bytes whose one device's id carries the bulk.
std::string device_answer_of_size(std::size_t size) {
    const std::string head = R"({"items":[{"id":")";
    const std::string tail = R"(","status":"ACTIVE"}],"meta":{"page":1,"limit":1,"total":1,"totalPages":1}})";
    return head + std::string(size - head.size() - tail.size(), 'W') + tail;
}

TEST(EndpointFailures, AnAnswerBeyondItsLimitIsTooLarge) {
    struct Case {
        const char* label;
        std::size_t size;
        std::optional<ApiError> error;
    };
    for (const Case& c : {Case{"a record at the limit", max_record_answer_size, std::nullopt},
                          Case{"a record one byte over", max_record_answer_size + 1, too_large_answer()}}) {
        SCOPED_TRACE(c.label);
        TestServer server(testing::answer_each(http_response(200, device_answer_of_size(c.size))));
        EXPECT_EQ(error_of(list_devices({server.origin(), "t"}, 1)), c.error);
    }
    for (const Case& c : {Case{"a library page at the limit", max_library_answer_size, std::nullopt},
                          Case{"a library page one byte over", max_library_answer_size + 1, too_large_answer()}}) {
        SCOPED_TRACE(c.label);
        TestServer server(testing::answer_each(http_response(200, library_answer_of_size(c.size))));
        const auto page = get_library({server.origin(), "t"}, 1);
        EXPECT_EQ(error_of(page), c.error);
        if (page) {
            EXPECT_EQ(page->meta.total_pages, 4294967295u);
        }
    }
    // A refusal that long is one without a usable message.
    const std::string message(max_record_answer_size, 'M');
    TestServer refusing(testing::answer_each(http_response(403, R"({"message":")" + message + R"("})")));
    EXPECT_EQ(error_of(get_me({refusing.origin(), "t"})), server_error(403, "Request failed"));
}

TEST(EndpointFailures, PageBodyCutShortIsMarkedIncomplete) {
    TestServer server(testing::stall_after("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\nRIFF"));
    const auto page =
        fetch_page({server.origin(), "t"}, doc("doc"), 1, device("d"), session("s"), 1.0f, true, {.time_limit = 300ms});
    ASSERT_TRUE(page.has_value());
    EXPECT_FALSE(page->complete);
}

TEST(EndpointFailures, NoServerIsUnreachable) {
    TestServer silent(testing::stay_silent());
    const auto user = get_me({silent.origin(), "t"}, {.time_limit = 300ms});
    ASSERT_FALSE(user.has_value());
    EXPECT_EQ(error_text(user.error()), "could not reach the server");
}

} // namespace
} // namespace inkwarden::client
