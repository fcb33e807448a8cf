// The one-time set-up of the libraries under the transport, libcurl and
// OpenSSL, with their memory routed through the wiping allocator.
#pragma once

namespace inkwarden::client {

// Initialises libcurl, and before it OpenSSL's allocation functions, once per
// process; later calls do nothing. Every block libcurl frees is wiped, so a
// page's last piece does not stay in a freed receive buffer; likewise every
// block OpenSSL frees (its record buffers hold a page's bytes over HTTPS),
// but only when this runs before OpenSSL allocates anything at all: call it
// first thing in main. Sending a request calls it too, too late for OpenSSL
// when the program used OpenSSL before.
void init_transport_libraries() noexcept;

// Whether OpenSSL's frees are wiped: false when OpenSSL had allocated before
// init_transport_libraries ran (or it has not run yet).
bool tls_library_memory_wiped() noexcept;

} // namespace inkwarden::client
