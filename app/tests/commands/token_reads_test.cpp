// How the document commands use the token store: every command that talks
// to the server reads the token afresh, and none waits on the store (which
// may be waiting on the keyring's unlock prompt) while holding the lock.
#include "documents_harness.hpp"

namespace inkwarden::documents_test {
namespace {

struct ServerCall {
    const char* name;
    std::string args;
};

Reply reading_and_listing_server(const SeenRequest& request) {
    if (request.target.starts_with("/api/library"))
        return json_reply(200, R"({"items":[],"meta":{"page":1,"limit":20,"total":0,"totalPages":0}})");
    return reading_server(request);
}

TEST(TokenReads, EveryServerCommandReadsTheTokenAfreshAndSendsIt) {
    DocumentServer server(reading_and_listing_server);
    Harness harness(server.address());
    ASSERT_EQ(harness.open(doc_a).kind, Answer::Kind::Json);

    const std::vector<ServerCall> calls = {
        {"library", R"({"page":1})"},
        {"open_pdf", R"({"pdfId":")" + std::string(doc_b) + R"("})"},
        {"get_page", Harness::page_args(2)},
        {"seek", R"({"page":4})"},
    };
    int round = 0;
    for (const auto& call : calls) {
        SCOPED_TRACE(call.name);
        const std::string token = "token-" + std::to_string(++round);
        harness.context().services.tokens.store(token);
        const auto reads = harness.tokens().reads();
        const auto requests = server.requests().size();

        const auto answer = harness.call(call.name, call.args);

        EXPECT_NE(answer.kind, Answer::Kind::Failure) << answer.text;
        EXPECT_EQ(harness.tokens().reads(), reads + 1);
        const auto seen = server.requests();
        ASSERT_EQ(seen.size(), requests + 1);
        EXPECT_EQ(seen.back().header("Authorization"), "Bearer " + token);
    }
}

TEST(TokenReads, ACachedPageStillReadsTheToken) {
    DocumentServer server(10, 2);
    Harness harness(server.address());
    ASSERT_EQ(harness.open(doc_a).kind, Answer::Kind::Json);
    ASSERT_EQ(outcome(harness.page(1, true)), "page 1 at 1");
    const auto reads = harness.tokens().reads();
    EXPECT_EQ(outcome(harness.page(1, true)), "page 1 at 1");
    EXPECT_EQ(harness.tokens().reads(), reads + 1);
}

// The first token read after the document is open waits, as a read waits on
// an unanswered unlock prompt; the calls listed must answer meanwhile.
TEST(TokenReads, AnOpenWaitingOnTheTokenHoldsNoLock) {
    DocumentServer server(10, 2);
    Harness harness(server.address());
    ASSERT_EQ(harness.open(doc_a).kind, Answer::Kind::Json);

    Signal read_waits, release_read;
    RaiseOnExit release(release_read);
    std::atomic<bool> waited{false};
    harness.tokens().before_read([&] {
        if (waited.exchange(true)) return;
        read_waits.raise();
        release_read.wait();
    });

    auto opening = harness.start("open_pdf", R"({"pdfId":")" + std::string(doc_b) + R"("})");
    read_waits.wait();
    // A correct program answers these at once, however long the read waits;
    // the limit only keeps a faulty one from hanging the test.
    auto pending_link = harness.start("take_pending_link", "{}");
    EXPECT_EQ(pending_link.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    auto closing = harness.start("close_session", "{}");
    EXPECT_EQ(closing.wait_for(std::chrono::seconds(5)), std::future_status::ready);

    release_read.raise();
    EXPECT_EQ(opening.get().kind, Answer::Kind::Json);
    EXPECT_EQ(closing.get().text, "null");
    EXPECT_EQ(pending_link.get().text, "null");
    EXPECT_EQ(outcome(harness.page(1, true)), "page 1 at 1"); // the new document is open
    EXPECT_EQ(query_value(server.requests().back().target, "deviceId"), device_id);
    EXPECT_NE(server.requests().back().target.find(doc_b), std::string::npos);
}

} // namespace
} // namespace inkwarden::documents_test
