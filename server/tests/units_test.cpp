// The small building blocks: identifiers, option parsing, form bodies and
// HTML escaping, the rate limiter and the render cache.

#include "ids.hpp"
#include "options.hpp"
#include "public_key.hpp"
#include "rate_limiter.hpp"
#include "render_cache.hpp"
#include "server_fixtures.hpp"
#include "shared_link.hpp"
#include "text_codecs.hpp"

#include <gtest/gtest.h>

#include <set>

namespace devserver::testing {
namespace {

// Three bytes become four characters; one byte left over gives two and two give three, with no =
// to fill up. "f" is 01100110: 011001 is Z, and the remaining 10, filled with zeros to 100000, is
// g.
TEST(Base64url, MatchesRfc4648VectorsWithoutPadding) {
    const auto encode = [](std::string_view text) {
        return base64url({reinterpret_cast<const unsigned char*>(text.data()), text.size()});
    };
    EXPECT_EQ(encode(""), "");
    EXPECT_EQ(encode("f"), "Zg");
    EXPECT_EQ(encode("fo"), "Zm8");
    EXPECT_EQ(encode("foo"), "Zm9v");
    EXPECT_EQ(encode("foob"), "Zm9vYg");
    EXPECT_EQ(encode("fooba"), "Zm9vYmE");
    EXPECT_EQ(encode("foobar"), "Zm9vYmFy");
    // These bytes split into the six-bit values 62, 63, 62, 63, the two places where the URL
    // alphabet differs from plain base64: - and _ instead of + and /.
    EXPECT_EQ(encode("\xfb\xff\xbf"), "-_-_");
}

TEST(Ids, TokensAndUuidsHaveTheirShapesAndDoNotRepeat) {
    // Tokens and UUIDs share one set; a failed insert means that a value came up twice.
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const auto token = random_token();
        const auto uuid = random_uuid();
        ASSERT_TRUE(token && uuid);
        EXPECT_TRUE(is_base64url_43(*token)) << *token;
        // Canonical form gives the UUID back unchanged, so it was already lower case with its
        // hyphens in place.
        EXPECT_EQ(canonical_uuid(*uuid), *uuid);
        // Index 14 is the first digit of the third group (8 + 1 + 4 + 1 characters come before
        // it), which holds the version: 4 for random UUIDs.
        EXPECT_EQ((*uuid)[14], '4');
        EXPECT_TRUE(seen.insert(*token).second);
        EXPECT_TRUE(seen.insert(*uuid).second);
    }
    // Unlike random ones, UUIDs made from a name are repeatable, which lets fixtures use them as
    // stable document ids.
    EXPECT_EQ(name_uuid("a"), name_uuid("a"));
    EXPECT_NE(name_uuid("a"), name_uuid("b"));
    EXPECT_EQ(canonical_uuid(name_uuid("a")), name_uuid("a"));
}

TEST(Ids, CanonicalUuidAcceptsOnlyTheHyphenatedForm) {
    struct Case {
        std::string text;
        std::optional<std::string> canonical;
    };
    // Upper case is accepted and lowered. The case with 9 and 3 digits in its first two groups
    // still has 36 characters and four hyphens, so it is refused only if the position of each
    // hyphen is checked.
    for (const Case& c : {Case{"00000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000-000000000000"},
                          Case{"ABCDEF01-2345-6789-ABCD-EF0123456789", "abcdef01-2345-6789-abcd-ef0123456789"},
                          Case{"abcdef0123456789abcdef0123456789", std::nullopt},
                          Case{"{abcdef01-2345-6789-abcd-ef0123456789}", std::nullopt},
                          Case{"urn:uuid:abcdef01-2345-6789-abcd-ef0123456789", std::nullopt},
                          Case{"abcdef01-2345-6789-abcd-ef012345678g", std::nullopt},
                          Case{"abcdef012-345-6789-abcd-ef0123456789", std::nullopt}, Case{"", std::nullopt}}) {
        EXPECT_EQ(canonical_uuid(c.text), c.canonical) << c.text;
    }
}

TEST(Ids, StateShapeIs43Base64urlCharacters) {
    // 26 lower-case letters, 10 upper-case ones, - and _, and 5 digits make exactly 43, so
    // removing or adding one character tests both sides of the length.
    const std::string good = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ-_01234";
    EXPECT_TRUE(is_base64url_43(good));
    EXPECT_FALSE(is_base64url_43(good.substr(1)));
    EXPECT_FALSE(is_base64url_43(good + "a"));
    // Padding and the two characters of plain base64 are refused too. The zero byte leaves the
    // string's length at 43, so a check that stopped at the end of a C string would be caught.
    for (const char bad : {'=', '+', '/', ' ', '%', '\0'}) {
        std::string text = good;
        text[20] = bad;
        EXPECT_FALSE(is_base64url_43(text)) << bad;
    }
}

// Passes the two directories in instead of reading the environment, so results do not depend on
// the machine. The arguments start with the first option, without a program name.
std::expected<Options, std::string> parse(std::vector<std::string_view> args, const char* xdg = nullptr,
                                          const char* home = "/home/u") {
    return parse_options(args, xdg, home);
}

TEST(OptionsParsing, ValuesInBothSpellings) {
    // Options with a value appear both as two arguments and joined by =, while switches such as
    // --hold-devices stand alone.
    const auto options = parse({"--host",
                                "::1",
                                "--port=0",
                                "--docs",
                                "/srv/pdf",
                                "--user",
                                "a@b.test:pa:ss",
                                "--user=c@d.test:x",
                                "--hold-devices",
                                "--window",
                                "0",
                                "--rate-limit=0",
                                "--tls-cert",
                                "c.pem",
                                "--tls-key",
                                "k.pem",
                                "--data",
                                "/var/d",
                                "--stall-page",
                                "3",
                                "--garbage-page=4",
                                "--extreme-library",
                                "--big-library=2000",
                                "--latency=150",
                                "--rate",
                                "20000"});
    ASSERT_TRUE(options) << options.error();
    EXPECT_EQ(options->host, "::1");
    EXPECT_EQ(options->port, 0);
    EXPECT_EQ(options->docs_dir, std::filesystem::path("/srv/pdf"));
    ASSERT_EQ(options->users.size(), 2u);
    EXPECT_EQ(options->users[0].email, "a@b.test");
    // The address ends at the first colon, so a password may contain colons of its own.
    EXPECT_EQ(options->users[0].password, "pa:ss");
    EXPECT_EQ(options->users[1].email, "c@d.test");
    EXPECT_TRUE(options->hold_devices);
    EXPECT_EQ(options->window, 0u);
    EXPECT_EQ(options->rate_limit, 0u);
    EXPECT_EQ(options->tls_cert, std::filesystem::path("c.pem"));
    EXPECT_EQ(options->data_dir, std::filesystem::path("/var/d"));
    EXPECT_EQ(options->stall_page, 3u);
    EXPECT_EQ(options->garbage_page, 4u);
    EXPECT_TRUE(options->extreme_library);
    EXPECT_EQ(options->big_library, 2000u);
    EXPECT_EQ(options->latency_ms, 150u);
    EXPECT_EQ(options->rate_kbit, 20000u);
    // The largest window, 2^32 - 1, is accepted; one more is refused in the test of mistakes
    // below.
    EXPECT_EQ(parse({"--window", "4294967295"})->window, 4294967295u);
}

TEST(OptionsParsing, Defaults) {
    const auto options = parse({});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->host, "127.0.0.1");
    EXPECT_EQ(options->port, 8787);
    EXPECT_EQ(options->window, 2u);
    // Only requires the limit to be on by default, without fixing its value.
    EXPECT_GT(options->rate_limit, 0u);
    EXPECT_FALSE(options->hold_devices);
    EXPECT_TRUE(options->users.empty());
    EXPECT_FALSE(options->stall_page.has_value());
    EXPECT_FALSE(options->garbage_page.has_value());
    EXPECT_FALSE(options->extreme_library);
    EXPECT_FALSE(options->big_library.has_value());
    EXPECT_EQ(options->latency_ms, 0u);
    EXPECT_EQ(options->rate_kbit, 0u);
    // The data folder comes from the XDG directory when given, even though a home is set too, then
    // from the home directory, and with neither it is a relative path.
    EXPECT_EQ(options->data_dir, std::filesystem::path("/home/u/.local/share/inkwarden-devserver"));
    EXPECT_EQ(parse({}, "/xdg")->data_dir, std::filesystem::path("/xdg/inkwarden-devserver"));
    EXPECT_EQ(parse({}, nullptr, nullptr)->data_dir, std::filesystem::path("inkwarden-demo-data"));
}

