#pragma once
// Opening PDF files with poppler-glib and rendering one page into pixels.

#include "owned.hpp"

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

using PopplerDocument = struct _PopplerDocument;

namespace devserver {

// g_object_unref, without GLib's headers here.
void unref_object(void* object) noexcept;
using PdfHandle = Owned<PopplerDocument, unref_object>;

// Pixels in memory order B, G, R, unused (cairo's RGB24 on little-endian).
struct Bitmap {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<unsigned char> bgrx;
};

std::expected<PdfHandle, std::string> open_pdf(const std::filesystem::path& file);

unsigned pdf_page_count(PopplerDocument* document);

// Renders page `page` (counted from 1) at 96 dots per inch times `scale`, on
// white. Very large pages are scaled down to stay inside WebP's 16383-pixel
// limit and a bounded pixel count. A PopplerDocument is not safe to render from
// two threads at once; callers serialise per document.
std::expected<Bitmap, std::string> render_pdf_page(PopplerDocument* document, unsigned page, double scale);

} // namespace devserver
