// The document server's JSON records. Their member lists are in
// record_members.hpp; decode.hpp, encode.hpp and contract_records.hpp walk
// them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace inkwarden::client {

struct SessionUser {
    std::string id;
    std::string email;
    std::string name;
    std::string role;

    bool operator==(const SessionUser&) const = default;
};

struct LoginResponse {
    std::string token;
    SessionUser user;

    bool operator==(const LoginResponse&) const = default;
};

struct PageMeta {
    std::uint32_t page = 0;
    std::uint32_t limit = 0;
    std::uint32_t total = 0;
    std::uint32_t total_pages = 0;

    bool operator==(const PageMeta&) const = default;
};

struct LibraryItem {
    std::string id;
    std::string title;
    std::optional<std::string> description;
    std::string delivery; // "PAGES", "FILE" or whatever the server says; passed on as is
    bool allow_offline = false;
    std::string availability;
    std::optional<std::string> expires_at;

    bool operator==(const LibraryItem&) const = default;
};

struct Row {
    std::string id;
    std::string status;

    bool operator==(const Row&) const = default;
};

struct DeviceInfo {
    std::string id;
    std::string status;

    bool operator==(const DeviceInfo&) const = default;
};

template <typename T>
struct Paginated {
    std::vector<T> items;
    PageMeta meta;

    bool operator==(const Paginated&) const = default;
};

using LibraryPage = Paginated<LibraryItem>;
using DevicePage = Paginated<Row>;

struct PagesSession {
    std::string id;
    std::string title;
    std::string session_id;
    std::uint32_t page_count = 0;
    std::uint32_t window = 0;
    std::string watermark;

    bool operator==(const PagesSession&) const = default;
};

// An open answer with delivery "FILE": nothing else of it is read.
struct FileDelivery {
    bool operator==(const FileDelivery&) const = default;
};

// The answer of opening a document, by its "delivery" member.
using OpenResponse = std::variant<PagesSession, FileDelivery>;

} // namespace inkwarden::client
