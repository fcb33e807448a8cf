// Enrolment against a scripted device server on loopback, a real settings
// file and a real keyring. Each suite needs the D-Bus session its wrapper
// script makes (see app/tests/platform); scenario_main.cpp runs one suite per
// process.
#include "commands/ensure_device.hpp"

#include "commands/system_stores.hpp"
#include "device_server.hpp"
#include "direct_secrets.hpp"
#include "rsa_facts.hpp"
#include "temp_dir.hpp"
#include "test_server.hpp"

#include "client/api_client.hpp"
#include "platform/keyring.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace inkwarden::enrolment {
namespace {

namespace fs = std::filesystem;
using inkwarden::testing::http_response;
using inkwarden::testing::read_file;
using inkwarden::testing::SeenRequest;
using inkwarden::testing::TempDir;
using inkwarden::testing::TestServer;
using inkwarden::testing::write_file;
using keyring::device_key_entry;
using keyring::testing::clear_directly;
using keyring::testing::count_directly;
using keyring::testing::lookup_directly;
using testing::device_page;
using testing::device_server;
using testing::Devices;
using namespace std::chrono_literals;

// Drives ensure_device through whole sign-ins and checks the four things it touches: its result,
// the requests the server saw, the key in the keyring and the settings file. A table of cases
// describes the settings and server answers at the start and what must follow; one test loop plays
// each against a fresh server and directory. Further tests cover a second sign-in, a settings file
// that cannot be written and a session without a keyring. The keyring is shared by the tests of a
// process, so a test that depends on its contents resets the device entry first.
const std::string token = "tok-1";
// The character outside ASCII must arrive unchanged in the registration body.
const std::string host_name = "Ink Host ✓";
// The cases are built before their server runs, and its address is known only then, so texts carry
// this marker until with_address puts the origin in.
const std::string address_marker = "@ADDR@";

// A device key left by an earlier enrolment; not a real key, so that it
// cannot be mistaken for a new one.
const std::vector<std::uint8_t> earlier_key = {0x30, 0x82, 0x01, 0x00, 0xde, 0xad, 0xbe, 0xef};

// Turns either outcome into one text. The two prefixes keep an id from matching an error of the
// same wording, and a mismatch prints readably.
std::string describe(const std::expected<std::string, std::string>& result) {
    return result ? "device " + *result : "failure: " + result.error();
}

// Replaces each marker, searching again from the start every time; the loop ends because an
// address does not contain the marker.
std::string with_address(std::string text, const std::string& address) {
    for (auto at = text.find(address_marker); at != std::string::npos; at = text.find(address_marker))
        text.replace(at, address_marker.size(), address);
    return text;
}

// The exact bytes of a settings file after enrolment: two-space indent, this member order and no
// line feed at the end. The tests compare whole files, so a change in the store's layout fails
// here too.
std::string settings_of(const std::string& id, const std::string& server) {
    return "{\n  \"device_id\": \"" + id + "\",\n  \"device_server\": \"" + server + "\"\n}";
}

// Compact, unlike the layout of settings_of, so that even a rewrite with the same values would
// show as a changed file.
const std::string known_settings = R"({"device_id":"dev-7","device_server":"@ADDR@"})";
const std::string new_device_settings = settings_of("new-1", address_marker);

using ListAnswers = std::function<std::string(std::uint32_t page)>;

// Pages 1..total_pages of two other devices each; `page_with` also lists
// dev-7 with `status`.
ListAnswers listing(std::uint32_t total_pages, std::uint32_t page_with = 0, const std::string& status = "") {
    // Captures by value, because the function lives on in the case and in the server's handler
    // after this call has returned.
    return [=](std::uint32_t page) {
        Devices devices = {{"other-" + std::to_string(page) + "a", "APPROVED"},
                           {"other-" + std::to_string(page) + "b", "REVOKED"}};
        // Placed between the two others, so the search must look past the first item. The default
        // page_with of 0 adds the device nowhere, as pages count from 1.
        if (page == page_with) devices.insert(devices.begin() + 1, {"dev-7", status});
        return device_page(page, devices, total_pages);
    };
}

// Gives the same answer for whatever page is asked; a search that goes on too long shows in the
// recorded requests instead.
ListAnswers always(std::string answer) {
    return [answer = std::move(answer)](std::uint32_t) { return answer; };
}

const std::string registered = http_response(201, R"({"id":"new-1","status":"PENDING"})");

// One page of `count` other devices (about 40 bytes each in the answer),
// then dev-7: a server that ignores the page size.
ListAnswers one_long_page(std::size_t count) {
    Devices devices;
    devices.reserve(count + 1);
    // At about 40 bytes an item, 20000 devices make some 0.8 MB, which must be read, and 150000
    // make some 6 MB, which must be refused.
    for (std::size_t i = 0; i < count; ++i) devices.emplace_back("other-" + std::to_string(i), "APPROVED");
    // Last on the page, so only a search of every item finds it.
    devices.emplace_back("dev-7", "APPROVED");
    return always(device_page(1, devices, 1));
}

// One row of the table. The listed pages and the registration flag together fix the exact requests
// and their order, since a registration follows the listing.
struct EnrolmentCase {
    const char* label;
    std::optional<std::string> settings_before; // none: no file
    ListAnswers list;
    std::string registration;
    // Empty when the list must not be asked for at all, because the settings name no device or not
    // this very address.
    std::vector<std::uint32_t> pages_listed;
    bool registers;
    // The device id in use afterwards, or the message of the failure.
    std::expected<std::string, std::string> result;
    std::optional<std::string> settings_after; // none: the file as it was
};

// The rows follow one rule. The list is consulted only if the settings name a device and exactly
// this address. A match that is not "REVOKED" stays in use; a revoked one, or none within the
// pages given and at most five of them, leads to a registration. A list that cannot be read is a
// failure and does not lead to a new device.
std::vector<EnrolmentCase> enrolment_cases() {
    using std::unexpected;
    return {
        {"known device on page 3 of 4 stays in use",
         known_settings,
         listing(4, 3, "PENDING"),
         registered,
         {1, 2, 3},
         false,
         "dev-7",
         std::nullopt},
        {"device not in 9 pages: five pages, then a new device",
         known_settings,
         listing(9),
         registered,
         {1, 2, 3, 4, 5},
         true,
         "new-1",
         new_device_settings},
        {"REVOKED device is replaced",
         known_settings,
         listing(3, 2, "REVOKED"),
         registered,
         {1, 2},
         true,
         "new-1",
         new_device_settings},
        {"revoked in lower case is usable",
         known_settings,
         listing(3, 1, "revoked"),
         registered,
         {1},
         false,
         "dev-7",
         std::nullopt},
        {"the first matching item decides",
         known_settings,
         always(device_page(1, {{"dev-7", "REVOKED"}, {"dev-7", "APPROVED"}}, 1)),
         registered,
         {1},
         true,
         "new-1",
         new_device_settings},
        {"ids are compared byte for byte",
         known_settings,
         always(device_page(1, {{"DEV-7", "APPROVED"}, {"dev-7 ", "APPROVED"}}, 1)),
         registered,
         {1},
         true,
         "new-1",
         new_device_settings},
        {"totalPages 4294967295: five pages, then a new device",
         known_settings,
         listing(4294967295u),
         registered,
         {1, 2, 3, 4, 5},
         true,
         "new-1",
         new_device_settings},
        {"a page of 20000 devices is searched to its end",
         known_settings,
         one_long_page(20000),
         registered,
         {1},
         false,
         "dev-7",
         std::nullopt},
        {"a page beyond the answer limit is unusable, no fallback",
         known_settings,
         one_long_page(150000),
         registered,
         {1},
         false,
         unexpected("The server's answer is too large to read"),
         std::nullopt},
        {"totalPages 0 ends the search after page 1",
         known_settings,
         always(device_page(1, {}, 0)),
         registered,
         {1},
         true,
         "new-1",
         new_device_settings},
        {"same host with a trailing slash is another address",
         R"({"device_id":"dev-7","device_server":"@ADDR@/"})",
         listing(1, 1, "APPROVED"),
         registered,
         {},
         true,
         "new-1",
         new_device_settings},
        {"another server",
         R"({"device_id":"dev-7","device_server":"https://other.example"})",
         listing(1, 1, "APPROVED"),
         registered,
         {},
         true,
         "new-1",
         new_device_settings},
        {"no settings file", std::nullopt, listing(1), registered, {}, true, "new-1", new_device_settings},
        {"no server recorded",
         R"({"device_id":"dev-7","device_server":null})",
         listing(1, 1, "APPROVED"),
         registered,
         {},
         true,
         "new-1",
         new_device_settings},
        {"no device recorded",
         R"({"device_server":"@ADDR@"})",
         listing(1),
         registered,
         {},
         true,
         "new-1",
         new_device_settings},
        {"list refused",
         known_settings,
         always(http_response(401, R"({"message":"Unauthorized"})")),
         registered,
         {1},
         false,
         unexpected("Unauthorized"),
         std::nullopt},
        {"list refused on page 2, no fallback",
         known_settings,
         [](std::uint32_t page) {
             // Page 1 is good and promises four pages, so the refusal comes in the middle of the
             // search; a half-read list must not count as "device not found".
             return page == 1 ? device_page(1, {{"other", "APPROVED"}}, 4)
                              : http_response(429, R"({"message":"Too many requests, please slow down"})");
         },
         registered,
         {1, 2},
         false,
         unexpected("Too many requests, please slow down"),
         std::nullopt},
        {"unreadable list, no fallback",
         known_settings,
         always(http_response(200, "<html>devices</html>")),
         registered,
         {1},
         false,
         unexpected("unexpected answer from the server"),
         std::nullopt},
        {"registration answer without status",
         known_settings,
         listing(1),
         http_response(201, R"({"id":"new-1"})"),
         {1},
         true,
         unexpected("unexpected answer from the server"),
         std::nullopt},
        {"registration refused",
         std::nullopt,
         listing(1),
         http_response(403, R"({"message":["Too many devices","second"]})"),
         {},
         true,
         unexpected("Too many devices"),
         std::nullopt},
    };
}

// The checks of a registration request; the public key it carried.
std::string checked_registration(const SeenRequest& request) {
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/api/devices/register");
    // ordered_json keeps the members as they were sent, where plain json would sort them and hide
    // a changed order. With exceptions off, unreadable text gives a value that is not an object.
    const auto body = nlohmann::ordered_json::parse(request.body, nullptr, false);
    EXPECT_TRUE(body.is_object()) << request.body;
    // An EXPECT does not end the function, and value() throws on anything but an object, so a bad
    // body leaves here.
    if (!body.is_object()) return {};
    EXPECT_EQ(body.dump(), request.body) << "not compact JSON";
    std::vector<std::string> members;
    for (const auto& [name, value] : body.items()) members.push_back(name);
    EXPECT_EQ(members, (std::vector<std::string>{"name", "platform", "publicKey"}));
    EXPECT_EQ(body.value("name", ""), host_name);
    EXPECT_EQ(body.value("platform", ""), "linux");
    const std::string pem = body.value("publicKey", "");
    EXPECT_EQ(testing::pem_layout_problem(pem), "") << pem;
    return pem;
}

// Supplies a fixed host name, so that the registration does not depend on the machine. It does not
// reset the keyring; tests do that where they need it.
class WithKeyring : public ::testing::Test {
protected:
    void SetUp() override {
        const auto script = dir_.path() / "hostname";
        // The two leading spaces must be gone from the registered name. The name sits inside
        // printf's quoted format, so it must not contain a percent sign, a backslash or a single
        // quote.
        write_file(script, "#!/bin/sh\nprintf '  " + host_name + "\\n'\n");
        fs::permissions(script, fs::perms::owner_exec, fs::perm_options::add);
        names_.program = script.string();
        // Does not exist, so a script that fails to run cannot be covered up by a name from a
        // file.
        names_.file = dir_.path() / "no-hostname-file";
    }