TEST(OptionsParsing, MistakesAreReported) {
    struct Case {
        std::vector<std::string_view> args;
        std::string error;
    };
    // Texts are compared whole, so changing a message or a range means changing it here as well.
    // Numbers are tried just outside their range and with trailing letters. The -1 after --window
    // is taken as its value, not as another option, and the repeated address counts as a duplicate
    // although its case differs.
    const std::vector<Case> cases = {
        {{"--port"}, "--port needs a value"},
        {{"--port", "65536"}, "--port wants a number from 0 to 65535"},
        {{"--port", "80x"}, "--port wants a number from 0 to 65535"},
        {{"--window", "-1"}, "--window wants a number from 0 to 4294967295"},
        {{"--window", "4294967296"}, "--window wants a number from 0 to 4294967295"},
        {{"--latency", "60001"}, "--latency wants milliseconds from 0 to 60000"},
        {{"--latency"}, "--latency needs a value"},
        {{"--rate", "0"}, "--rate wants kbit/s from 1 to 100000000"},
        {{"--rate", "8M"}, "--rate wants kbit/s from 1 to 100000000"},
        {{"--stall-page", "0"}, "--stall-page wants a page number from 1"},
        {{"--garbage-page", "x"}, "--garbage-page wants a page number from 1"},
        {{"--big-library", "0"}, "--big-library wants a number of documents from 1 to 100000"},
        {{"--big-library", "100001"}, "--big-library wants a number of documents from 1 to 100000"},
        {{"--user", "nobody"}, "--user wants EMAIL:PASSWORD"},
        {{"--user", "demo:pw"}, "--user: \"demo\" is not an e-mail address"},
        {{"--user", "a@b.test:"}, "--user: the password must not be empty"},
        {{"--user", "a@b.test:x", "--user", "A@B.test:y"}, "--user A@B.test is given twice"},
        {{"--tls-cert", "c.pem"}, "--tls-cert and --tls-key go together"},
        {{"--hold-devices=yes"}, "--hold-devices takes no value"},
        {{"--verbose"}, "unknown option --verbose"},
    };
    for (const Case& c : cases) {
        const auto options = parse(c.args);
        // Reading the error of a successful parse is undefined, so a wrongly accepted case ends
        // the test and prints the message it should have given.
        ASSERT_FALSE(options) << c.error;
        EXPECT_EQ(options.error(), c.error);
    }
}

