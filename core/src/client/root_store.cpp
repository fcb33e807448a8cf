#include "client/root_store.hpp"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "base/owned.hpp"
#include "client/easy_handle_pool.hpp"
#include "client/root_certificates.hpp"

namespace inkwarden::client {
namespace {

// Null when no certificate could be read.
X509_STORE* parse_roots() {
    const auto pem = root_certificates();
    const Owned<BIO, BIO_free> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    Owned<X509_STORE, X509_STORE_free> store(X509_STORE_new());
    if (!bio || !store) return nullptr;
    int added = 0;
    while (const Owned<X509, X509_free> certificate{PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)})
        added += X509_STORE_add_cert(store.get(), certificate.get()) == 1;
    ERR_clear_error(); // the end of the bundle reads as an error
    return added > 0 ? store.release() : nullptr;
}

// Shared by every connection for the life of the process.
X509_STORE* root_store() {
    static X509_STORE* const store = parse_roots();
    return store;
}

} // namespace

void load_root_store() {
    (void)shared_caches(); // initialises libcurl, and OpenSSL with it, first
    (void)root_store();
}

CURLcode use_root_store(CURL*, void* ssl_ctx, void*) noexcept {
    X509_STORE* const store = root_store();
    if (!store) return CURLE_SSL_CACERT_BADFILE;
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(ssl_ctx), store);
    return CURLE_OK;
}

} // namespace inkwarden::client
