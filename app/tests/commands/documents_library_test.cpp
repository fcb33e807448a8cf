/*
 * Sends the library command through the dispatcher to a loopback server with a scripted answer and
 * compares the text that comes back. A good listing has to come out rebuilt in a fixed member
 * order, and anything else as a single failure sentence. Where a test has a server, the harness is
 * declared after it and so destroyed first: its destructor joins the worker threads while the
 * server is still there to answer them. Keep that order, and keep scripted bodies declared before
 * the server whose responder refers to them.
 */
#include "documents_harness.hpp"

#include "client/endpoints.hpp"

namespace inkwarden::documents_test {
namespace {

// The answer is rebuilt from the records, not passed on as text: `extra`, `cover` and `next` are
// gone from it, and an absent `description` or `expiresAt` comes out as null. Text values are not
// held to a fixed list, so "pages" and "SOMETIME" pass unchanged. Nor is `total` compared with the
// items: it says 2 beside three of them.
TEST(Library, AsksForThePageAndPassesTheListingOnInTableOrder) {
    // Members in the server's own order, optional ones absent or null, and
    // members the records do not name, at every level.
    const std::string listing =
        R"({"extra":[1],"meta":{"totalPages":1,"total":2,"limit":20,"page":0,"next":null},"items":[)"
        R"({"title":"Atlas","id":"a1","delivery":"PAGES","allowOffline":false,"availability":"AVAILABLE","cover":"c.png"},)"
        R"({"expiresAt":"2030-01-01T00:00:00Z","description":null,"availability":"EXPIRED","allowOffline":true,)"
        R"("delivery":"FILE","title":"دفتر","id":"b2"},)"
        R"({"id":"c3","title":"C","description":"short \"one\"","delivery":"pages","allowOffline":false,)"
        R"("availability":"SOMETIME","expiresAt":null}]})";
    DocumentServer server([&](const SeenRequest&) { return json_reply(200, listing); });
    Harness harness(server.address());

    const auto answer = harness.call("library", R"({"page":0})");

    ASSERT_EQ(answer.kind, Answer::Kind::Json) << answer.text;
    EXPECT_EQ(answer.text,
              R"({"items":[)"
              R"({"id":"a1","title":"Atlas","description":null,"delivery":"PAGES","allowOffline":false,)"
              R"("availability":"AVAILABLE","expiresAt":null},)"
              R"({"id":"b2","title":"دفتر","description":null,"delivery":"FILE","allowOffline":true,)"
              R"("availability":"EXPIRED","expiresAt":"2030-01-01T00:00:00Z"},)"
              R"({"id":"c3","title":"C","description":"short \"one\"","delivery":"pages","allowOffline":false,)"
              R"("availability":"SOMETIME","expiresAt":null}],)"
              R"("meta":{"page":0,"limit":20,"total":2,"totalPages":1}})");
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target, "/api/library?page=0");
    EXPECT_EQ(seen[0].body, "");
}

// 4294967295 is the largest 32-bit unsigned number. Read as a signed one it would turn into -1, so
// the case covers the way into the query as well as the way back out of `meta`.
TEST(Library, LargestPageNumberIsSentInDecimal) {
    DocumentServer server([](const SeenRequest&) {
        return json_reply(200, R"({"items":[],"meta":{"page":4294967295,"limit":1,"total":0,"totalPages":0}})");
    });
    Harness harness(server.address());

    const auto answer = harness.call("library", R"({"page":4294967295})");

    EXPECT_EQ(answer.text, R"({"items":[],"meta":{"page":4294967295,"limit":1,"total":0,"totalPages":0}})");
    EXPECT_EQ(server.requests().at(0).target, "/api/library?page=4294967295");
}

// `name` becomes part of the test's name, so it has to be unique within the table and made of
// letters, digits and underscores.
struct FailureCase {
    const char* name;
    int status;
    const char* body;
    const char* expected;
};

class LibraryFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(LibraryFailure, GivesOneText) {
    const auto& c = GetParam();
    DocumentServer server([&](const SeenRequest&) { return json_reply(c.status, c.body); });
    Harness harness(server.address());

    const auto answer = harness.call("library", R"({"page":1})");

    EXPECT_EQ(answer.kind, Answer::Kind::Failure);
    EXPECT_EQ(answer.text, c.expected);
}

// A refusing status gives the server's `message`, the first entry where that is a list, or
// "Request failed" where there is none. A 200 whose body does not fit the records gives
// "unexpected answer from the server"; one bad item refuses the whole page instead of being left
// out.
INSTANTIATE_TEST_SUITE_P(
    Table, LibraryFailure,
    ::testing::Values(
        // A 403 is an ordinary refusal here, not the document commands' sentence.
        FailureCase{"forbidden_uses_server_message", 403, R"({"message":"Forbidden"})", "Forbidden"},
        FailureCase{"forbidden_without_message", 403, "", "Request failed"},
        FailureCase{"rate_limited", 429, R"({"message":["Too many requests, please slow down","x"]})",
                    "Too many requests, please slow down"},
        FailureCase{"server_error_html", 500, "<html>oops</html>", "Request failed"},
        FailureCase{"not_json", 200, "<html></html>", "unexpected answer from the server"},
        FailureCase{"item_without_availability", 200,
                    R"({"items":[{"id":"a","title":"t","delivery":"PAGES","allowOffline":true}],)"
                    R"("meta":{"page":1,"limit":20,"total":1,"totalPages":1}})",
                    "unexpected answer from the server"},
        FailureCase{"allow_offline_as_string", 200,
                    R"({"items":[{"id":"a","title":"t","delivery":"PAGES","allowOffline":"true",)"
                    R"("availability":"AVAILABLE"}],"meta":{"page":1,"limit":20,"total":1,"totalPages":1}})",
                    "unexpected answer from the server"},
        FailureCase{
            "one_bad_item_among_good_ones", 200,
            R"({"items":[{"id":"a","title":"t","delivery":"PAGES","allowOffline":true,"availability":"AVAILABLE"},)"
            R"({"id":"b","title":null,"delivery":"PAGES","allowOffline":true,"availability":"AVAILABLE"}],)"
            R"("meta":{"page":1,"limit":20,"total":2,"totalPages":1}})",
            "unexpected answer from the server"},
        FailureCase{"negative_total", 200, R"({"items":[],"meta":{"page":1,"limit":20,"total":-1,"totalPages":1}})",
                    "unexpected answer from the server"},
        FailureCase{"fractional_page", 200, R"({"items":[],"meta":{"page":1.5,"limit":20,"total":1,"totalPages":1}})",
                    "unexpected answer from the server"},
        FailureCase{"no_meta", 200, R"({"items":[]})", "unexpected answer from the server"}),
    [](const auto& info) { return std::string(info.param.name); });

