// The page scale as a page request's query writes it.
#pragma once

#include <string>

namespace inkwarden::client {

// The shortest decimal text that reads back as the same float, never with an
// exponent, and without a fraction for whole numbers ("1", "1.5", "0.1").
std::string format_scale(float scale);

} // namespace inkwarden::client
