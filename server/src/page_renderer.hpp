#pragma once
// Pages of the library's PDF files as WebP, rendered on demand and cached.

#include "library.hpp"
#include "pdf_render.hpp"
#include "refusal.hpp"
#include "render_cache.hpp"

#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace devserver {

class PageRenderer {
public:
    explicit PageRenderer(std::size_t cache_budget_bytes);

    // Opens the file on first use and keeps it open.
    std::expected<unsigned, Refusal> page_count(const Document& document);

    // The WebP of a page, from the cache or freshly rendered. Requests for the
    // same document are rendered one at a time, so a page asked for twice at
    // once is rendered once.
    std::expected<PageBytes, Refusal> page(const Document& document, unsigned page, double scale);

private:
    struct OpenFile {
        std::mutex mutex; // poppler renders one page of a document at a time
        PdfHandle handle;
        std::string error;
        bool tried = false;
    };
    OpenFile& file_for(const Document& document);
    static std::expected<PopplerDocument*, Refusal> opened(OpenFile& file, const Document& document);

    RenderCache cache_;
    std::mutex files_mutex_;
    std::map<std::string, std::unique_ptr<OpenFile>> files_;
};

} // namespace devserver
