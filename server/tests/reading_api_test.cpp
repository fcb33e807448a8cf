// Opening documents, page delivery under the window rule, and seeking.

#include "ids.hpp"
#include "server_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace devserver::testing {
namespace {

// Opens documents over HTTP, fetches their pages and moves the reading position, checking which
// requests the server serves or refuses. Opening yields a session that starts at page 1, and a
// page request must name that session along with its device. A page is served if it lies within
// the window around the session's current page, which changes through a seek or a served request
// with focus. Derived fixtures vary the window or spoil one page, and a separate fixture holds
// devices for approval.
class ReadingApi : public ::testing::Test {
protected:
    // The library t is declared before server, so it is complete when it is passed on here.
    explicit ReadingApi(unsigned window = 2, std::optional<unsigned> garbage_page = {})
        : server(options(window, garbage_page), t.library) {}
    // Static because it runs before the fixture's members are complete. An empty garbage_page
    // leaves the pages as they are.
    static Options options(unsigned window, std::optional<unsigned> garbage_page) {
        Options o = test_options();
        o.window = window;
        o.garbage_page = garbage_page;
        return o;
    }

    httplib::Result open(const std::string& doc, const std::string& device, const std::string& with) {
        return client.Post("/api/pdf/" + doc + "/open", bearer(with), Json{{"deviceId", device}}.dump(),
                           "application/json");
    }
    // Gives an empty string if the open was refused, so the failure shows up in the caller's next
    // check and not as an exception here. Each call also replaces the session that this device had
    // on the document.
    std::string open_session(const std::string& doc) {
        const Json answer = json_of(open(doc, device, token));
        return answer.contains("sessionId") ? answer["sessionId"].get<std::string>() : "";
    }
    // Asks for pages of the PAGES document with the fixture's own device and token. The scale is
    // passed as text, so a test decides its exact spelling.
    httplib::Result page(unsigned n, bool focus, const std::string& session, const std::string& scale = "1") {
        return client.Get("/api/pdf/" + t.pages_id + "/pages/" + std::to_string(n) + "?deviceId=" + device +
                              "&sessionId=" + session + "&scale=" + scale + "&focus=" + (focus ? "true" : "false"),
                          bearer(token));
    }
    // Takes the whole body, so the caller chooses the session and the members to send.
    httplib::Result seek(const Json& body) {
        return client.Post("/api/pdf/" + t.pages_id + "/seek", bearer(token), body.dump(), "application/json");
    }

    // Each member is built from those above it: the library from the folder, the server from the
    // library, then client, token and device. Moving one up would use something not yet built.
    TempDir dir;
    TestLibrary t = make_test_library(dir.path());
    RunningServer server;
    httplib::Client client = server.client();
    std::string token = login(client, "demo@inkwarden.test", "inkwarden-demo");
    std::string device = register_device(client, token);
};

TEST_F(ReadingApi, OpenAnswersPagesSession) {
    const auto result = open(t.pages_id, device, token);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    const Json answer = json_of(result);
    ASSERT_TRUE(answer["sessionId"].is_string());
    EXPECT_EQ(canonical_uuid(answer["sessionId"].get<std::string>()), answer["sessionId"].get<std::string>());
    ASSERT_TRUE(answer["watermark"].is_string());
    // The session id and the watermark are not known in advance, so they are checked above and
    // then copied into the expected object. The other values are fixed by the test library and the
    // window of 2.
    EXPECT_EQ(answer, (Json{{"delivery", "PAGES"},
                            {"id", t.pages_id},
                            {"title", "pages"},
                            {"sessionId", answer["sessionId"]},
                            {"pageCount", 10},
                            {"window", 2},
                            {"watermark", answer["watermark"]}}));
}

TEST_F(ReadingApi, UpperCaseDocumentAndDeviceIdsAreAccepted) {
    std::string upper_doc = t.pages_id;
    std::string upper_device = device;
    // std::toupper is undefined for negative values, hence the cast to unsigned char first.
    for (char& c : upper_doc) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : upper_device) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto result = open(upper_doc, upper_device, token);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    // The answer carries the id in its usual lower-case spelling, not as the request wrote it.
    EXPECT_EQ(json_of(result)["id"], t.pages_id);
}