TEST(Passwords, EmailIgnoresCasePasswordDoesNot) {
    const std::vector<User> users = {demo_user(), *parse_user("x@y.test:Secret")};
    // The answer is the stored user, so the address comes back as it was configured and not as it
    // was typed.
    EXPECT_EQ(check_password(users, "X@Y.TEST", "Secret")->email, "x@y.test");
    EXPECT_FALSE(check_password(users, "x@y.test", "secret"));
    // The password is compared as it stands, without trimming the blank.
    EXPECT_FALSE(check_password(users, "x@y.test", "Secret "));
    // A password that belongs to another user does not help.
    EXPECT_FALSE(check_password(users, "demo@inkwarden.test", "Secret"));
    EXPECT_FALSE(check_password(users, "", ""));
}

TEST(FormBodies, DecodePairsAndRefuseAmbiguity) {
    // A plus means a blank and %2B a plus, so "p+w%2B" must become "p w+". Decoding the percent
    // signs first and then replacing pluses would turn both into blanks. A name without = counts
    // as an empty value.
    const auto form = parse_form("email=a%40b.test&password=p+w%2B&empty=&flag");
    ASSERT_TRUE(form);
    EXPECT_EQ(*form, (std::map<std::string, std::string>{
                         {"email", "a@b.test"}, {"password", "p w+"}, {"empty", ""}, {"flag", ""}}));
    // A repeated name is refused outright, so no code has to choose between the first and the last
    // value.
    EXPECT_FALSE(parse_form("a=1&a=2"));
    // A percent sign needs two hex digits after it: one is too short here, and zz below is not
    // hex.
    EXPECT_FALSE(parse_form("a=%4"));
    EXPECT_FALSE(parse_form("a=%zz"));
    // An empty body is a valid form with no fields, not an error.
    EXPECT_TRUE(parse_form("")->empty());
}

TEST(HtmlEscape, EscapesMarkupAndQuotes) {
    // The ampersands of the new entities must not be escaped again: replacing & after < would turn
    // &lt; into &amp;lt;.
    EXPECT_EQ(html_escape(R"(<a href="x" title='y'>&</a>)"),
              "&lt;a href=&quot;x&quot; title=&#39;y&#39;&gt;&amp;&lt;/a&gt;");
    // Text outside ASCII passes through byte for byte.
    EXPECT_EQ(html_escape("ایمیل"), "ایمیل");
}

TEST(PublicKeys, OnlyRsaSubjectPublicKeyInfoPasses) {
    EXPECT_TRUE(is_rsa_public_key_pem(rsa_public_key_pem()));
    // A well-formed public key of another type, so the check has to look at the key's algorithm
    // and not just at whether it parses.
    EXPECT_FALSE(is_rsa_public_key_pem(ec_public_key_pem()));
    EXPECT_FALSE(is_rsa_public_key_pem(""));
    // The PEM frame is right but its content is not a key, so matching the header lines alone
    // would not be enough.
    EXPECT_FALSE(is_rsa_public_key_pem("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n"));
    std::string pkcs1 = rsa_public_key_pem();
    pkcs1.replace(pkcs1.find("PUBLIC KEY"), 10, "RSA PUBLIC KEY");
    EXPECT_FALSE(is_rsa_public_key_pem(pkcs1));
}

