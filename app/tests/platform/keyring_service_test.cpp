// The keyring operations against real D-Bus sessions. Each suite needs the
// session its wrapper script makes; scenario_main.cpp runs one suite per
// process.
#include "direct_secrets.hpp"
#include "secret_call_monitor.hpp"

#include "base/try.hpp"
#include "platform/connection.hpp"
#include "platform/failure_text.hpp"
#include "platform/keyring.hpp"
#include "platform/keyring_entry.hpp"
#include "platform/owned.hpp"

#include <gio/gio.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace inkwarden::keyring {
namespace {

using testing::clear_directly;
using testing::count_directly;
using testing::lock_login_collection;
using testing::lookup_directly;
using testing::restart_keyring_unlocked;
using testing::store_directly;

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// A stand-in for a DER private key: zero bytes, bytes that are not UTF-8,
// and an embedded run of zeros at the end.
const std::vector<std::uint8_t> device_key = {0x30, 0x82, 0x04, 0xbe, 0x02, 0x01, 0x00, 0x30, 0x0d,
                                              0xff, 0xfe, 0x80, 0xc3, 0x28, 0x00, 0x00, 0x00};

const std::string keychain_prefix = "Could not use the system keychain (";
const std::string keychain_suffix =
    "). Inkwarden keeps your sign-in in the system keyring; install and start one "
    "(for example gnome-keyring or KWallet) and try again.";

// The description inside a keychain_error text, or the whole text when it is
// not one.
std::string inside_keychain_error(const std::string& text) {
    if (text.starts_with(keychain_prefix) && text.ends_with(keychain_suffix))
        return text.substr(keychain_prefix.size(), text.size() - keychain_prefix.size() - keychain_suffix.size());
    ADD_FAILURE() << "not a keychain_error text: " << text;
    return text;
}

std::expected<std::string, std::string> read_token_entry() {
    auto entry = TRY(keyring_entry(token_entry));
    return read_text(entry);
}

std::expected<void, std::string> delete_token_entry() {
    auto entry = TRY(keyring_entry(token_entry));
    return delete_entry(entry);
}

// ---------------------------------------------------------------------------
// An unlocked gnome-keyring-daemon (run_with_keyring.sh).

class WithKeyring : public ::testing::Test {
protected:
    void SetUp() override {
        clear_directly(token_entry);
        clear_directly(device_key_entry);
    }
};

TEST_F(WithKeyring, NothingStoredLoadsEmpty) {
    EXPECT_EQ(load_token(), std::nullopt);
    EXPECT_EQ(read_token_entry(), std::unexpected(std::string(no_entry_text)));
}

TEST_F(WithKeyring, TokenRoundTripKeepsEveryCharacter) {
    const std::string token = "Zeichen-ä-€-𝄞-توکن-\t-end";
    ASSERT_TRUE(store_token(token).has_value());
    EXPECT_EQ(load_token(), token);

    // Found again by the service and entry name alone.
    EXPECT_EQ(lookup_directly(token_entry), bytes_of(token));
}

TEST_F(WithKeyring, StoringReplacesTheToken) {
    ASSERT_TRUE(store_token("first").has_value());
    ASSERT_TRUE(store_token("second").has_value());
    EXPECT_EQ(load_token(), "second");
    EXPECT_EQ(count_directly(token_entry), 1u);
}

TEST_F(WithKeyring, TokenWrittenElsewhereIsFoundByServiceAndName) {
    store_directly(token_entry, bytes_of("planted"), "text/plain");
    EXPECT_EQ(load_token(), "planted");
}

TEST_F(WithKeyring, SecretThatIsNotUtf8LoadsEmpty) {
    store_directly(token_entry, {'a', 0xff, 'b'}, "text/plain");
    EXPECT_EQ(read_token_entry(), std::unexpected(std::string(not_utf8_text)));
    EXPECT_EQ(load_token(), std::nullopt);

    // A zero byte is a character of UTF-8, not a reason to refuse.
    store_directly(token_entry, {'a', 0x00, 'b'}, "text/plain");
    EXPECT_EQ(load_token(), std::string("a\0b", 3));
}

TEST_F(WithKeyring, DeviceKeyIsStoredAsRawBytes) {
    ASSERT_TRUE(store_device_key(device_key).has_value());
    EXPECT_EQ(lookup_directly(device_key_entry), device_key);

    const std::vector<std::uint8_t> next_key = {0x00, 0x01, 0x02};
    ASSERT_TRUE(store_device_key(next_key).has_value());
    EXPECT_EQ(lookup_directly(device_key_entry), next_key);
    EXPECT_EQ(count_directly(device_key_entry), 1u);
    EXPECT_EQ(load_token(), std::nullopt); // a separate entry from the token
}

TEST_F(WithKeyring, TokenIsSentAsTextAndTheKeyAsBytes) {
    testing::SecretCallMonitor monitor;
    ASSERT_TRUE(monitor.connected());
    ASSERT_TRUE(store_token("text").has_value());
    ASSERT_TRUE(store_device_key(device_key).has_value());
    EXPECT_EQ(monitor.content_types(token_entry, 1), std::vector<std::string>{"text/plain"});
    EXPECT_EQ(monitor.content_types(device_key_entry, 1), std::vector<std::string>{"application/octet-stream"});
}

TEST_F(WithKeyring, ClearRemovesTheTokenOnly) {
    ASSERT_TRUE(store_token("to be removed").has_value());
    ASSERT_TRUE(store_device_key(device_key).has_value());
    clear_token();
    EXPECT_EQ(load_token(), std::nullopt);
    EXPECT_EQ(count_directly(token_entry), 0u);
    EXPECT_EQ(lookup_directly(device_key_entry), device_key);
}

TEST_F(WithKeyring, RemovingForASignOutSucceedsWhenNothingIsLeft) {
    EXPECT_TRUE(remove_token().has_value()); // nothing stored

    ASSERT_TRUE(store_token("to be removed").has_value());
    ASSERT_TRUE(store_device_key(device_key).has_value());
    EXPECT_TRUE(remove_token().has_value());
    EXPECT_EQ(count_directly(token_entry), 0u);
    EXPECT_EQ(lookup_directly(device_key_entry), device_key);
}

TEST_F(WithKeyring, ClearingAMissingTokenIsSilent) {
    clear_token();
    EXPECT_EQ(delete_token_entry(), std::unexpected(std::string(no_entry_text)));
    EXPECT_EQ(load_token(), std::nullopt);
}

// The process keeps its connection to the keyring; a keyring that was
// restarted since (a new owner of the bus name, whose sessions are new) is
// reached all the same.
TEST_F(WithKeyring, TheTokenIsReadAfterTheKeyringRestarts) {
    ASSERT_TRUE(store_token("before the restart").has_value());
    ASSERT_EQ(load_token(), "before the restart");
    restart_keyring_unlocked();

    EXPECT_EQ(load_token(), "before the restart");
    ASSERT_TRUE(store_token("after the restart").has_value());
    EXPECT_EQ(load_token(), "after the restart");
}

// The connection opened ahead, at start-up, serves the later operations: a
// token stored by another client afterwards is found, and after a restart of
// the keyring the operations still reach it.
TEST_F(WithKeyring, AConnectionOpenedAheadServesLaterOperations) {
    open_connection();
    store_directly(token_entry, bytes_of("stored afterwards"), "text/plain");
    EXPECT_EQ(load_token(), "stored afterwards");
    restart_keyring_unlocked();
    open_connection();
    EXPECT_EQ(load_token(), "stored afterwards");
}

// A test program run outside the harness (by hand, on a developer's bus, or
// with the developer's configuration) refuses before it touches anything:
// this very program, whose WithKeyring set-up deletes the token.
struct Outside {
    const char* name;
    const char* variable;
    const char* value; // nullptr: unset
};

TEST_F(WithKeyring, TestProgramsRefuseToRunOutsideThePrivateSession) {
    const glib::GCharPtr self(g_file_read_link("/proc/self/exe", nullptr));
    ASSERT_NE(self, nullptr);
    for (const Outside& c :
         {Outside{"started by hand on this bus", "INKWARDEN_TEST_SESSION_BUS", nullptr},
          Outside{"on another bus than the harness's", "INKWARDEN_TEST_SESSION_BUS", "unix:path=/run/user/1000/bus"},
          Outside{"with the user's configuration", "XDG_CONFIG_HOME", "/home/reader/.config"},
          Outside{"in the user's home", "HOME", "/home/reader"}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(store_token("the reader's sign-in").has_value());

        glib::GStrvPtr environment(g_get_environ());
        environment.reset(c.value ? g_environ_setenv(environment.release(), c.variable, c.value, TRUE)
                                  : g_environ_unsetenv(environment.release(), c.variable));
        const gchar* argv[] = {self.get(), "--scenario=with-keyring",
                               "--gtest_filter=WithKeyring.NothingStoredLoadsEmpty", nullptr};
        glib::GCharPtr out;
        glib::GCharPtr err;
        gint status = 0;
        glib::GErrorPtr error;
        const bool ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), environment.get(), G_SPAWN_DEFAULT, nullptr,
                                      nullptr, glib::out(out), glib::out(err), &status, glib::out(error));
        ASSERT_TRUE(ran) << error->message;

        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << out.get() << err.get();
        EXPECT_NE(std::string(err.get()).find("refusing to run outside a private keyring session"), std::string::npos)
            << err.get();
        EXPECT_EQ(load_token(), "the reader's sign-in");
    }
}