TEST_F(ReadingApi, FileDeliveryAnswersOnlyItsKind) {
    const auto result = open(t.file_id, device, token);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    // A FILE document gets no session, page count or window. The comparison is exact, so one of
    // them appearing would fail.
    EXPECT_EQ(json_of(result), (Json{{"delivery", "FILE"}}));
}

TEST_F(ReadingApi, OpenRefusals) {
    const std::string other = login(client, "other@inkwarden.test", "other-password");
    const std::string others_device = register_device(client, other);
    struct Case {
        const char* name;
        std::string doc;
        std::string body;
        int status;
        std::string message;
    };
    const auto body = [](const std::string& id) { return Json{{"deviceId", id}}.dump(); };
    // Each row departs from a good request in one point, so the status shows which check answered.
    // Another user's device and an unknown device get the same message, which keeps the answer
    // from telling that the device exists. The braced id is refused although some UUID parsers
    // accept that form.
    const std::vector<Case> cases = {
        {"expired", t.expired_id, body(device), 403, "Your access to this document has ended"},
        {"device of another user", t.pages_id, body(others_device), 403,
         "This device is not registered to your account"},
        {"unknown device", t.pages_id, body("11111111-2222-4333-8444-555555555555"), 403,
         "This device is not registered to your account"},
        {"unknown document", "11111111-2222-4333-8444-555555555555", body(device), 404, "No such document"},
        {"document id not a UUID", "1234", body(device), 400, "The document id is not a valid id"},
        {"braced document id", "{" + t.pages_id + "}", body(device), 400, "The document id is not a valid id"},
        {"device id not a UUID", t.pages_id, body("device-1"), 400, "The device id is not a valid id"},
        {"device id number", t.pages_id, R"({"deviceId":7})", 400, "\"deviceId\" must be a string"},
        {"no device id", t.pages_id, "{}", 400, "\"deviceId\" is missing"},
        {"malformed JSON", t.pages_id, "{\"deviceId\"", 400, "The request body is not valid JSON"},
        {"unreadable PDF", t.broken_id, body(device), 500, ""},
    };
    for (const Case& c : cases) {
        // Posts the text as it stands, because the open helper can build only well-formed bodies
        // with a string id.
        const auto result = client.Post("/api/pdf/" + c.doc + "/open", bearer(token), c.body, "application/json");
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->status, c.status) << c.name;
        const Json answer = json_of(result);
        ASSERT_TRUE(answer["message"].is_string()) << c.name;
        // The message for the unreadable PDF is left open: its row has an empty text, and just the
        // presence of a message is checked.
        if (!c.message.empty()) {
            EXPECT_EQ(answer, (Json{{"message", c.message}})) << c.name;
        }
    }
}

TEST_F(ReadingApi, PagesAreWebpAtNinetySixDpiTimesScale) {
    const std::string session = open_session(t.pages_id);
    for (const std::string scale : {"1", "1.5", "2", "3"}) {
        const auto result = page(1, true, session, scale);
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 200) << scale << " " << result->body;
        EXPECT_EQ(result->get_header_value("Content-Type"), "image/webp");
        // A WebP file starts with "RIFF", then four bytes of size, then "WEBP", which is why the
        // second tag is read at offset 8.
        EXPECT_EQ(result->body.substr(0, 4), "RIFF");
        EXPECT_EQ(result->body.substr(8, 4), "WEBP");
        // The test pages are 200 x 300 points; 96 dpi is 4/3 pixel per point.
        const double factor = std::stod(scale) * 4.0 / 3.0;
        // At scale 1 a width of 200 points gives 266.67, rounded up to 267 pixels, and a height of
        // 300 points gives 400. Taking off 1e-6 first keeps a product that floating point leaves
        // just above a whole number from being rounded up to one pixel more.
        EXPECT_EQ(webp_size(result->body), std::make_pair(static_cast<int>(std::ceil(200 * factor - 1e-6)),
                                                          static_cast<int>(std::ceil(300 * factor - 1e-6))))
            << scale;
    }
    // A repeat comes from the cache and is the same image.
    EXPECT_EQ(page(1, true, session, "2")->body, page(1, true, session, "2")->body);
}