// The header announces 400 bytes, ten arrive and the server hangs up. The library calls this a
// strange answer, while a page image cut off half-way is reported as a server that could not be
// reached.
TEST(Library, BodyCutShortIsAnUnexpectedAnswer) {
    DocumentServer server([](const SeenRequest&) {
        return Reply{"HTTP/1.1 200 OK\r\nContent-Length: 400\r\n\r\n{\"items\":[", true};
    });
    Harness harness(server.address());

    EXPECT_EQ(harness.call("library", R"({"page":1})").text, "unexpected answer from the server");
}

// A library page of `count` items whose descriptions are `letters` Persian
// letters each (two bytes each in UTF-8).
std::string library_of(std::size_t count, std::size_t letters) {
    // With 700 letters a description is 1,400 bytes and an item a little over 1,500, so 20,000
    // items come to about 30 MB and 25,000 to about 38 MB. The library's bound lies between the
    // two.
    std::string description;
    for (std::size_t i = 0; i < letters; ++i) description += "\u0633"; // "س"
    std::string listing = R"({"items":[)";
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0) listing += ',';
        listing += R"({"id":"d)" + std::to_string(i) + R"(","title":"کتاب )" + std::to_string(i) +
                   R"(","description":")" + description +
                   R"(","delivery":"PAGES","allowOffline":false,"availability":"AVAILABLE"})";
    }
    return listing + R"(],"meta":{"page":1,"limit":)" + std::to_string(count) + R"(,"total":)" + std::to_string(count) +
           R"(,"totalPages":1}})";
}

struct LargeListingCase {
    const char* name;
    std::size_t count;
    std::size_t letters;
    bool shown; // whole, else refused in the library's own words
};

class LargeLibraryPage : public ::testing::TestWithParam<LargeListingCase> {};

// Thousands of items with long texts are a library page like any other; past
// the library's bound the reader is told so, not that the answer was strange.
TEST_P(LargeLibraryPage, IsShownWholeOrRefusedInItsOwnWords) {
    const auto& c = GetParam();
    const std::string listing = library_of(c.count, c.letters);
    // Checks the table against the bound itself: if the bound moves past a case's size, the test
    // stops here instead of expecting the wrong outcome further down.
    ASSERT_EQ(listing.size() > client::max_library_answer_size, !c.shown) << listing.size();
    DocumentServer server([&](const SeenRequest&) { return json_reply(200, listing); });
    Harness harness(server.address());

    const auto answer = harness.call("library", R"({"page":1})");

    if (!c.shown) {
        EXPECT_EQ(answer.kind, Answer::Kind::Failure);
        EXPECT_EQ(answer.text, client::library_too_large_text);
        return;
    }
    // An answer here can be tens of megabytes, so a failure prints its first 200 bytes.
    ASSERT_EQ(answer.kind, Answer::Kind::Json) << answer.text.substr(0, 200);
    const auto items = answer.text.find(R"("meta":{"page":1,"limit":)" + std::to_string(c.count));
    EXPECT_NE(items, std::string::npos);
    // The pattern includes the value's opening quote, so a description that came out as null would
    // not be counted and the total would fall short of `count`.
    std::size_t described = 0;
    for (auto at = answer.text.find(R"("description":")"); at != std::string::npos;
         at = answer.text.find(R"("description":")", at + 1))
        ++described;
    EXPECT_EQ(described, c.count);
    // Items are numbered from 0, so of 3,000 the last is d2999. Finding it shows that the listing
    // was not cut at its end.
    EXPECT_NE(answer.text.find(R"({"id":"d)" + std::to_string(c.count - 1) + R"(","title":"کتاب )"), std::string::npos)
        << "the last item is missing";
}

INSTANTIATE_TEST_SUITE_P(Table, LargeLibraryPage,
                         ::testing::Values(
                             // 4.7 MB: past the bound of the other records
                             LargeListingCase{"three_thousand_items_of_700_persian_letters", 3000, 700, true},
                             LargeListingCase{"twenty_thousand_items_of_700_persian_letters", 20000, 700, true},
                             LargeListingCase{"twenty_five_thousand_items_of_700_persian_letters", 25000, 700, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing listens on the port, so the connection itself fails and there is no answer to judge.
TEST(Library, UnreachableServer) {
    Harness harness(closed_port_address());

    EXPECT_EQ(harness.call("library", R"({"page":1})").text, "could not reach the server");
}

} // namespace
} // namespace inkwarden::documents_test
