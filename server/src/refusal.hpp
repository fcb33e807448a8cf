#pragma once
// A request the server turns down: an HTTP status and the "message" text of
// the JSON body.

#include <string>

namespace devserver {

struct Refusal {
    int status;
    std::string message;
};

} // namespace devserver
