// The root certificate authorities the client trusts, compiled in at build time.
#pragma once

#include <string_view>

namespace inkwarden::client {

// Concatenated PEM certificates: Debian's ca-certificates bundle, plus the
// generated test authority in builds made with INKWARDEN_TEST_CA.
std::string_view root_certificates();

} // namespace inkwarden::client
