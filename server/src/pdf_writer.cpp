/*
 * Draws a PDF file from a description of its pages, using cairo for the pages and Pango for the
 * text. write_pdf asks the content for one page at a time and sets its blocks from top to bottom,
 * each block's height deciding where the next begins, then adds the optional diagram and the
 * footer. One cairo context and one layout serve the whole file, so colour, font and alignment
 * carry over until set again. The result is built under a temporary name and takes its real name
 * only once complete.
 */
#include "pdf_writer.hpp"

#include "owned.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <system_error>

namespace devserver {
namespace {

constexpr double page_width = 595.28; // A4 in points
constexpr double page_height = 841.89;
constexpr double margin = 56.0;
// 595.28 - 112 = 483.28 points, the width at which text wraps and which the diagram's line spans.
constexpr double text_width = page_width - 2 * margin;

// Latin text in Noto Sans; fontconfig falls back to Noto Naskh Arabic (listed
// next) for Persian, which Noto Sans lacks.
constexpr const char* body_font = "Noto Sans, Noto Naskh Arabic, DejaVu Sans 12";
constexpr const char* heading_font = "Noto Sans, Noto Naskh Arabic, DejaVu Sans Bold 20";
constexpr const char* corner_font = "Noto Sans, Noto Naskh Arabic, DejaVu Sans Bold 30";
constexpr const char* footer_font = "Noto Sans, Noto Naskh Arabic, DejaVu Sans 10";

using FontDescription = Owned<PangoFontDescription, pango_font_description_free>;

// Parses the descriptions once per file; the blocks only borrow them.
struct Fonts {
    FontDescription body{pango_font_description_from_string(body_font)};
    FontDescription heading{pango_font_description_from_string(heading_font)};
    FontDescription corner{pango_font_description_from_string(corner_font)};
    FontDescription footer{pango_font_description_from_string(footer_font)};
};

// Lays out one block at the top margin's column and returns its height.
// Pango picks each paragraph's direction from its first strong character, and
// with auto-direction PANGO_ALIGN_LEFT means "start", so Persian hugs the right.
double draw_block(cairo_t* cr, PangoLayout* layout, const PangoFontDescription* font, const std::string& text, double y,
                  PangoAlignment alignment) {
    // The layout still holds the previous block's settings, so each one is set anew.
    pango_layout_set_font_description(layout, font);
    pango_layout_set_width(layout, static_cast<int>(text_width * PANGO_SCALE));
    pango_layout_set_alignment(layout, alignment);
    // The length is in bytes, not characters, which matters for Persian text.
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    int width = 0;
    int height = 0;
    pango_layout_get_size(layout, &width, &height);
    cairo_move_to(cr, margin, y);
    pango_cairo_show_layout(cr, layout);
    // Pango measures in units of 1/1024 point: a height of 20480 is 20 points.
    return static_cast<double>(height) / PANGO_SCALE;
}

// Draws four shapes above a zigzag line, all worked out from the seed, so the same page number
// gives the same picture. With seed 1 the first shape is a circle and the second a bar 60 + 20 * 2
// = 100 points high. That is the tallest bar, and it ends at top + 120, where the line's highest
// points lie.
void draw_diagram(cairo_t* cr, double top, unsigned seed) {
    const double colours[][3] = {{0.85, 0.33, 0.31}, {0.27, 0.51, 0.71}, {0.36, 0.72, 0.36}, {0.94, 0.68, 0.31}};
    for (unsigned i = 0; i < 4; ++i) {
        const double* c = colours[(i + seed) % 4];
        cairo_set_source_rgb(cr, c[0], c[1], c[2]);
        const double x = margin + 20 + i * 120.0;
        if ((i + seed) % 2 == 0) {
            cairo_rectangle(cr, x, top + 20, 90, 60 + 20.0 * ((i + seed) % 3));
        } else {
            cairo_arc(cr, x + 45, top + 70, 40, 0, 2 * G_PI);
        }
        // Filling also clears the path, so the next shape gets its own colour alone.
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, margin, top + 160);
    for (int x = 0; x <= 40; ++x) {
        cairo_line_to(cr, margin + x * text_width / 40,
                      top + 160 - 40 * ((x * 7 + static_cast<int>(seed) * 3) % 11) / 10.0);
    }
    cairo_stroke(cr);
}

} // namespace

std::expected<void, std::string> write_pdf(const std::filesystem::path& file, const PdfContent& content) {
    // Kept in the same folder as the target, so the rename stays within one file system.
    const std::filesystem::path partial = file.string() + ".partial";
    {
        // The block makes sure that the context and the surface are released before the rename.
        // The surface is declared first and therefore destroyed last.
        Owned<cairo_surface_t, cairo_surface_destroy> surface(
            cairo_pdf_surface_create(partial.c_str(), page_width, page_height));
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
            return std::unexpected("cannot create " + partial.string() + ": " +
                                   cairo_status_to_string(cairo_surface_status(surface.get())));
        }
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, content.title.c_str());
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "inkwarden-devserver");
        Owned<cairo_t, cairo_destroy> cr(cairo_create(surface.get()));
        Owned<PangoLayout, g_object_unref> layout(pango_cairo_create_layout(cr.get()));
        const Fonts fonts;

        for (unsigned n = 1; n <= content.pages; ++n) {
            const PageContent page = content.page(n);
            // The footer of the page before left its lighter grey in the context.
            cairo_set_source_rgb(cr.get(), 0.1, 0.1, 0.1);
            double y = margin;
            if (!page.corner.empty()) {
                draw_block(cr.get(), layout.get(), fonts.corner.get(), page.corner, y, PANGO_ALIGN_CENTER);
                // A fixed step, not the measured height, so the heading below a corner text starts
                // at 112 points whatever its size.
                y += 56;
            }
            y += draw_block(cr.get(), layout.get(), fonts.heading.get(), page.heading, y, PANGO_ALIGN_LEFT) + 18;
            for (const std::string& paragraph : page.paragraphs) {
                y += draw_block(cr.get(), layout.get(), fonts.body.get(), paragraph, y, PANGO_ALIGN_LEFT) + 12;
            }
            // Nothing here starts a new page when space runs out: text and diagram have to fit
            // above the footer, which begins at 785.89 points.
            if (page.diagram) draw_diagram(cr.get(), y + 10, n);
            cairo_set_source_rgb(cr.get(), 0.4, 0.4, 0.4);
            draw_block(cr.get(), layout.get(), fonts.footer.get(), page.footer, page_height - margin,
                       PANGO_ALIGN_CENTER);
            cairo_show_page(cr.get());
        }
        // Finishing writes out the rest of the file, so an error such as a full disk may show only
        // in the status read after it.
        cairo_surface_finish(surface.get());
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
            return std::unexpected("cannot write " + partial.string() + ": " +
                                   cairo_status_to_string(cairo_surface_status(surface.get())));
        }
    }
    std::error_code ec;
    // Replaces an existing file of that name; the error code form reports failure without
    // throwing.
    std::filesystem::rename(partial, file, ec);
    if (ec) return std::unexpected("cannot rename " + partial.string() + ": " + ec.message());
    return {};
}

} // namespace devserver
