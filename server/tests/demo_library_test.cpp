// The generated demo library: what it holds, that Persian is set in a
// Persian font, and that a second start reuses the files.

#include "demo_library.hpp"
#include "ids.hpp"
#include "pdf_render.hpp"
#include "server_fixtures.hpp"

#include <gtest/gtest.h>
#include <poppler.h>

#include <algorithm>
#include <set>

namespace devserver::testing {
namespace {

// A fixed start makes the expiry dates exact. 55 * 365 = 20075 days after 1970-01-01 is
// 2024-12-18, since the 14 leap days in between are not added.
const auto start = std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 365 * 55);

// One such byte is enough. UTF-8 continuation bytes run from 0x80 to 0xBF, so they cannot be
// mistaken for these lead bytes.
bool has_arabic_script(const std::string& text) {
    // U+0600..U+06FF begin with the UTF-8 lead bytes 0xD8..0xDB.
    return std::any_of(text.begin(), text.end(), [](char c) {
        // A signed char would hold 0xD8 as a negative number and fail the range test.
        const auto u = static_cast<unsigned char>(c);
        return u >= 0xD8 && u <= 0xDB;
    });
}

// Collects the font names ten pages at a time; the set folds repeats.
std::set<std::string> font_names(PopplerDocument* document) {
    std::set<std::string> names;
    PopplerFontInfo* info = poppler_font_info_new(document);
    PopplerFontsIter* iter = nullptr;
    while (poppler_font_info_scan(info, 10, &iter)) {
        if (iter == nullptr) continue;
        // A fresh iterator already stands on its first font, so the name is read before advancing.
        do {
            // A font may have no name, and building a std::string from a null pointer is
            // undefined.
            if (const char* name = poppler_fonts_iter_get_name(iter)) names.insert(name);
        } while (poppler_fonts_iter_next(iter));
        // Each scan hands over a new iterator, which the caller must free.
        poppler_fonts_iter_free(iter);
        iter = nullptr;
    }
    poppler_font_info_free(info);
    return names;
}

// The tests share one library through static pointers, so a test that changes its files has to
// leave them complete for the others.
class DemoLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new TempDir;
        auto prepared = prepare_demo_library(dir->path(), start);
        ASSERT_TRUE(prepared) << prepared.error();
        library = new Library(std::move(*prepared));
    }
    static void TearDownTestSuite() {
        // Deleting a null pointer does nothing, so this also works when set-up stopped before the
        // library was made.
        delete library;
        delete dir;
    }
    static TempDir* dir;
    static Library* library;
};

TempDir* DemoLibrary::dir = nullptr;
Library* DemoLibrary::library = nullptr;

// Each test process generates the library once, so the checks share tests.
TEST_F(DemoLibrary, HoldsEveryKindOfItemInBothLanguages) {
    // This and the counts below are lower bounds, so the demo set can grow without changing the
    // test.
    ASSERT_GE(library->size(), 14u);
    std::set<std::string> ids;
    int file = 0, expired = 0, persian = 0, english = 0, expiring = 0;
    for (const Document& d : *library) {
        EXPECT_EQ(canonical_uuid(d.id), d.id);
        ids.insert(d.id);
        EXPECT_TRUE(std::filesystem::exists(d.pdf)) << d.pdf;
        ASSERT_TRUE(d.description);
        file += d.delivery == Delivery::File;
        // An expired document needs some date. One still to expire needs exactly start + 30 days:
        // from 18 December, 13 days to the end of the month and 17 more.
        if (d.expired) {
            ++expired;
            EXPECT_TRUE(d.expires_at);
        } else if (d.expires_at) {
            ++expiring;
            EXPECT_EQ(*d.expires_at, "2025-01-17T00:00:00Z"); // start + 30 days
        }
        (has_arabic_script(d.title) ? persian : english) += 1;
        if (has_arabic_script(d.title)) {
            EXPECT_TRUE(has_arabic_script(*d.description)) << d.title;
        }
    }
    // A repeated id would leave the set smaller than the library.
    EXPECT_EQ(ids.size(), library->size());
    EXPECT_GE(file, 1);
    EXPECT_GE(expired, 1);
    EXPECT_GE(expiring, 1);
    EXPECT_GE(persian, 3);
    EXPECT_GE(english, 3);

    // One document has hundreds of pages, and Persian is set in an Arabic-script font.
    unsigned longest = 0;
    // Only the first document with a Persian title has its fonts scanned. The flag is checked at
    // the end, so the font test cannot pass by never running.
    bool persian_font_checked = false;
    for (const Document& d : *library) {
        auto pdf = open_pdf(d.pdf);
        ASSERT_TRUE(pdf) << pdf.error();
        longest = std::max(longest, pdf_page_count(pdf->get()));
        if (has_arabic_script(d.title) && !persian_font_checked) {
            const auto names = font_names(pdf->get());
            // One matching font is enough, as the document may use others too.
            EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const std::string& n) {
                return n.find("Arabic") != std::string::npos;
            })) << d.title;
            persian_font_checked = true;
        }
    }
    EXPECT_GE(longest, 300u);
    EXPECT_TRUE(persian_font_checked);
}

// Repeats the set-up with the same directory and start, first with all files in place and then
// with one removed.
TEST_F(DemoLibrary, SecondStartReusesFilesAndIdsAndRegeneratesMissingOnes) {
    const auto before = std::filesystem::last_write_time(library->front().pdf);
    const auto again = prepare_demo_library(dir->path(), start);
    ASSERT_TRUE(again);
    ASSERT_EQ(again->size(), library->size());
    for (std::size_t i = 0; i < library->size(); ++i) EXPECT_EQ((*again)[i].id, (*library)[i].id);
    // An unchanged write time shows that the file was kept, not written again with the same
    // content.
    EXPECT_EQ(std::filesystem::last_write_time(library->front().pdf), before);

    // A file that went missing is generated again.
    const Document& victim = library->back();
    // The shared library object keeps its paths, so victim still names the file once it is gone.
    // Opening it at the end shows that the new file is a readable PDF and not merely present.
    std::filesystem::remove(victim.pdf);
    ASSERT_TRUE(prepare_demo_library(dir->path(), start));
    EXPECT_TRUE(std::filesystem::exists(victim.pdf));
    EXPECT_TRUE(open_pdf(victim.pdf));
}

} // namespace
} // namespace devserver::testing