// ---------------------------------------------------------------------------
// The same daemon with its login collection locked and no way to prompt
// (run_with_keyring.sh: no display, nothing activatable on the bus).

class LockedKeyring : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(store_token("stored before locking").has_value());
        ASSERT_TRUE(store_device_key(device_key).has_value());
        lock_login_collection();
    }
};

// A process of its own (--scenario=unlock-once), so that its first read is
// the process's first meeting with the locked keyring. Nothing here can
// answer a prompt, so every prompt ends dismissed or failed.
class UnlockOnce : public LockedKeyring {};

TEST_F(UnlockOnce, OnlyTheFirstLockedReadAsksAndADismissedPromptMeansSignedOut) {
    testing::SecretCallMonitor monitor;
    ASSERT_TRUE(monitor.connected());
    ASSERT_EQ(monitor.unlock_calls(), 0u);

    EXPECT_EQ(load_token(), std::nullopt);
    EXPECT_EQ(monitor.unlock_calls(), 1u);

    for (int i = 0; i < 3; ++i) EXPECT_EQ(load_token(), std::nullopt);
    clear_token();
    auto removed = delete_token_entry();
    ASSERT_FALSE(removed.has_value());
    EXPECT_TRUE(removed.error().starts_with(no_access_prefix)) << removed.error();
    EXPECT_EQ(monitor.unlock_calls(), 1u);

    // A sign-out asks again, and says so when the token stays.
    auto kept = remove_token();
    ASSERT_FALSE(kept.has_value());
    EXPECT_TRUE(kept.error().starts_with(no_access_prefix)) << kept.error();
    EXPECT_EQ(monitor.unlock_calls(), 2u);
    EXPECT_EQ(count_directly(token_entry), 1u);

    // Unlocked, as at the next login: the sign-out now removes it.
    restart_keyring_unlocked();
    EXPECT_EQ(load_token(), "stored before locking");
    EXPECT_TRUE(remove_token().has_value());
    EXPECT_EQ(count_directly(token_entry), 0u);
}

