// The JSON value types and the error value shared by the reader, the member
// helpers and the writer.
#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace inkwarden::json {

// What the reader produces. Objects are keyed maps: lookups by name stay
// logarithmic, and no record depends on the order the server wrote.
using Value = nlohmann::json;

// What the writers take: members come out in the order they were inserted,
// which is how records fix their member order.
using OrderedValue = nlohmann::ordered_json;

// A refused text or a value that does not fit a record. The message is for
// tests and debugging; callers map it to their own wording, for which a
// member that failed is named apart: `member`, and what its value should be
// (`expected`, "a string"), empty when the member is missing. Where records
// nest, these name the innermost member.
struct Error {
    std::string message;
    std::string member{};
    std::string expected{};
};

// Objects and arrays may nest this deep and no deeper.
inline constexpr std::size_t max_depth = 128;

} // namespace inkwarden::json
