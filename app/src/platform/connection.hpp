// The process's one connection to the Secret Service. Setting up a proxy and
// its transfer session costs tens of milliseconds, so they are made once and
// kept; every operation still asks the keyring afresh. One operation at a
// time uses the connection: libsecret shares a proxy between threads, but
// whether to ask for an unlock must be decided by one caller at a time.
#pragma once

#include "platform/owned.hpp"

#include <libsecret/secret.h>

#include <expected>
#include <mutex>
#include <string>

namespace inkwarden::keyring {

using ServicePtr = glib::Object<SecretService>;

// Exclusive use of the connection for as long as it lives.
class Lease {
public:
    SecretService* service() const { return service_; }
    // True once per process: the first caller that finds a secret locked may
    // ask the keyring to unlock it (which may show a prompt); later callers
    // take a locked keyring as it is.
    bool take_unlock_turn();

private:
    friend std::expected<Lease, std::string> lease_connection();
    Lease(std::unique_lock<std::mutex> hold, SecretService* service, bool& unlock_asked)
        : hold_(std::move(hold)), service_(service), unlock_asked_(&unlock_asked) {}

    std::unique_lock<std::mutex> hold_;
    SecretService* service_;
    bool* unlock_asked_;
};

// Waits for the connection and makes sure it reaches the current owner of
// the Secret Service's bus name: a proxy is made on first use, and again
// when the provider has changed (restarted, or started by activation) or
// has none, so a cached session never outlives its provider. Fails only
// when the session bus itself cannot be reached.
std::expected<Lease, std::string> lease_connection();

// Makes the proxy and its transfer session ahead of the first operation; a
// failure is left for that operation to meet and report.
void open_connection();

} // namespace inkwarden::keyring
