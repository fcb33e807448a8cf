/*
 * Turns records into compact JSON by walking their member lists. to_value makes an object from a
 * record and value_of converts each field, calling to_value again for nested records, so a new
 * member in a list is written without a change here.
 */
#include "client/encode.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>

#include "client/record_members.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"

namespace inkwarden::client {
namespace {

using json::OrderedValue;

// Declared ahead because value_of and to_value call each other.
template <typename Record>
OrderedValue to_value(const Record& record);

// The branch is chosen by the field's exact type at compile time; a type not named here, such as
// another integer width, is taken for a record.
template <typename T>
OrderedValue value_of(const T& field) {
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::uint32_t> || std::is_same_v<T, bool>) {
        return OrderedValue(field);
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        // The key is written even when the text is absent, as null.
        return field ? OrderedValue(*field) : OrderedValue(nullptr);
    } else if constexpr (json::IsVector<T>::value) {
        // Elements have to be records themselves; an empty vector gives [].
        OrderedValue items = OrderedValue::array();
        for (const auto& item : field) items.push_back(to_value(item));
        return items;
    } else {
        return to_value(field);
    }
}

template <typename Record>
OrderedValue to_value(const Record& record) {
    OrderedValue v = OrderedValue::object();
    // The comma fold runs left to right, so members are inserted in the order of the list.
    std::apply([&](const auto&... member) { ((v[std::string(member.name)] = value_of(record.*member.field)), ...); },
               json::members_of<Record>);
    return v;
}

} // namespace

std::string encode(const SessionUser& user) { return json::write_compact(to_value(user)); }

std::string encode(const LibraryPage& page) { return json::write_compact(to_value(page)); }

std::string encode(const PagesSession& session) { return json::write_compact(to_value(session)); }

} // namespace inkwarden::client
