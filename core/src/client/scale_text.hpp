// The page scale as a page request's query writes it.
#pragma once

#include <string>

namespace inkwarden::client {

// The shortest decimal text that reads back as the same float, never with an
// exponent, and without a fraction for whole numbers ("1", "1.5", "0.1"):
// std::to_chars in fixed form. From 2^24 on every float is whole, and the
// text is its exact value ("99999998430674944" for 1e17f), as short as any
// other that reads back.
std::string format_scale(float scale);

} // namespace inkwarden::client
