#pragma once
// The demo library: a fixed catalogue of English and Persian documents whose
// PDFs are generated into the data directory on first start and reused.

#include "library.hpp"

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>

namespace devserver {

// Generates whatever is missing under data_dir/demo-library and returns the
// catalogue. `now` dates the expiry of the documents that expire later.
std::expected<Library, std::string> prepare_demo_library(const std::filesystem::path& data_dir,
                                                         std::chrono::system_clock::time_point now);

} // namespace devserver
