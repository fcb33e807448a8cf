/*
 * Builds the document list from a folder of PDF files, finds entries in it and renders them as
 * JSON. A scan collects matching paths, sorts them, then derives id and title from each file name
 * without opening the file. Lookup compares ids as plain text, which works because name_uuid
 * writes them in lower case.
 */
#include "library.hpp"

#include "ids.hpp"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace devserver {
namespace {

bool has_pdf_extension(const std::filesystem::path& path) {
    // Case is ignored, so "A.PDF" counts; a file named just ".pdf" has no extension and does not.
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".pdf";
}

} // namespace

std::expected<Library, std::string> scan_pdf_folder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return std::unexpected("cannot read " + folder.string() + ": " + ec.message());
    std::vector<std::filesystem::path> files;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) return std::unexpected("cannot read " + folder.string() + ": " + ec.message());
        // An entry whose type cannot be read counts as not regular and is skipped.
        if (it->is_regular_file(ec) && has_pdf_extension(it->path())) files.push_back(it->path());
    }
    // Directory order is unspecified; sorting keeps paging steady between runs.
    std::sort(files.begin(), files.end());
    Library library;
    for (const auto& file : files) {
        // Only the file name enters the id: moving the folder keeps ids, renaming a file changes
        // its id.
        library.push_back(Document{.id = name_uuid("inkwarden-devserver/file/" + file.filename().string()),
                                   .title = file.stem().string(),
                                   .description = std::nullopt,
                                   .delivery = Delivery::Pages,
                                   .allow_offline = false,
                                   .expired = false,
                                   .expires_at = std::nullopt,
                                   .pdf = file});
    }
    return library;
}

// The id must already be in canonical form. The pointer refers into library and lasts until that
// vector changes or goes away.
const Document* find_document(const Library& library, std::string_view canonical_id) {
    const auto it =
        std::find_if(library.begin(), library.end(), [&](const Document& d) { return d.id == canonical_id; });
    return it == library.end() ? nullptr : &*it;
}

nlohmann::ordered_json library_item_json(const Document& document) {
    nlohmann::ordered_json item;
    item["id"] = document.id;
    item["title"] = document.title;
    // An absent value is written as null, so the key is present in either case.
    item["description"] = document.description ? nlohmann::ordered_json(*document.description) : nullptr;
    item["delivery"] = document.delivery == Delivery::Pages ? "PAGES" : "FILE";
    item["allowOffline"] = document.allow_offline;
    item["availability"] = document.expired ? "EXPIRED" : "AVAILABLE";
    item["expiresAt"] = document.expires_at ? nlohmann::ordered_json(*document.expires_at) : nullptr;
    return item;
}

} // namespace devserver