TEST_F(ReadingApi, PageQueryRefusals) {
    const std::string session = open_session(t.pages_id);
    const std::string base = "/api/pdf/" + t.pages_id + "/pages/";
    const std::string ids = "deviceId=" + device + "&sessionId=" + session;
    struct Case {
        std::string target;
        int status;
        std::string message;
    };
    const std::string bad_scale = "\"scale\" must be 1, 1.5, 2 or 3";
    // A page that is no plain number, such as "one" or "-1", gets 400, while a number outside 1 to
    // 10 gets 404, even one too large for 32 bits. "2.50" is refused for its value, not its
    // spelling, since "1.50" is accepted further down. A valid session used on another document
    // gets the same 403 as an unknown session.
    const std::vector<Case> cases = {
        {base + "1?" + ids + "&scale=0.5", 400, bad_scale},
        {base + "1?" + ids + "&scale=4", 400, bad_scale},
        {base + "1?" + ids + "&scale=2.50", 400, bad_scale},
        {base + "1?" + ids + "&scale=abc", 400, bad_scale},
        {base + "1?" + ids + "&scale=", 400, bad_scale},
        {base + "1?" + ids + "&scale=1&scale=2", 400, "\"scale\" is given more than once"},
        {base + "1?" + ids + "&scale=1&focus=yes", 400, "\"focus\" must be true or false"},
        {base + "1?sessionId=" + session + "&scale=1", 400, "\"deviceId\" is missing"},
        {base + "1?deviceId=" + device + "&scale=1", 400, "\"sessionId\" is missing"},
        {base + "1?deviceId=" + device + "&sessionId=xyz&scale=1", 400, "The session id is not a valid id"},
        {base + "one?" + ids + "&scale=1", 400, "The page number is not a number"},
        {base + "-1?" + ids + "&scale=1", 400, "The page number is not a number"},
        {base + "0?" + ids + "&scale=1", 404, "No such page"},
        {base + "11?" + ids + "&scale=1", 404, "No such page"},
        {base + "99999999999?" + ids + "&scale=1", 404, "No such page"},
        {"/api/pdf/" + t.file_id + "/pages/1?" + ids + "&scale=1", 403,
         "No such reading session for this device and document"},
        {base + "1?deviceId=" + device + "&sessionId=11111111-2222-4333-8444-555555555555&scale=1", 403,
         "No such reading session for this device and document"},
    };
    for (const Case& c : cases) {
        const auto result = client.Get(c.target, bearer(token));
        ASSERT_TRUE(result) << c.target;
        EXPECT_EQ(result->status, c.status) << c.target;
        EXPECT_EQ(json_of(result), (Json{{"message", c.message}})) << c.target;
    }
    // Accepted spellings of the same scale, and a missing scale or focus.
    for (const std::string query : {"&scale=1.0", "&scale=1.50", "&scale=1&focus=false", ""}) {
        const auto result = client.Get(base + "1?" + ids + query, bearer(token));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200) << query;
    }
}

