/*
 * Derives a description of the records from the same member lists that the decoder walks, so the
 * two cannot drift apart. interface_records calls describe for each record, which pairs every
 * member's name with the type text that type_name picks at compile time from the field's C++ type.
 */
#include "client/contract_records.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "client/record_members.hpp"

namespace inkwarden::client {
namespace {

using json::OrderedValue;

// A record without a specialisation gets an empty name, both as a key and as a member's type, and
// the compiler does not complain.
template <typename Record>
constexpr std::string_view record_name = "";
template <>
constexpr std::string_view record_name<SessionUser> = "SessionUser";
template <>
constexpr std::string_view record_name<PageMeta> = "PageMeta";
template <>
constexpr std::string_view record_name<LibraryItem> = "LibraryItem";
template <>
constexpr std::string_view record_name<LibraryPage> = "Paginated<LibraryItem>";
template <>
constexpr std::string_view record_name<PagesSession> = "PagesSession";

// Vectors recurse into their element type, so std::vector<LibraryItem> becomes "LibraryItem" and
// then "LibraryItem[]".
template <typename T>
std::string type_name() {
    if constexpr (std::is_same_v<T, std::string>) {
        return "string";
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        return "string | null";
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        return "u32";
    } else if constexpr (std::is_same_v<T, bool>) {
        return "boolean";
    } else if constexpr (IsVector<T>::value) {
        return type_name<typename T::value_type>() + "[]";
    } else {
        return std::string(record_name<T>);
    }
}

template <typename Record>
void describe(OrderedValue& records) {
    OrderedValue members = OrderedValue::array();
    std::apply(
        [&](const auto&... member) {
            (members.push_back({{"name", member.name}, {"type", type_name<FieldOf<Record, decltype(member)>>()}}), ...);
        },
        members_of<Record>);
    records[std::string(record_name<Record>)] = std::move(members);
}

} // namespace

// A nested record appears only by name inside its parent, so it needs a describe call of its own.
json::OrderedValue interface_records() {
    OrderedValue records = OrderedValue::object();
    describe<SessionUser>(records);
    describe<PageMeta>(records);
    describe<LibraryItem>(records);
    describe<LibraryPage>(records);
    describe<PagesSession>(records);
    return records;
}

} // namespace inkwarden::client
