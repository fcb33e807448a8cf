// The transport against real servers on loopback: request settings, how
// answers are judged, time limits, TLS roots, proxies, connection reuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "client/easy_handle_pool.hpp"
#include "client/proxy_environment.hpp"
#include "client/read_json.hpp"
#include "client/refusal_message.hpp"
#include "client/root_store.hpp"
#include "client/send.hpp"
#include "json/writer.hpp"
#include "release_log.hpp"
#include "test_server.hpp"

namespace inkwarden::client {
namespace {

using testing::closed_port;
using testing::http_response;
using testing::TestServer;
using namespace std::chrono_literals;

// Names are case-sensitive in the environment, so both spellings are listed. A variable that a
// test sets but this list lacks would stay set for every later test in the process.
constexpr const char* proxy_variables[] = {"HTTP_PROXY", "http_proxy", "HTTPS_PROXY", "https_proxy",
                                           "ALL_PROXY",  "all_proxy",  "NO_PROXY",    "no_proxy"};

// Every test starts without proxy variables and leaves none behind.
class Transport : public ::testing::Test {
protected:
    // Clears whatever the shell that started the tests had exported, so that loopback requests are
    // not sent to a real proxy.
    void SetUp() override { clear_proxies(); }
    // Runs after a failed ASSERT too, so a test may call setenv and return early without cleaning
    // up after itself.
    void TearDown() override { clear_proxies(); }
    // Unsetting a name that is not set does no harm, so this can run on both sides of a test
    // whatever the test did. It changes the environment of this process only.
    static void clear_proxies() {
        for (const char* name : proxy_variables) unsetenv(name);
    }

    // A missing token means a request without an Authorization header, which
    // GetCarriesTheFixedHeadersAndNoToken relies on. The origin carries the server's own port, so
    // the server must be running before a client is made for it.
    static ApiClient client_for(const TestServer& server, std::optional<std::string> token = std::nullopt) {
        return {server.origin(), std::move(token)};
    }
    // Only for answers that must run into the limit; everything expected to
    // succeed keeps the default, so a slow (sanitized, loaded) build cannot
    // turn a success into a timeout.
    static const SendOptions short_limit;
};

// Only the time limit is named; the other options keep their defaults, the body limit among them.
// A test that uses this and fails to get an answer therefore ends after about 0.4 seconds.
const SendOptions Transport::short_limit{.time_limit = 400ms};

// ---- Answers outside 200-299 -------------------------------------------------

struct RefusalCase {
    const char* label;
    // The raw bytes the server writes, status line and headers included, so that a case can also
    // hold an answer that breaks its own framing.
    std::string response;
    std::uint16_t status;
    // The text expected in the error: the server's own message where the body yields a usable one,
    // "Request failed" otherwise.
    std::string message;
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing case would be printed
// as the raw bytes of the struct instead of its label.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.label; }

class Refusals : public Transport, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, GiveServerErrorWithMessage) {
    const auto& c = GetParam();
    // Closing after the answer is what ends body_cut_short: 17 of the 40 announced bytes arrive,
    // and the close tells the client that the rest will not come. On an open connection it would
    // wait for its time limit.
    TestServer server(testing::answer_each(c.response, /*close_after=*/true));
    const auto answer = send(request(client_for(server), Method::Get, "/api/auth/me"));
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), server_error(c.status, c.message));
    // The text shown to a user is the message alone; the status stays in the error value and is
    // not added to the text.
    EXPECT_EQ(error_text(answer.error()), c.message);
    EXPECT_EQ(server.requests().size(), 1u); // nothing followed, nothing repeated
}

// A whole header line without its line ending, the form http_response takes for extra headers.
const std::string json_type = "Content-Type: application/json";

// The std::string constructor can repeat a single char only; the bounded-length cases need a whole
// multi-byte sequence repeated.
std::string repeated(std::string_view unit, std::size_t count) {
    std::string out;
    out.reserve(unit.size() * count);
    for (std::size_t i = 0; i < count; ++i) out += unit;
    return out;
}

// A message counts when it is a non-empty string, or an array whose first element is one. The
// first element alone decides: ["","x"] gives "Request failed", not "x". The bound counts code
// points, not bytes: "x" plus max_message_length emoji is one code point too many, so "x" and
// max_message_length - 1 emoji remain. The lone byte E9 becomes the three bytes EF BF BD, and the
// "!" after it survives.
INSTANTIATE_TEST_SUITE_P(
    Statuses, Refusals,
    ::testing::Values(
        RefusalCase{"unauthorized", http_response(401, R"({"message":"Unauthorized"})", {json_type}), 401,
                    "Unauthorized"},
        RefusalCase{"array_of_two_strings", http_response(400, R"({"message":["first","second"]})"), 400, "first"},
        RefusalCase{"html_page", http_response(500, "<html><body>Oops</body></html>", {"Content-Type: text/html"}), 500,
                    "Request failed"},
        RefusalCase{"empty_body", http_response(500, ""), 500, "Request failed"},
        RefusalCase{"empty_string", http_response(500, R"({"message":""})"), 500, "Request failed"},
        RefusalCase{"empty_array", http_response(500, R"({"message":[]})"), 500, "Request failed"},
        RefusalCase{"array_starting_with_number", http_response(500, R"({"message":[3,"x"]})"), 500, "Request failed"},
        RefusalCase{"array_starting_with_empty_string", http_response(422, R"({"message":["","x"]})"), 422,
                    "Request failed"},
        RefusalCase{"null_message", http_response(404, R"({"message":null})"), 404, "Request failed"},
        RefusalCase{"object_message", http_response(429, R"({"message":{"text":"slow"}})"), 429, "Request failed"},
        RefusalCase{"no_message_member", http_response(403, R"({"error":"Forbidden"})"), 403, "Request failed"},
        RefusalCase{"top_level_array", http_response(403, R"(["Forbidden"])"), 403, "Request failed"},
        RefusalCase{"extra_members_and_space", http_response(403, " {\"code\":7,\"message\":\"Forbidden\"}\n"), 403,
                    "Forbidden"},
        RefusalCase{"invalid_utf8_replaced", http_response(400, "{\"message\":\"caf\xE9!\"}"), 400, "caf\xEF\xBF\xBD!"},
        RefusalCase{"redirect_not_followed", http_response(302, "", {"Location: /api/elsewhere"}), 302,
                    "Request failed"},
        RefusalCase{"redirect_with_message", http_response(302, R"({"message":"Moved"})", {"Location: /api/elsewhere"}),
                    302, "Moved"},
        // The body stops short of its length: a failed read counts as an empty body.
        RefusalCase{"body_cut_short", "HTTP/1.1 503 Busy\r\nContent-Length: 40\r\n\r\n{\"message\":\"cut\"}", 503,
                    "Request failed"},
        // A message is kept up to its bounded length, cut between code points.
        RefusalCase{"array_of_long_strings",
                    http_response(429, R"({"message":[")" + std::string(100'000, 'a') + R"(",")" +
                                           std::string(100'000, 'b') + R"("]})"),
                    429, std::string(max_message_length, 'a')},
        RefusalCase{"long_string_of_two_byte_letters",
                    http_response(404, R"({"message":")" + repeated("\xD8\xB5", max_message_length + 1) + R"("})"), 404,
                    repeated("\xD8\xB5", max_message_length)},
        RefusalCase{"long_string_of_four_byte_emoji",
                    http_response(404, R"({"message":"x)" + repeated("\xF0\x9F\x98\x80", max_message_length) + R"("})"),
                    404, "x" + repeated("\xF0\x9F\x98\x80", max_message_length - 1)}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Transport, RefusalBodyThatStallsCountsAsEmpty) {
    // The headers are whole but only 16 of the 100 announced bytes follow, so the time limit ends
    // the read. The status is known by then, which is why the result is a 500 and not an
    // unreachable server.
    TestServer server(testing::stall_after("HTTP/1.1 500 Error\r\nContent-Length: 100\r\n\r\n{\"message\":\"half"));
    const auto answer = send(request(client_for(server), Method::Get, "/"), short_limit);
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), server_error(500, "Request failed"));
}

