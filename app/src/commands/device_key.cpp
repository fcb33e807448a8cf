/*
 * Generates the device's RSA key and encodes it twice: the private half as DER in a wiping buffer,
 * the public half as PEM text. Each OpenSSL object sits in an owning wrapper, so an early return
 * releases whatever was built so far. The helpers signal failure with an empty result, which
 * make_device_key_pair turns into one fixed message through failed().
 */
#include "commands/device_key.hpp"

#include "base/owned.hpp"

#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/encoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/pem.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace inkwarden::enrolment {
namespace {

using PkeyContextPtr = Owned<EVP_PKEY_CTX, EVP_PKEY_CTX_free>;
// EVP_PKEY_free clears the private numbers before freeing them.
using PkeyPtr = Owned<EVP_PKEY, EVP_PKEY_free>;
using EncoderContextPtr = Owned<OSSL_ENCODER_CTX, OSSL_ENCODER_CTX_free>;
using BioPtr = Owned<BIO, BIO_free>;

// A buffer OpenSSL allocated for private key bytes: zeroed, then freed.
class OpensslSecret {
public:
    OpensslSecret() = default;
    // Wiping needs the size as well as the pointer, so the two fields must always describe the
    // same allocation. With nothing allocated this is a call on null, which OpenSSL ignores.
    ~OpensslSecret() { OPENSSL_clear_free(data_, size_); }
    OpensslSecret(const OpensslSecret&) = delete;
    OpensslSecret& operator=(const OpensslSecret&) = delete;

    // Hands out the address of the pointer so that the encoder can fill it in. The pointer must
    // still be null at that moment: OpenSSL then allocates the buffer itself, while a non-null one
    // would be taken as the caller's own buffer to write into.
    unsigned char** data_slot() noexcept { return &data_; }
    std::size_t* size_slot() noexcept { return &size_; }
    std::span<const std::uint8_t> view() const noexcept { return {data_, size_}; }

private:
    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

PkeyPtr generate_rsa_key() {
    PkeyContextPtr context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    if (!context || EVP_PKEY_keygen_init(context.get()) <= 0) return nullptr;
    // Every parameter explicit rather than trusting the provider's defaults.
    std::size_t bits = device_key_bits;
    std::size_t primes = 2;
    unsigned exponent = device_key_exponent;
    const OSSL_PARAM parameters[] = {
        OSSL_PARAM_construct_size_t(OSSL_PKEY_PARAM_RSA_BITS, &bits),
        OSSL_PARAM_construct_size_t(OSSL_PKEY_PARAM_RSA_PRIMES, &primes),
        OSSL_PARAM_construct_uint(OSSL_PKEY_PARAM_RSA_E, &exponent),
        OSSL_PARAM_construct_end(),
    };
    // Has to come between keygen_init and generate: the init call puts the context into key
    // generation mode, and settings made after generating would not affect the key.
    if (EVP_PKEY_CTX_set_params(context.get(), parameters) <= 0) return nullptr;
    EVP_PKEY* key = nullptr;
    if (EVP_PKEY_generate(context.get(), &key) <= 0) return nullptr;
    return PkeyPtr(key);
}

std::optional<wipe::Bytes> private_key_info_der(EVP_PKEY* key) {
    EncoderContextPtr encoder(
        OSSL_ENCODER_CTX_new_for_pkey(key, OSSL_KEYMGMT_SELECT_KEYPAIR, "DER", "PrivateKeyInfo", nullptr));
    // OpenSSL can return a context even when no encoder fits the requested format, so a non-null
    // pointer alone does not prove that encoding is possible.
    if (!encoder || OSSL_ENCODER_CTX_get_num_encoders(encoder.get()) == 0) return std::nullopt;
    OpensslSecret der;
    if (OSSL_ENCODER_to_data(encoder.get(), der.data_slot(), der.size_slot()) != 1 || der.view().empty())
        return std::nullopt;
    // Copies the key into the wiping container; the OpenSSL buffer is then zeroed as `der` leaves
    // scope.
    return wipe::Bytes(der.view().begin(), der.view().end());
}

std::optional<std::string> public_key_pem(EVP_PKEY* key) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PUBKEY(bio.get(), key) != 1) return std::nullopt;
    char* text = nullptr;
    // `text` points into the BIO's own memory and is not zero-terminated, so the string is built
    // from the length, before the BIO is freed on return.
    const long length = BIO_get_mem_data(bio.get(), &text);
    if (length <= 0 || text == nullptr) return std::nullopt;
    return std::string(text, static_cast<std::size_t>(length));
}

std::expected<DeviceKeyPair, std::string> failed() {
    // The reasons stay out of the thread's error queue, where a later TLS
    // exchange on this thread would find them.
    ERR_clear_error();
    return std::unexpected(std::string(key_generation_failed));
}

} // namespace

std::expected<DeviceKeyPair, std::string> make_device_key_pair() {
    const PkeyPtr key = generate_rsa_key();
    if (!key) return failed();
    auto private_der = private_key_info_der(key.get());
    auto public_pem = public_key_pem(key.get());
    if (!private_der || !public_pem) return failed();
    return DeviceKeyPair{std::move(*private_der), std::move(*public_pem)};
}

} // namespace inkwarden::enrolment
