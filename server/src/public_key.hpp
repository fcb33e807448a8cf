#pragma once

#include <string>
#include <string_view>

namespace devserver {

// True when the text is a PEM "PUBLIC KEY" (SubjectPublicKeyInfo) holding an
// RSA key.
bool is_rsa_public_key_pem(std::string_view pem);

} // namespace devserver
