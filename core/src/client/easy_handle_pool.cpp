#include "client/easy_handle_pool.hpp"

#include <mutex>
#include <utility>
#include <vector>

namespace inkwarden::client {
namespace {

// Idle handles kept; more concurrent requests than this make extra handles
// that are dropped afterwards.
constexpr std::size_t max_idle_handles = 8;

struct Pool {
    std::mutex mutex;
    std::vector<EasyHandle> idle;
};

Pool& pool()
{
    // Never destroyed: closing TLS connections after OpenSSL's own exit
    // handler has run would touch freed state.
    static Pool* const instance = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return new Pool;
    }();
    return *instance;
}

} // namespace

EasyHandleLease::EasyHandleLease()
{
    Pool& p = pool();
    {
        std::lock_guard lock(p.mutex);
        if (!p.idle.empty()) {
            handle_ = std::move(p.idle.back());
            p.idle.pop_back();
        }
    }
    if (handle_)
        curl_easy_reset(handle_.get()); // keeps live connections and the TLS session cache
    else
        handle_.reset(curl_easy_init());
}

EasyHandleLease::~EasyHandleLease()
{
    if (!handle_)
        return;
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    if (p.idle.size() < max_idle_handles)
        p.idle.push_back(std::move(handle_));
}

} // namespace inkwarden::client