TEST_F(Transport, RefusalBodyOverTheSizeLimitCountsAsEmpty) {
    TestServer server(testing::answer_each(http_response(400, R"({"message":"this message is too long"})")));
    // The body is 38 bytes and holds a perfectly good message, so only the limit of 10 can lose
    // it. A caller's limit below the refusal limit thus holds for refusals too.
    const auto answer = send(request(client_for(server), Method::Get, "/"), {.max_body = 10});
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), server_error(400, "Request failed"));
}

// A refusal gets the small limit whatever the request and whatever limit the
// caller set for a success: a page request's refusal included. The body's
// length announced, left to the closing of the connection, or sent in chunks.
enum class Framing { Announced, UntilClose, Chunked };

// Builds a body of exactly `size` bytes in the chosen framing. The JSON around the text takes 12 +
// 2 = 14 bytes, so size 65536 gives 65522 letters. A size below 14 would wrap around in the
// unsigned subtraction. SuccessLimit calls this with status 200 as well, where the body is just
// filler of a known length.
std::string refusal_of_size(std::uint16_t status, std::size_t size, Framing framing) {
    const std::string head = R"({"message":")", tail = R"("})";
    const std::string body = head + std::string(size - head.size() - tail.size(), 'r') + tail;
    const std::string status_line = "HTTP/1.1 " + std::to_string(status) + " Refused\r\n";
    switch (framing) {
    case Framing::Announced: return http_response(status, body);
    // Nothing but the end of the connection marks the end of this body, so the server has to be
    // started with close_after; otherwise the client would go on waiting.
    case Framing::UntilClose: return status_line + "Connection: close\r\n\r\n" + body;
    case Framing::Chunked: break;
    }
    std::string out = status_line + "Transfer-Encoding: chunked\r\n\r\n";
    // A body of 65536 bytes becomes one chunk, announced as "10000" in hexadecimal; 65537 bytes
    // become two, "10000" and "1". The byte past a limit of 64 KiB then comes in a chunk of its
    // own.
    constexpr std::size_t piece = 64 * 1024;
    for (std::size_t at = 0; at < body.size(); at += piece) {
        const auto part = std::string_view(body).substr(at, piece);
        // Large enough for any chunk here: the longest line is "10000" with its line ending and
        // the terminator, 8 bytes.
        char length[16];
        std::snprintf(length, sizeof length, "%zx\r\n", part.size());
        out += length;
        out += part;
        out += "\r\n";
    }
    // The zero-length chunk and the empty line end the body. Without them the client would see a
    // body cut short, even with every byte delivered.
    return out + "0\r\n\r\n";
}

class RefusalLimit : public Transport, public ::testing::WithParamInterface<std::tuple<Framing, std::size_t>> {};

TEST_P(RefusalLimit, IsTheSmallOneForEveryRequest) {
    const auto [framing, size] = GetParam();
    // All three framings share this server setup; the close matters to UntilClose and does no harm
    // to the other two.
    TestServer server(testing::answer_each(refusal_of_size(404, size, framing), /*close_after=*/true));
    // The page path's options: the large limit for a success.
    const auto answer =
        send(request(client_for(server), Method::Get, "/api/pdf/d/pages/1"), {.max_body = max_body_size});
    ASSERT_FALSE(answer.has_value());
    // The limit itself is still allowed; one byte more costs the whole message. Within the limit
    // the text is longer than a message may be, so the expected value is its first
    // max_message_length letters.
    const bool within = size <= max_refusal_size;
    EXPECT_EQ(answer.error(), server_error(404, within ? std::string(max_message_length, 'r') : "Request failed"));
}

// Used in test names, where GoogleTest accepts only letters, digits and underscores.
std::string framing_name(Framing framing) {
    switch (framing) {
    case Framing::Announced: return "announced";
    case Framing::UntilClose: return "until_close";
    case Framing::Chunked: break;
    }
    return "chunked";
}

// Three framings times two sizes give six tests, on either side of the boundary by a single byte.
INSTANTIATE_TEST_SUITE_P(Table, RefusalLimit,
                         ::testing::Combine(::testing::Values(Framing::Announced, Framing::UntilClose,
                                                              Framing::Chunked),
                                            ::testing::Values(max_refusal_size, max_refusal_size + 1)),
                         [](const auto& info) {
                             return framing_name(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) > max_refusal_size ? "_past_the_limit" : "_at_the_limit");
                         });

// ---- Success answers --------------------------------------------------------

TEST_F(Transport, SuccessKeepsTheLargeLimit) {
    // One byte more than a refusal may have. The request passes no options, so this fails if the
    // refusal limit is ever applied before the status is taken into account.
    const std::string page(max_refusal_size + 1, 'p');
    TestServer server(testing::answer_each(http_response(200, page)));
    const auto answer = send(request(client_for(server), Method::Get, "/api/pdf/d/pages/1"));
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->complete);
    EXPECT_EQ(answer->body.size(), page.size());
}

