// The device's RSA key pair, made afresh for every new registration and kept
// only for the length of one enrolment.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "base/wipe.hpp"

namespace inkwarden::enrolment {

inline constexpr int device_key_bits = 2048;
inline constexpr unsigned device_key_exponent = 65537;
inline constexpr std::string_view key_generation_failed = "key generation failed";

struct DeviceKeyPair {
    // PKCS#8 PrivateKeyInfo, DER; zeroed when released.
    wipe::Bytes private_key_der;
    // SubjectPublicKeyInfo armoured as PEM "PUBLIC KEY": 64-character base64
    // lines, each ending in a line feed.
    std::string public_key_pem;
};

// A new 2048-bit two-prime RSA key with exponent 65537 from OpenSSL's
// default random generator. Fails with "key generation failed", an encoding
// failure included.
std::expected<DeviceKeyPair, std::string> make_device_key_pair();

} // namespace inkwarden::enrolment
