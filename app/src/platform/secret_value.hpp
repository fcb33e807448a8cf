// SecretValue handles whose secret bytes are overwritten with zeros before
// their memory goes back to the allocator.
#pragma once

#include "platform/owned.hpp"

#include <libsecret/secret.h>

#include <span>

namespace inkwarden::keyring {

// Zeroes the value's bytes, then drops this reference. Used only on values
// whose other holders are dropped along with it.
void wipe_secret_value(SecretValue* value) noexcept;
using SecretValuePtr = glib::Owned<SecretValue, wipe_secret_value>;

// A value holding its own copy of `bytes`, which is zeroed when libsecret
// frees it (libsecret's secure memory is only wiped when it could be locked
// into RAM, so the buffer here is ours).
SecretValuePtr make_secret_value(std::span<const char> bytes, const char* content_type);

} // namespace inkwarden::keyring
