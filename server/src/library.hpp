#pragma once
// The documents the server shares with every user.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace devserver {

enum class Delivery { Pages, File };

struct Document {
    std::string id; // lower-case hyphenated UUID
    std::string title;
    std::optional<std::string> description;
    Delivery delivery = Delivery::Pages;
    bool allow_offline = false;
    bool expired = false;
    std::optional<std::string> expires_at;
    std::filesystem::path pdf;
};

using Library = std::vector<Document>;

inline constexpr unsigned library_page_size = 12;

// Every *.pdf file directly in the folder (in name order) as an available
// PAGES document titled after its file name. The ids derive from the file
// names, so they survive restarts.
std::expected<Library, std::string> scan_pdf_folder(const std::filesystem::path& folder);

const Document* find_document(const Library& library, std::string_view canonical_id);

// The LibraryItem record.
nlohmann::ordered_json library_item_json(const Document& document);

} // namespace devserver
