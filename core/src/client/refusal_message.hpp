// The message of a refusal: an answer with a status outside 200-299.
#pragma once

#include <string>
#include <string_view>

namespace inkwarden::client {

// The body, decoded as UTF-8 with replacement and read as JSON, gives the
// message: a non-empty string "message"; or the first element of a non-empty
// array "message" when that element is a string, even an empty one. Anything
// else gives "Request failed".
std::string refusal_message(std::string_view body);

} // namespace inkwarden::client