TEST_F(Transport, SuccessCarriesStatusHeadersAndBody) {
    // The explicit length keeps the zero byte and the 0xFF after it: 11 characters of text plus 2.
    // Built from the literal alone, the string would end at the zero byte, and the test would no
    // longer show that bodies are binary.
    const std::string bytes("page bytes \x00\xFF", 13);
    // 203 rather than 200, to show that the status is passed on as received.
    TestServer server(testing::answer_each(http_response(203, bytes, {"X-Extra: one two"})));
    const auto answer = send(request(client_for(server), Method::Get, "/api/x"));
    ASSERT_TRUE(answer.has_value()) << error_text(answer.error());
    EXPECT_EQ(answer->status, 203);
    EXPECT_EQ(wipe::as_text(answer->body), bytes);
    EXPECT_TRUE(answer->complete);
    // The answer may hold other headers as well, so the list is searched for the one that matters.
    // The value is compared without the space that follows the colon.
    bool found = false;
    for (const auto& header : answer->headers) found = found || (header.name == "X-Extra" && header.value == "one two");
    EXPECT_TRUE(found);
}

// A body may be a page image: its storage is zeroed before release, and so
// is every storage it outgrew while arriving. With its length announced it
// is made ready for it and never grows; without, it grows as it arrives.
TEST_F(Transport, BodyStorageIsWipedWhenReleasedIncludingWhatItOutgrew) {
    // A fill byte other than zero, so that storage released without a wipe cannot look like wiped
    // storage. The size is far above the 1024 bytes used below to tell real growth from the small
    // first storage.
    const std::string page(300 * 1024, '\x5A');
    for (const bool announced : {true, false}) {
        TestServer server(announced ? testing::answer_each(http_response(200, page))
                                    : testing::answer_each("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + page,
                                                           /*close_after=*/true));
        // Started after the server and before the request, so that it covers every release the
        // request causes, from the first storage to the last.
        const session::testing::ReleaseLog log;
        // Outlives the answer on purpose. After the inner block the pointer is only compared as an
        // address and never read through.
        const std::uint8_t* last = nullptr;
        {
            const auto answer = send(request(client_for(server), Method::Get, "/api/pdf/d/pages/1"));
            ASSERT_TRUE(answer && answer->complete);
            ASSERT_EQ(wipe::as_text(answer->body), page);
            last = answer->body.data();
            // Only the small empty storage the body starts with goes when it is made ready.
            const auto grown = std::ranges::count_if(log.releases(), [](const auto& r) { return r.size >= 1024; });
            // The answer is still alive here, so a release of 1024 bytes or more can only be
            // storage that was outgrown. The final storage is released when the inner block ends.
            if (announced) {
                EXPECT_EQ(grown, 0) << "the body grew although its length was known";
            } else {
                EXPECT_GT(grown, 0) << "the body arrived in one piece: nothing outgrown";
            }
        }
        // The block has ended and the answer is destroyed, so the storage its body last used has
        // to appear in the log now.
        const auto* release = log.find(last);
        ASSERT_NE(release, nullptr) << "the body's storage was not wiped";
        // At least, not exactly: a body that grew as it arrived may own more storage than it has
        // bytes.
        EXPECT_GE(release->size, page.size());
        // Covers the outgrown storage too, which held the earlier part of the page.
        for (const auto& r : log.releases()) EXPECT_TRUE(r.zeroed) << r.size;
    }
}

TEST_F(Transport, EmptySuccessBodyIsComplete) {
    // A 204 answer has no body by definition and announces no length, so an empty body here is the
    // whole answer and not one cut short.
    TestServer server(testing::answer_each("HTTP/1.1 204 No Content\r\n\r\n"));
    const auto answer = send(request(client_for(server), Method::Post, "/api/auth/logout"));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, 204);
    EXPECT_TRUE(answer->body.empty());
    EXPECT_TRUE(answer->complete);
}

TEST_F(Transport, SuccessBodyStillArrivingAtTheLimitIsIncomplete) {
    // 19 of 90 bytes arrive and then nothing more.
    TestServer server(
        testing::stall_after("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                             "Content-Length: 90\r\n\r\n{\"id\":\"u1\",\"email\":"));
    const auto answer = send(request(client_for(server), Method::Get, "/api/auth/me"), short_limit);
    // Once a success status has arrived, a broken body is not an error of send: the caller gets an
    // answer and has to look at `complete`.
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, 200);
    EXPECT_FALSE(answer->complete);
    EXPECT_FALSE(answer->over_limit); // cut short, not too long
    // read_json is where an incomplete answer turns into an error, so callers that go through it
    // need no check of their own.
    const auto user = read_json<SessionUser>(*answer);
    ASSERT_FALSE(user.has_value());
    EXPECT_EQ(error_text(user.error()), "unexpected answer from the server");
}

TEST_F(Transport, SuccessCutBeforeItsHeadersEndIsIncomplete) {
    // The empty line that ends the headers is missing when the connection closes. The status line
    // alone makes this an answer, and `complete` tells that it was broken off.
    TestServer server(testing::answer_each("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n", true));
    const auto answer = send(request(client_for(server), Method::Get, "/"));
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->complete);
}

TEST_F(Transport, SuccessBodyOverTheSizeLimitIsIncomplete) {
    TestServer server(testing::answer_each(http_response(200, std::string(2048, 'x'))));
    const auto answer = send(request(client_for(server), Method::Get, "/"), {.max_body = 1024});
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->complete);
    // What arrived before the limit was passed is dropped, so a caller that forgets `complete`
    // finds no partial data to use.
    EXPECT_TRUE(answer->body.empty());
}

class SuccessLimit : public Transport, public ::testing::WithParamInterface<std::tuple<Framing, std::size_t>> {};

