/*
 * Reads RSA keys back through OpenSSL and reduces them to size, modulus and exponent, so that a
 * private and a public key can be compared as values. Both readers end in facts_of, which fetches
 * the two numbers through bn_param; the private one first checks the container, the algorithm and
 * the primes. The layout check works on the raw text instead, because OpenSSL's PEM reader also
 * accepts looser layouts.
 */
#include "rsa_facts.hpp"

#include "base/owned.hpp"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>
#include <vector>

namespace inkwarden::enrolment::testing {
namespace {

// OPENSSL_free is a macro.
void free_openssl_text(char* text) noexcept { OPENSSL_free(text); }

std::optional<std::string> bn_param(const EVP_PKEY* key, const char* name, bool hex) {
    BIGNUM* raw = nullptr;
    // With `raw` null OpenSSL allocates the number, so it is ours to free, as is the text made
    // from it below.
    if (EVP_PKEY_get_bn_param(key, name, &raw) != 1) return std::nullopt;
    const Owned<BIGNUM, BN_free> number(raw);
    const Owned<char, free_openssl_text> text(hex ? BN_bn2hex(number.get()) : BN_bn2dec(number.get()));
    return std::string(text.get());
}

std::optional<RsaFacts> facts_of(const EVP_PKEY* key) {
    if (EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) return std::nullopt;
    auto modulus = bn_param(key, OSSL_PKEY_PARAM_RSA_N, true);
    auto exponent = bn_param(key, OSSL_PKEY_PARAM_RSA_E, false);
    if (!modulus || !exponent) return std::nullopt;
    return RsaFacts{EVP_PKEY_get_bits(key), *modulus, *exponent};
}

} // namespace

std::optional<RsaFacts> private_key_facts(std::span<const std::uint8_t> der) {
    const unsigned char* cursor = der.data();
    const Owned<PKCS8_PRIV_KEY_INFO, PKCS8_PRIV_KEY_INFO_free> info(
        d2i_PKCS8_PRIV_KEY_INFO(nullptr, &cursor, static_cast<long>(der.size())));
    // d2i moves `cursor` past what it parsed, so it stands at the end only when no bytes trail the
    // structure.
    if (!info || cursor != der.data() + der.size()) return std::nullopt;
    const ASN1_OBJECT* algorithm = nullptr;
    if (PKCS8_pkey_get0(&algorithm, nullptr, nullptr, nullptr, info.get()) != 1 ||
        OBJ_obj2nid(algorithm) != NID_rsaEncryption)
        return std::nullopt;
    const Owned<EVP_PKEY, EVP_PKEY_free> key(EVP_PKCS82PKEY(info.get()));
    // bn_param gives nullopt for a parameter the key lacks, so a second prime without a third
    // means exactly two.
    if (!key || bn_param(key.get(), OSSL_PKEY_PARAM_RSA_FACTOR2, true) == std::nullopt ||
        bn_param(key.get(), OSSL_PKEY_PARAM_RSA_FACTOR3, true) != std::nullopt)
        return std::nullopt;
    const Owned<EVP_PKEY_CTX, EVP_PKEY_CTX_free> check(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    if (!check || EVP_PKEY_pairwise_check(check.get()) != 1) return std::nullopt;
    return facts_of(key.get());
}

std::optional<RsaFacts> public_key_facts(std::string_view pem) {
    const Owned<BIO, BIO_free> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    const Owned<EVP_PKEY, EVP_PKEY_free> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key) return std::nullopt;
    return facts_of(key.get());
}

std::string pem_layout_problem(std::string_view pem) {
    if (!pem.ends_with('\n')) return "does not end in a line feed";
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < pem.size();) {
        // This finds a line feed each time because the text is known to end in one. Without that
        // check, npos + 1 would wrap `start` to 0 and the loop would not end.
        const std::size_t end = pem.find('\n', start);
        lines.push_back(pem.substr(start, end - start));
        start = end + 1;
    }
    // A blank line after the armour shows up as an empty last line and fails here, and so does a
    // carriage return, which stays part of its line.
    if (lines.size() < 3 || lines.front() != "-----BEGIN PUBLIC KEY-----" || lines.back() != "-----END PUBLIC KEY-----")
        return "not a PUBLIC KEY armour";
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const auto line = lines[i];
        // With five lines in all, i runs from 1 to 3 and only i = 3 may be shorter than 64.
        const bool last = i + 2 == lines.size();
        if (line.empty() || line.size() > 64 || (!last && line.size() != 64))
            return "base64 line " + std::to_string(i) + " has " + std::to_string(line.size()) + " characters";
        if (line.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") !=
            std::string_view::npos)
            return "base64 line " + std::to_string(i) + " holds other characters";
    }
    return {};
}

} // namespace inkwarden::enrolment::testing
