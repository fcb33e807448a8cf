// What the tests check of a key: read back with OpenSSL, independently of
// how the program wrote it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace inkwarden::enrolment::testing {

struct RsaFacts {
    int bits = 0;
    std::string modulus;  // hexadecimal
    std::string exponent; // decimal
    bool operator==(const RsaFacts&) const = default;
};

// The RSA key in a DER PKCS#8 PrivateKeyInfo with algorithm rsaEncryption,
// every byte used, two primes, passing OpenSSL's pairwise check; nothing
// otherwise.
std::optional<RsaFacts> private_key_facts(std::span<const std::uint8_t> der);

// The RSA key in a PEM "PUBLIC KEY" (SubjectPublicKeyInfo) text.
std::optional<RsaFacts> public_key_facts(std::string_view pem);

// Empty when `pem` is exactly a "PUBLIC KEY" armour with base64 lines of 64
// characters (the last one at most 64), every line ending in "\n", and
// nothing else; otherwise what is wrong.
std::string pem_layout_problem(std::string_view pem);

} // namespace inkwarden::enrolment::testing