TEST_F(LockedKeyring, LoadGivesNothing) {
    EXPECT_EQ(load_token(), std::nullopt);
    auto read = read_token_entry();
    ASSERT_FALSE(read.has_value());
    EXPECT_TRUE(read.error().starts_with(no_access_prefix)) << read.error();
}

TEST_F(LockedKeyring, StoresFailWithTheKeychainText) {
    auto token = store_token("new token");
    ASSERT_FALSE(token.has_value());
    EXPECT_TRUE(inside_keychain_error(token.error()).starts_with(no_access_prefix)) << token.error();

    auto key = store_device_key(device_key);
    ASSERT_FALSE(key.has_value());
    EXPECT_TRUE(inside_keychain_error(key.error()).starts_with(no_access_prefix)) << key.error();
}

TEST_F(LockedKeyring, ClearIsSilentAndLeavesTheToken) {
    clear_token();
    auto removed = delete_token_entry();
    ASSERT_FALSE(removed.has_value());
    EXPECT_TRUE(removed.error().starts_with(no_access_prefix)) << removed.error();
}

// ---------------------------------------------------------------------------
// A session bus where no Secret Service provider runs or can be started
// (run_without_keyring.sh).

using NoSecretService = ::testing::Test;

TEST_F(NoSecretService, StoresFailWithTheKeychainTextOfAnAccessFailure) {
    ASSERT_TRUE(keyring_entry(token_entry).has_value()); // the bus itself is there

    auto token = store_token("token");
    ASSERT_FALSE(token.has_value());
    const auto description = inside_keychain_error(token.error());
    EXPECT_TRUE(description.starts_with(no_access_prefix)) << description;
    EXPECT_GT(description.size(), no_access_prefix.size());

    auto key = store_device_key(device_key);
    ASSERT_FALSE(key.has_value());
    EXPECT_EQ(key.error(), token.error());
}