    // One sign-in, with the client and the store built anew. Only the settings file, the keyring
    // and the server carry anything from one call to the next.
    std::expected<std::string, std::string> enrol(const fs::path& settings, const std::string& address) const {
        auto client = client::from_address(address);
        EXPECT_TRUE(client.has_value());
        client->token = token;
        return ensure_device(stores::device_store(settings), *client, address, client::SendOptions{.time_limit = 10s},
                             names_);
    }

    TempDir dir_;
    NameSource names_;
};

TEST_F(WithKeyring, ChecksOrEnrolsAsTheSettingsAndTheListSay) {
    for (const auto& c : enrolment_cases()) {
        SCOPED_TRACE(c.label);
        // The keyring outlasts each row. Clearing it and storing the earlier key starts every row
        // with one known entry, so a replaced key and an untouched one can be told apart.
        clear_directly(device_key_entry);
        ASSERT_TRUE(keyring::store_device_key(earlier_key).has_value());
        // A new directory per row, so a row without settings does not find the file of the row
        // before.
        const TempDir files;
        const fs::path settings = files.path() / "settings.json";
        TestServer server(device_server(c.list, c.registration));
        const std::string address = server.origin();
        if (c.settings_before) write_file(settings, with_address(*c.settings_before, address));

        const auto result = enrol(settings, address);

        EXPECT_EQ(describe(result), describe(c.result));
        const auto requests = server.requests();
        // Must stop the test on a mismatch, as the indexing below relies on it. For the list of
        // nine pages it is five page requests and one registration, six in all.
        ASSERT_EQ(requests.size(), c.pages_listed.size() + (c.registers ? 1 : 0));
        for (std::size_t i = 0; i < requests.size(); ++i)
            EXPECT_EQ(requests[i].header("Authorization"), "Bearer " + token) << i;
        // The page requests come first and in order, which leaves the registration, if there is
        // one, as the last request.
        for (std::size_t i = 0; i < c.pages_listed.size(); ++i) {
            EXPECT_EQ(requests[i].method, "GET");
            EXPECT_EQ(requests[i].target, "/api/devices?page=" + std::to_string(c.pages_listed[i]) + "&limit=100");
        }
        const std::string sent_pem = c.registers ? checked_registration(requests.back()) : "";

        // Replaced or left alone, but never a second entry.
        EXPECT_EQ(count_directly(device_key_entry), 1u);
        const auto stored = lookup_directly(device_key_entry);
        ASSERT_TRUE(stored.has_value());
        // Both conditions matter: where the registration was sent but refused or answered without
        // a status, the new key must not have displaced the earlier one.
        if (result.has_value() && c.registers) {
            const auto facts = testing::private_key_facts(*stored);
            ASSERT_TRUE(facts.has_value()) << "the stored key is not a two-prime RSA PKCS#8 PrivateKeyInfo";
            EXPECT_EQ(facts->bits, 2048);
            EXPECT_EQ(facts->exponent, "65537");
            // The server and the keyring must hold halves of the same pair, or the device could
            // not open what is encrypted for it.
            EXPECT_EQ(testing::public_key_facts(sent_pem), facts) << "the registered key is another one";
        } else {
            EXPECT_EQ(*stored, earlier_key);
        }

        // No settings_after means the bytes from before, marker filled in. If there were none
        // before either, as in the refused registration, the file must still not exist.
        const auto expected_file = c.settings_after    ? std::optional(with_address(*c.settings_after, address))
                                   : c.settings_before ? std::optional(with_address(*c.settings_before, address))
                                                       : std::nullopt;
        EXPECT_EQ(read_file(settings), expected_file);
    }
}

// The first sign-in has no settings and registers without listing; the second finds the id and
// address written by the first, sees the device as PENDING, which is usable, and keeps it.
TEST_F(WithKeyring, TheNewDeviceIsCheckedAtTheNextSignIn) {
    const fs::path settings = dir_.path() / "settings.json";
    const auto list = [](std::uint32_t page) { return device_page(page, {{"new-1", "PENDING"}}, 1); };
    TestServer server(device_server(list, registered));
    const std::string address = server.origin();

    EXPECT_EQ(describe(enrol(settings, address)), "device new-1");
    // Read between the two sign-ins, so the comparison below shows that the second one left the
    // key alone.
    const auto key = lookup_directly(device_key_entry);
    EXPECT_EQ(describe(enrol(settings, address)), "device new-1");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/api/devices/register");
    EXPECT_EQ(requests[1].target, "/api/devices?page=1&limit=100");
    EXPECT_EQ(lookup_directly(device_key_entry), key);
    EXPECT_EQ(read_file(settings), settings_of("new-1", address));
}

// Pins the order of the last steps: the key is stored before the settings are written, so a failed
// write reports its error while the new key is already in the keyring.
TEST_F(WithKeyring, SettingsThatCannotBeWrittenAfterTheKeyIsStored) {
    // Without this, a key left by an earlier test could pass for the one stored here.
    clear_directly(device_key_entry);
    // The parent directory is missing and is not created, which makes the write fail.
    const fs::path settings = dir_.path() / "missing-directory" / "settings.json";
    TestServer server(device_server(listing(1), registered));

    EXPECT_EQ(describe(enrol(settings, server.origin())), "failure: No such file or directory");
    EXPECT_EQ(server.requests().size(), 1u);
    const auto stored = lookup_directly(device_key_entry);
    ASSERT_TRUE(stored.has_value());
    // Shows that a real key was stored, not just any entry.
    EXPECT_TRUE(testing::private_key_facts(*stored).has_value());
}

// ---------------------------------------------------------------------------
// A session bus without a Secret Service provider (run_without_keyring.sh).

using NoSecretService = ::testing::Test;

// The registration goes out before the key is stored, so without a keyring the server has the new
// device while the settings must still name the old one.
TEST_F(NoSecretService, RegisteredButNotStoredLeavesTheSettingsAlone) {
    const TempDir files;
    const fs::path settings = files.path() / "settings.json";
    TestServer server(device_server(listing(1), registered));
    const std::string address = server.origin();
    // Recorded for another server, so no list is asked for and the registration is the only
    // request; an overwritten file would show at once.
    const std::string before = R"({"device_id":"dev-7","device_server":"https://other.example"})";
    write_file(settings, before);
    auto client = client::from_address(address);
    ASSERT_TRUE(client.has_value());
    client->token = token;

    const auto result =
        ensure_device(stores::device_store(settings), *client, address, client::SendOptions{.time_limit = 10s});

    ASSERT_FALSE(result.has_value());
    // The text between this prefix and the suffix comes from the platform and is left unchecked,
    // since its wording may vary.
    const std::string prefix = "Could not use the system keychain (Couldn't access platform secure storage: ";
    const std::string suffix =
        "). Inkwarden keeps your sign-in in the system keyring; install and start one "
        "(for example gnome-keyring or KWallet) and try again.";
    EXPECT_TRUE(result.error().starts_with(prefix)) << result.error();
    EXPECT_TRUE(result.error().ends_with(suffix)) << result.error();
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/api/devices/register");
    EXPECT_EQ(read_file(settings), before);
}

} // namespace
} // namespace inkwarden::enrolment
