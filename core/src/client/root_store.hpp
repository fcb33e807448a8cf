// The built-in root certificates as one OpenSSL store, parsed once.
#pragma once

#include <curl/curl.h>

namespace inkwarden::client {

// A CURLOPT_SSL_CTX_FUNCTION callback that makes the connection trust exactly
// the built-in roots. Parsing the bundle costs about a hundred milliseconds
// with OpenSSL 3, so it is done once per process rather than for every new
// connection as CURLOPT_CAINFO_BLOB would.
CURLcode use_root_store(CURL* curl, void* ssl_ctx, void* user) noexcept;

// Parses the roots now, off the path of the first request, and makes the
// handle pool and the shared caches that request takes. Touches no network.
void load_root_store();

} // namespace inkwarden::client
