// Each record described once, as its members in the order of the server's
// documentation: JSON name and field. The decoder, the encoder and the
// contract's description all walk these lists, so a member cannot be spelt
// two ways.
#pragma once

#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "client/records.hpp"

namespace inkwarden::client {

// Ties a JSON name to a pointer to member, so generic code can reach the value as record.*field
// without knowing the record. The name is only a view and must outlive the entry; the lists below
// pass string literals.
template <typename Record, typename T>
struct Member {
    std::string_view name;
    T Record::*field;
};

// Lets the compiler deduce both types from the pointer, so the lists need not spell them out.
template <typename Record, typename T>
constexpr Member<Record, T> member(std::string_view name, T Record::*field) {
    return {name, field};
}

// The null default is no tuple, so walking a record that lacks a list fails to compile instead of
// quietly giving an empty object.
template <typename Record>
inline constexpr auto members_of = nullptr; // every record below has its own

template <>
inline constexpr auto members_of<SessionUser> = std::tuple{
    member("id", &SessionUser::id),
    member("email", &SessionUser::email),
    member("name", &SessionUser::name),
    member("role", &SessionUser::role),
};
template <>
inline constexpr auto members_of<LoginResponse> = std::tuple{
    member("token", &LoginResponse::token),
    member("user", &LoginResponse::user),
};
template <>
inline constexpr auto members_of<PageMeta> = std::tuple{
    member("page", &PageMeta::page),
    member("limit", &PageMeta::limit),
    member("total", &PageMeta::total),
    member("totalPages", &PageMeta::total_pages),
};
template <>
inline constexpr auto members_of<LibraryItem> = std::tuple{
    member("id", &LibraryItem::id),
    member("title", &LibraryItem::title),
    member("description", &LibraryItem::description),
    member("delivery", &LibraryItem::delivery),
    member("allowOffline", &LibraryItem::allow_offline),
    member("availability", &LibraryItem::availability),
    member("expiresAt", &LibraryItem::expires_at),
};
template <>
inline constexpr auto members_of<Row> = std::tuple{
    member("id", &Row::id),
    member("status", &Row::status),
};
template <>
inline constexpr auto members_of<DeviceInfo> = std::tuple{
    member("id", &DeviceInfo::id),
    member("status", &DeviceInfo::status),
};
// One partial specialisation serves each element type; the elements are described by their own
// list.
template <typename T>
inline constexpr auto members_of<Paginated<T>> = std::tuple{
    member("items", &Paginated<T>::items),
    member("meta", &Paginated<T>::meta),
};
// "delivery" is not listed because the record has no field for it here, so code that walks this
// list neither reads nor writes it.
template <>
inline constexpr auto members_of<PagesSession> = std::tuple{
    member("id", &PagesSession::id),
    member("title", &PagesSession::title),
    member("sessionId", &PagesSession::session_id),
    member("pageCount", &PagesSession::page_count),
    member("window", &PagesSession::window),
    member("watermark", &PagesSession::watermark),
};

// The type of a member's field.
template <typename Record, typename Member>
using FieldOf = std::remove_cvref_t<decltype(std::declval<const Record&>().*std::declval<Member>().field)>;

// Matches a plain std::vector with the default allocator. A const or reference type does not
// match, so strip those first, as FieldOf does.
template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};

} // namespace inkwarden::client
