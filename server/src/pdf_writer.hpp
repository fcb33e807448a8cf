#pragma once
// Writes text documents as PDF with cairo and pango, so Persian is shaped and
// laid out right to left.

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace devserver {

struct PageContent {
    std::string heading;
    std::vector<std::string> paragraphs; // each laid out in its own direction
    std::string footer;
    std::string corner;   // large text in the top corner, e.g. the page number
    bool diagram = false; // draw a few coloured shapes below the text
};

struct PdfContent {
    std::string title; // the file's metadata title
    unsigned pages = 0;
    std::function<PageContent(unsigned page)> page; // page counts from 1
};

// Writes the file next to its final name and renames it into place, so a
// crash never leaves a half-written PDF under the final name.
std::expected<void, std::string> write_pdf(const std::filesystem::path& file, const PdfContent& content);

} // namespace devserver
