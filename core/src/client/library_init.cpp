#include "client/library_init.hpp"

#include <atomic>
#include <cstddef>
#include <mutex>

#include <curl/curl.h>
#include <openssl/crypto.h>

#include "base/wiping_blocks.hpp"

namespace inkwarden::client {
namespace {

std::atomic<bool> tls_memory_wiped{false};

// OpenSSL passes the caller's file and line, which do not matter here.
void* tls_allocate(std::size_t size, const char*, int) { return wipe::block_allocate(size); }
void* tls_reallocate(void* block, std::size_t size, const char*, int) { return wipe::block_reallocate(block, size); }
void tls_free(void* block, const char*, int) { wipe::block_free(block); }

} // namespace

void init_transport_libraries() noexcept {
    static std::once_flag once;
    std::call_once(once, [] {
        // Refused once OpenSSL has made a single allocation with its own
        // functions, so it goes first: libcurl's initialisation starts OpenSSL.
        tls_memory_wiped = CRYPTO_set_mem_functions(&tls_allocate, &tls_reallocate, &tls_free) == 1;
        curl_global_init_mem(CURL_GLOBAL_DEFAULT, &wipe::block_allocate, &wipe::block_free, &wipe::block_reallocate,
                             &wipe::block_duplicate, &wipe::block_allocate_zeroed);
    });
}

bool tls_library_memory_wiped() noexcept { return tls_memory_wiped; }

} // namespace inkwarden::client
