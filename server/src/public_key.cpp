#include "public_key.hpp"

#include "owned.hpp"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <climits>

namespace devserver {
bool is_rsa_public_key_pem(std::string_view pem) {
    if (pem.empty() || pem.size() > INT_MAX) return false;
    const Owned<BIO, BIO_free> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) return false;
    const Owned<EVP_PKEY, EVP_PKEY_free> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    // OpenSSL queues an error for text that is not a key; leave no trace for
    // the next caller on this thread.
    ERR_clear_error();
    return key && EVP_PKEY_get_base_id(key.get()) == EVP_PKEY_RSA;
}

} // namespace devserver
