// Behaviour across endpoints: the rate limit, the request log, HTTPS, a
// distant and a slow link, and many clients at once.

#include "server_fixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace devserver::testing {
namespace {

// Counts refusals rather than saying which request is refused, because the bucket refills by real
// time while the loop runs: at two a second a token comes back every 500 ms, so a slow machine
// lets more requests through.
TEST(RateLimit, RefusesPastTheLimitPerTokenWith429) {
    TempDir dir;
    Options options = test_options();
    options.rate_limit = 2;
    RunningServer server(options, make_test_library(dir.path()).library);
    httplib::Client client = server.client();
    // The sign-in spends one of the address's two requests; the second is
    // kept for the sign-in below.
    const std::string token = login(client, "demo@inkwarden.test", "inkwarden-demo");

    int refused = 0;
    for (int i = 0; i < 20; ++i) {
        const auto last = client.Get("/api/auth/me", bearer(token));
        // An empty result has no status to read, so the test ends here when the server gave no
        // answer at all.
        ASSERT_TRUE(last);
        if (last->status == 429) {
            ++refused;
            // A refusal keeps the JSON message shape of other API errors, and Retry-After gives
            // the pause in whole seconds.
            EXPECT_EQ(json_of(last), (Json{{"message", "Too many requests, please slow down"}}));
            EXPECT_EQ(last->get_header_value("Retry-After"), "1");
        } else {
            EXPECT_EQ(last->status, 200);
        }
    }
    // A bucket of two, refilled two a second: twenty requests cannot all pass.
    EXPECT_GE(refused, 1);

    // Each token has a bucket of its own: a fresh sign-in's first request passes.
    const std::string fresh = login(client, "other@inkwarden.test", "other-password");
    EXPECT_EQ(client.Get("/api/auth/me", bearer(fresh))->status, 200);
}

TEST(RateLimit, ZeroTurnsItOff) {
    TempDir dir;
    RunningServer server(test_options(), make_test_library(dir.path()).library);
    httplib::Client client = server.client();
    const std::string token = login(client, "demo@inkwarden.test", "inkwarden-demo");
    // Two hundred requests in a row would drain a small bucket many times over. ASSERT ends the
    // loop at the first refusal instead of reporting each one.
    for (int i = 0; i < 200; ++i) ASSERT_EQ(client.Get("/api/auth/me", bearer(token))->status, 200);
}

// The scale is the one query value expected in the log; the session id from the same query must
// stay out. The status of the page request is not checked, since only its log line matters here.
TEST(RequestLog, ShowsTheScaleAPageWasAskedAt) {
    TempDir dir;
    const TestLibrary t = make_test_library(dir.path());
    RunningServer server(test_options(), t.library);
    httplib::Client client = server.client();
    const std::string token = login(client, "demo@inkwarden.test", "inkwarden-demo");
    client.Get("/api/pdf/00000000-0000-0000-0000-000000000000/pages/1?sessionId=secret-session&scale=1.5",
               bearer(token));
    // The client keeps its connection open between requests. Closing it first lets the worker
    // serving it finish, and stopping the server then makes the log complete.
    client.stop();
    server.stop();

    const auto lines = server.log_lines();
    // One line for the sign-in and one for the page.
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    const auto page = std::ranges::find_if(lines, [](const std::string& l) { return l.find("/pages/") != l.npos; });
    ASSERT_NE(page, lines.end());
    // The space that ends the expected prefix matters: it shows that the path is followed at once
    // by the next field, with no query in between.
    EXPECT_TRUE(page->starts_with("GET /api/pdf/00000000-0000-0000-0000-000000000000/pages/1 ")) << *page;
    EXPECT_TRUE(page->ends_with("ms scale=1.5")) << *page;
    EXPECT_EQ(page->find("secret-session"), std::string::npos) << *page;
}

TEST(RequestLog, OneLinePerRequestWithoutQueryOrSecrets) {
    TempDir dir;
    const TestLibrary t = make_test_library(dir.path());
    RunningServer server(test_options(), t.library);
    httplib::Client client = server.client();
    const std::string token = login(client, "demo@inkwarden.test", "inkwarden-demo");
    // Has the 43-character length of a real state value, which is what 32 bytes give in base64url
    // without padding. A long run of one letter is also easy to find if it leaks into a line.
    const std::string state(43, 'S');
    client.Get("/api/library?page=1", bearer(token));
    client.Get("/login?desktop=1&state=" + state);
    // The same state now travels in a form body, next to a password, so the checks below cover
    // bodies as well as queries. In the body %40 stands for the @ of the address.
    client.Post("/login", "desktop=1&state=" + state + "&email=demo%40inkwarden.test&password=inkwarden-demo",
                "application/x-www-form-urlencoded");
    client.Get("/api/auth/me", bearer(token));
    // %0A decodes to a line feed. Written as it is, it would split the log entry in two; the log
    // is expected to show a question mark in its place.
    client.Get("/api/p%0Ath", bearer(token));
    // The logger runs after the answer is sent; stopping waits for it.
    client.stop();
    server.stop();

    const auto lines = server.log_lines();
    // The sign-in made by login() counts too: one request there and five here.
    ASSERT_EQ(lines.size(), 6u) << ::testing::PrintToString(lines);
    // Each request may be served by another worker, so the order may vary.
    std::vector<std::string> heads;
    // Cuts the last word, the duration, which differs from run to run: "GET /api/library 200 3ms"
    // becomes "GET /api/library 200". This works because none of these requests asks for a scale,
    // which would come after the duration.
    for (const std::string& line : lines) heads.push_back(line.substr(0, line.rfind(' ')));
    std::sort(heads.begin(), heads.end());
    // The list is in byte order, as the sort leaves it, so a new request has to be entered at its
    // sorted place.
    EXPECT_EQ(heads, (std::vector<std::string>{"GET /api/auth/me 200", "GET /api/library 200", "GET /api/p?th 404",
                                               "GET /login 200", "POST /api/auth/login 200", "POST /login 302"}));
    for (const std::string& line : lines) {
        EXPECT_TRUE(line.ends_with("ms")) << line;
        // Looks for "?page" and not for a bare question mark, because the line for the path with
        // the line feed rightly contains one.
        EXPECT_EQ(line.find('?' + std::string("page")), std::string::npos) << line;
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        EXPECT_EQ(line.find(state), std::string::npos) << line;
        EXPECT_EQ(line.find("inkwarden-demo"), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
}

TEST(Https, ServesTheApiOverTls) {
    TempDir dir;
    Options options = test_options();
    options.tls_cert = dir.path() / "cert.pem";
    options.tls_key = dir.path() / "key.pem";
    // The files must exist before the server is created, since creation fails when the certificate
    // cannot be read.
    write_self_signed_certificate(options.tls_cert, options.tls_key);
    RunningServer server(options, make_test_library(dir.path()).library);

    httplib::SSLClient client("127.0.0.1", server.port());
    // The certificate is signed by its own key, so no trust store knows it and a verifying client
    // would refuse the connection.
    client.enable_server_certificate_verification(false);
    const auto result = client.Post("/api/auth/login",
                                    R"({"client":"desktop","email":"demo@inkwarden.test","password":"inkwarden-demo"})",
                                    "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_TRUE(json_of(result)["token"].is_string());

    httplib::Client plain("127.0.0.1", server.port());
    // Plain HTTP sent to the TLS port must end without any response, not with an error status: the
    // result itself is false.
    EXPECT_FALSE(plain.Get("/api/auth/me"));
}

// --latency: every answer waits a round trip, and a new connection waits one
// more for TCP and, over TLS, another for the handshake. Only lower bounds
// are checked: a loaded machine may add to them, never take away.
TEST(Latency, DelaysEveryAnswerAndNewConnectionsMore) {
    using Clock = std::chrono::steady_clock;
    constexpr auto latency = std::chrono::milliseconds(120);
    TempDir dir;
    const auto library = make_test_library(dir.path()).library;
    // Takes the request as a callable so that the clock starts before the connection is opened.
    // Without a token the answer is 401, which needs no sign-in first. EXPECT is used because
    // ASSERT can only return from a function without a value.
    const auto elapsed = [](auto&& request) {
        const auto start = Clock::now();
        const auto result = request();
        EXPECT_TRUE(result);
        if (result) {
            EXPECT_EQ(result->status, 401);
        }
        return Clock::now() - start;
    };
    for (const bool tls : {false, true}) {
        Options options = test_options();
        options.latency_ms = latency.count();
        if (tls) {
            options.tls_cert = dir.path() / "cert.pem";
            options.tls_key = dir.path() / "key.pem";
            write_self_signed_certificate(options.tls_cert, options.tls_key);
        }
        RunningServer server(options, library);
        // SSLClient derives from ClientImpl, so one pointer serves both rounds and the timing code
        // below is the same for each.
        std::unique_ptr<httplib::ClientImpl> client;
        if (tls) {
            auto secure = std::make_unique<httplib::SSLClient>("127.0.0.1", server.port());
            secure->enable_server_certificate_verification(false);
            client = std::move(secure);
        } else {
            client = std::make_unique<httplib::ClientImpl>("127.0.0.1", server.port());
        }
        // The second request has to reuse the first one's connection; otherwise it would pay for
        // connecting again and no longer measure the answer delay alone.
        client->set_keep_alive(true);
        const auto first = elapsed([&] { return client->Get("/api/auth/me"); });
        const auto second = elapsed([&] { return client->Get("/api/auth/me"); });
        // With 120 ms, the first answer takes at least 240 ms over HTTP (connection and answer)
        // and 360 ms over HTTPS (connection, handshake and answer). The second needs only its own
        // 120 ms.
        EXPECT_GE(first, latency * (tls ? 3 : 2)) << (tls ? "https" : "http");
        EXPECT_GE(second, latency) << (tls ? "https" : "http");
    }
}

// --rate: answers share one link. Two answers asked for at once on two
// connections take both their sizes over the rate before the second is in.
TEST(Rate, AnswersShareOneLink) {
    using Clock = std::chrono::steady_clock;
    TempDir dir;
    Options options = test_options();
    options.rate_kbit = 8; // a byte a millisecond
    RunningServer server(options, make_test_library(dir.path()).library);
    const auto start = Clock::now();
    // Each thread writes its own element, so no lock is needed; the join makes the other thread's
    // value readable here. A request that fails leaves its zero, which the assertions below catch.
    std::size_t bytes[2] = {};
    std::thread other([&] {
        httplib::Client client("127.0.0.1", server.port());
        if (const auto result = client.Get("/api/auth/me")) bytes[0] = result->body.size();
    });
    httplib::Client client("127.0.0.1", server.port());
    if (const auto result = client.Get("/api/auth/me")) bytes[1] = result->body.size();
    other.join();
    const auto elapsed = Clock::now() - start;
    ASSERT_GT(bytes[0], 0u);
    ASSERT_GT(bytes[1], 0u);
    // Two bodies of 40 bytes, for example, need at least 80 ms on a shared link, while a link for
    // each connection could finish in about 40.
    EXPECT_GE(elapsed, std::chrono::milliseconds(bytes[0] + bytes[1]));
}

TEST(Https, UnreadableCertificateIsAnError) {
    TempDir dir;
    Options options = test_options();
    options.tls_cert = dir.path() / "missing.pem";
    options.tls_key = dir.path() / "missing-key.pem";
    // Calls create directly, because RunningServer would turn the returned error into an
    // exception.
    const auto server = DevServer::create(options, {}, nullptr);
    ASSERT_FALSE(server);
    // The key's name, missing-key.pem, does not contain "missing.pem", so a match means that the
    // certificate is the file named.
    EXPECT_NE(server.error().find("missing.pem"), std::string::npos);
}

// Several readers at once: each answer must be whole and right for its
// caller, whatever the interleaving.
TEST(Concurrency, ParallelReadersGetTheirOwnAnswers) {
    TempDir dir;
    const TestLibrary t = make_test_library(dir.path());
    RunningServer server(test_options(), t.library);

    // Readers only count their failures here, and the test thread checks the sum once they have
    // all ended.
    std::atomic<int> failures{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        // The number r is copied because the loop changes it while the threads run. The rest is
        // captured by reference, which holds because the readers are joined before those objects
        // go away.
        readers.emplace_back([&, r] {
            httplib::Client client = server.client();
            // Even readers are one user and odd readers the other, so an answer meant for the
            // other user shows up as a wrong address. Readers of the same user still have a token
            // and a device each.
            const std::string email = r % 2 == 0 ? "demo@inkwarden.test" : "other@inkwarden.test";
            const std::string token = login(client, email, r % 2 == 0 ? "inkwarden-demo" : "other-password");
            const std::string device = register_device(client, token);
            const Json opened = json_of(client.Post("/api/pdf/" + t.pages_id + "/open", bearer(token),
                                                    Json{{"deviceId", device}}.dump(), "application/json"));
            // Reading a missing key from a const JSON object is undefined, so a failed open is
            // counted and the reader gives up.
            if (!opened.contains("sessionId")) {
                ++failures;
                return;
            }
            const std::string session = opened["sessionId"];
            for (unsigned page = 1; page <= 10; ++page) {
                // Alternating scales mix renders of different sizes among the parallel requests.
                const char* scale = page % 2 == 0 ? "1" : "1.5";
                const auto result =
                    client.Get("/api/pdf/" + t.pages_id + "/pages/" + std::to_string(page) + "?deviceId=" + device +
                                   "&sessionId=" + session + "&scale=" + scale + "&focus=true",
                               bearer(token));
                // A body without a readable WebP header gives a width of 0 and counts as a
                // failure, even with status 200.
                if (!result || result->status != 200 || webp_size(result->body).first == 0) ++failures;
                const auto me = client.Get("/api/auth/me", bearer(token));
                if (!me || json_of(me)["email"] != email) ++failures;
            }
        });
    }
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(Errors, OversizedAndDeeplyNestedBodiesAreRefused) {
    TempDir dir;
    RunningServer server(test_options(), make_test_library(dir.path()).library);
    httplib::Client client = server.client();
    // 2 MiB of blanks: the body is refused for its size, whatever it contains.
    const auto huge = client.Post("/api/auth/login", std::string(2u << 20, ' '), "application/json");
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->status, 413);
    EXPECT_EQ(json_of(huge), (Json{{"message", "Request body too large"}}));

    // Both bodies are smaller than the one above, so they get past the size check. The first never
    // closes its brackets; the second is balanced, well-formed JSON 200,000 levels deep. Code that
    // called itself once per level could run out of stack on either.
    for (const std::string& body : {std::string(500000, '['), std::string(200000, '[') + std::string(200000, ']')}) {
        const auto nested = client.Post("/api/auth/login", body, "application/json");
        ASSERT_TRUE(nested);
        EXPECT_EQ(nested->status, 400);
        EXPECT_TRUE(json_of(nested)["message"].is_string());
    }
    // Still serving.
    EXPECT_EQ(login(client, "demo@inkwarden.test", "inkwarden-demo").size(), 43u);
}

// Outside the API an unknown path gets a plain line of text, not the JSON message object.
TEST(Errors, NonApiPathsAnswerPlainText) {
    TempDir dir;
    RunningServer server(test_options(), make_test_library(dir.path()).library);
    httplib::Client client = server.client();
    const auto result = client.Get("/nothing");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 404);
    EXPECT_EQ(result->body, "Not found\n");
}

} // namespace
} // namespace devserver::testing
