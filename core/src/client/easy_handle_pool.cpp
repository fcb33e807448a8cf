#include "client/easy_handle_pool.hpp"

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
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return new Pool;
    }();
    return *instance;
}

} // namespace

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
