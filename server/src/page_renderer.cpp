/*
 * Serves page counts and WebP pages of PDF documents to concurrent requests. A page is looked up
 * in the cache, and on a miss it is rendered, encoded and stored under the lock of its document.
 * Each document has one OpenFile, made on first request and kept, whose mutex guards both the
 * opening and the use of the handle.
 */
#include "page_renderer.hpp"

#include "webp_encode.hpp"

namespace devserver {
namespace {

std::string cache_key(const Document& document, unsigned page, double scale) {
    return document.id + "/" + std::to_string(page) + "@" + std::to_string(scale);
}

} // namespace

PageRenderer::PageRenderer(std::size_t cache_budget_bytes) : cache_(cache_budget_bytes) {}

PageRenderer::OpenFile& PageRenderer::file_for(const Document& document) {
    // This lock covers just the map, so a slow render of one document does not hold up others.
    // Entries are not erased, so the reference outlives the lock.
    std::lock_guard lock(files_mutex_);
    auto& slot = files_[document.id];
    if (!slot) slot = std::make_unique<OpenFile>();
    return *slot;
}

std::expected<PopplerDocument*, Refusal> PageRenderer::opened(OpenFile& file, const Document& document) {
    if (!file.tried) {
        // Set before opening, so a failed open is remembered and later calls repeat its error. The
        // caller must hold file.mutex.
        file.tried = true;
        auto handle = open_pdf(document.pdf);
        if (handle) {
            file.handle = std::move(*handle);
        } else {
            file.error = handle.error();
        }
    }
    if (!file.handle) return std::unexpected(Refusal{500, "The document cannot be read: " + file.error});
    return file.handle.get();
}

std::expected<unsigned, Refusal> PageRenderer::page_count(const Document& document) {
    OpenFile& file = file_for(document);
    std::lock_guard lock(file.mutex);
    auto pdf = opened(file, document);
    if (!pdf) return std::unexpected(pdf.error());
    return pdf_page_count(*pdf);
}

std::expected<PageBytes, Refusal> PageRenderer::page(const Document& document, unsigned page, double scale) {
    const std::string key = cache_key(document, page, scale);
    if (auto hit = cache_.find(key)) return hit;

    OpenFile& file = file_for(document);
    std::lock_guard lock(file.mutex);
    if (auto hit = cache_.find(key)) return hit; // rendered while we waited
    auto pdf = opened(file, document);
    if (!pdf) return std::unexpected(pdf.error());
    if (page == 0 || page > pdf_page_count(*pdf)) return std::unexpected(Refusal{404, "No such page"});
    auto bitmap = render_pdf_page(*pdf, page, scale);
    if (!bitmap) return std::unexpected(Refusal{500, "The page cannot be rendered: " + bitmap.error()});
    auto webp = encode_webp(*bitmap);
    if (!webp) return std::unexpected(Refusal{500, "The page cannot be encoded: " + webp.error()});
    auto bytes = std::make_shared<const std::string>(std::move(*webp));
    cache_.insert(key, bytes);
    return bytes;
}

} // namespace devserver
