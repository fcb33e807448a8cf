// The session lock across server requests: calls that need the session wait
// for the one in flight and then see what it left; calls that do not need it
// never wait.
#include "documents_harness.hpp"

namespace inkwarden::documents_test {
namespace {

// What the server saw and did, in order.
class EventLog {
public:
    void add(std::string event) {
        std::lock_guard guard(mutex_);
        events_.push_back(std::move(event));
    }
    std::vector<std::string> events() const {
        std::lock_guard guard(mutex_);
        return events_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};

// Gives calls just started the chance to run ahead of the one in flight. A
// correct program makes them wait however long this is; a faulty one shows
// itself in the order the server records. Nothing is judged by the time.
void let_waiters_queue(const Signal& fault_shows) { fault_shows.wait_for(std::chrono::milliseconds(200)); }

// Answers like reading_server, but holds every page request until `release`
// is raised; `arrived` is raised when one comes in.
struct HeldPages {
    Signal arrived, release;

    Reply answer(const SeenRequest& r) {
        if (is_page_request(r)) {
            arrived.raise();
            release.wait();
        }
        return reading_server(r);
    }
};

bool answered(std::future<Answer>& answer) {
    return answer.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
}

TEST(SessionLock, TwoOpensAreServedOneAfterTheOther) {
    EventLog log;
    Signal first_arrived, second_arrived, release_first;
    DocumentServer server([&](const SeenRequest& r) {
        if (!is_open_request(r)) return reading_server(r);
        const bool first = r.target.find(doc_a) != std::string::npos;
        log.add(first ? "open a" : "open b");
        (first ? first_arrived : second_arrived).raise();
        if (first) release_first.wait();
        log.add(first ? "answer a" : "answer b");
        return reading_server(r);
    });
    RaiseOnExit release(release_first);
    Harness harness(server.address());

    auto a = harness.start("open_pdf", R"({"pdfId":")" + std::string(doc_a) + R"("})");
    first_arrived.wait();
    auto b = harness.start("open_pdf", R"({"pdfId":")" + std::string(doc_b) + R"("})");
    let_waiters_queue(second_arrived);
    release_first.raise();

    ASSERT_TRUE(answered(a));
    ASSERT_TRUE(answered(b));
    EXPECT_EQ(a.get().kind, Answer::Kind::Json);
    EXPECT_EQ(b.get().kind, Answer::Kind::Json);
    EXPECT_EQ(log.events(), (std::vector<std::string>{"open a", "answer a", "open b", "answer b"}));
    // The second open ended the first one's session.
    EXPECT_EQ(outcome(harness.page(1, true)), "page 1 at 1");
    EXPECT_NE(server.requests().back().target.find(doc_b), std::string::npos);
}

TEST(SessionLock, WaitingFetchesSeeTheStateTheFirstLeft) {
    EventLog log;
    Signal page3_arrived, page5_arrived, release_page3;
    DocumentServer server([&](const SeenRequest& r) {
        if (!is_page_request(r)) return reading_server(r);
        const auto page = requested_page(r);
        log.add("page " + std::to_string(page));
        if (page == 5) page5_arrived.raise();
        if (page == 3) {
            page3_arrived.raise();
            release_page3.wait();
        }
        log.add("answer " + std::to_string(page));
        return reading_server(r);
    });
    RaiseOnExit release(release_page3);
    Harness harness(server.address());
    ASSERT_EQ(harness.open(doc_a).kind, Answer::Kind::Json); // 10 pages, window 2

    auto focus3 = harness.start("get_page", Harness::page_args(3, true));
    page3_arrived.wait();
    // Behind it: the same page, and a page too far from page 1 but not from 3.
    auto again3 = harness.start("get_page", Harness::page_args(3, false));
    auto ahead5 = harness.start("get_page", Harness::page_args(5, false));
    let_waiters_queue(page5_arrived);
    release_page3.raise();

    ASSERT_TRUE(answered(focus3));
    ASSERT_TRUE(answered(again3));
    ASSERT_TRUE(answered(ahead5));
    EXPECT_EQ(outcome(focus3.get()), "page 3 at 1");
    EXPECT_EQ(outcome(again3.get()), "page 3 at 1"); // from the cache the first one filled
    EXPECT_EQ(outcome(ahead5.get()), "page 5 at 1"); // near the page the first one moved to
    EXPECT_EQ(log.events(), (std::vector<std::string>{"page 3", "answer 3", "page 5", "answer 5"}));
}

TEST(SessionLock, CloseWaitsForThePageInFlight) {
    HeldPages held;
    DocumentServer server([&](const SeenRequest& r) { return held.answer(r); });
    RaiseOnExit release(held.release);
    Harness harness(server.address());
    ASSERT_EQ(harness.open(doc_a).kind, Answer::Kind::Json);

    auto fetch = harness.start("get_page", Harness::page_args(2, true));
    held.arrived.wait();
    auto close = harness.start("close_session", "{}");
    Signal never;
    let_waiters_queue(never);
    held.release.raise();

    ASSERT_TRUE(answered(fetch));
    ASSERT_TRUE(answered(close));
    EXPECT_EQ(outcome(fetch.get()), "page 2 at 1");
    EXPECT_EQ(outcome(close.get()), "null");
    EXPECT_EQ(harness.page(2).text, "No document is open");
}

TEST(SessionLock, LibraryAnswersWhileAPageRequestHoldsTheLock) {
    HeldPages held;
    DocumentServer server([&](const SeenRequest& r) {
        if (r.target.starts_with("/api/library"))
            return json_reply(200, R"({"items":[],"meta":{"page":1,"limit":20,"total":0,"totalPages":0}})");
        return held.answer(r);
    });
    RaiseOnExit release(held.release);
    Harness harness(server.address());
    ASSERT_EQ(harness.open(doc_a).kind, Answer::Kind::Json);

    auto fetch = harness.start("get_page", Harness::page_args(1, true));
    held.arrived.wait();
    auto listing = harness.start("library", R"({"page":1})");

    ASSERT_TRUE(answered(listing)) << "library waited for the page request";
    EXPECT_EQ(listing.get().kind, Answer::Kind::Json);
    EXPECT_FALSE(held.release.raised()); // the page was still held all along
    held.release.raise();
    ASSERT_TRUE(answered(fetch));
    EXPECT_EQ(outcome(fetch.get()), "page 1 at 1");
}

} // namespace
} // namespace inkwarden::documents_test
