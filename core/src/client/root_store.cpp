#include "client/root_store.hpp"

#include <memory>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "client/root_certificates.hpp"

namespace inkwarden::client {
namespace {

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct X509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct StoreFree {
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};

// Null when no certificate could be read.
X509_STORE* parse_roots() {
    const auto pem = root_certificates();
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    std::unique_ptr<X509_STORE, StoreFree> store(X509_STORE_new());
    if (!bio || !store) return nullptr;
    int added = 0;
    while (std::unique_ptr<X509, X509Free> certificate{PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)})
        added += X509_STORE_add_cert(store.get(), certificate.get()) == 1;
    ERR_clear_error(); // the end of the bundle reads as an error
    return added > 0 ? store.release() : nullptr;
}

} // namespace

CURLcode use_root_store(CURL*, void* ssl_ctx, void*) noexcept {
    // Shared by every connection for the life of the process.
    static X509_STORE* const store = parse_roots();
    if (!store) return CURLE_SSL_CACERT_BADFILE;
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(ssl_ctx), store);
    return CURLE_OK;
}

} // namespace inkwarden::client