// A success past its limit is read no further and says so, however it is
// framed, so that the caller can tell it from a body cut short.
TEST_P(SuccessLimit, SaysWhenTheBodyPassedIt) {
    // Has to match the sizes in the table below, which sit at this value, one byte past it and far
    // beyond it.
    constexpr std::size_t limit = 64 * 1024;
    const auto [framing, size] = GetParam();
    // Only the body builder is wanted here; the status of 200 makes its output a success.
    TestServer server(testing::answer_each(refusal_of_size(200, size, framing), /*close_after=*/true));
    const auto answer = send(request(client_for(server), Method::Get, "/"), {.max_body = limit});
    ASSERT_TRUE(answer.has_value());
    const bool within = size <= limit;
    // The two flags are opposites in this table because every body is sent whole. They are both
    // false when a body is cut short, as SuccessBodyStillArrivingAtTheLimitIsIncomplete shows.
    EXPECT_EQ(answer->complete, within);
    EXPECT_EQ(answer->over_limit, !within);
    EXPECT_EQ(answer->body.size(), within ? size : 0);
}

// 1 << 20 is 1 MiB, 16 chunks of 64 KiB, so the chunked case passes the limit with most of the
// body still to come. The other two sizes check the boundary itself.
INSTANTIATE_TEST_SUITE_P(
    Table, SuccessLimit,
    ::testing::Combine(::testing::Values(Framing::Announced, Framing::UntilClose, Framing::Chunked),
                       ::testing::Values(std::size_t{64 * 1024}, std::size_t{64 * 1024 + 1}, std::size_t{1} << 20)),
    [](const auto& info) {
        return framing_name(std::get<0>(info.param)) + "_" + std::to_string(std::get<1>(info.param));
    });

// A length announced past the limit is refused at the body's first bytes,
// without waiting for the rest: this server never sends it.
TEST_F(Transport, SuccessAnnouncedPastTheLimitIsNotRead) {
    // Announces 1 GiB and sends 4 bytes.
    TestServer server(testing::stall_after("HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\nRIFF"));
    // A client that waited for the rest would run into the 20 seconds and report a body cut short,
    // so over_limit tells the two apart without measuring time. The long limit also keeps a slow
    // machine from getting there first.
    const auto answer = send(request(client_for(server), Method::Get, "/"), {.time_limit = 20s, .max_body = 1024});
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->complete);
    EXPECT_TRUE(answer->over_limit) << "read until the time limit";
}

TEST_F(Transport, SuccessThatIsNotTheRecordIsUnexpected) {
    TestServer server(testing::answer_each(http_response(200, "<html>login</html>", {"Content-Type: text/html"})));
    const auto answer = send(request(client_for(server), Method::Get, "/api/auth/me"));
    // send judges by the status and the framing only, so a complete HTML page is a success to it.
    // That the content is not the record is found by read_json.
    ASSERT_TRUE(answer.has_value());
    const auto user = read_json<SessionUser>(*answer);
    ASSERT_FALSE(user.has_value());
    EXPECT_EQ(user.error(), unexpected_answer());
}

// Only the first line of each header block is a status line: a header or a
// trailer that happens to begin with "HTTP/" changes nothing.
struct StatusLineCase {
    const char* label;
    std::string response;
    std::uint16_t status;
    // The expected body when the status is in 200-299, the expected refusal message otherwise.
    std::string body_or_message;
};

void PrintTo(const StatusLineCase& c, std::ostream* os) { *os << c.label; }

class StatusLine : public Transport, public ::testing::WithParamInterface<StatusLineCase> {};

TEST_P(StatusLine, ComesFromTheFirstLineOfTheLastBlock) {
    const auto& c = GetParam();
    TestServer server(testing::answer_each(c.response, /*close_after=*/true));
    const auto answer = send(request(client_for(server), Method::Get, "/api/x"));
    // The same range that send uses to tell a success from a refusal, so each case is checked
    // against the right half of the result.
    if (c.status >= 200 && c.status <= 299) {
        ASSERT_TRUE(answer.has_value()) << error_text(answer.error());
        EXPECT_EQ(answer->status, c.status);
        EXPECT_EQ(wipe::as_text(answer->body), c.body_or_message);
    } else {
        ASSERT_FALSE(answer.has_value());
        EXPECT_EQ(answer.error(), server_error(c.status, c.body_or_message));
    }
}

// In each case a client that read every line starting with "HTTP/" as a status would take the
// wrong one: 204 instead of 500, 200 instead of 403, 500 instead of 200. The second case also
// needs the status of the later block to replace the interim 100. The third sends its misleading
// line after the body, when the status is long settled.
INSTANTIATE_TEST_SUITE_P(
    Headers, StatusLine,
    ::testing::Values(
        StatusLineCase{"header_named_like_a_version",
                       "HTTP/1.1 500 Error\r\nHTTP/x: 204 fine\r\nContent-Length: 18\r\n\r\n{\"message\":\"boom\"}",
                       500, "boom"},
        StatusLineCase{
            "after_an_interim_answer",
            "HTTP/1.1 100 Continue\r\nHTTP/x: 100 more\r\n\r\n"
            "HTTP/1.1 403 Forbidden\r\nHTTP/x: 200 fine\r\nContent-Length: 21\r\n\r\n{\"message\":\"Refused\"}",
            403, "Refused"},
        StatusLineCase{"trailer_named_like_a_version",
                       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTrailer: HTTP/x\r\n\r\n"
                       "4\r\npage\r\n0\r\nHTTP/x: 500 late\r\n\r\n",
                       200, "page"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- No answer ----------------------------------------------------------------

TEST_F(Transport, SilentServerIsUnreachableAtTheLimit) {
    TestServer server(testing::stay_silent());
    const auto answer = send(request(client_for(server), Method::Get, "/api/auth/me"), short_limit);
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(error_text(answer.error()), "could not reach the server");
    // The request did reach the server, and running out of time does not make the client send it
    // again.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(Transport, ConnectionRefusedIsUnreachable) {
    // Nothing listens on this port, so the connection attempt itself fails and no request is ever
    // written.
    const ApiClient client{"http://127.0.0.1:" + std::to_string(closed_port()), std::nullopt};
    const auto answer = send(request(client, Method::Get, "/api/auth/me"), short_limit);
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), unreachable());
}

TEST_F(Transport, ClosedWithoutAnswerIsUnreachable) {
    // The handler returns after reading one request, which ends the connection without a byte of
    // answer.
    TestServer server([](testing::Connection& connection) { connection.read_request(); });
    const auto answer = send(request(client_for(server), Method::Get, "/"), short_limit);
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), unreachable());
}

TEST_F(Transport, InterimAnswerAloneIsUnreachable) {
    // A 100 only announces that a final answer will follow. With none by the time limit there is
    // no status to report, so this counts as no answer at all.
    TestServer server(testing::stall_after("HTTP/1.1 100 Continue\r\n\r\n"));
    const auto answer = send(request(client_for(server), Method::Get, "/"), short_limit);
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), unreachable());
}

