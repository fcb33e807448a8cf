// A command's named arguments read from the page's JSON object into the
// body's argument record (by its member list), before any body runs.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include "base/try.hpp"
#include "json/read_record.hpp"
#include "json/value.hpp"

namespace inkwarden::commands {

// The page's argument object; no text at all is an empty one.
std::expected<json::Value, std::string> argument_object(std::string_view args_json);

// Why an argument was refused, naming it: "missing required argument page",
// "argument page must be a boolean".
std::string argument_refusal(const json::Error& error);

// The record, or the refusal. Extra members are ignored.
template <typename Arguments>
std::expected<Arguments, std::string> read_arguments(std::string_view args_json) {
    const json::Value object = TRY(argument_object(args_json));
    auto record = json::record_from<Arguments>(object);
    if (!record) return std::unexpected(argument_refusal(record.error()));
    return std::move(*record);
}

} // namespace inkwarden::commands
