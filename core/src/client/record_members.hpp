// The server's records described once (json/record.hpp), as their members
// in the order of the server's documentation: JSON name and field. The
// decoder, the encoder and the contract's description all walk these lists.
#pragma once

#include <string_view>
#include <tuple>

#include "client/records.hpp"
#include "json/record.hpp"

// Specialisations belong to the templates' own namespace.
namespace inkwarden::json {

template <>
inline constexpr auto members_of<client::SessionUser> = std::tuple{
    member("id", &client::SessionUser::id),
    member("email", &client::SessionUser::email),
    member("name", &client::SessionUser::name),
    member("role", &client::SessionUser::role),
};
template <>
inline constexpr auto members_of<client::LoginResponse> = std::tuple{
    member("token", &client::LoginResponse::token),
    member("user", &client::LoginResponse::user),
};
template <>
inline constexpr auto members_of<client::PageMeta> = std::tuple{
    member("page", &client::PageMeta::page),
    member("limit", &client::PageMeta::limit),
    member("total", &client::PageMeta::total),
    member("totalPages", &client::PageMeta::total_pages),
};
template <>
inline constexpr auto members_of<client::LibraryItem> = std::tuple{
    member("id", &client::LibraryItem::id),
    member("title", &client::LibraryItem::title),
    member("description", &client::LibraryItem::description),
    member("delivery", &client::LibraryItem::delivery),
    member("allowOffline", &client::LibraryItem::allow_offline),
    member("availability", &client::LibraryItem::availability),
    member("expiresAt", &client::LibraryItem::expires_at),
};
template <>
inline constexpr auto members_of<client::Row> = std::tuple{
    member("id", &client::Row::id),
    member("status", &client::Row::status),
};
template <>
inline constexpr auto members_of<client::DeviceInfo> = std::tuple{
    member("id", &client::DeviceInfo::id),
    member("status", &client::DeviceInfo::status),
};
template <typename T>
inline constexpr auto members_of<client::Paginated<T>> = std::tuple{
    member("items", &client::Paginated<T>::items),
    member("meta", &client::Paginated<T>::meta),
};
template <>
inline constexpr auto members_of<client::PagesSession> = std::tuple{
    member("id", &client::PagesSession::id),
    member("title", &client::PagesSession::title),
    member("sessionId", &client::PagesSession::session_id),
    member("pageCount", &client::PagesSession::page_count),
    member("window", &client::PagesSession::window),
    member("watermark", &client::PagesSession::watermark),
};

// The names of the records the interface is handed.
template <>
inline constexpr std::string_view name_of<client::SessionUser> = "SessionUser";
template <>
inline constexpr std::string_view name_of<client::PageMeta> = "PageMeta";
template <>
inline constexpr std::string_view name_of<client::LibraryItem> = "LibraryItem";
template <>
inline constexpr std::string_view name_of<client::LibraryPage> = "Paginated<LibraryItem>";
template <>
inline constexpr std::string_view name_of<client::PagesSession> = "PagesSession";

} // namespace inkwarden::json