TEST(RateLimiterBuckets, BurstThenRefillPerKey) {
    // The number is both the burst size and the refill per second, so here a token comes back
    // about every 333 ms.
    RateLimiter limiter(3);
    // Times are passed in, so the test needs no sleeping and gives the same result on a loaded
    // machine.
    const auto t0 = RateLimiter::Clock::time_point{} + std::chrono::hours(1);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.allow("a", t0)) << i;
    EXPECT_FALSE(limiter.allow("a", t0));
    // The other key's bucket is still full although the first one is empty.
    EXPECT_TRUE(limiter.allow("b", t0));
    // After 300 ms 0.9 of a token is back, too little. At 340 ms it is 1.02, so one request passes
    // and the 0.02 left is not enough for the next. The refused attempt must not cost anything or
    // restart the wait.
    EXPECT_FALSE(limiter.allow("a", t0 + std::chrono::milliseconds(300)));
    EXPECT_TRUE(limiter.allow("a", t0 + std::chrono::milliseconds(340)));
    EXPECT_FALSE(limiter.allow("a", t0 + std::chrono::milliseconds(340)));
    // A long pause refills to the burst size, not beyond.
    const auto later = t0 + std::chrono::seconds(60);
    // Sixty seconds at three a second would give 180 tokens, but the bucket holds three.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.allow("a", later)) << i;
    EXPECT_FALSE(limiter.allow("a", later));
}

TEST(RateLimiterBuckets, ZeroAllowsEverything) {
    // Zero means no limit, not an empty bucket that refuses everything.
    RateLimiter limiter(0);
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(limiter.allow("a", RateLimiter::Clock::time_point{}));
}

// Answers queue on the link: one sent while another is going out waits for
// it, and a link that has fallen idle starts afresh.
TEST(SharedLinkQueue, AnswersTakeTheirSizeOverTheRateOneAfterAnother) {
    using namespace std::chrono_literals;
    SharedLink link(20000); // 20 Mbit/s: 25,000 bytes take 10 ms
    const auto t0 = SharedLink::Clock::time_point{} + 1h;
    // The link was idle, so the answer goes out at once and takes its full 10 ms.
    EXPECT_EQ(link.send(25000, t0), t0 + 10ms);
    // Sent at 1 ms while the link is busy until 10 ms, so it ends at 20 ms and not at 11.
    EXPECT_EQ(link.send(25000, t0 + 1ms), t0 + 20ms);
    // An empty answer takes no time itself but still waits for those ahead of it.
    EXPECT_EQ(link.send(0, t0 + 5ms), t0 + 20ms);
    // The link has been idle since 20 ms; 2,500 bytes take 1 ms counted from 100 ms, not from the
    // end of the last answer.
    EXPECT_EQ(link.send(2500, t0 + 100ms), t0 + 101ms);
}

TEST(RenderCacheLru, EvictsLeastRecentlyUsedWithinBudget) {
    // The budget is in bytes, not entries: two values of 4 fit into 10, a third makes 12.
    RenderCache cache(10);
    const auto bytes = [](std::size_t n) { return std::make_shared<const std::string>(n, 'x'); };
    cache.insert("a", bytes(4));
    cache.insert("b", bytes(4));
    // A lookup counts as use. Without it a would be the oldest and would be evicted instead of b.
    ASSERT_TRUE(cache.find("a")); // a is now the most recent
    cache.insert("c", bytes(4));  // over budget: b goes
    EXPECT_TRUE(cache.find("a"));
    EXPECT_FALSE(cache.find("b"));
    EXPECT_TRUE(cache.find("c"));
    EXPECT_EQ(cache.size_bytes(), 8u);
    cache.insert("a", bytes(2)); // replacing keeps one copy
    // The old 4 bytes must be taken off when the 2 new ones are added: 8 - 4 + 2 = 6.
    EXPECT_EQ(cache.size_bytes(), 6u);
    // Larger than the whole budget, so it is not kept, and nothing is evicted to make room for it:
    // the size stays at 6.
    cache.insert("huge", bytes(11));
    EXPECT_FALSE(cache.find("huge"));
    EXPECT_EQ(cache.size_bytes(), 6u);
}

} // namespace
} // namespace devserver::testing
