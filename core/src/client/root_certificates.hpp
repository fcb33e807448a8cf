// The root certificate authorities the client trusts, compiled in at build time.
#pragma once

#include <string_view>

namespace inkwarden::client {

// Concatenated PEM certificates: Mozilla's set as Debian ships it, plus the
// generated test authority in builds made with INKWARDEN_TEST_CA.
std::string_view root_certificates();

} // namespace inkwarden::client
