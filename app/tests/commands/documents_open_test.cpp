/*
 * Exercises open_pdf and close_session, and what they do to a document that is already open. An
 * open passes two local checks, the identifier's form and the registered device, and a failure
 * there leaves the earlier session usable. Once both have passed, the earlier session ends and its
 * cached pages are wiped, whether or not the new open succeeds. Tests therefore open doc_a, cache
 * a page, attempt a second open, and then probe with page and seek calls while counting requests.
 * WipeLog supplies the evidence that page memory was zeroed.
 */
#include "documents_harness.hpp"

namespace inkwarden::documents_test {
namespace {

// The identifier is put into the request path as it was typed, so the check on its form is what
// decides which characters can reach the URL.
struct IdCase {
    const char* name;
    const char* pdf_id;
    bool accepted;
};

class OpenIdentifier : public ::testing::TestWithParam<IdCase> {};

TEST_P(OpenIdentifier, OnlyTheHyphenatedFormIsSentAsGiven) {
    const auto& c = GetParam();
    // Ten pages and a window of two: pages up to two away from the current one can be fetched.
    DocumentServer server(10, 2);
    Harness harness(server.address());

    const auto answer = harness.open(c.pdf_id);

    if (c.accepted) {
        ASSERT_EQ(answer.kind, Answer::Kind::Json) << answer.text;
        ASSERT_EQ(server.requests().size(), 1u);
        // Compared with the caller's own spelling, so folding the identifier to lower case would
        // fail the upper and mixed case rows.
        EXPECT_EQ(server.requests()[0].target, "/api/pdf/" + std::string(c.pdf_id) + "/open");
    } else {
        EXPECT_EQ(answer.kind, Answer::Kind::Failure);
        EXPECT_EQ(answer.text, "Not a valid document");
        // A rejected identifier must be stopped locally; an error text alone would not show
        // whether a request had gone out first.
        EXPECT_TRUE(server.requests().empty());
    }
}

// Accepted is 36 characters: hex digits of either case in groups of 8, 4, 4, 4 and 12. The version
// and variant digits are not looked at, hence the all-zero and all-f rows. Three rejected rows,
// non_hex_digit, hyphens_moved and path_characters, are also 36 long, so a length check alone
// would let them in, and the last would change the request path.
INSTANTIATE_TEST_SUITE_P(Table, OpenIdentifier,
                         ::testing::Values(IdCase{"lower_case", "3f2b8c1e-5d4a-4e7b-9c0d-1a2b3c4d5e6f", true},
                                           IdCase{"upper_case_kept", "3F2B8C1E-5D4A-4E7B-9C0D-1A2B3C4D5E6F", true},
                                           IdCase{"mixed_case_kept", "3f2B8c1E-5d4A-4e7B-9c0D-1a2B3c4D5e6F", true},
                                           IdCase{"all_zero", "00000000-0000-0000-0000-000000000000", true},
                                           IdCase{"any_version_and_variant", "ffffffff-ffff-ffff-ffff-ffffffffffff",
                                                  true},
                                           IdCase{"thirty_two_digits", "3f2b8c1e5d4a4e7b9c0d1a2b3c4d5e6f", false},
                                           IdCase{"braced", "{3f2b8c1e-5d4a-4e7b-9c0d-1a2b3c4d5e6f}", false},
                                           IdCase{"urn", "urn:uuid:3f2b8c1e-5d4a-4e7b-9c0d-1a2b3c4d5e6f", false},
                                           IdCase{"thirty_five", "3f2b8c1e-5d4a-4e7b-9c0d-1a2b3c4d5e6", false},
                                           IdCase{"thirty_seven", "3f2b8c1e-5d4a-4e7b-9c0d-1a2b3c4d5e6f0", false},
                                           IdCase{"non_hex_digit", "3f2b8c1e-5d4a-4e7b-9c0d-1a2b3c4d5e6g", false},
                                           IdCase{"hyphens_moved", "3f2b8c1e5-d4a-4e7b-9c0d-1a2b3c4d5e6f", false},
                                           IdCase{"path_characters", "3f2b8c1e-5d4a-4e7b-9c0d-1a2b3c/../..", false},
                                           IdCase{"empty", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The answer is rebuilt from named members, so delivery, expiresAt and the nested extra do not
// reach the interface, although delivery is needed to recognise a pages session.
TEST(Open, SendsTheDeviceAndAnswersThePagesSessionWithoutExtras) {
    DocumentServer server([](const SeenRequest&) {
        return json_reply(200, R"({"watermark":"user@example.org","window":3,"pageCount":412,"sessionId":"s-9",)"
                               R"("title":"کتاب","id":"3f2b8c1e-5d4a-4e7b-9c0d-1a2b3c4d5e6f","delivery":"PAGES",)"
                               R"("expiresAt":"2030-01-01","extra":{"nested":[1,2]}})");
    });
    Harness harness(server.address());

    const auto answer = harness.open(doc_a);

    ASSERT_EQ(answer.kind, Answer::Kind::Json) << answer.text;
    EXPECT_EQ(answer.text, R"({"id":"3f2b8c1e-5d4a-4e7b-9c0d-1a2b3c4d5e6f","title":"کتاب","sessionId":"s-9",)"
                           R"("pageCount":412,"window":3,"watermark":"user@example.org"})");
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/api/pdf/3f2b8c1e-5d4a-4e7b-9c0d-1a2b3c4d5e6f/open");
    // Exact text: the device is the one thing an open sends, and the document is named by the path
    // alone.
    EXPECT_EQ(seen[0].body, R"({"deviceId":"device-7"})");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
}

// The server may answer with another id than the one asked for. The two differ here in letter case
// and in their last digits, so a request built from the wrong one shows in its path.
TEST(Open, LaterRequestsUseTheIdTheServerAnswered) {
    const std::string asked = "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE";
    const std::string answered = "aaaaaaaa-bbbb-4ccc-8ddd-000000000001";
    DocumentServer server([&](const SeenRequest& r) {
        // Only the open is answered specially; page and seek requests fall through to the ordinary
        // reading server.
        if (is_open_request(r)) return json_reply(200, pages_session_json(answered, 10, 2));
        return reading_server(r);
    });
    Harness harness(server.address());

    ASSERT_EQ(harness.open(asked).kind, Answer::Kind::Json);
    // Page 3 is reachable straight after opening, since a session starts at page 1 and the window
    // is 2. With focus it becomes the current page.
    EXPECT_EQ(outcome(harness.page(3, true, "1.5")), "page 3 at 1.5");
    EXPECT_EQ(outcome(harness.seek(4)), "null");

    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 3u);
    // The open itself has to use the asked id, as no other is known yet; the two later targets
    // carry the answered one.
    EXPECT_EQ(seen[0].target, "/api/pdf/" + asked + "/open");
    EXPECT_EQ(seen[1].method, "GET");
    EXPECT_EQ(seen[1].target,
              "/api/pdf/" + answered + "/pages/3?deviceId=device-7&sessionId=session-1&scale=1.5&focus=true");
    EXPECT_EQ(seen[1].body, "");
    EXPECT_EQ(seen[2].method, "POST");
    EXPECT_EQ(seen[2].target, "/api/pdf/" + answered + "/seek");
    // Compared as text, so the order of the members matters too: deviceId, page, sessionId.
    EXPECT_EQ(seen[2].body, R"({"deviceId":"device-7","page":4,"sessionId":"session-1"})");
    EXPECT_EQ(seen[2].header("Content-Type"), "application/json");
}

struct DeviceCase {
    const char* name;
    const char* settings; // nullptr: no settings file at all
};

class OpenWithoutDevice : public ::testing::TestWithParam<DeviceCase> {};

// The open document keeps working, and the server hears nothing new.
TEST_P(OpenWithoutDevice, FailsBeforeTouchingTheOpenDocument) {
    // The device is taken away only after doc_a is open, so the second open fails on the device
    // check while there is still a session that could be harmed.
    const auto& c = GetParam();
    DocumentServer server(10, 2);
    Harness harness(server.address());
    ASSERT_EQ(harness.open(doc_a).kind, Answer::Kind::Json);
    ASSERT_EQ(outcome(harness.page(1, true)), "page 1 at 1");
    if (c.settings) {
        harness.set_settings(c.settings);
    } else {
        std::filesystem::remove(harness.state().settings_path);
    }
    const auto before = server.requests().size();

    EXPECT_EQ(harness.open(doc_b).text, "This device is not registered yet: sign in again");

    // Checked before the page calls below, because fetching page 2 adds a request of its own.
    EXPECT_EQ(server.requests().size(), before);
    EXPECT_EQ(outcome(harness.page(1, true)), "page 1 at 1"); // still cached
    EXPECT_EQ(outcome(harness.page(2)), "page 2 at 1");
    // The settings no longer hold a usable device id at this point, yet the request still carries
    // device-7: the session keeps the id it was opened with and does not read the settings again
    // for each page.
    EXPECT_EQ(query_value(server.requests().back().target, "deviceId"), "device-7");
}

// A missing file, a missing member, a null member and text that is not JSON are all treated alike,
// as a device that has not been registered. None of them gives an error about the file itself.
INSTANTIATE_TEST_SUITE_P(Table, OpenWithoutDevice,
                         ::testing::Values(DeviceCase{"no_file", nullptr},
                                           DeviceCase{"no_member", R"({"device_server":"x"})"},
                                           DeviceCase{"null_member", R"({"device_id":null})"},
                                           DeviceCase{"not_json", "device_id=device-7"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The identifier is checked before the old session is ended. If that order were turned round, a
// mistyped id would cost the reader the open document and its cached pages.
TEST(Open, InvalidIdentifierLeavesTheOpenDocumentWorking) {
    DocumentServer server(10, 2);
    Harness harness(server.address());
    ASSERT_EQ(harness.open(doc_a).kind, Answer::Kind::Json);
    ASSERT_EQ(outcome(harness.page(1, true)), "page 1 at 1");

    EXPECT_EQ(harness.open("not-a-document").text, "Not a valid document");

    const auto before = server.requests().size();
    EXPECT_EQ(outcome(harness.page(1)), "page 1 at 1");
    EXPECT_EQ(server.requests().size(), before); // the cache survived
    // A seek is sent to the server rather than served from the cache, so it shows that the
    // session's own ids are still intact as well.
    EXPECT_EQ(outcome(harness.seek(5)), "null");
}

// The reply is raw HTTP text, status line included, so that a row can also describe an answer that
// is cut short or empty.
struct OpenFailureCase {
    const char* name;
    std::string reply; // the whole answer to the second open
    bool hang_up;
    const char* expected;
};

class OpenFailure : public ::testing::TestWithParam<OpenFailureCase> {};

// Whatever goes wrong once the checks have passed, the earlier document is
// gone and its pages were wiped.
TEST_P(OpenFailure, LeavesNoDocumentOpen) {
    const auto& c = GetParam();
    DocumentServer server([&](const SeenRequest& r) {
        // Only the open of doc_b is broken. The open of doc_a and its page must succeed first, or
        // there would be no earlier session whose loss could be observed.
        if (is_open_request(r) && r.target.find(doc_b) != std::string::npos) return Reply{c.reply, c.hang_up};
        return reading_server(r);
    });
    Harness harness(server.address());
    ASSERT_EQ(harness.open(doc_a).kind, Answer::Kind::Json);
    ASSERT_EQ(outcome(harness.page(1, true)), "page 1 at 1");
    // Started after page 1 is cached, so buffers released while the session was being set up do
    // not count.
    WipeLog wiped;

    const auto answer = harness.open(doc_b);

    EXPECT_EQ(answer.kind, Answer::Kind::Failure);
    EXPECT_EQ(answer.text, c.expected);
    // The open's own answer body is wiped too; what matters here is the page.
    const auto log = of_size(wiped.take(), session::testing::as_webp("page 1 at 1").size());
    // Exactly one buffer of that size: zero would mean the old page was kept or released without
    // wiping, and two would mean a second copy of it existed.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].zeroed);
    // Page 1 was cached a moment ago, so this would still succeed without any request if the old
    // session had survived.
    EXPECT_EQ(harness.page(1, true).text, "No document is open");
    EXPECT_EQ(harness.seek(1).text, "No document is open");
}

// Builds the whole raw reply, so that well-formed rows and hand-written broken ones can share one
// table.
std::string open_answer(int status, std::string_view body) {
    return inkwarden::testing::http_response(status, body, {"Content-Type: application/json"});
}

// This body and the three after it each spoil a good pages answer in a single place, so a failing
// row points to one check. Here the watermark is missing, and a document without one is not
// opened.
const std::string pages_without_watermark =
    R"({"delivery":"PAGES","id":"x","title":"t","sessionId":"s","pageCount":3,"window":1})";
// Delivery is matched exactly on open, while the library listing passes the same lower-case word
// through.
const std::string pages_lower_case =
    R"({"delivery":"pages","id":"x","title":"t","sessionId":"s","pageCount":3,"window":1,"watermark":"w"})";
const std::string pages_negative_count =
    R"({"delivery":"PAGES","id":"x","title":"t","sessionId":"s","pageCount":-1,"window":1,"watermark":"w"})";
// 2.5 must be refused rather than cut to 2, which would quietly hide the end of the document.
const std::string pages_fractional_count =
    R"({"delivery":"PAGES","id":"x","title":"t","sessionId":"s","pageCount":2.5,"window":1,"watermark":"w"})";

// A 403 gives the fixed refusal sentence even when the server sent "Forbidden", while a 404 shows
// the server's own message. File delivery is recognised from that one member, before the others
// are required. The last two rows differ in whether a status line arrived: with one, the cut body
// is an unexpected answer; without one, the server counts as not reached.
INSTANTIATE_TEST_SUITE_P(
    Table, OpenFailure,
    ::testing::Values(
        OpenFailureCase{"forbidden_gets_the_refusal_sentence", open_answer(403, R"({"message":"Forbidden"})"), false,
                        refused_text},
        OpenFailureCase{"forbidden_without_body", open_answer(403, ""), false, refused_text},
        OpenFailureCase{"not_found_uses_server_message", open_answer(404, R"({"message":"Not found"})"), false,
                        "Not found"},
        OpenFailureCase{"server_error", open_answer(500, "<html></html>"), false, "Request failed"},
        OpenFailureCase{"file_delivery", open_answer(200, R"({"delivery":"FILE"})"), false,
                        "This document uses file delivery, which this viewer does not support yet"},
        OpenFailureCase{"delivery_lower_case", open_answer(200, pages_lower_case), false,
                        "unexpected answer from the server"},
        OpenFailureCase{"no_watermark", open_answer(200, pages_without_watermark), false,
                        "unexpected answer from the server"},
        OpenFailureCase{"negative_page_count", open_answer(200, pages_negative_count), false,
                        "unexpected answer from the server"},
        OpenFailureCase{"fractional_page_count", open_answer(200, pages_fractional_count), false,
                        "unexpected answer from the server"},
        OpenFailureCase{"no_delivery", open_answer(200, R"({"id":"x"})"), false, "unexpected answer from the server"},
        OpenFailureCase{"not_json", open_answer(200, "<html></html>"), false, "unexpected answer from the server"},
        OpenFailureCase{"body_cut_short", "HTTP/1.1 200 OK\r\nContent-Length: 300\r\n\r\n{\"delivery\":", true,
                        "unexpected answer from the server"},
        OpenFailureCase{"connection_closed_before_status", "", true, "could not reach the server"}),
    [](const auto& info) { return std::string(info.param.name); });

// Building the client for the second open fails after the local checks have passed, so the old
// document is already gone although no request could be made.
TEST(Open, ClientThatCannotBeBuiltStillEndsTheOpenDocument) {
    DocumentServer server(10, 2);
    Harness harness(server.address());
    ASSERT_EQ(harness.open(doc_a).kind, Answer::Kind::Json);

    harness.context().services.server_address = "ftp://127.0.0.1/";
    EXPECT_EQ(harness.open(doc_b).text, "invalid server address: use https");

    // The address has to be good again before probing, because a page call builds its client first
    // and would otherwise report the address instead of the missing session.
    harness.context().services.server_address = server.address();
    EXPECT_EQ(harness.page(1, true).text, "No document is open");
    // The single open is the one for doc_a; the one for doc_b ended before anything was sent.
    EXPECT_EQ(server.count(is_open_request), 1u);
}

TEST(Open, AnotherOpenReplacesTheSessionAndWipesItsPages) {
    DocumentServer server(10, 2);
    Harness harness(server.address());
    ASSERT_EQ(harness.open(doc_a).kind, Answer::Kind::Json);
    ASSERT_EQ(outcome(harness.page(1, true)), "page 1 at 1");
    // The new scale empties the cache of page 1, so page 2 at 1.5 is the one page left for the
    // next open to wipe.
    ASSERT_EQ(outcome(harness.page(2, false, "1.5")), "page 2 at 1.5");
    WipeLog wiped;

    ASSERT_EQ(harness.open(doc_b).kind, Answer::Kind::Json);

    // Filtering by this size leaves out other wiped buffers, such as the body of the open's
    // answer.
    const auto log = of_size(wiped.take(), session::testing::as_webp("page 2 at 1.5").size());
    ASSERT_EQ(log.size(), 1u); // page 1 went with the scale change already
    EXPECT_TRUE(log[0].zeroed);
    // The answer says scale 1 and its request names doc_b, so neither the old scale nor the old
    // page was carried over.
    EXPECT_EQ(outcome(harness.page(2)), "page 2 at 1");
    EXPECT_NE(server.requests().back().target.find(doc_b), std::string::npos);
}

TEST(CloseSession, EndsTheDocumentAndWipesEveryCachedPage) {
    DocumentServer server([](const SeenRequest& r) {
        // Gives pages 1, 2 and 3 bodies of 1001, 1002 and 1003 characters, so that a wiped buffer
        // can be matched to its page by size alone.
        if (is_page_request(r)) return page_reply(std::string(1000 + requested_page(r), 'x'));
        return reading_server(r);
    });
    Harness harness(server.address());
    ASSERT_EQ(harness.open(doc_a).kind, Answer::Kind::Json);
    ASSERT_EQ(outcome(harness.page(1, true)).size(), 1001u);
    ASSERT_EQ(outcome(harness.page(2)).size(), 1002u);
    ASSERT_EQ(outcome(harness.page(3)).size(), 1003u);
    WipeLog wiped;

    EXPECT_EQ(outcome(harness.call("close_session")), "null");

    auto log = wiped.take();
    // The order in which the cache lets its pages go is not part of the contract, so the log is
    // sorted by size before it is compared.
    std::ranges::sort(log, {}, &Wiped::size);
    ASSERT_EQ(log.size(), 3u);
    for (std::size_t i = 0; i < log.size(); ++i) {
        // After sorting, entry i belongs to page i + 1: entry 0 is the image built from 1001
        // characters. The size is that of the wrapped image, not of the bare text inside it.
        EXPECT_EQ(log[i].size, session::testing::as_webp(std::string(1001 + i, 'x')).size());
        EXPECT_TRUE(log[i].zeroed);
    }
    const auto before = server.requests().size();
    EXPECT_EQ(harness.page(1).text, "No document is open");
    EXPECT_EQ(harness.seek(1).text, "No document is open");
    EXPECT_EQ(server.requests().size(), before); // closing told the server nothing either
}

// Closing needs neither a session nor a server address, unlike library, open_pdf, get_page and
// seek, which fail without one. The second call shows that closing twice is harmless.
TEST(CloseSession, WithNothingOpenAnswersNull) {
    Harness harness(std::nullopt);

    EXPECT_EQ(outcome(harness.call("close_session")), "null");
    EXPECT_EQ(outcome(harness.call("close_session")), "null");
}

} // namespace
} // namespace inkwarden::documents_test
