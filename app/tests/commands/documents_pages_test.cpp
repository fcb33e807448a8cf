/*
 * Opens a document on a scripted loopback server, reads it with get_page and seek, and checks
 * three things: what the caller gets, whether a request was sent, and what the session holds
 * afterwards. Caching is mostly judged by the server's request count, since a page served from the
 * cache leaves it unchanged. The current page starts at 1 and moves on a successful seek or a
 * successful get_page with focus; pages farther from it than the window are refused without a
 * request. A server is declared before its harness, so that the harness joins its workers while
 * the server still exists.
 */
#include "client/endpoints.hpp"
#include "client/refusal_message.hpp"
#include "client/send.hpp"
#include "documents_harness.hpp"
#include "release_log.hpp"
#include "session/page_image.hpp"

namespace inkwarden::documents_test {
namespace {

using session::testing::ReleaseLog;

// Doubles as a probe for the current page, which the commands do not report: a test asks for a
// page that lies within the window of one possible position and outside that of the other.
constexpr const char* far_text = "this page is far from the current one: jump to it first";
constexpr const char* no_page_text = "no such page";

// One call of a reading and what must come of it: the page's body, "null"
// for a seek, or the failure text; and whether it reached the server.
struct Step {
    const char* command; // "get_page" or "seek"
    std::uint32_t page;
    bool focus;
    // Placed in the JSON arguments as written, so that "1" and "1.0000001" reach the parser as
    // different numbers.
    const char* scale;
    const char* expected;
    // True stands for exactly one request during the step, false for none.
    bool sends;
};

// All steps run in one session, so each expectation depends on the steps before it. The server
// reports `page_count` and `window` in its answer to the open call.
struct Reading {
    const char* name;
    std::uint32_t page_count;
    std::uint32_t window;
    std::vector<Step> steps;
};

Step get(std::uint32_t page, bool focus, const char* scale, const char* expected, bool sends) {
    return {"get_page", page, focus, scale, expected, sends};
}
// The focus and scale are fillers: the seek command sends the page alone.
Step seek_to(std::uint32_t page, const char* expected, bool sends) {
    return {"seek", page, false, "1", expected, sends};
}

class PageWindow : public ::testing::TestWithParam<Reading> {};

TEST_P(PageWindow, FollowsTheReading) {
    const auto& reading = GetParam();
    DocumentServer server(reading.page_count, reading.window);
    Harness harness(server.address());
    ASSERT_EQ(harness.open(doc_a).kind, Answer::Kind::Json);

    for (std::size_t i = 0; i < reading.steps.size(); ++i) {
        const auto& step = reading.steps[i];
        // Taken anew for each step, so the open request and the earlier steps do not count towards
        // this one.
        const auto before = server.requests().size();
        const auto answer = std::string(step.command) == "seek"
                                ? harness.seek(step.page)
                                : harness.call("get_page", Harness::page_args(step.page, step.focus, step.scale));
        // A mismatch does not stop the loop, so one wrong step also shows what became of the steps
        // after it.
        EXPECT_EQ(outcome(answer), step.expected) << "step " << i << ": " << step.command << " " << step.page;
        EXPECT_EQ(server.requests().size() - before, step.sends ? 1u : 0u) << "step " << i;
    }
}

// In the window-two reading page 3 is two from page 1 and is fetched, while page 4 is three away
// and refused. Seeking to 4 keeps pages 2 to 6 in reach, so 3 is still cached and 1 is dropped.
// Focus on 6 then lets 8 in and shuts 3 out. The order of checks shows as well: page 0 at scale 3
// is refused before the scale counts, so page 2 at scale 1 still comes from the cache. A focus on
// a cached page moves the current page without a request.
INSTANTIATE_TEST_SUITE_P(
    Table, PageWindow,
    ::testing::Values(
        Reading{"window_zero_serves_only_the_current_page",
                5,
                0,
                {get(1, true, "1", "page 1 at 1", true), get(2, false, "1", far_text, false),
                 get(2, true, "1", far_text, false), seek_to(2, "null", true), get(2, true, "1", "page 2 at 1", true),
                 get(1, false, "1", far_text, false)}},
        Reading{"window_two_from_page_one_then_seek_to_four",
                10,
                2,
                {get(3, false, "1", "page 3 at 1", true), get(4, false, "1", far_text, false),
                 get(1, false, "1", "page 1 at 1", true), seek_to(4, "null", true),
                 get(3, false, "1", "page 3 at 1", false), get(2, false, "1", "page 2 at 1", true),
                 get(5, false, "1", "page 5 at 1", true), get(6, true, "1", "page 6 at 1", true),
                 // page 1 was dropped by the seek; the focus moved to 6
                 get(1, false, "1", far_text, false), get(8, false, "1", "page 8 at 1", true),
                 get(3, false, "1", far_text, false)}},
        Reading{"first_and_last_page_bound_the_document",
                3,
                5,
                {get(0, false, "1", no_page_text, false), get(4, false, "1", no_page_text, false),
                 get(4294967295, true, "1", no_page_text, false), get(3, false, "1", "page 3 at 1", true),
                 seek_to(0, no_page_text, false), seek_to(4, no_page_text, false), seek_to(3, "null", true)}},
        Reading{"empty_document_has_no_pages",
                0,
                2,
                {get(1, true, "1", no_page_text, false), seek_to(1, no_page_text, false)}},
        Reading{"scale_change_empties_the_cache",
                10,
                2,
                {get(1, true, "1", "page 1 at 1", true), get(2, false, "1", "page 2 at 1", true),
                 get(3, false, "1", "page 3 at 1", true), get(2, false, "1.5", "page 2 at 1.5", true),
                 get(2, false, "1.5", "page 2 at 1.5", false), get(1, false, "1.5", "page 1 at 1.5", true),
                 get(3, false, "1.5", "page 3 at 1.5", true), get(3, false, "1.5", "page 3 at 1.5", false)}},
        Reading{"scale_change_empties_the_cache_even_when_the_fetch_fails",
                10,
                2,
                {get(1, true, "1", "page 1 at 1", true), get(2, false, "1", "page 2 at 1", true),
                 get(5, false, "2", far_text, false), get(1, false, "2", "page 1 at 2", true),
                 get(2, false, "1", "page 2 at 1", true), get(0, false, "3", no_page_text, false),
                 get(2, false, "1", "page 2 at 1", false)}},
        Reading{"scale_within_float_epsilon_is_no_change",
                10,
                2,
                {get(1, true, "1", "page 1 at 1", true), get(1, true, "1.0000001", "page 1 at 1", false),
                 get(1, true, "0.99999995", "page 1 at 1", false)}},
        Reading{"focus_on_a_cached_page_moves_without_a_request",
                10,
                2,
                {get(1, true, "1", "page 1 at 1", true), get(3, false, "1", "page 3 at 1", true),
                 get(3, true, "1", "page 3 at 1", false), get(5, false, "1", "page 5 at 1", true),
                 get(1, false, "1", "page 1 at 1", false), get(6, false, "1", far_text, false)}},
        Reading{"unfocused_fetches_never_move",
                10,
                2,
                {get(3, false, "1", "page 3 at 1", true), get(5, false, "1", far_text, false),
                 get(2, false, "1", "page 2 at 1", true), get(4, false, "1", far_text, false)}},
        Reading{"seek_to_the_current_page_is_still_sent",
                5,
                1,
                {seek_to(1, "null", true), seek_to(1, "null", true), get(2, false, "1", "page 2 at 1", true)}},
        Reading{"seek_reaches_any_page",
                1000,
                1,
                {seek_to(1000, "null", true), get(999, false, "1", "page 999 at 1", true),
                 get(1, false, "1", far_text, false)}}),
    [](const auto& info) { return std::string(info.param.name); });

// Page 0 would be refused in any document, yet the missing document is what gets reported, so that
// check comes before the one on the page number. Nothing is sent in any of the three calls.
TEST(GetPage, NothingOpen) {
    DocumentServer server(10, 2);
    Harness harness(server.address());

    EXPECT_EQ(harness.page(1, true).text, "No document is open");
    EXPECT_EQ(harness.page(0).text, "No document is open");
    EXPECT_EQ(harness.seek(1).text, "No document is open");
    EXPECT_TRUE(server.requests().empty());
}

struct NoClientCase {
    const char* name;
    const char* command;
    const char* args;
};

class NoServerAddress : public ::testing::TestWithParam<NoClientCase> {};

// The client comes first: even with nothing open the address failure wins.
TEST_P(NoServerAddress, IsReportedBeforeAnythingElse) {
    // An empty optional stands for an address that was not set; no server is started, as no call
    // should get as far as sending.
    const auto& c = GetParam();
    Harness harness(std::nullopt);

    EXPECT_EQ(harness.call(c.command, c.args).text, "Set the server address first");
}

// The arguments are complete and well formed, so a complaint about them cannot take the place of
// the address failure.
INSTANTIATE_TEST_SUITE_P(Table, NoServerAddress,
                         ::testing::Values(NoClientCase{"library", "library", R"({"page":1})"},
                                           NoClientCase{"open_pdf", "open_pdf",
                                                        R"({"pdfId":"3f2b8c1e-5d4a-4e7b-9c0d-1a2b3c4d5e6f"})"},
                                           NoClientCase{"get_page", "get_page", R"({"page":1,"focus":true,"scale":1})"},
                                           NoClientCase{"seek", "seek", R"({"page":1})"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The whole image as raw bytes, where outcome() would give just the text packed inside it.
std::string bytes_of(const Answer& answer) { return std::string(answer.bytes.begin(), answer.bytes.end()); }

// Each answer's buffer is overwritten before the page is asked for again. If the caller shared
// memory with the cache, the next answer would show 0xAA or 0x55 bytes instead of the image. The
// single page request at the end proves that the later answers did come from the cache.
TEST(GetPage, AnswersRawBytesThatAreTheCallersOwnCopy) {
    const std::string body = session::testing::lossless_webp;
    DocumentServer server([&](const SeenRequest& r) {
        if (is_page_request(r)) return Reply{inkwarden::testing::http_response(200, body)};
        return reading_server(r);
    });
    Harness harness(server.address());
    ASSERT_EQ(harness.open(doc_a).kind, Answer::Kind::Json);

    auto fetched = harness.page(1, true);
    ASSERT_EQ(fetched.kind, Answer::Kind::Bytes);
    EXPECT_EQ(bytes_of(fetched), body);
    std::ranges::fill(fetched.bytes, std::uint8_t{0xAA});

    auto cached = harness.page(1, true);
    EXPECT_EQ(bytes_of(cached), body);
    std::ranges::fill(cached.bytes, std::uint8_t{0x55});

    EXPECT_EQ(bytes_of(harness.page(1, false)), body);
    EXPECT_EQ(server.count(is_page_request), 1u);
}

// A page is what this program protects: every buffer the core owns that
// held one is zeroed before its memory goes back. And it is copied once: the
// transport's body is the buffer handed to the page, and the cache keeps the
// one copy, which a later ask for the page is served from.
TEST(GetPage, EveryBufferThatHeldThePageIsWipedWhenReleased) {
    // The payload is 300 KiB so that buffers which held the page can be told from others by size,
    // and its bytes are not zero, so that a buffer full of zeros has plainly been wiped.
    const std::string body = session::testing::as_webp(std::string(300 * 1024, '\x5A'));
    DocumentServer server([&](const SeenRequest& r) {
        if (is_page_request(r)) return Reply{inkwarden::testing::http_response(200, body)};
        return reading_server(r);
    });
    Harness harness(server.address());
    ASSERT_EQ(harness.open(doc_a).kind, Answer::Kind::Json);

    const ReleaseLog log;
    // Reads the log afresh at each call, so its result grows as buffers are released. It accepts
    // sizes above the body's because a buffer may have been allocated larger than the page it
    // holds.
    const auto whole_pages = [&] {
        std::vector<const std::uint8_t*> released;
        for (const auto& r : log.releases())
            if (r.size >= body.size()) released.push_back(r.data);
        return released;
    };
    // The addresses are kept for comparison and not read through, since the buffers are gone by
    // the time they are compared.
    std::vector<const std::uint8_t*> handed;
    for (int fetch = 0; fetch < 2; ++fetch) { // from the server, then from the cache
        // The answer lives for one turn of the loop, so its buffer is released at the end of that
        // turn. The two turns therefore leave two releases in the log, in the order of `handed`; a
        // copy made on the way would add a third.
        const auto answer = harness.page(1, true);
        ASSERT_EQ(answer.bytes.size(), body.size());
        handed.push_back(answer.bytes.data());
    }
    // Nothing but the two buffers handed over has gone: no copy on the way.
    EXPECT_EQ(whole_pages(), handed);
    // Closing the session lets go of the cached page, which is the third release of that size.
    EXPECT_EQ(outcome(harness.call("close_session")), "null");
    ASSERT_EQ(whole_pages().size(), 3u) << "the cache's copy was not wiped with the session";
    // Goes through the whole log and not just the page-sized entries, so smaller buffers have to
    // be zeroed too.
    for (const auto& release : log.releases()) EXPECT_TRUE(release.zeroed) << release.size;
}

// What a page request may be answered with, and whether it is a page.
struct PageBodyCase {
    const char* name;
    // The full response with status line and headers, so that a case can also leave out the body
    // or the content type.
    std::string response;
    bool page;
};

class PageBody : public ::testing::TestWithParam<PageBodyCase> {};

// A page is held and served again without a request; anything else is a
// failed fetch that leaves no trace: nothing cached, the current page where
// it was, and asking again asks the server again.
TEST_P(PageBody, IsAPageOnlyWhenItIsAWebPImage) {
    const auto& c = GetParam();
    const std::string not_an_image(session::not_an_image_text);
    DocumentServer server([&](const SeenRequest& r) {
        // Page 3 alone gets the scripted response; pages 1 and 5 are answered normally, which the
        // checks around it rely on.
        if (is_page_request(r) && requested_page(r) == 3) return Reply{c.response};
        return reading_server(r);
    });
    Harness harness(server.address());
    ASSERT_EQ(harness.open(doc_a).kind, Answer::Kind::Json); // 10 pages, window 2
    ASSERT_EQ(outcome(harness.page(1, true)), "page 1 at 1");

    for (int ask = 1; ask <= 2; ++ask) {
        const auto answer = harness.page(3, true);
        if (c.page) {
            ASSERT_EQ(answer.kind, Answer::Kind::Bytes) << answer.text;
            // The expected image is whatever follows the blank line that ends the headers, hence
            // the step of four past "\r\n\r\n".
            EXPECT_EQ(bytes_of(answer), c.response.substr(c.response.find("\r\n\r\n") + 4));
        } else {
            EXPECT_EQ(answer.kind, Answer::Kind::Failure);
            EXPECT_EQ(answer.text, not_an_image) << "ask " << ask;
        }
        // Page 1 has already cost one request. A real page 3 adds one and is then cached, so the
        // count stays at 2; a failed one is asked for again each time, giving 2 and then 3.
        EXPECT_EQ(server.count(is_page_request), c.page ? 2u : 1u + static_cast<unsigned>(ask)) << "ask " << ask;
    }
    // Page 5 is two from page 3 but three from page 1.
    EXPECT_EQ(harness.page(5).text == far_text, !c.page) << "the current page moved to a page that failed";
}

using inkwarden::testing::http_response;
using session::testing::lossless_webp;
using session::testing::lossy_webp;

// The content type does not decide: a WebP without one is a page, and random bytes labelled
// image/webp are not. In the two header-over-text cases the sizes are consistent, 40 bytes of text
// plus 8 for the chunk header and 4 for "WEBP" making 52, so a check of sizes alone would let them
// through. The header cut short has 11 bytes where the RIFF and WEBP marks with the size between
// them take 12. The random bytes carry an explicit length because they contain zeros.
INSTANTIATE_TEST_SUITE_P(
    Table, PageBody,
    ::testing::Values(
        PageBodyCase{"lossless_webp", http_response(200, lossless_webp, {"Content-Type: image/webp"}), true},
        PageBodyCase{"lossy_webp_without_content_type", http_response(200, lossy_webp), true},
        PageBodyCase{"lossy_webp_as_201", http_response(201, lossy_webp), true},
        PageBodyCase{"html", http_response(200, "<!doctype html><title>Sign in</title>", {"Content-Type: text/html"}),
                     false},
        PageBodyCase{"json", http_response(200, R"({"page":3,"data":"..."})", {"Content-Type: application/json"}),
                     false},
        PageBodyCase{"random_bytes_labelled_webp",
                     http_response(200,
                                   std::string("\xC7\x02\x9E\x00\x41\xF3\x18\x77\x5B\xE0\x0D\x94"
                                               "\x6A\x21\xBF\x83\x00\x5C\xD2\x3E\x99\x10",
                                               22),
                                   {"Content-Type: image/webp"}),
                     false},
        PageBodyCase{"html_as_201", http_response(201, "<html><body>Created</body></html>"), false},
        // Only the frame's own header tells these from a page; the first is
        // what the demo server's --garbage-page sends.
        PageBodyCase{
            "lossy_header_over_text",
            http_response(200, "RIFF" + session::testing::little_endian_32(52) + "WEBPVP8 " +
                                   session::testing::little_endian_32(40) + "these bytes are not a picture of a page."),
            false},
        PageBodyCase{
            "lossless_header_over_text",
            http_response(200, "RIFF" + session::testing::little_endian_32(52) + "WEBPVP8L" +
                                   session::testing::little_endian_32(40) + "these bytes are not a picture of a page."),
            false},
        PageBodyCase{"riff_header_cut_short", http_response(200, lossless_webp.substr(0, 11)), false},
        PageBodyCase{"image_cut_short_of_its_declared_size",
                     http_response(200, lossless_webp.substr(0, lossless_webp.size() - 2)), false},
        // An empty page is no page, whatever the status says.
        PageBodyCase{"empty_200", http_response(200, ""), false},
        PageBodyCase{"empty_204", "HTTP/1.1 204 No Content\r\n\r\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The bytes of page `page` the core holds, or none.
std::optional<std::size_t> held_size(Harness& harness, std::uint32_t page) {
    // The lock lasts until the function returns, so it is not held while the caller issues its
    // next command.
    auto inner = harness.context().state.inner.lock();
    if (!inner->session) return std::nullopt;
    const auto held = session::lookup(inner->session->cache, page);
    if (!held) return std::nullopt;
    return held->size();
}

// A page answer of a given size: what is handed on and kept, or its refusal.
struct PageSizeCase {
    // `length` must not be less than the image's size: the test subtracts one from the other in
    // unsigned arithmetic to get the padding.
    const char* name;
    std::string image;  // the WebP image the body opens with
    std::size_t length; // of the whole body: the image, then padding
    bool refused;       // past the largest page, else the image alone is handed on and kept
};

class PageAnswerSize : public ::testing::TestWithParam<PageSizeCase> {};

// A relay may pad every page answer: the padding is neither kept nor handed
// on, and an answer past the largest page there can be is read no further
// and refused in words of its own; it leaves nothing behind, so asking again
// asks the server again.
TEST_P(PageAnswerSize, KeepsTheImageAloneAndRefusesAnswersPastTheLargestPage) {
    const auto& c = GetParam();
    const std::string body = c.image + std::string(c.length - c.image.size(), 'P');
    // Built once and captured by reference, so it has to be declared before the server that sends
    // it.
    const std::string response = http_response(200, body, {"Content-Type: image/webp"});
    DocumentServer server([&](const SeenRequest& r) {
        if (is_page_request(r) && requested_page(r) == 3) return Reply{response};
        return reading_server(r);
    });
    Harness harness(server.address());
    ASSERT_EQ(harness.open(doc_a).kind, Answer::Kind::Json);

    // The second ask tells the outcomes apart: an accepted page is then served from the cache and
    // the count stays at 1, while a refused one goes back to the server and makes it 2.
    for (int ask = 1; ask <= 2; ++ask) {
        const auto answer = harness.page(3, true);
        if (c.refused) {
            EXPECT_EQ(answer.kind, Answer::Kind::Failure);
            EXPECT_EQ(answer.text, session::page_too_large_text);
            EXPECT_EQ(held_size(harness, 3), std::nullopt);
        } else {
            ASSERT_EQ(answer.kind, Answer::Kind::Bytes) << answer.text;
            // Compared inside EXPECT_TRUE so that a mismatch reports a length instead of printing
            // both images.
            EXPECT_TRUE(bytes_of(answer) == c.image) << "handed on " << answer.bytes.size() << " bytes";
            EXPECT_EQ(held_size(harness, 3), c.image.size());
        }
        EXPECT_EQ(server.count(is_page_request), c.refused ? static_cast<unsigned>(ask) : 1u) << "ask " << ask;
    }
}

// The limit applies to the length of the answer and includes the limit itself: an answer of
// exactly that size is accepted and one byte more is refused, though the image inside is the same
// small one. In the last case the image alone is already too long.
INSTANTIATE_TEST_SUITE_P(
    Table, PageAnswerSize,
    ::testing::Values(
        PageSizeCase{"unpadded", session::testing::lossless_webp, session::testing::lossless_webp.size(), false},
        PageSizeCase{"one_byte_of_padding", session::testing::lossy_webp, session::testing::lossy_webp.size() + 1,
                     false},
        PageSizeCase{"eight_mebibytes_of_padding", session::testing::lossless_webp, std::size_t{8} << 20, false},
        PageSizeCase{"padded_to_the_largest_page", session::testing::lossy_webp, client::max_page_answer_size, false},
        PageSizeCase{"padded_one_byte_past_the_largest_page", session::testing::lossy_webp,
                     client::max_page_answer_size + 1, true},
        PageSizeCase{"an_image_past_the_largest_page",
                     session::testing::as_webp(std::string(client::max_page_answer_size, 'i')),
                     client::max_page_answer_size + 26, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A step of a reading through pages of 45 MiB each: three pass the budget.
struct BudgetStep {
    std::uint32_t page;
    bool focus;
    bool sends;
    // Compared element by element, so the pages are listed in the order in which the cache walks
    // them, lowest first.
    std::vector<std::uint32_t> held;
};

// Needs an open document, as it reads the session without checking for one.
std::vector<std::uint32_t> held_pages(Harness& harness) {
    auto inner = harness.context().state.inner.lock();
    std::vector<std::uint32_t> pages;
    for (const auto& entry : inner->session->cache.pages) pages.push_back(entry.first);
    return pages;
}

TEST(GetPage, HeldPagesStayWithinTheBudgetFarthestFirstNeverTheCurrentPage) {
    constexpr std::size_t page_size = std::size_t{45} << 20;
    // Ties the page size to the budget: two pages of 47,185,920 bytes fit and three do not. If the
    // budget changes, compilation stops here instead of the steps below losing their meaning.
    static_assert(3 * page_size > session::max_cached_bytes && 2 * page_size <= session::max_cached_bytes);
    DocumentServer server([&](const SeenRequest& r) {
        if (is_page_request(r)) {
            const std::string label = "page " + std::to_string(requested_page(r)) + " at 1";
            return page_reply(label + std::string(page_size - label.size(), ' '));
        }
        // With a window of 8, pages 5, 6 and 7 stay in reach of one another at every step, so a
        // page that disappears was dropped for the budget and not for its distance.
        return reading_server(r, 10, 8);
    });
    Harness harness(server.address());
    ASSERT_EQ(harness.open(doc_a).kind, Answer::Kind::Json);

    // After each fetch the page farthest from the current one goes until the rest fit, and that
    // may be the page just fetched. In the fourth step page 7 is two from page 5 and page 6 only
    // one, so 7 is handed to the caller but not kept, and the fifth step has to request it again.
    // With 7 as the current page the same happens to page 5 in the last step.
    const std::vector<BudgetStep> steps = {
        {5, true, true, {5}},      {7, false, true, {5, 7}}, {6, false, true, {5, 6}}, // 7 is farther from 5 than 6 is
        {7, false, true, {5, 6}},                                                      // and so goes again at once
        {7, true, true, {6, 7}}, // now the current page: 5 is the farthest
        {6, false, false, {6, 7}}, {5, false, true, {6, 7}},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto& step = steps[i];
        const auto before = server.count(is_page_request);
        const auto answer = harness.page(step.page, step.focus);
        ASSERT_EQ(answer.kind, Answer::Kind::Bytes) << "step " << i << ": " << answer.text;
        // The payload is the label padded with spaces to 45 MiB, so its beginning is compared and
        // the space after the scale is part of it.
        EXPECT_TRUE(outcome(answer).starts_with("page " + std::to_string(step.page) + " at 1 ")) << "step " << i;
        EXPECT_EQ(server.count(is_page_request) - before, step.sends ? 1u : 0u) << "step " << i;
        EXPECT_EQ(held_pages(harness), step.held) << "step " << i;
    }
}

struct RefusalCase {
    const char* name;
    const char* command;
    // For get_page it has to lie within the window of page 1, or no request would be sent and
    // nothing refused. Two pages further on must be out of reach of page 1 yet in reach of this
    // one: with 3, page 5 is four from page 1 and two from page 3.
    std::uint32_t page; // the refused page, requested with focus
    int status;
    const char* body;
    const char* expected;
};

class RefusalWhileReading : public ::testing::TestWithParam<RefusalCase> {};

// A refusal in the middle of reading leaves the session open and unmoved.
TEST_P(RefusalWhileReading, KeepsTheSession) {
    const auto& c = GetParam();
    bool refuse = true;
    // Guards `refuse`, which the test changes while the server's thread may be reading it.
    std::mutex mutex;
    DocumentServer server([&](const SeenRequest& r) {
        std::lock_guard guard(mutex);
        // A page request names its page in the path, a seek in its JSON body, so the two are
        // matched differently.
        const bool target =
            (is_page_request(r) && requested_page(r) == c.page) ||
            (is_seek_request(r) && r.body.find("\"page\":" + std::to_string(c.page)) != std::string::npos);
        if (target && refuse) return json_reply(c.status, c.body);
        return reading_server(r);
    });
    Harness harness(server.address());
    ASSERT_EQ(harness.open(doc_a).kind, Answer::Kind::Json);
    ASSERT_EQ(outcome(harness.page(1, true)), "page 1 at 1");

    const auto answer = std::string(c.command) == "seek" ? harness.seek(c.page) : harness.page(c.page, true);

    EXPECT_EQ(answer.kind, Answer::Kind::Failure);
    EXPECT_EQ(answer.text, c.expected);
    const auto before = server.requests().size();
    EXPECT_EQ(outcome(harness.page(1)), "page 1 at 1"); // still cached
    EXPECT_EQ(server.requests().size(), before);
    EXPECT_EQ(harness.page(c.page + 2).text, far_text); // the current page did not move
    {
        std::lock_guard guard(mutex);
        refuse = false;
    }
    // The server now answers normally, and page 3 is in reach of page 1. That it arrives shows the
    // session survived, and in the get_page cases that the refusal was not cached in the page's
    // place.
    EXPECT_EQ(outcome(harness.page(3)), "page 3 at 1");
}

// A 403 gives the fixed sentence whether or not the server sent a message, unlike in the library
// command. Other statuses give the server's message, or "Request failed" when the body has none to
// offer.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusalWhileReading,
    ::testing::Values(
        RefusalCase{"page_forbidden", "get_page", 3, 403, R"({"message":"Forbidden"})", refused_text},
        RefusalCase{"page_forbidden_without_body", "get_page", 3, 403, "", refused_text},
        RefusalCase{"page_not_found", "get_page", 3, 404, R"({"message":"No such page"})", "No such page"},
        RefusalCase{"page_server_error", "get_page", 3, 500, "<html></html>", "Request failed"},
        RefusalCase{"seek_forbidden", "seek", 5, 403, R"({"message":"Access denied"})", refused_text},
        RefusalCase{"seek_rate_limited", "seek", 5, 429, R"({"message":"Too many requests, please slow down"})",
                    "Too many requests, please slow down"}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused page request is read no further than any answer that is not a
// page: a refusal whose body passes the limit is one without a message, and
// a message within it reaches the interface cut to its bounded length.
class PageRefusalSize : public ::testing::TestWithParam<std::tuple<int, std::size_t>> {};

TEST_P(PageRefusalSize, IsBoundedLikeEveryOtherAnswer) {
    const auto [status, size] = GetParam();
    const std::string head = R"({"message":")", tail = R"("})";
    // The wrapping takes 12 bytes in front and 2 behind, so the filler is `size` minus 14 and the
    // body comes to exactly `size` bytes.
    std::string body = head + std::string(size - head.size() - tail.size(), 'm') + tail;
    DocumentServer server([&](const SeenRequest& r) {
        if (is_page_request(r)) return json_reply(status, body);
        return reading_server(r);
    });
    Harness harness(server.address());
    ASSERT_EQ(harness.open(doc_a).kind, Answer::Kind::Json);

    const auto answer = harness.page(1, true);

    ASSERT_EQ(answer.kind, Answer::Kind::Failure);
    // A body of exactly the limit still counts as within it; the table has the sizes on both sides
    // of that edge.
    const bool within = size <= client::max_refusal_size;
    // The status is looked at first: a 403 gives its own sentence even with a body of 40 MiB. For
    // the others a body within the limit yields its message cut to the maximum length, and a
    // longer one is treated as having no message.
    const std::string expected = status == 403 ? refused_text
                                 : within      ? std::string(client::max_message_length, 'm')
                                               : "Request failed";
    EXPECT_EQ(answer.text, expected);
}

// Four statuses with four sizes make sixteen cases, named after their numbers, for example
// status_403_body_41943040 for 40 MiB. The sizes must differ from one another, or two cases would
// share a name.
INSTANTIATE_TEST_SUITE_P(Table, PageRefusalSize,
                         ::testing::Combine(::testing::Values(403, 404, 429, 500),
                                            ::testing::Values(client::max_refusal_size - 1, client::max_refusal_size,
                                                              client::max_refusal_size + 1, std::size_t{40} << 20)),
                         [](const auto& info) {
                             return "status_" + std::to_string(std::get<0>(info.param)) + "_body_" +
                                    std::to_string(std::get<1>(info.param));
                         });

struct BrokenBodyCase {
    const char* name;
    bool cut; // the server hangs up half-way; otherwise it stalls past the time limit
};

class BrokenPageBody : public ::testing::TestWithParam<BrokenBodyCase> {};

TEST_P(BrokenPageBody, CouldNotReachTheServerAndNothingCached) {
    const auto& c = GetParam();
    const std::string body = session::testing::as_webp(std::string(200'000, 'p'));
    // exchange(false) returns true to the first page request and false to later ones, so exactly
    // one answer is broken, even if requests came in on different threads.
    std::atomic<bool> broken{true};
    // Declared before the server because its replies point to this signal.
    Signal stalled_release;
    DocumentServer server([&](const SeenRequest& r) {
        if (!is_page_request(r)) return reading_server(r);
        const std::string whole = inkwarden::testing::http_response(200, body);
        if (!broken.exchange(false)) return Reply{whole};
        // The headers announce the full length but half of the response is sent. Without a signal
        // the server hangs up at once; with one it keeps the connection open until the signal is
        // raised, so the client's time limit has to end the wait.
        return Reply{whole.substr(0, whole.size() / 2), true, c.cut ? nullptr : &stalled_release};
    });
    // Declared after the server and so destroyed before it: a handler stalled on the signal is let
    // go before the server is taken down, even when a failed assertion ends the test early.
    RaiseOnExit release(stalled_release);
    Harness harness(server.address());
    // Short, so that the stalled case ends quickly. It already applies to the open call, which is
    // answered without delay.
    if (!c.cut) harness.context().services.request_timeout = std::chrono::milliseconds(300);
    ASSERT_EQ(harness.open(doc_a).kind, Answer::Kind::Json);

    const auto answer = harness.page(2, true);

    EXPECT_EQ(answer.kind, Answer::Kind::Failure);
    EXPECT_EQ(answer.text, "could not reach the server");
    // Lets the stalled handler return; in the other case nothing is waiting and the call has no
    // effect.
    stalled_release.raise();
    // Back to a generous limit, so that the complete page below is not cut off by the 300
    // milliseconds meant for the stall.
    harness.context().services.request_timeout = std::chrono::seconds(60);
    // Page 4 is three from page 1 but two from page 2, so it would have been served had the failed
    // fetch moved the current page.
    EXPECT_EQ(harness.page(4).text, far_text); // the focus did not move to 2
    EXPECT_EQ(harness.page(2).bytes.size(), body.size());
    // One broken request and one complete one. Page 4 was refused without a request, and page 2
    // had to be fetched again because no part of the broken answer was kept.
    EXPECT_EQ(server.count(is_page_request), 2u);
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenPageBody,
                         ::testing::Values(BrokenBodyCase{"connection_closed_half_way", true},
                                           BrokenBodyCase{"time_limit_half_way", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace inkwarden::documents_test