// Opening ahead fails silently; each operation meets the failure itself.
TEST_F(NoSecretService, OpeningAheadLeavesTheFailureToTheOperations) {
    open_connection();
    EXPECT_EQ(load_token(), std::nullopt);
    auto token = store_token("token");
    ASSERT_FALSE(token.has_value());
    EXPECT_TRUE(inside_keychain_error(token.error()).starts_with(no_access_prefix)) << token.error();
}

TEST_F(NoSecretService, LoadGivesNothingAndClearIsSilent) {
    EXPECT_EQ(load_token(), std::nullopt);
    clear_token();
    EXPECT_TRUE(remove_token().has_value()); // no keyring holds a token

    auto read = read_token_entry();
    ASSERT_FALSE(read.has_value());
    EXPECT_TRUE(read.error().starts_with(no_access_prefix)) << read.error();
    auto removed = delete_token_entry();
    ASSERT_FALSE(removed.has_value());
    EXPECT_TRUE(removed.error().starts_with(no_access_prefix)) << removed.error();
}

// ---------------------------------------------------------------------------
// No session bus at all (run_without_keyring.sh --no-bus): the entry cannot
// be opened, and its description stands alone.

using NoSessionBus = ::testing::Test;

TEST_F(NoSessionBus, StoresFailWithTheDescriptionAlone) {
    auto entry = keyring_entry(token_entry);
    ASSERT_FALSE(entry.has_value());
    EXPECT_TRUE(entry.error().starts_with(no_access_prefix)) << entry.error();
    EXPECT_GT(entry.error().size(), no_access_prefix.size());

    EXPECT_EQ(store_token("token"), std::unexpected(entry.error()));
    EXPECT_EQ(store_device_key(device_key), std::unexpected(entry.error()));
}

TEST_F(NoSessionBus, LoadGivesNothingAndClearIsSilent) {
    open_connection(); // ahead, as at start-up: fails silently
    EXPECT_EQ(load_token(), std::nullopt);
    clear_token();
}

} // namespace
} // namespace inkwarden::keyring
