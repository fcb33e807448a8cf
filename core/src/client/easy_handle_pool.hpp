// Reusable libcurl easy handles. A handle keeps its open connections between
// transfers, so taking handles from here reuses connections to the server.
#pragma once

#include <memory>

#include <curl/curl.h>

namespace inkwarden::client {

struct EasyHandleCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyHandleCleanup>;

// A handle borrowed from the process-wide pool, reset to libcurl's defaults,
// and given back when the lease ends. Empty when libcurl cannot make one.
class EasyHandleLease {
public:
    EasyHandleLease();
    ~EasyHandleLease();
    EasyHandleLease(const EasyHandleLease&) = delete;
    EasyHandleLease& operator=(const EasyHandleLease&) = delete;

    CURL* get() const { return handle_.get(); }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    EasyHandle handle_;
};

} // namespace inkwarden::client
