// Facts fixed when the program is built.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace inkwarden::shell {

// "0.1.0+" and eight hexadecimal digits identifying the build.
std::string_view version();

// Whether --automation is honoured; packaged builds leave it out.
bool automation_built();

// The document server address exactly as given to the build, or nothing.
std::optional<std::string> server_address();

} // namespace inkwarden::shell
