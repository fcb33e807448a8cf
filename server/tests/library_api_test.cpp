// The paginated library listing.

#include "dev_server.hpp"
#include "server_fixtures.hpp"

#include <gtest/gtest.h>

namespace devserver::testing {
namespace {

// Checks the answers of /api/library for paging, item members and refused page numbers, and the
// folder scan that builds the list. A test puts PDFs into a temporary folder, turns them into a
// library, hands that to a new server, logs in and reads pages. The library has to exist first
// because the server receives it at construction. Two options change the result of load_library:
// one puts a huge entry in front, the other fills the list up with numbered entries and also sets
// the page size.
TEST(LibraryApi, ItemsAreListedTwelveToAPage) {
    TempDir dir;
    for (int i = 0; i < 14; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "doc-%02d.pdf", i);
        write_test_pdf(dir.path() / name, 1);
    }
    auto library = scan_pdf_folder(dir.path());
    ASSERT_TRUE(library);
    RunningServer server(test_options(), *library);
    httplib::Client client = server.client();
    const std::string token = login(client, "demo@inkwarden.test", "inkwarden-demo");

    struct Case {
        std::string query;
        std::size_t items;
        std::string first_title;
        unsigned page;
    };
    // Fourteen files leave 14 - 12 = 2 for page 2. Page 3 lies past the end and still answers 200,
    // with no items and the same totals. No query at all means page 1.
    for (const Case& c : {Case{"?page=1", 12, "doc-00", 1}, Case{"?page=2", 2, "doc-12", 2}, Case{"?page=3", 0, "", 3},
                          Case{"", 12, "doc-00", 1}}) {
        const auto result = client.Get("/api/library" + c.query, bearer(token));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        const Json answer = json_of(result);
        ASSERT_EQ(answer["items"].size(), c.items) << c.query;
        // The answer is const, and reading element 0 of an empty const array is undefined, so the
        // empty page skips this check.
        if (c.items > 0) {
            EXPECT_EQ(answer["items"][0]["title"], c.first_title) << c.query;
        }
        EXPECT_EQ(answer["meta"], (Json{{"page", c.page}, {"limit", 12}, {"total", 14}, {"totalPages", 2}})) << c.query;
    }
}

TEST(LibraryApi, TheExtremeLibraryLeadsWithItsLongDocumentAndClaimsTheLargestCounts) {
    TempDir dir;
    write_test_pdf(dir.path() / "plain.pdf", 1);
    Options options = test_options();
    options.docs_dir = dir.path();
    options.extreme_library = true;
    auto library = load_library(options, std::chrono::system_clock::now());
    ASSERT_TRUE(library) << library.error();
    RunningServer server(options, *library);
    httplib::Client client = server.client();
    const std::string token = login(client, "demo@inkwarden.test", "inkwarden-demo");

    const Json answer = json_of(client.Get("/api/library?page=1", bearer(token)));
    // One file was written, so the second item is the entry that the option added.
    ASSERT_EQ(answer["items"].size(), 2u);
    EXPECT_EQ(answer["items"][0]["title"], std::string(100000, 'W'));
    EXPECT_GT(answer["items"][0]["description"].get<std::string>().size(), 200000u);
    EXPECT_EQ(answer["items"][1]["title"], "plain");
    // 4294967295 is the largest unsigned 32-bit value. The two counts are claims and not derived
    // from each other: that total at 12 to a page would make 357913942 pages.
    EXPECT_EQ(answer["meta"], (Json{{"page", 1}, {"limit", 12}, {"total", 4294967295u}, {"totalPages", 4294967295u}}));
    // Its file is the other document's, so it opens.
    EXPECT_EQ((*library)[0].pdf, (*library)[1].pdf);
}

TEST(LibraryApi, TheBigLibraryListsItsSizeToAPageFilledWithNumberedDocuments) {
    TempDir dir;
    write_test_pdf(dir.path() / "first.pdf", 1);
    write_test_pdf(dir.path() / "second.pdf", 1);
    Options options = test_options();
    options.docs_dir = dir.path();
    // Two files are on disk, so 1998 entries have to be filled in.
    options.big_library = 2000;
    auto library = load_library(options, std::chrono::system_clock::now());
    ASSERT_TRUE(library) << library.error();
    ASSERT_EQ(library->size(), 2000u);
    RunningServer server(options, *library);
    httplib::Client client = server.client();
    const std::string token = login(client, "demo@inkwarden.test", "inkwarden-demo");

    const Json first = json_of(client.Get("/api/library?page=1", bearer(token)));
    ASSERT_EQ(first["items"].size(), 2000u);
    EXPECT_EQ(first["items"][0]["title"], "first");
    // Filled-in titles count from 1 and include the real files, so index 2 is the first of them
    // and is called "Document 3".
    EXPECT_EQ(first["items"][2]["title"], "Document 3");
    EXPECT_EQ(first["items"][1999]["title"], "Document 2000");
    // The limit follows the option instead of the usual 12, which puts the whole library on one
    // page.
    EXPECT_EQ(first["meta"], (Json{{"page", 1}, {"limit", 2000}, {"total", 2000}, {"totalPages", 1}}));
    EXPECT_TRUE(json_of(client.Get("/api/library?page=2", bearer(token)))["items"].empty());
    // Numbered documents read the first file, so the last one opens.
    EXPECT_EQ((*library)[1999].pdf, (*library)[0].pdf);
    // These two entries share one PDF, so an id taken from the file alone would make them equal.
    EXPECT_NE(first["items"][1999]["id"], first["items"][1998]["id"]);

    // A library larger than the page is paged at that size.
    options.big_library = 1;
    // The folder still holds two files, and an option value of 1 cuts none of them: the total
    // stays 2, and one item to a page makes two pages.
    auto small = load_library(options, std::chrono::system_clock::now());
    ASSERT_TRUE(small);
    // The first server is still running, so this one gets its own client and its own login.
    RunningServer paged(options, *small);
    httplib::Client paged_client = paged.client();
    const std::string paged_token = login(paged_client, "demo@inkwarden.test", "inkwarden-demo");
    const Json second = json_of(paged_client.Get("/api/library?page=2", bearer(paged_token)));
    ASSERT_EQ(second["items"].size(), 1u);
    EXPECT_EQ(second["items"][0]["title"], "second");
    EXPECT_EQ(second["meta"], (Json{{"page", 2}, {"limit", 1}, {"total", 2}, {"totalPages", 2}}));
}

TEST(LibraryApi, ItemRecordsCarryEveryMember) {
    TempDir dir;
    const TestLibrary t = make_test_library(dir.path());
    RunningServer server(test_options(), t.library);
    httplib::Client client = server.client();
    const std::string token = login(client, "demo@inkwarden.test", "inkwarden-demo");
    const Json items = json_of(client.Get("/api/library?page=1", bearer(token)))["items"];
    ASSERT_EQ(items.size(), 4u);
    // Comparing the serialised text makes a missing, extra or differently typed member fail. A
    // document without an end date sends expiresAt as null and does not leave it out.
    EXPECT_EQ(items[0].dump(), Json({{"id", t.pages_id},
                                     {"title", "pages"},
                                     {"description", "about pages"},
                                     {"delivery", "PAGES"},
                                     {"allowOffline", false},
                                     {"availability", "AVAILABLE"},
                                     {"expiresAt", nullptr}})
                                   .dump());
    EXPECT_EQ(items[1]["delivery"], "FILE");
    // An expired document stays in the list, marked as such, with its end given in UTC.
    EXPECT_EQ(items[2]["availability"], "EXPIRED");
    EXPECT_EQ(items[2]["expiresAt"], "2024-01-01T00:00:00Z");
}

TEST(LibraryApi, BadPageNumbersAreRefused) {
    TempDir dir;
    RunningServer server(test_options(), make_test_library(dir.path()).library);
    httplib::Client client = server.client();
    const std::string token = login(client, "demo@inkwarden.test", "inkwarden-demo");
    // An empty value is refused although a missing page means page 1. The last number has only
    // digits but does not fit into 32 bits.
    for (const std::string query : {"?page=0", "?page=-1", "?page=1.5", "?page=", "?page=99999999999"}) {
        const auto result = client.Get("/api/library" + query, bearer(token));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400) << query;
        EXPECT_EQ(json_of(result), (Json{{"message", "\"page\" must be a whole number from 1"}})) << query;
    }
}

TEST(LibraryApi, FolderScanKeepsIdsAcrossRestartsAndSkipsOtherFiles) {
    TempDir dir;
    write_test_pdf(dir.path() / "b.pdf", 1);
    // The upper-case extension must be recognised too, and the title must lose it just like a
    // lower-case one.
    write_test_pdf(dir.path() / "A.PDF", 1);
    {
        FILE* f = std::fopen((dir.path() / "notes.txt").c_str(), "w");
        std::fclose(f);
    }
    // Two separate scans play the part of two server starts: an id drawn at random in each scan
    // would fail the comparison below.
    const auto first = scan_pdf_folder(dir.path());
    const auto second = scan_pdf_folder(dir.path());
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->size(), 2u);
    EXPECT_EQ((*first)[0].title, "A");
    EXPECT_EQ((*first)[1].title, "b");
    EXPECT_EQ((*first)[0].id, (*second)[0].id);
    EXPECT_NE((*first)[0].id, (*first)[1].id);
    // A folder that does not exist gives a failed result, not an empty library.
    EXPECT_FALSE(scan_pdf_folder(dir.path() / "missing"));
}

} // namespace
} // namespace devserver::testing
