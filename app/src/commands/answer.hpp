// What a command hands back to the page: a JSON value, raw bytes, or one
// failure text.
#pragma once

#include <cstdint>
#include <string>

#include "base/wipe.hpp"

namespace inkwarden::commands {

struct Answer {
    enum class Kind { Json, Bytes, Failure };
    Kind kind = Kind::Json;
    std::string text;  // JSON text, or the failure message
    wipe::Bytes bytes; // raw page bytes, wiped when released

    static Answer json(std::string json_text) { return {Kind::Json, std::move(json_text), {}}; }
    static Answer null() { return json("null"); }
    static Answer raw(wipe::Bytes data) { return {Kind::Bytes, {}, std::move(data)}; }
    static Answer failure(std::string message) { return {Kind::Failure, std::move(message), {}}; }
};

} // namespace inkwarden::commands
