// Each record described once, as its members in order: JSON name and field.
// Its reader (read_record.hpp), its writer and its description in the
// interface's contract all walk this list, so a member cannot be spelt two
// ways. A record's owner specialises `members_of` and `name_of` for it.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "json/value.hpp"

namespace inkwarden::json {

template <typename Record, typename T>
struct Member {
    std::string_view name;
    T Record::*field;
};

template <typename Record, typename T>
constexpr Member<Record, T> member(std::string_view name, T Record::*field) {
    return {name, field};
}

// A tuple of `member(...)`s. Explicit specialisations are `inline constexpr`:
// clang gives a variable template's specialisation internal linkage otherwise.
template <typename Record>
inline constexpr auto members_of = nullptr;

// The name the interface's contract gives a record (or another value a
// command answers); every other type is named by `type_name` below.
template <typename T>
inline constexpr std::string_view name_of{};

// The type of a member's field.
template <typename Record, typename Member>
using FieldOf = std::remove_cvref_t<decltype(std::declval<const Record&>().*std::declval<Member>().field)>;

template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

// A value type made from one string and read back by text(), such as an
// identifier: it is written and read as that string.
template <typename T>
concept StringWrapper = requires(std::string text, const T& value) {
    T{std::move(text)};
    { value.text() } -> std::convertible_to<const std::string&>;
};

// A type as the contract writes it: "string", "u32", "f32", "boolean",
// "T | null", "T[]", or the record's `name_of`.
template <typename T>
std::string type_name() {
    if constexpr (std::is_same_v<T, std::string> || StringWrapper<T>) {
        return "string";
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        return "u32";
    } else if constexpr (std::is_same_v<T, float>) {
        return "f32";
    } else if constexpr (std::is_same_v<T, bool>) {
        return "boolean";
    } else if constexpr (IsOptional<T>::value) {
        return type_name<typename T::value_type>() + " | null";
    } else if constexpr (IsVector<T>::value) {
        return type_name<typename T::value_type>() + "[]";
    } else {
        static_assert(!name_of<T>.empty(), "a record needs its name_of");
        return std::string(name_of<T>);
    }
}

// A record's members for the contract, in order: [{"name", "type"}, ...].
template <typename Record>
OrderedValue describe_members() {
    OrderedValue members = OrderedValue::array();
    std::apply(
        [&](const auto&... member) {
            (members.push_back({{"name", member.name}, {"type", type_name<FieldOf<Record, decltype(member)>>()}}), ...);
        },
        members_of<Record>);
    return members;
}

} // namespace inkwarden::json