// One reading session walked through in order: each step's answer depends on
// where the earlier steps left the current page (window 2, ten pages).
TEST_F(ReadingApi, WindowRuleFollowsOnlyFocusAndSeek) {
    const std::string session = open_session(t.pages_id);
    const std::string far = "This page is outside the reading window: seek to it first";
    // The last member is used only in the failure message.
    struct Step {
        const char* what; // "page", "focus" or "seek"
        unsigned page;
        int status;
        const char* why;
    };
    // From page 1 the window reaches page 3. Focusing page 3 widens the reach to 5, and page 6
    // stays three away even after page 5 was served. The seek to 8 opens 6 to 10. Page 9 is then
    // served without focus, and page 6 still works, which it would not if the position had moved
    // to 9. Page 11 is three away from 8 but answers 404, so a page that does not exist is
    // reported as missing rather than as outside the window.
    const std::vector<Step> steps = {
        {"page", 3, 200, "two from the first page"},
        {"page", 4, 403, "three from the first page"},
        {"focus", 3, 200, ""},
        {"page", 5, 200, ""},
        {"page", 1, 200, ""},
        {"page", 6, 403, "a page served earlier is no position of its own"},
        {"focus", 6, 403, "a jump, even focused"},
        {"seek", 8, 200, ""},
        {"page", 10, 200, ""},
        {"page", 5, 403, "the seek moved the window"},
        {"page", 6, 200, ""},
        {"page", 9, 200, "unfocused: no move"},
        {"page", 6, 200, "still judged from 8"},
        {"seek", 11, 404, "beyond the document"},
        {"seek", 0, 404, "before the document"},
        {"page", 11, 404, "beyond the document"},
        {"seek", 8, 200, "the current page again"},
        {"seek", 1, 200, ""},
        {"page", 4, 403, "three from page 1"},
        {"focus", 2, 200, ""},
        {"page", 4, 200, ""},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        const std::string what = s.what;
        // "page" and "focus" send the same request and differ in the focus parameter; a seek is a
        // separate POST.
        const auto result = what == "seek" ? seek(Json{{"deviceId", device}, {"page", s.page}, {"sessionId", session}})
                                           : page(s.page, what == "focus", session);
        ASSERT_TRUE(result) << "step " << i;
        EXPECT_EQ(result->status, s.status) << "step " << i << ": " << what << " " << s.page << " (" << s.why << ")";
        // A served page has an image as its body, so it is not compared as JSON; its status has
        // been checked already.
        if (s.status == 403) {
            EXPECT_EQ(json_of(result), (Json{{"message", far}})) << "step " << i;
        } else if (s.status == 404) {
            EXPECT_EQ(json_of(result), (Json{{"message", "No such page"}})) << "step " << i;
        } else if (what == "seek") {
            EXPECT_EQ(json_of(result), (Json{{"page", s.page}})) << "step " << i;
        }
    }
}

TEST_F(ReadingApi, SeekBodyRefusals) {
    const std::string session = open_session(t.pages_id);
    // The message allows 0 because 0 passes this check of the body; a seek to page 0 is then
    // answered with 404, as the window test shows.
    const std::string whole = "\"page\" must be a whole number from 0 to 4294967295";
    struct Case {
        std::string body;
        int status;
        std::string message;
    };
    // A number sent as text is not converted, 2.5 is not cut to 2, and -1 must not wrap round to a
    // large page. 4294967296 is one more than 32 bits can hold. The last row has a good body but
    // an unknown session, so it gets 403 instead of 400.
    const std::vector<Case> cases = {
        {Json{{"deviceId", device}, {"page", "3"}, {"sessionId", session}}.dump(), 400, whole},
        {Json{{"deviceId", device}, {"page", 2.5}, {"sessionId", session}}.dump(), 400, whole},
        {Json{{"deviceId", device}, {"page", -1}, {"sessionId", session}}.dump(), 400, whole},
        {Json{{"deviceId", device}, {"page", 4294967296ull}, {"sessionId", session}}.dump(), 400, whole},
        {Json{{"deviceId", device}, {"page", 3}}.dump(), 400, "\"sessionId\" is missing"},
        {Json{{"deviceId", device}, {"page", 3}, {"sessionId", 5}}.dump(), 400, "\"sessionId\" must be a string"},
        {"[1,2,3]", 400, "The request body must be a JSON object"},
        {Json{{"deviceId", device}, {"page", 3}, {"sessionId", "11111111-2222-4333-8444-555555555555"}}.dump(), 403,
         "No such reading session for this device and document"},
    };
    for (const Case& c : cases) {
        const auto result = client.Post("/api/pdf/" + t.pages_id + "/seek", bearer(token), c.body, "application/json");
        ASSERT_TRUE(result) << c.body;
        EXPECT_EQ(result->status, c.status) << c.body;
        EXPECT_EQ(json_of(result), (Json{{"message", c.message}})) << c.body;
    }
}