TEST_F(Transport, UnusableRequestAddressIsUnreachable) {
    // The space makes the host invalid, so libcurl rejects the address before any connection. The
    // result is the ordinary error for an unreachable server, not an exception.
    const auto prepared = request({"https://exa mple.com", std::nullopt}, Method::Get, "/api/auth/me");
    const auto answer = send(prepared, short_limit);
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), unreachable());
}

TEST_F(Transport, TokenThatWouldSplitTheHeaderIsNeverSent) {
    TestServer server(testing::answer_each(http_response(200, "{}")));
    // Covers both a full line ending and a bare line feed, since some servers accept either as the
    // end of a header.
    for (const char* token : {"abc\r\nX-Injected: 1", "abc\ndef"}) {
        const auto answer = send(request(client_for(server, token), Method::Get, "/api/auth/me"), short_limit);
        ASSERT_FALSE(answer.has_value());
        EXPECT_EQ(answer.error(), unreachable());
        // The error text must not repeat any part of the token, because it may be shown or logged.
        EXPECT_EQ(error_text(answer.error()).find("abc"), std::string::npos);
    }
    // Not even a connection was opened, so the token is checked before the transport starts and
    // not while the headers are written.
    EXPECT_EQ(server.accepted_connections(), 0u);
}

// ---- What the server sees ---------------------------------------------------------

TEST_F(Transport, GetCarriesTheFixedHeadersAndNoToken) {
    TestServer server(testing::answer_each(http_response(200, "{}")));
    ASSERT_TRUE(send(request(client_for(server), Method::Get, "/api/auth/me")).has_value());
    // The exception at() throws for an empty list fails the test with a message, where an index
    // would read out of bounds.
    const auto seen = server.requests().at(0);
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.target, "/api/auth/me");
    EXPECT_EQ(seen.version, "HTTP/1.1");
    // The version is part of the expected text, so this line changes together with the one the
    // client sends.
    EXPECT_EQ(seen.header("User-Agent"), "Inkwarden-Desktop/0.1.0");
    EXPECT_EQ(seen.header("Accept"), "*/*");
    EXPECT_EQ(seen.header("Host"), "127.0.0.1:" + std::to_string(server.port()));
    // Without Accept-Encoding the server has no reason to compress, so body limits and lengths
    // apply to the bytes as sent. The other names guard against headers libcurl adds by itself in
    // some requests.
    for (const char* absent : {"Authorization", "Accept-Encoding", "Content-Type", "Expect", "Content-Length"})
        EXPECT_FALSE(seen.header(absent).has_value()) << absent;
}

TEST_F(Transport, TokenIsSentAsBearer) {
    TestServer server(testing::answer_each(http_response(200, "{}")));
    ASSERT_TRUE(send(request(client_for(server, "tok-123"), Method::Get, "/api/library")).has_value());
    EXPECT_EQ(server.requests().at(0).header("Authorization"), "Bearer tok-123");
}

TEST_F(Transport, PostWithJsonBody) {
    TestServer server(testing::answer_each(http_response(200, "{}")));
    json::OrderedValue body;
    body["key"] = std::string(3000, 'k'); // large enough that libcurl would ask for 100-continue
    ASSERT_TRUE(
        send(with_json(request(client_for(server, "t"), Method::Post, "/api/devices/register"), body)).has_value());
    const auto seen = server.requests().at(0);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
    // The body has to be the compact writer's output byte for byte, not merely equivalent JSON.
    EXPECT_EQ(seen.body, json::write_compact(body));
    // With Expect, libcurl would hold the body back while waiting for an interim answer that this
    // server does not send.
    EXPECT_FALSE(seen.header("Expect").has_value());
    EXPECT_EQ(seen.header("Authorization"), "Bearer t");
}

TEST_F(Transport, PostWithoutBodySendsNoContentType) {
    TestServer server(testing::answer_each(http_response(200, "")));
    ASSERT_TRUE(send(request(client_for(server), Method::Post, "/api/auth/logout")).has_value());
    const auto seen = server.requests().at(0);
    EXPECT_EQ(seen.method, "POST");
    // The explicit zero tells the server that no body follows; without a length it could not tell
    // an empty POST from a broken one.
    EXPECT_EQ(seen.header("Content-Length"), "0");
    EXPECT_FALSE(seen.header("Content-Type").has_value());
    EXPECT_TRUE(seen.body.empty());
}

// ---- Connections ------------------------------------------------------------------

TEST_F(Transport, RequestsInARowShareOneConnection) {
    TestServer server(testing::answer_each(http_response(200, R"({"ok":true})")));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(send(request(client_for(server, "t"), Method::Get, "/api/x")).has_value());
    EXPECT_EQ(server.requests().size(), 3u);
    // Each send takes a handle and gives it back with its connection still open, so the second and
    // third request find it idle. This works only because each body was read to its end.
    EXPECT_EQ(server.accepted_connections(), 1u);
}

TEST_F(Transport, ConcurrentRequestsAllSucceed) {
    TestServer server(testing::answer_each(http_response(200, std::string(64 * 1024, 'p'))));
    // 6 threads with 5 requests each make 30 requests, all against one server.
    constexpr int threads = 6, per_thread = 5;
    // The workers only count; the checks run on the main thread after the joins. A failed request
    // shows up as a total below 30.
    std::atomic<int> succeeded{0};
    std::vector<std::thread> workers;
    // The thread number is captured by value, because the loop goes on changing `t` while earlier
    // workers run. Everything else is captured by reference and outlives the threads, which are
    // joined below.
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < per_thread; ++i) {
                const auto path = "/t" + std::to_string(t) + "/" + std::to_string(i);
                const auto answer = send(request(client_for(server), Method::Get, path));
                if (answer && answer->complete && answer->body.size() == 64 * 1024) ++succeeded;
            }
        });
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(succeeded, threads * per_thread);
    EXPECT_EQ(server.requests().size(), std::size_t{threads * per_thread});
    // No thread has more than one request under way, so six connections are enough if idle ones
    // are reused. Fewer is fine, since a thread may take a connection another has finished with.
    EXPECT_LE(server.accepted_connections(), std::size_t{threads});
}

