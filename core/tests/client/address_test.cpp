// Server address validation and the command's client.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/api_client.hpp"
#include "client/request.hpp"

namespace inkwarden::client {
namespace {

struct AddressCase {
    const char* label;
    std::string address;
    std::string expected; // the base, or the reason when `accepted` is false
    bool accepted;
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.label; }

AddressCase ok(const char* label, std::string address, std::string base) {
    return {label, std::move(address), std::move(base), true};
}
AddressCase bad(const char* label, std::string address, std::string reason) {
    return {label, std::move(address), std::move(reason), false};
}

class FromAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(FromAddress, GivesBaseOrReason) {
    const auto& c = GetParam();
    const auto client = from_address(c.address);
    if (c.accepted) {
        ASSERT_TRUE(client.has_value()) << error_text(client.error());
        EXPECT_EQ(client->base, c.expected);
        EXPECT_FALSE(client->token.has_value());
    } else {
        ASSERT_FALSE(client.has_value()) << client->base;
        EXPECT_EQ(client.error(), bad_address(c.expected));
        EXPECT_EQ(error_text(client.error()), "invalid server address: " + c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, FromAddress,
    ::testing::Values(
        ok("plain origin", "https://example.com", "https://example.com"),
        ok("spaces and slashes", "  https://example.com///  ", "https://example.com"),
        ok("tabs and line ends", "\t\r\nhttps://example.com/\n", "https://example.com"),
        ok("no-break spaces", "\u00A0https://example.com/\u00A0", "https://example.com"),
        ok("ideographic and em spaces", "\u3000\u2003https://example.com\u2029\u0085", "https://example.com"),
        ok("capitals and port 443", "HTTPS://EXAMPLE.COM:443", "https://example.com"),
        ok("capitals, port 443, slash", "HTTPS://Example.Com:443/", "https://example.com"),
        ok("other port kept", "https://example.com:8443/", "https://example.com:8443"),
        ok("path kept", "https://example.com/reader/", "https://example.com/reader"),
        ok("query and fragment kept", "https://example.com/r?x=1#top", "https://example.com/r?x=1#top"),
        ok("http localhost", "http://localhost", "http://localhost"),
        ok("http localhost with port", "http://localhost:8080/", "http://localhost:8080"),
        ok("http localhost in capitals", "HTTP://LOCALHOST/", "http://localhost"),
        ok("http 127.0.0.1", "http://127.0.0.1", "http://127.0.0.1"),
        ok("http 127.0.0.1 with port", "http://127.0.0.1:3000/", "http://127.0.0.1:3000"),
        ok("http [::1]", "http://[::1]/", "http://[::1]"),
        ok("http [::1] with port", "http://[::1]:3000", "http://[::1]:3000"),
        ok("https localhost", "https://localhost:8443", "https://localhost:8443"),
        bad("bare host name", "example.com", "not a URL"), bad("scheme only", "https://", "not a URL"),
        bad("empty", "", "not a URL"), bad("white space only", " \u00A0\t", "not a URL"),
        bad("space in host", "https://exa mple.com", "not a URL"),
        bad("mailto", "mailto:someone@example.com", "no host"), bad("data", "data:text/plain,hi", "no host"),
        bad("http remote", "http://example.com", "use https"), bad("http 127.0.0.2", "http://127.0.0.2", "use https"),
        bad("http localhost subdomain", "http://localhost.example.com", "use https"),
        bad("ftp localhost", "ftp://localhost", "use https"), bad("ws localhost", "ws://localhost:8080", "use https"),
        bad("wss", "wss://example.com", "use https"), bad("file", "file:///etc/hosts", "use https"),
        bad("http remote with user", "http://user@example.com", "use https"),
        bad("user name", "https://user@example.com", "no credentials in the address"),
        bad("user and password", "https://user:secret@example.com", "no credentials in the address"),
        bad("password only", "https://:secret@example.com", "no credentials in the address"),
        bad("user on localhost", "http://user@localhost", "no credentials in the address")),
    [](const auto& info) {
        std::string name = info.param.label;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(ApiClientForCommand, MissingOrEmptyAddressAsksForOne) {
    for (auto address : {std::optional<std::string_view>{}, std::optional<std::string_view>{""}}) {
        const auto client = api_client(address, std::string("token"));
        ASSERT_FALSE(client.has_value());
        EXPECT_EQ(client.error(), "Set the server address first");
    }
}

TEST(ApiClientForCommand, RejectedAddressGivesItsText) {
    const auto client = api_client("http://example.com", std::nullopt);
    ASSERT_FALSE(client.has_value());
    EXPECT_EQ(client.error(), "invalid server address: use https");
}

TEST(ApiClientForCommand, KeepsTheStoredToken) {
    const auto with = api_client(" https://example.com/ ", std::string("abc"));
    ASSERT_TRUE(with.has_value());
    EXPECT_EQ(with->base, "https://example.com");
    EXPECT_EQ(with->token, "abc");
    const auto without = api_client("https://example.com", std::nullopt);
    ASSERT_TRUE(without.has_value());
    EXPECT_FALSE(without->token.has_value());
}

TEST(RequestAddress, IsBaseFollowedByPath) {
    const auto client = from_address("  https://example.com//  ");
    ASSERT_TRUE(client.has_value());
    const auto prepared = request(*client, Method::Get, "/api/auth/me");
    ASSERT_TRUE(prepared.url.has_value());
    EXPECT_EQ(url::href(*prepared.url), "https://example.com/api/auth/me");
}

TEST(RequestAddress, QueryPairsAreFormEncodedInOrder) {
    const auto prepared = with_query(request({"https://example.com", {}}, Method::Get, "/api/x"),
                                     {{"b", "1 2"}, {"a", "é&="}, {"b", ""}});
    ASSERT_TRUE(prepared.url.has_value());
    EXPECT_EQ(url::href(*prepared.url), "https://example.com/api/x?b=1+2&a=%C3%A9%26%3D&b=");
}

TEST(RequestAddress, UnparsableAddressStillPrepares) {
    // A base is normally validated; this one is not, to reach the failure path.
    const auto prepared = request({"https://exa mple.com", {}}, Method::Get, "/api/auth/me");
    EXPECT_FALSE(prepared.url.has_value());
}

TEST(RequestBody, JsonIsCompactWithContentType) {
    json::OrderedValue body;
    body["deviceId"] = "d-1";
    body["page"] = 7;
    const auto prepared = with_json(request({"https://example.com", {}}, Method::Post, "/x"), body);
    EXPECT_EQ(prepared.body, R"({"deviceId":"d-1","page":7})");
    EXPECT_EQ(header_value(prepared, "content-type"), "application/json");

    Request typed = request({"https://example.com", {}}, Method::Post, "/x");
    typed.headers.push_back({"Content-Type", "application/vnd.test+json"});
    typed = with_json(std::move(typed), body);
    EXPECT_EQ(typed.headers.size(), 1u);
    EXPECT_EQ(header_value(typed, "Content-Type"), "application/vnd.test+json");
}

} // namespace
} // namespace inkwarden::client
