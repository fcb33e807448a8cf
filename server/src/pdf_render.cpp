/*
 * Opens PDF files through poppler-glib and turns single pages into pixel buffers. open_pdf gives
 * an owning handle; the caller lends its pointer to the page count and to render_pdf_page, which
 * picks a bounded size, draws on a cairo surface and returns a copy of the pixels. Failures come
 * back as text, and nothing is kept between calls.
 */
#include "pdf_render.hpp"

#include <cairo.h>
#include <glib-object.h>
#include <poppler.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace devserver {
namespace {

constexpr double points_per_inch = 72.0;
constexpr double base_dpi = 96.0;
constexpr double max_side = 16383.0;
constexpr double max_pixels = 40.0e6;

// Takes over the GError and frees it, so the message is copied first. A null error or message
// gives the fallback.
std::string take_error(GError* error, const char* fallback) {
    std::string text = error != nullptr && error->message != nullptr ? error->message : fallback;
    if (error != nullptr) g_error_free(error);
    return text;
}

} // namespace

void unref_object(void* object) noexcept { g_object_unref(object); }

std::expected<PdfHandle, std::string> open_pdf(const std::filesystem::path& file) {
    GError* error = nullptr;
    // g_filename_to_uri accepts absolute paths only.
    const std::filesystem::path absolute = std::filesystem::absolute(file);
    gchar* uri = g_filename_to_uri(absolute.c_str(), nullptr, &error);
    if (uri == nullptr) return std::unexpected(take_error(error, "bad file name"));
    PopplerDocument* document = poppler_document_new_from_file(uri, nullptr, &error);
    g_free(uri);
    if (document == nullptr) {
        return std::unexpected(file.string() + ": " + take_error(error, "cannot open the PDF"));
    }
    return PdfHandle(document);
}

unsigned pdf_page_count(PopplerDocument* document) {
    const int pages = poppler_document_get_n_pages(document);
    return pages > 0 ? static_cast<unsigned>(pages) : 0;
}

std::expected<Bitmap, std::string> render_pdf_page(PopplerDocument* document, unsigned page, double scale) {
    // Refusing 0 first keeps page - 1 from wrapping when the number becomes poppler's index, which
    // counts from 0.
    if (page == 0 || page > pdf_page_count(document)) return std::unexpected("no such page");
    Owned<PopplerPage, unref_object> pdf_page(poppler_document_get_page(document, static_cast<int>(page - 1)));
    if (!pdf_page) return std::unexpected("cannot load the page");

    double width_pt = 0;
    double height_pt = 0;
    poppler_page_get_size(pdf_page.get(), &width_pt, &height_pt);
    // Written as a negation so that NaN is refused as well.
    if (!(width_pt > 0) || !(height_pt > 0)) return std::unexpected("the page has no size");

    // PDF sizes are in points, 72 to the inch. A4 (595.28 by 841.89) at scale 1 gets the factor
    // 1.333 and becomes 794 by 1123 pixels.
    double factor = scale * base_dpi / points_per_inch;
    const double longest = std::max(width_pt, height_pt) * factor;
    if (longest > max_side) factor *= max_side / longest;
    const double pixels = width_pt * height_pt * factor * factor;
    // Area grows with the square of the factor, hence the root. A page 10000 points square at
    // scale 1 passes the side limit with 13333 pixels but is cut to 6325 a side. Shrinking here
    // cannot break the side limit again.
    if (pixels > max_pixels) factor *= std::sqrt(max_pixels / pixels);

    // The small subtraction stops rounding noise from adding a pixel, as when 96.0000000001 would
    // become 97.
    const int width = std::max(1, static_cast<int>(std::ceil(width_pt * factor - 1e-6)));
    const int height = std::max(1, static_cast<int>(std::ceil(height_pt * factor - 1e-6)));

    Owned<cairo_surface_t, cairo_surface_destroy> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return std::unexpected("cannot allocate the page image");
    }
    {
        Owned<cairo_t, cairo_destroy> cr(cairo_create(surface.get()));
        // A PDF page need not paint its own background, and a new surface starts out black.
        cairo_set_source_rgb(cr.get(), 1, 1, 1);
        cairo_paint(cr.get());
        cairo_scale(cr.get(), factor, factor);
        poppler_page_render(pdf_page.get(), cr.get());
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return std::unexpected("rendering failed");
    }
    // cairo may still hold pending drawing; it must be flushed before the pixels are read
    // directly.
    cairo_surface_flush(surface.get());

    Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.stride = cairo_image_surface_get_stride(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    // The data belongs to the surface, which is destroyed on return, so whole rows of stride bytes
    // are copied.
    bitmap.bgrx.assign(data, data + static_cast<std::size_t>(bitmap.stride) * height);
    return bitmap;
}

} // namespace devserver