TEST_F(ReadingApi, SessionsBelongToTheirUserDeviceAndDocument) {
    const std::string session = open_session(t.pages_id);
    const std::string second_device = register_device(client, token);
    const std::string other = login(client, "other@inkwarden.test", "other-password");
    const std::string mine = "No such reading session for this device and document";

    // Keeps the page and the session fixed, so the cases below differ in the device and the user
    // alone.
    const auto with_device = [&](const std::string& dev, const std::string& as) {
        return client.Get(
            "/api/pdf/" + t.pages_id + "/pages/1?deviceId=" + dev + "&sessionId=" + session + "&scale=1&focus=true",
            bearer(as));
    };
    // Both devices belong to the same user, but the session was opened on the first one.
    auto result = with_device(second_device, token);
    EXPECT_EQ(result->status, 403);
    EXPECT_EQ(json_of(result), (Json{{"message", mine}}));
    // The session and device match each other here, but the token is another user's, and the
    // answer is about the device rather than the session.
    result = with_device(device, other);
    EXPECT_EQ(result->status, 403);
    EXPECT_EQ(json_of(result), (Json{{"message", "This device is not registered to your account"}}));
    // The session belongs to another document. The answer names the session, not the ended access
    // that opening this document would report.
    result = client.Post("/api/pdf/" + t.expired_id + "/seek", bearer(token),
                         Json{{"deviceId", device}, {"page", 1}, {"sessionId", session}}.dump(), "application/json");
    EXPECT_EQ(result->status, 403);
    EXPECT_EQ(json_of(result), (Json{{"message", mine}}));
    // The refused attempts above must not have ended the session for its owner.
    EXPECT_EQ(with_device(device, token)->status, 200);
}

TEST_F(ReadingApi, OpeningAgainReplacesTheSessionAtPageOne) {
    const std::string first = open_session(t.pages_id);
    // Moves the first session away from page 1, so that a position carried over to the second one
    // would show.
    ASSERT_EQ(seek(Json{{"deviceId", device}, {"page", 9}, {"sessionId", first}})->status, 200);
    const std::string second = open_session(t.pages_id);
    EXPECT_NE(first, second);
    // Page 9 was the current page of this session, so the refusal means that the session itself
    // has ended.
    EXPECT_EQ(page(9, false, first)->status, 403);
    // The new session stands at page 1, eight pages away; page 3, two away, is served.
    EXPECT_EQ(page(9, false, second)->status, 403);
    EXPECT_EQ(page(3, false, second)->status, 200);
}

// With a window of 0 a page is served just when its distance from the current page is 0.
class ZeroWindowReadingApi : public ReadingApi {
protected:
    ZeroWindowReadingApi() : ReadingApi(0) {}
};

TEST_F(ZeroWindowReadingApi, OnlyTheCurrentPageIsServed) {
    // This first open is used for its window value alone; the session it makes is replaced by the
    // next open.
    EXPECT_EQ(json_of(open(t.pages_id, device, token))["window"], 0);
    const std::string current = open_session(t.pages_id);
    EXPECT_EQ(page(1, true, current)->status, 200);
    EXPECT_EQ(page(2, false, current)->status, 403);
    // Focus does not help to reach page 2, since it counts only once the page is served. A seek is
    // what moves the position here.
    EXPECT_EQ(page(2, true, current)->status, 403);
    EXPECT_EQ(seek(Json{{"deviceId", device}, {"page", 2}, {"sessionId", current}})->status, 200);
    EXPECT_EQ(page(2, false, current)->status, 200);
    EXPECT_EQ(page(1, false, current)->status, 403);
}

// 4294967295 is the largest value of an unsigned 32-bit number.
class HugeWindowReadingApi : public ReadingApi {
protected:
    HugeWindowReadingApi() : ReadingApi(4294967295u) {}
};