// A connection the server closes after reading a POST, without a byte of
// answer: libcurl would send the request again on a fresh connection if the
// POST had gone out on a reused one.
TestServer::Handler answer_gets_and_drop_posts(std::string response) {
    // The handler outlives this function, so it owns the response instead of referring to the
    // parameter.
    return [response = std::move(response)](testing::Connection& connection) {
        while (auto seen = connection.read_request()) {
            // The request is read, and so recorded by the server, before the connection is
            // dropped. This is what lets the test count how often a POST was sent.
            if (seen->method != "GET" || !connection.write(response)) return;
        }
    };
}

// count_if returns a signed difference; the cast makes it comparable with the unsigned counts in
// the tests.
std::size_t count_method(const std::vector<testing::SeenRequest>& seen, std::string_view method) {
    return static_cast<std::size_t>(
        std::ranges::count_if(seen, [method](const auto& request) { return request.method == method; }));
}

TEST_F(Transport, PostIsSentOnceWhenTheConnectionDiesUnanswered) {
    TestServer server(answer_gets_and_drop_posts(http_response(200, "{}")));
    // A GET first, so that an idle connection to the server is there to reuse.
    ASSERT_TRUE(send(request(client_for(server, "t"), Method::Get, "/api/auth/me")).has_value());
    json::OrderedValue body;
    body["pdfId"] = "x";
    for (const auto method : {"open", "register"}) {
        const auto answer =
            send(with_json(request(client_for(server, "t"), Method::Post, std::string("/api/") + method), body));
        ASSERT_FALSE(answer.has_value()) << method;
        EXPECT_EQ(error_text(answer.error()), "could not reach the server");
        // A GET in between puts a reusable connection back in the pool.
        ASSERT_TRUE(send(request(client_for(server, "t"), Method::Get, "/api/auth/me")).has_value());
    }
    // Two passes with one POST each. A POST sent again on a fresh connection would be recorded
    // there as well and raise the count.
    EXPECT_EQ(count_method(server.requests(), "POST"), 2u);
}

// A seek sets the position it names, so a resend changes nothing: it goes
// out on the warm connection, and when that connection dies unanswered
// libcurl sends it again on a new one.
TEST_F(Transport, RepeatablePostUsesTheWarmConnection) {
    TestServer server(testing::answer_each(http_response(200, "{}")));
    // Prepared once and sent three times, so send must leave the prepared request as it was.
    const auto seek = as_repeatable(request(client_for(server, "t"), Method::Post, "/api/pdf/x/seek"));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(send(request(client_for(server, "t"), Method::Get, "/api/pdf/x/pages/1")).has_value());
        ASSERT_TRUE(send(seek).has_value());
    }
    EXPECT_EQ(count_method(server.requests(), "POST"), 3u);
    // Six requests over one connection: marking the POST as repeatable is what lets it take the
    // connection the GET before it left idle.
    EXPECT_EQ(server.accepted_connections(), 1u);
}

TEST_F(Transport, RepeatablePostIsResentWhenTheWarmConnectionDiesUnanswered) {
    // Each connection answers its first request; a POST arriving later on it
    // is dropped without a byte of answer.
    TestServer server([](testing::Connection& connection) {
        // `first` turns false in the loop's last part, after a request was answered, so it is true
        // only for the opening request of each connection. A resent POST opens a new connection
        // and is therefore answered there.
        for (bool first = true; auto seen = connection.read_request(); first = false) {
            if ((seen->method == "POST" && !first) || !connection.write(http_response(200, "{}"))) return;
        }
    });
    ASSERT_TRUE(send(request(client_for(server, "t"), Method::Get, "/api/auth/me")).has_value());
    const auto sought = send(as_repeatable(request(client_for(server, "t"), Method::Post, "/api/pdf/x/seek")));
    ASSERT_TRUE(sought.has_value());
    // The GET warms the first connection, the POST dies on it, and the resend is answered on the
    // second: two POSTs seen over two connections.
    EXPECT_EQ(count_method(server.requests(), "POST"), 2u);
    EXPECT_EQ(server.accepted_connections(), 2u);
}

TEST_F(Transport, PostsInARowSucceedAndGetsStillShareAConnection) {
    TestServer server(testing::answer_each(http_response(200, "{}")));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(send(request(client_for(server, "t"), Method::Post, "/api/pdf/x/seek")).has_value());
    // Read here instead of compared with a fixed number, because how many connections plain POSTs
    // use is not what this test settles.
    const auto connections_after_posts = server.accepted_connections();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(send(request(client_for(server, "t"), Method::Get, "/api/pdf/x/pages/1")).has_value());
    EXPECT_EQ(count_method(server.requests(), "POST"), 3u);
    // The three GETs may reuse a connection a POST left open or open one new one and share it, but
    // not open one each.
    EXPECT_LE(server.accepted_connections(), connections_after_posts + 1);
}

// ---- TLS -----------------------------------------------------------------------------

TEST_F(Transport, CertificateOutsideTheBuiltInRootsIsUnreachable) {
    TestServer server(testing::answer_each(http_response(200, "{}")),
                      testing::TlsFiles{INKWARDEN_UNTRUSTED_CERT, INKWARDEN_UNTRUSTED_KEY});
    // Tried by name and by address, so that neither form of host skips the check of the
    // certificate's authority.
    for (const char* host : {"localhost", "127.0.0.1"}) {
        const auto answer = send(request({server.origin(host), std::nullopt}, Method::Get, "/"));
        ASSERT_FALSE(answer.has_value()) << host;
        EXPECT_EQ(answer.error(), unreachable());
    }
    // The handshake fails before any HTTP is written, so the server never sees a request, nor
    // would it see a token.
    EXPECT_TRUE(server.requests().empty());
}

#ifdef INKWARDEN_TEST_CA_CERT
TEST_F(Transport, CertificateFromTheTestAuthorityIsTrusted) {
    TestServer server(testing::answer_each(http_response(200, R"({"ok":1})")),
                      testing::TlsFiles{INKWARDEN_TEST_CA_CERT, INKWARDEN_TEST_CA_KEY});
    // The certificate names both hosts, so each must pass the name check as well as the check of
    // its authority.
    for (const char* host : {"localhost", "127.0.0.1"}) {
        const auto answer = send(request({server.origin(host), "t"}, Method::Get, "/api/auth/me"));
        ASSERT_TRUE(answer.has_value()) << host << ": " << error_text(answer.error());
        EXPECT_EQ(wipe::as_text(answer->body), R"({"ok":1})");
    }
}

