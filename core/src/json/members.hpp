// Typed access to values read by `parse`, for decoding records. Every
// mismatch is an error value naming the member; nothing throws.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace inkwarden::json {

// A single value of the expected JSON type.
std::expected<std::string, Error> as_string(const Value& v);
// A number written without sign, fraction or exponent, at most 4294967295.
std::expected<std::uint32_t, Error> as_u32(const Value& v);
std::expected<bool, Error> as_bool(const Value& v);
// Any number, rounded to the nearest single-precision value.
std::expected<float, Error> as_f32(const Value& v);
std::expected<const Value*, Error> as_object(const Value& v);
std::expected<const Value*, Error> as_array(const Value& v);

// Members of `object` (which must itself be an object). Required members
// that are missing or of another type are errors; an optional member that is
// missing or null has no value.
std::expected<std::string, Error> required_string(const Value& object, std::string_view name);
std::expected<std::optional<std::string>, Error> optional_string(const Value& object, std::string_view name);
std::expected<std::uint32_t, Error> required_u32(const Value& object, std::string_view name);
std::expected<bool, Error> required_bool(const Value& object, std::string_view name);
std::expected<float, Error> required_f32(const Value& object, std::string_view name);
std::expected<const Value*, Error> required_object(const Value& object, std::string_view name);
std::expected<const Value*, Error> required_array(const Value& object, std::string_view name);

} // namespace inkwarden::json
