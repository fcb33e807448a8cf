// Running one transfer so that it can be ended from another thread.
#pragma once

#include <curl/curl.h>

namespace inkwarden::client {

// Runs the easy handle's transfer on `multi` to its end, like
// curl_easy_perform, unless abandon_requests() ends it first
// (CURLE_ABORTED_BY_CALLBACK).
CURLcode perform(CURLM* multi, CURL* easy);

} // namespace inkwarden::client