// The roots loaded ahead, as at start-up, on another thread while requests
// run: the test authority's server is reached and the untrusted one refused.
TEST_F(Transport, RootsLoadedAheadTrustTheBuiltInRootsAlone) {
    TestServer trusted(testing::answer_each(http_response(200, "{}")),
                       testing::TlsFiles{INKWARDEN_TEST_CA_CERT, INKWARDEN_TEST_CA_KEY});
    TestServer untrusted(testing::answer_each(http_response(200, "{}")),
                         testing::TlsFiles{INKWARDEN_UNTRUSTED_CERT, INKWARDEN_UNTRUSTED_KEY});
    // Started without waiting, so the request below may find the roots not loaded, half way or
    // ready. It has to succeed in each case.
    std::thread ahead(load_root_store);
    const auto reached = send(request({trusted.origin("localhost"), "t"}, Method::Get, "/api/auth/me"));
    // Joined before the first ASSERT: a failed ASSERT returns from the test, and destroying a
    // thread that is still joinable would end the whole process.
    ahead.join();
    load_root_store(); // again: nothing changes
    ASSERT_TRUE(reached.has_value()) << error_text(reached.error());
    // Sent after the roots are loaded twice, to show that loading ahead does not loosen the check
    // for other servers.
    const auto refused = send(request({untrusted.origin("localhost"), std::nullopt}, Method::Get, "/"));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), unreachable());
    EXPECT_TRUE(untrusted.requests().empty());
}

TEST_F(Transport, TlsRequestsInARowShareOneConnection) {
    TestServer server(testing::answer_each(http_response(200, "{}")),
                      testing::TlsFiles{INKWARDEN_TEST_CA_CERT, INKWARDEN_TEST_CA_KEY});
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(send(request({server.origin("localhost"), "t"}, Method::Get, "/api/x")).has_value());
    // Opening a connection costs a TLS handshake here, so sharing one saves more than it does for
    // plain HTTP.
    EXPECT_EQ(server.accepted_connections(), 1u);
}

// Requests that need a connection of their own, each sent through another
// libcurl handle (the ones it would reuse are held out of the pool), resume
// the TLS session of the first connection instead of a full handshake.
TEST_F(Transport, FreshTlsConnectionsResumeTheSessionOfAnEarlierOne) {
    TestServer server(testing::answer_each(http_response(200, "{}")),
                      testing::TlsFiles{INKWARDEN_TEST_CA_CERT, INKWARDEN_TEST_CA_KEY});
    const ApiClient client{server.origin("localhost"), "t"};
    // A full handshake, as there is no earlier session yet. It leaves behind the session that the
    // later connections are to resume.
    ASSERT_TRUE(send(request(client, Method::Get, "/api/auth/me")).has_value());
    EXPECT_EQ(server.resumed_sessions(), 0u);

    constexpr std::size_t posts = 4;
    std::vector<std::unique_ptr<EasyHandleLease>> held;
    for (std::size_t i = 0; i < posts; ++i) {
        // A lease keeps its handle out of the pool until `held` is destroyed at the end of the
        // test. In pass i there are i + 1 leases, so send has to find yet another handle each
        // time.
        held.push_back(std::make_unique<EasyHandleLease>());
        ASSERT_TRUE(send(request(client, Method::Post, "/api/pdf/x/open")).has_value());
    }
    // One connection for the GET and one for each of the 4 POSTs make 5, and all but the first
    // resume: 4. A session kept per handle instead of shared between them would fail the second
    // check.
    EXPECT_EQ(server.accepted_connections(), 1 + posts);
    EXPECT_EQ(server.resumed_sessions(), posts);
}

TEST_F(Transport, TlsCertificateForAnotherNameIsUnreachable) {
    // The test certificate names localhost, 127.0.0.1 and ::1 only.
    TestServer server(testing::answer_each(http_response(200, "{}")),
                      testing::TlsFiles{INKWARDEN_TEST_CA_CERT, INKWARDEN_TEST_CA_KEY});
    // The authority is the trusted one, so the certificate can only be refused for the name. This
    // shows that both checks are made, not the authority's alone.
    const auto answer = send(request({server.origin("127.0.0.2"), std::nullopt}, Method::Get, "/"));
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), unreachable());
}
#endif

// ---- Proxies ---------------------------------------------------------------------------

class ProxyVariable : public Transport, public ::testing::WithParamInterface<const char*> {};

TEST_P(ProxyVariable, CarriesPlainRequests) {
    // The two bodies differ, so the answer itself tells which server it came from.
    TestServer origin(testing::answer_each(http_response(200, R"({"via":"origin"})")));
    TestServer proxy(testing::proxy(http_response(200, R"({"via":"proxy"})")));
    // Set only now because the proxy's port is known once it runs. The last argument replaces a
    // value that is already there.
    setenv(GetParam(), proxy.origin().c_str(), 1);

    const auto answer = send(request(client_for(origin, "t"), Method::Get, "/api/library"));
    ASSERT_TRUE(answer.has_value()) << error_text(answer.error());
    EXPECT_EQ(wipe::as_text(answer->body), R"({"via":"proxy"})");
    const auto seen = proxy.requests().at(0);
    // A proxy gets the full address as the target, where a server gets only the path, because the
    // proxy has to learn from it where to connect.
    EXPECT_EQ(seen.target, origin.origin() + "/api/library");
    EXPECT_EQ(seen.header("Authorization"), "Bearer t");
    EXPECT_TRUE(origin.requests().empty());
}

// libcurl by itself reads only the lower-case http_proxy, so the upper-case name works only
// because the client picks the proxy from the environment itself.
INSTANTIATE_TEST_SUITE_P(Names, ProxyVariable, ::testing::Values("HTTP_PROXY", "http_proxy", "ALL_PROXY", "all_proxy"));

TEST_F(Transport, NoProxyBypassesTheProxy) {
    TestServer origin(testing::answer_each(http_response(200, R"({"via":"origin"})")));
    TestServer proxy(testing::proxy(http_response(200, R"({"via":"proxy"})")));
    for (const char* name : {"NO_PROXY", "no_proxy"}) {
        setenv("HTTP_PROXY", proxy.origin().c_str(), 1);
        // The matching host is the second entry, so the whole list has to be read and not just its
        // start.
        setenv(name, "example.com,127.0.0.1", 1);
        const auto answer = send(request(client_for(origin), Method::Get, "/"));
        ASSERT_TRUE(answer.has_value()) << name;
        EXPECT_EQ(wipe::as_text(answer->body), R"({"via":"origin"})") << name;
        // Otherwise the first name would still be set in the second pass and hide a failure to
        // read the other.
        unsetenv(name);
    }
    EXPECT_TRUE(proxy.requests().empty());
}

