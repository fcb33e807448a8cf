/*
 * Builds the demo documents from a fixed catalogue: each entry becomes a PDF in the data directory
 * and a Document record that points to it. prepare_demo_library walks the catalogue and hands
 * write_pdf a callback, through which page_of composes each page from the built-in English and
 * Persian paragraphs. A stamp file holding the catalogue version decides whether PDFs from an
 * earlier run are reused. It is read before the loop and written after it, so a run that stops
 * halfway leaves no stamp that claims the files are up to date. The records are rebuilt on each
 * call, even when no PDF is written.
 */
#include "demo_library.hpp"

#include "ids.hpp"
#include "pdf_writer.hpp"

#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>

namespace devserver {
namespace {

// Bump when the generated files change, so old data directories regenerate.
constexpr std::string_view catalogue_version = "inkwarden demo library 1";

// Chooses the paragraphs, digits and heading style in page_of; Both puts the two languages on the
// same page.
enum class Language { English, Persian, Both };

// One row of the catalogue. The rows are filled in by position, so reordering or inserting a
// member changes what the existing rows mean, and between the neighbouring bools the compiler
// would not notice.
struct DemoEntry {
    std::string file; // stem of the PDF; also seeds the stable document id
    std::string title;
    std::string description;
    Delivery delivery = Delivery::Pages;
    bool allow_offline = false;
    // Gives the document an expiry time in the past and is also copied into its record.
    bool expired = false;
    // Gives an expiry time 30 days after the preparation. No catalogue row sets this together with
    // expired; if one did, the later time would win.
    bool expires_later = false;
    Language language = Language::English;
    unsigned pages = 1;
    bool diagrams = false;
};

// Built on the first call and shared afterwards, so the returned reference stays valid until the
// program ends. page_of takes the index modulo the size, so paragraphs can be added, but the list
// must not become empty.
const std::vector<std::string>& english_paragraphs() {
    static const std::vector<std::string> paragraphs = {
        "This document was made for the Inkwarden demo library. Each page is rendered by the server "
        "as an image, and the reader keeps only a few pages around the one you are looking at.",
        "To jump far ahead, the reader first moves its reading session on the server and then asks "
        "for the page; the pages nearby arrive while you read.",
        "Paper, ink and binding each have a long history. Scribes copied books by hand, and binders "
        "sewed the gatherings together with thread and covered them in leather.",
        "Right-to-left scripts such as Persian join their letters, and each letter takes a different "
        "shape depending on its place in the word.",
        "The quick brown fox jumps over the lazy dog. Sphinx of black quartz, judge my vow. Pack my "
        "box with five dozen liquor jugs.",
        "Please speak quietly in the reading room, return books to their shelves after use, and keep "
        "food and drink away from the collection.",
    };
    return paragraphs;
}

const std::vector<std::string>& persian_paragraphs() {
    static const std::vector<std::string> paragraphs = {
        "این سند برای کتابخانه\u200cی نمایشی اینک\u200cواردن ساخته شده است. هر صفحه جداگانه از "
        "سرور دریافت می\u200cشود و برنامه تنها چند صفحه\u200cی نزدیک را نگه می\u200cدارد.",
        "برای رفتن به صفحه\u200cای دور، خواننده نخست جای خود را در جلسه\u200cی خواندن جابه\u200cجا "
        "می\u200cکند و سپس آن صفحه را درخواست می\u200cکند.",
        "کاغذ، مرکب و صحافی هر یک تاریخی دراز دارند. کاتبان کتاب\u200cها را با حوصله دست\u200cنویس "
        "می\u200cکردند و صحافان آن\u200cها را با نخ می\u200cدوختند و در چرم می\u200cپوشاندند.",
        "خط فارسی از راست به چپ نوشته می\u200cشود و هر حرف بسته به جایش در واژه شکلی دیگر "
        "می\u200cگیرد؛ این صفحه برای آزمودن همین پیوستگی حروف است.",
        "اعداد فارسی نیز در این متن آمده\u200cاند: ۱۲۳۴۵۶۷۸۹۰. واژه\u200cهای لاتین مانند Inkwarden "
        "و PDF در میان متن راست\u200cبه\u200cچپ جای می\u200cگیرند.",
        "در تالار مطالعه آرام سخن بگویید، کتاب\u200cها را پس از خواندن به جای خود بازگردانید و از "
        "خوردن و آشامیدن کنار قفسه\u200cها بپرهیزید.",
    };
    return paragraphs;
}

// Writes the decimal digits in Persian form, in the same order as the Latin ones: the most
// significant digit comes first in memory, and text layout shows numbers from left to right in
// Persian too.
std::string persian_number(unsigned value) {
    const std::string latin = std::to_string(value);
    std::string out;
    for (char c : latin) {
        // U+06F0 EXTENDED ARABIC-INDIC DIGIT ZERO onwards, two bytes in UTF-8.
        const unsigned code = 0x06F0 + static_cast<unsigned>(c - '0');
        // The lead byte carries the upper five bits and the second byte the lower six. For "5" the
        // code is 0x06F5, which gives 0xDB and 0xB5.
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    return out;
}

// The three bools after the delivery are allow_offline, expired and expires_later, in that order.
// The rows cover the cases a client has to handle: one is delivered as a whole file, one has
// expired, two expire later and one draws diagrams. The list is built anew on each call.
std::vector<DemoEntry> catalogue() {
    return {
        {"welcome", "Welcome to Inkwarden", "A short tour of the demo library.", Delivery::Pages, false, false, false,
         Language::English, 5, false},
        {"welcome-fa", "به اینک\u200cواردن خوش آمدید", "گشتی کوتاه در کتابخانه\u200cی نمایشی.", Delivery::Pages, false,
         false, false, Language::Persian, 5, false},
        {"long-archive", "The Long Archive · بایگانی بلند",
         "Four hundred pages for trying the reading window. · چهارصد صفحه برای آزمودن پنجره\u200cی "
         "خواندن.",
         Delivery::Pages, false, false, false, Language::Both, 400, false},
        {"bookbinding", "Field Notes on Bookbinding", "Sewing, gluing and covering, step by step.", Delivery::Pages,
         true, false, false, Language::English, 12, false},
        {"bookbinding-fa", "یادداشت\u200cهایی درباره\u200cی صحافی", "دوختن، چسباندن و جلد کردن، گام به گام.",
         Delivery::Pages, true, false, false, Language::Persian, 12, false},
        {"paper-history", "A Short History of Paper", "From papyrus to the paper mill.", Delivery::Pages, false, false,
         false, Language::English, 8, false},
        {"paper-history-fa", "تاریخچه\u200cی کوتاه کاغذ", "از پاپیروس تا کارخانه\u200cی کاغذسازی.", Delivery::Pages,
         false, false, false, Language::Persian, 8, false},
        {"offline-handbook", "Offline Handbook", "Delivered as a whole file.", Delivery::File, true, false, false,
         Language::English, 3, false},
        {"annual-report-2023", "Annual Report 2023", "Access to this report has ended.", Delivery::Pages, false, true,
         false, Language::English, 6, false},
        {"calligraphy", "Persian Calligraphy Styles · شیوه\u200cهای خوشنویسی",
         "Nastaliq, Naskh and Shekasteh side by side. · نستعلیق، نسخ و شکسته در کنار هم.", Delivery::Pages, false,
         false, false, Language::Both, 10, false},
        {"rtl-typesetting", "Typesetting Right-to-Left Text", "Notes on bidirectional layout.", Delivery::Pages, false,
         false, false, Language::English, 6, false},
        {"rtl-typesetting-fa", "حروف\u200cچینی متن راست\u200cبه\u200cچپ",
         "یادداشت\u200cهایی درباره\u200cی چیدمان دوسویه.", Delivery::Pages, false, false, false, Language::Persian, 6,
         false},
        {"reading-room", "Reading Room Rules", "Valid for the current term.", Delivery::Pages, false, false, true,
         Language::English, 2, false},
        {"reading-room-fa", "قوانین تالار مطالعه", "برای نیم\u200cسال جاری معتبر است.", Delivery::Pages, false, false,
         true, Language::Persian, 2, false},
        {"diagrams", "Sample Maps and Diagrams", "Shapes and lines for checking the rendering.", Delivery::Pages, false,
         false, false, Language::English, 4, true},
        {"one-page", "A Single Page", "The shortest document in the library.", Delivery::Pages, false, false, false,
         Language::English, 1, false},
    };
}

// Composes page n, counted from 1. Page 1 carries the document's title as its heading and later
// pages a chapter number.
PageContent page_of(const DemoEntry& entry, unsigned n) {
    const auto& en = english_paragraphs();
    const auto& fa = persian_paragraphs();
    PageContent page;
    page.diagram = entry.diagrams;
    // The hash shifts the starting paragraph, so different documents need not open with the same
    // text. Together with n it moves on by one paragraph per page: with a seed divisible by six,
    // page 5 takes paragraphs 5, 0 and 1.
    const std::size_t seed = std::hash<std::string>{}(entry.file);
    switch (entry.language) {
    case Language::English:
        // A chapter spans two pages, counted from the title page: page 2 is in chapter 1, pages 3
        // and 4 are in chapter 2.
        page.heading = n == 1 ? entry.title : "Chapter " + std::to_string((n + 1) / 2);
        for (std::size_t i = 0; i < 3; ++i) page.paragraphs.push_back(en[(seed + n + i) % en.size()]);
        page.footer = "Page " + std::to_string(n) + " of " + std::to_string(entry.pages);
        page.corner = std::to_string(n);
        break;
    case Language::Persian:
        page.heading = n == 1 ? entry.title : "فصل " + persian_number((n + 1) / 2);
        for (std::size_t i = 0; i < 3; ++i) page.paragraphs.push_back(fa[(seed + n + i) % fa.size()]);
        page.footer = "صفحه\u200cی " + persian_number(n) + " از " + persian_number(entry.pages);
        page.corner = persian_number(n);
        break;
    case Language::Both:
        // Chapters span ten pages here, so page 10 is still in chapter 1, page 11 starts chapter 2
        // and page 400 is in chapter 40.
        page.heading =
            n == 1 ? entry.title : "Chapter " + std::to_string((n + 9) / 10) + " · فصل " + persian_number((n + 9) / 10);
        // Two turns add four paragraphs, alternating between English and Persian, where the other
        // cases add three.
        for (std::size_t i = 0; i < 2; ++i) {
            page.paragraphs.push_back(en[(seed + n + i) % en.size()]);
            page.paragraphs.push_back(fa[(seed + n + i) % fa.size()]);
        }
        page.footer = "Page " + std::to_string(n) + " of " + std::to_string(entry.pages) + " · صفحه\u200cی " +
                      persian_number(n) + " از " + persian_number(entry.pages);
        page.corner = std::to_string(n);
        break;
    }
    return page;
}

// Formats in UTC to whole seconds, which is what makes the literal Z at the end true. The text
// takes 20 characters for a four-digit year, so it fits the buffer. gmtime_r fills the local tm
// and not a shared static one.
std::string iso_utc(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

// True only when the file can be opened and holds exactly the version text; even a trailing
// newline makes it differ. Copying through rdbuf() does not set the end-of-file flag on the
// stream, so good() still tells whether the file was opened. A missing stamp counts as outdated.
bool stamp_matches(const std::filesystem::path& stamp) {
    std::ifstream in(stamp);
    std::stringstream text;
    text << in.rdbuf();
    return in.good() && text.str() == catalogue_version;
}

} // namespace

// Returns the library in catalogue order, or a message at the first failure; PDFs already written
// then stay on disk.
std::expected<Library, std::string> prepare_demo_library(const std::filesystem::path& data_dir,
                                                         std::chrono::system_clock::time_point now) {
    const std::filesystem::path folder = data_dir / "demo-library";
    std::error_code ec;
    // A folder that already exists is not an error, and the error code variant reports failures
    // through the return value instead of an exception.
    std::filesystem::create_directories(folder, ec);
    if (ec) return std::unexpected("cannot create " + folder.string() + ": " + ec.message());

    const std::filesystem::path stamp = folder / "VERSION";
    const bool current = stamp_matches(stamp);
    // Counted from the given time on each call, so these documents stay valid on a later start
    // without their PDFs being written again.
    const std::string later = iso_utc(now + std::chrono::days(30));

    Library library;
    for (const DemoEntry& entry : catalogue()) {
        const std::filesystem::path pdf = folder / (entry.file + ".pdf");
        // A changed version rewrites each file. With a matching stamp only missing files are
        // written, so a deleted PDF comes back without touching the others.
        if (!current || !std::filesystem::exists(pdf, ec)) {
            // The callback holds a reference to the entry, which lives as long as the loop over
            // the catalogue; content is gone before the loop moves on.
            PdfContent content{
                .title = entry.title, .pages = entry.pages, .page = [&entry](unsigned n) { return page_of(entry, n); }};
            if (auto written = write_pdf(pdf, content); !written) return std::unexpected(written.error());
        }
        std::optional<std::string> expires_at;
        if (entry.expired) expires_at = "2024-06-30T23:59:59Z";
        if (entry.expires_later) expires_at = later;
        // The id is derived from the file stem alone, so it survives restarts, a new data
        // directory and edits to the title. Renaming the stem gives the document a new id.
        library.push_back(Document{.id = name_uuid("inkwarden-devserver/demo/" + entry.file),
                                   .title = entry.title,
                                   .description = entry.description,
                                   .delivery = entry.delivery,
                                   .allow_offline = entry.allow_offline,
                                   .expired = entry.expired,
                                   .expires_at = expires_at,
                                   .pdf = pdf});
    }
    // Written only once each PDF is in place. After an earlier failure the old or missing stamp
    // makes the next run write them all again.
    if (!current) {
        std::ofstream out(stamp, std::ios::trunc);
        out << catalogue_version;
        if (!out) return std::unexpected("cannot write " + stamp.string());
    }
    return library;
}

} // namespace devserver