// The largest window an open answer can carry: every page of the document is
// served from wherever the session is.
TEST_F(HugeWindowReadingApi, AnswersTheWindowAndServesEveryPage) {
    EXPECT_EQ(json_of(open(t.pages_id, device, token))["window"], 4294967295u);
    const std::string current = open_session(t.pages_id);
    EXPECT_EQ(page(10, false, current)->status, 200);
    EXPECT_EQ(seek(Json{{"deviceId", device}, {"page", 10}, {"sessionId", current}})->status, 200);
    // From page 10, plain 32-bit sums would go wrong: 10 + 4294967295 wraps to 9, and 10 -
    // 4294967295 wraps to 11, which would shut page 1 out. The rule has to hold without such
    // wrapping.
    EXPECT_EQ(page(1, true, current)->status, 200);
    // A window this large still does not make a page beyond the tenth exist.
    EXPECT_EQ(page(11, false, current)->status, 404);
}

// The first 2 is the window, the second the page that is spoiled.
class GarbageReadingApi : public ReadingApi {
protected:
    GarbageReadingApi() : ReadingApi(2, 2) {}
};

// Page 2 is answered as a page would be, but its bytes are no picture; the
// pages around it are real.
TEST_F(GarbageReadingApi, AnswersThatPageWithBytesThatAreNoPicture) {
    const std::string session = open_session(t.pages_id);
    for (const unsigned n : {1u, 2u, 3u}) {
        // Focus is set for page 1 alone, so the session stays there and pages 2 and 3 are both
        // inside the window of 2.
        const auto result = page(n, n == 1, session);
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 200) << n;
        EXPECT_EQ(result->get_header_value("Content-Type"), "image/webp");
        // The spoiled page has the right tags too, so a check of the header alone would take it
        // for an image.
        EXPECT_EQ(result->body.substr(0, 4) + result->body.substr(8, 4), "RIFFWEBP");
        // A width of 0 from webp_size means that no picture could be read. The test requires this
        // for page 2 and a real width for its neighbours.
        EXPECT_EQ(webp_size(result->body).first == 0, n == 2) << n;
    }
}

// Like the fixture above, but with devices held, so the device registered here is still PENDING
// when a test starts.
class HeldReadingApi : public ::testing::Test {
protected:
    static Options options() {
        Options o = test_options();
        o.hold_devices = true;
        return o;
    }
    TempDir dir;
    TestLibrary t = make_test_library(dir.path());
    RunningServer server{options(), t.library};
    httplib::Client client = server.client();
    std::string token = login(client, "demo@inkwarden.test", "inkwarden-demo");
    std::string device = register_device(client, token);
};

TEST_F(HeldReadingApi, PendingDeviceCannotReadUntilApprovedAndRevocationEndsSessions) {
    // Returns the whole result, because the test needs the refusals as well as the session.
    const auto open = [&] {
        return client.Post("/api/pdf/" + t.pages_id + "/open", bearer(token), Json{{"deviceId", device}}.dump(),
                           "application/json");
    };
    auto result = open();
    EXPECT_EQ(result->status, 403);
    EXPECT_EQ(json_of(result), (Json{{"message", "This device is waiting for approval"}}));

    // Approval works on the device that is already registered: the same id can open the document
    // right afterwards.
    ASSERT_EQ(client.Post("/admin/devices/" + device + "/approve", "", "application/json")->status, 200);
    result = open();
    ASSERT_EQ(result->status, 200);
    const std::string session = json_of(result)["sessionId"];
    const std::string page_path =
        "/api/pdf/" + t.pages_id + "/pages/1?deviceId=" + device + "&sessionId=" + session + "&scale=1";
    EXPECT_EQ(client.Get(page_path, bearer(token))->status, 200);

    ASSERT_EQ(client.Post("/admin/devices/" + device + "/revoke", "", "application/json")->status, 200);
    // This is the very request that was answered with 200 before the revocation. The state of the
    // device therefore has to be checked when a page is fetched and not just when a document is
    // opened, or an open session would outlive its device.
    result = client.Get(page_path, bearer(token));
    EXPECT_EQ(result->status, 403);
    EXPECT_EQ(json_of(result), (Json{{"message", "This device has been revoked"}}));
    // Opening again gives no way round it: the answer names the revocation, not a pending
    // approval.
    result = open();
    EXPECT_EQ(result->status, 403);
    EXPECT_EQ(json_of(result), (Json{{"message", "This device has been revoked"}}));
}

} // namespace
} // namespace devserver::testing
