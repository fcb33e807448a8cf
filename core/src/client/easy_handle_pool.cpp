#include "client/easy_handle_pool.hpp"

#include "client/library_init.hpp"

#include <mutex>
#include <utility>
#include <vector>

namespace inkwarden::client {
namespace {

// Idle pairs kept; more concurrent requests than this make extra pairs that
// are dropped afterwards.
constexpr std::size_t max_idle_handles = 8;

struct Idle {
    EasyHandle easy;
    MultiHandle multi; // owns the connections the easy handle left open
};

struct Pool {
    std::mutex mutex;
    std::vector<Idle> idle;
};

Pool& pool() {
    // Never destroyed: closing TLS connections after OpenSSL's own exit
    // handler has run would touch freed state.
    static Pool* const instance = [] {
        init_transport_libraries();
        return new Pool;
    }();
    return *instance;
}

// One lock per kind of shared data, so a DNS lookup never waits for a TLS
// session being stored.
struct ShareLocks {
    std::mutex dns;
    std::mutex ssl_session;
    std::mutex other; // the share's own bookkeeping
    std::mutex& of(curl_lock_data data) {
        if (data == CURL_LOCK_DATA_DNS) return dns;
        if (data == CURL_LOCK_DATA_SSL_SESSION) return ssl_session;
        return other;
    }
};

void lock_share(CURL*, curl_lock_data data, curl_lock_access, void* user) noexcept {
    static_cast<ShareLocks*>(user)->of(data).lock();
}

void unlock_share(CURL*, curl_lock_data data, void* user) noexcept {
    static_cast<ShareLocks*>(user)->of(data).unlock();
}

} // namespace

CURLSH* shared_caches() {
    // Never destroyed, like the pool: idle handles still point at it at exit.
    static CURLSH* const share = [] {
        pool(); // libcurl initialised first
        CURLSH* handle = curl_share_init();
        if (!handle) return handle;
        auto* locks = new ShareLocks;
        bool ok = curl_share_setopt(handle, CURLSHOPT_LOCKFUNC, &lock_share) == CURLSHE_OK &&
                  curl_share_setopt(handle, CURLSHOPT_UNLOCKFUNC, &unlock_share) == CURLSHE_OK &&
                  curl_share_setopt(handle, CURLSHOPT_USERDATA, static_cast<void*>(locks)) == CURLSHE_OK &&
                  curl_share_setopt(handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) == CURLSHE_OK &&
                  curl_share_setopt(handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) == CURLSHE_OK;
        if (!ok) {
            curl_share_cleanup(handle);
            delete locks;
            return static_cast<CURLSH*>(nullptr);
        }
        return handle;
    }();
    return share;
}

EasyHandleLease::EasyHandleLease() {
    Pool& p = pool();
    {
        std::lock_guard lock(p.mutex);
        if (!p.idle.empty()) {
            easy_ = std::move(p.idle.back().easy);
            multi_ = std::move(p.idle.back().multi);
            p.idle.pop_back();
        }
    }
    if (easy_) {
        curl_easy_reset(easy_.get()); // keeps the TLS session cache
    } else {
        easy_.reset(curl_easy_init());
        multi_.reset(curl_multi_init());
    }
}

EasyHandleLease::~EasyHandleLease() {
    if (!easy_ || !multi_) return;
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    if (p.idle.size() < max_idle_handles) p.idle.push_back({std::move(easy_), std::move(multi_)});
}

} // namespace inkwarden::client
