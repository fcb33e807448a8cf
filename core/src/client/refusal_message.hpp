// The message of a refusal: an answer with a status outside 200-299.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace inkwarden::client {

// The most of a server's message that is kept, in code points. Far more than
// any real message and than the interface shows of one, so only a hostile or
// broken server meets it; it bounds what a refusal hands to the interface.
inline constexpr std::size_t max_message_length = 4096;

// The body, decoded as UTF-8 with replacement and read as JSON, gives the
// message: a non-empty string "message"; or the first element of a non-empty
// array "message" when that element is a string, even an empty one. Anything
// else gives "Request failed". A message is cut to its first
// max_message_length code points.
std::string refusal_message(std::string_view body);

} // namespace inkwarden::client
