// Running a program without a shell and collecting its standard output.
#pragma once

#include <optional>
#include <string>

namespace inkwarden::platform {

// Runs `program` (looked up on PATH unless it holds a "/") with no arguments,
// standard input and error on /dev/null, and returns everything it wrote to
// standard output once it has ended; its exit status is not looked at.
// Nothing when it cannot be started.
std::optional<std::string> program_output(const std::string& program);

} // namespace inkwarden::platform
