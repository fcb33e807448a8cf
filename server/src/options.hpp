#pragma once
// Command-line options of inkwarden-devserver.

#include "users.hpp"

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace devserver {

// The most documents --big-library lists to a page.
inline constexpr unsigned max_big_library = 100000;

struct Options {
    std::string host = "127.0.0.1";
    int port = 8787; // 0 lets the system pick a free port
    std::filesystem::path data_dir;
    std::optional<std::filesystem::path> docs_dir;
    std::vector<User> users; // empty: the demo user
    bool hold_devices = false;
    unsigned window = 2;                  // any unsigned 32-bit value, to try clients with huge windows
    unsigned rate_limit = 100;            // requests per second per token or address; 0 = off
    std::optional<unsigned> stall_page;   // this page of every document is held until the server stops
    std::optional<unsigned> garbage_page; // this page of every document is answered with bytes that are no image
    bool extreme_library = false;         // the library's texts and totals at their extremes
    std::optional<unsigned> big_library;  // this many documents to a listing page, numbered ones filling it
    unsigned latency_ms = 0;              // every answer waits this long; a new connection longer
    unsigned rate_kbit = 0;               // answers share a link of this many kbit/s; 0 = as fast as loopback
    std::filesystem::path tls_cert;
    std::filesystem::path tls_key;
    bool help = false;
};

std::string usage_text();

// Parses the arguments after the program name. Defaults not given on the
// command line (the data directory) come from the environment passed in.
std::expected<Options, std::string> parse_options(std::span<const std::string_view> args, const char* xdg_data_home,
                                                  const char* home);

} // namespace devserver
