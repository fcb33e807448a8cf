// Reusable libcurl handles. Each easy handle comes with the multi handle that
// runs its transfers and keeps its open connections between them, so taking
// handles from here reuses connections to the server.
#pragma once

#include <memory>

#include <curl/curl.h>

#include "base/owned.hpp"

namespace inkwarden::client {

using EasyHandle = Owned<CURL, curl_easy_cleanup>;
using MultiHandle = Owned<CURLM, curl_multi_cleanup>;

// What every request of the process shares: TLS sessions, so that a
// request on a new connection to the server resumes an earlier session
// instead of paying a full handshake, and DNS answers. Connections are not
// shared; each pair below keeps its own.
CURLSH* shared_caches();

// A pair borrowed from the process-wide pool, the easy handle reset to
// libcurl's defaults, and given back when the lease ends. Empty when libcurl
// cannot make one.
class EasyHandleLease {
public:
    EasyHandleLease();
    ~EasyHandleLease();
    EasyHandleLease(const EasyHandleLease&) = delete;
    EasyHandleLease& operator=(const EasyHandleLease&) = delete;

    CURL* get() const { return easy_.get(); }
    CURLM* multi() const { return multi_.get(); }
    explicit operator bool() const { return easy_ && multi_; }

private:
    EasyHandle easy_;
    MultiHandle multi_;
};

} // namespace inkwarden::client
