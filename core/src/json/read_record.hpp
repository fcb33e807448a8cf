// Reading a record from a parsed value by its member list (record.hpp):
// member names matched with case, unknown members ignored, the first member
// that is missing or of another type the error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "json/members.hpp"
#include "json/record.hpp"
#include "json/value.hpp"

namespace inkwarden::json {

template <typename Record>
std::expected<Record, Error> record_from(const Value& v);

namespace detail {

// Reads the members of one object in turn and keeps the first failure, so a
// record can be built member by member without a check after each.
class Fields {
public:
    explicit Fields(const Value& object) : object_(object) {
        if (!object.is_object()) {
            error_ = Error{"not an object"};
        }
    }

    // One member's value, read by the field's type.
    template <typename T>
    T read(std::string_view name) {
        if constexpr (std::is_same_v<T, std::string>) {
            return take(required_string(object_, name));
        } else if constexpr (StringWrapper<T>) {
            return T{take(required_string(object_, name))};
        } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
            return take(optional_string(object_, name));
        } else if constexpr (std::is_same_v<T, std::uint32_t>) {
            return take(required_u32(object_, name));
        } else if constexpr (std::is_same_v<T, float>) {
            return take(required_f32(object_, name));
        } else if constexpr (std::is_same_v<T, bool>) {
            return take(required_bool(object_, name));
        } else if constexpr (IsVector<T>::value) {
            return array<typename T::value_type>(name);
        } else {
            const Value* v = take(required_object(object_, name));
            return v ? within(name, record_from<T>(*v)) : T{};
        }
    }

    template <typename T>
    std::expected<T, Error> finish(T record) {
        if (error_) {
            return std::unexpected(std::move(*error_));
        }
        return record;
    }

private:
    // An array of records; one bad element fails the whole record.
    template <typename T>
    std::vector<T> array(std::string_view name) {
        std::vector<T> out;
        const Value* v = take(required_array(object_, name));
        if (!v) {
            return out;
        }
        out.reserve(v->size());
        for (std::size_t i = 0; i < v->size() && !error_; ++i) {
            out.push_back(within(std::string(name) + "[" + std::to_string(i) + "]", record_from<T>((*v)[i])));
        }
        return out;
    }

    template <typename T>
    T take(std::expected<T, Error> r) {
        if (!r) {
            if (!error_) {
                error_ = std::move(r.error());
            }
            return T{};
        }
        return std::move(*r);
    }

    template <typename T>
    T within(std::string_view where, std::expected<T, Error> r) {
        if (!r) {
            r.error().message = std::string(where) + ": " + r.error().message;
        }
        return take(std::move(r));
    }

    const Value& object_;
    std::optional<Error> error_;
};

} // namespace detail

template <typename Record>
std::expected<Record, Error> record_from(const Value& v) {
    detail::Fields f(v);
    Record record{};
    // A fold over the comma operator: members are read in order, and the
    // first failure is the one reported.
    std::apply(
        [&](const auto&... member) {
            ((record.*member.field = f.read<FieldOf<Record, decltype(member)>>(member.name)), ...);
        },
        members_of<Record>);
    return f.finish(std::move(record));
}

} // namespace inkwarden::json
