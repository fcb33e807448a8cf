/*
 * Pins down the wording users see when the system keyring fails. The tests build GLib errors by
 * hand, so no bus or keyring is needed, and pass them to describe, which picks one of two opening
 * phrases and adds the error's message. keychain_error, which puts such a description into the
 * full sign-in text, is tested by itself.
 */
#include "platform/failure_text.hpp"
#include "platform/keyring.hpp"
#include "platform/owned.hpp"

#include <gio/gio.h>
#include <libsecret/secret.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace inkwarden::keyring {
namespace {

TEST(KeychainError, WrapsTheDescriptionInTheSignInText) {
    EXPECT_EQ(keychain_error("Couldn't access platform secure storage: no bus"),
              "Could not use the system keychain (Couldn't access platform secure storage: no bus)."
              " Inkwarden keeps your sign-in in the system keyring; install and start one "
              "(for example gnome-keyring or KWallet) and try again.");
}

// `expected` is the full text, prefix and message, because the prefix is what shows how an error
// was sorted.
struct ErrorCase {
    const char* name;
    GQuark domain;
    int code;
    const char* message;
    std::string expected;
};

// gtest finds this through the namespace of ErrorCase, so it must stay beside the struct.
// Otherwise gtest would print the raw bytes of the struct, pointers included.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class Describe : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(Describe, SortsErrorsIntoAccessAndPlatformFailures) {
    const auto& c = GetParam();
    const glib::GErrorPtr error(g_error_new_literal(c.domain, c.code, c.message));
    EXPECT_EQ(describe(*error), c.expected);
}

// The domain alone does not decide: each of the three occurs in both groups. A service that is
// missing, refused, closed or locked counts as no access, while one that answers badly, fails or
// does not reply in time counts as a platform failure.
INSTANTIATE_TEST_SUITE_P(
    Cases, Describe,
    ::testing::Values(
        ErrorCase{"NoProvider", G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN, "not provided",
                  "Couldn't access platform secure storage: not provided"},
        ErrorCase{"ProviderGone", G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER, "no owner",
                  "Couldn't access platform secure storage: no owner"},
        ErrorCase{"ProviderFailedToStart", G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_CHILD_EXITED, "exited",
                  "Couldn't access platform secure storage: exited"},
        ErrorCase{"BusRefuses", G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED, "denied",
                  "Couldn't access platform secure storage: denied"},
        ErrorCase{"BusClosed", G_IO_ERROR, G_IO_ERROR_CLOSED, "closed",
                  "Couldn't access platform secure storage: closed"},
        ErrorCase{"Locked", SECRET_ERROR, SECRET_ERROR_IS_LOCKED, "locked",
                  "Couldn't access platform secure storage: locked"},
        ErrorCase{"ProtocolError", SECRET_ERROR, SECRET_ERROR_PROTOCOL, "bad reply",
                  "Platform secure storage failure: bad reply"},
        ErrorCase{"ProviderFails", G_DBUS_ERROR, G_DBUS_ERROR_FAILED, "boom", "Platform secure storage failure: boom"},
        ErrorCase{"NoReply", G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY, "timed out",
                  "Platform secure storage failure: timed out"},
        ErrorCase{"OtherIoError", G_IO_ERROR, G_IO_ERROR_FAILED, "io", "Platform secure storage failure: io"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Describe, DropsTheRemoteErrorName) {
    // GLib puts "GDBus.Error:" and the remote name in front of the message of such an error; only
    // "it broke" may be left after the prefix.
    const glib::GErrorPtr error(g_dbus_error_new_for_dbus_error("org.freedesktop.Secret.Error.Weird", "it broke"));
    EXPECT_EQ(describe(*error), "Platform secure storage failure: it broke");
}

} // namespace
} // namespace inkwarden::keyring