TEST_F(Transport, ProxyThatCannotBeReachedIsUnreachable) {
    TestServer origin(testing::answer_each(http_response(200, "{}")));
    setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(closed_port())).c_str(), 1);
    const auto answer = send(request(client_for(origin), Method::Get, "/"));
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), unreachable());
    // A proxy that is down must not lead to a direct connection, which would go round the setting
    // without a word.
    EXPECT_TRUE(origin.requests().empty());
}

TEST_F(Transport, HttpsProxyThatNeverRelaysIsUnreachable) {
    // The proxy's own 200 to CONNECT must never pass for the server's answer.
    TestServer proxy([](testing::Connection& connection) {
        // Accepts the tunnel and then stays silent, so the TLS handshake inside it never finishes
        // and the time limit ends the request.
        if (connection.read_request() && connection.write("HTTP/1.1 200 Connection established\r\n\r\n"))
            connection.wait_until_closed();
    });
    setenv("HTTPS_PROXY", proxy.origin().c_str(), 1);
    // Nothing has to listen on port 1, because the proxy never tries to connect there.
    const auto answer = send(request({"https://localhost:1", std::nullopt}, Method::Get, "/"), short_limit);
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), unreachable());
    EXPECT_EQ(proxy.requests().at(0).method, "CONNECT");
}

#ifdef INKWARDEN_TEST_CA_CERT
class HttpsProxyVariable : public Transport, public ::testing::WithParamInterface<const char*> {};

TEST_P(HttpsProxyVariable, TunnelsTlsRequests) {
    TestServer origin(testing::answer_each(http_response(200, R"({"via":"origin"})")),
                      testing::TlsFiles{INKWARDEN_TEST_CA_CERT, INKWARDEN_TEST_CA_KEY});
    // The 500 is for anything but a tunnel: a client that sent the request to the proxy openly
    // would get it as a refusal and fail the test.
    TestServer proxy(testing::proxy(http_response(500, "")));
    setenv(GetParam(), proxy.origin().c_str(), 1);
    setenv("HTTP_PROXY", "http://127.0.0.1:1", 1); // for plain http only

    const auto answer = send(request({origin.origin("localhost"), "t"}, Method::Get, "/api/auth/me"));
    ASSERT_TRUE(answer.has_value()) << error_text(answer.error());
    EXPECT_EQ(wipe::as_text(answer->body), R"({"via":"origin"})");
    const auto tunnel = proxy.requests().at(0);
    EXPECT_EQ(tunnel.method, "CONNECT");
    // The tunnel is asked for by host name and port only, so the proxy learns neither the path nor
    // the token.
    EXPECT_EQ(tunnel.target, "localhost:" + std::to_string(origin.port()));
    EXPECT_FALSE(tunnel.header("Authorization").has_value()); // the token travels inside the tunnel only
    EXPECT_EQ(origin.requests().at(0).header("Authorization"), "Bearer t");
}

INSTANTIATE_TEST_SUITE_P(Names, HttpsProxyVariable, ::testing::Values("HTTPS_PROXY", "https_proxy", "ALL_PROXY"));
#endif

// ---- Proxy settings from the environment ---------------------------------------------

struct ProxyCase {
    const char* label;
    // Stands in for the process environment, so a case states everything it depends on.
    std::map<std::string, std::string> environment;
    const char* scheme;
    // The chosen proxy first, then the list of hosts that bypass it; empty text means there is
    // none.
    ProxySettings expected;
};

void PrintTo(const ProxyCase& c, std::ostream* os) { *os << c.label; }

// Not derived from Transport: the lookup is passed in, so the real environment is neither read nor
// changed.
class ProxySelection : public ::testing::TestWithParam<ProxyCase> {};

TEST_P(ProxySelection, FollowsTheVariables) {
    const auto& c = GetParam();
    // A variable that is not set gives no value, while one set to empty text gives an empty
    // string. The selection sees the difference and has to treat both as unset.
    const auto settings = proxy_settings(c.scheme, [&](const char* name) -> std::optional<std::string> {
        const auto found = c.environment.find(name);
        return found == c.environment.end() ? std::nullopt : std::optional(found->second);
    });
    EXPECT_EQ(settings.proxy, c.expected.proxy);
    EXPECT_EQ(settings.no_proxy, c.expected.no_proxy);
}

// The lower-case name for the scheme is asked first, then its upper-case form, then the ALL_PROXY
// names. With https_proxy empty and HTTPS_PROXY "b", the empty one is passed over and "b" is used.
// A scheme's own variable wins over all_proxy even when only the latter is in lower case. The
// bypass list is passed on as it stands, "*" included, even when no proxy is set.
INSTANTIATE_TEST_SUITE_P(
    Environments, ProxySelection,
    ::testing::Values(
        ProxyCase{"nothing_set", {}, "https", {"", ""}},
        ProxyCase{"lower_case_first", {{"https_proxy", "a"}, {"HTTPS_PROXY", "b"}}, "https", {"a", ""}},
        ProxyCase{"upper_case_http", {{"HTTP_PROXY", "b"}}, "http", {"b", ""}},
        ProxyCase{"http_variable_not_for_https", {{"http_proxy", "a"}}, "https", {"", ""}},
        ProxyCase{"https_variable_not_for_http", {{"HTTPS_PROXY", "a"}}, "http", {"", ""}},
        ProxyCase{"all_proxy_as_fallback", {{"ALL_PROXY", "c"}}, "https", {"c", ""}},
        ProxyCase{"scheme_variable_before_all", {{"all_proxy", "c"}, {"HTTPS_PROXY", "b"}}, "https", {"b", ""}},
        ProxyCase{"empty_value_is_unset", {{"https_proxy", ""}, {"HTTPS_PROXY", "b"}}, "https", {"b", ""}},
        ProxyCase{"no_proxy_lower_first", {{"no_proxy", "x"}, {"NO_PROXY", "y"}}, "http", {"", "x"}},
        ProxyCase{"no_proxy_upper", {{"NO_PROXY", "*"}}, "http", {"", "*"}}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace inkwarden::client
