#include "commands/links.hpp"
#include "commands/app_state.hpp"
#include "commands/bodies.hpp"
#include "commands/command_table.hpp"
#include "commands/link_forms.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace inkwarden::commands {
namespace {

// Written in lower case because the tests compare it directly with the normalised id. Being a
// plain char pointer, it needs a std::string on one side of each concatenation.
constexpr const char* sample_id = "0f0e0d0c-0b0a-4908-8706-050403020100";
// 43 characters is the length a sign-in value must have; the tables below try 42 and 44 as well.
const std::string sample_token(43, 'T');
// Also 43 characters, but mixing letters, digits, "-" and "_", so the accepted cases exercise the
// whole Base64url alphabet beyond plain letters.
const std::string sample_state = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ-_01234";

struct LinkCase {
    // Becomes the last part of the test's name, so it must be unique within its table and hold
    // just letters, digits and underscores. "slash_path" can occur in both tables because their
    // prefixes differ.
    const char* name;
    std::string link;
    bool accepted;
};

// GoogleTest finds this by argument-dependent lookup and prints the link in place of the struct's
// raw bytes.
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.link; }

class ReadLinkTest : public testing::TestWithParam<LinkCase> {};

TEST_P(ReadLinkTest, AcceptsOnlyTheTwoExactForms) {
    EXPECT_EQ(read_link(GetParam().link).has_value(), GetParam().accepted) << GetParam().link;
}

// Case matters unevenly here: "INKWARDEN" is accepted as a scheme while "OPEN" is refused as a
// host. The id must have its hyphenated 36-character shape, so the bare 32 digits, braces and the
// urn prefix fail although they spell the same id. A trailing "#" is refused even with nothing
// after it.
INSTANTIATE_TEST_SUITE_P(
    Documents, ReadLinkTest,
    testing::Values(LinkCase{"plain", std::string("inkwarden://open?pdf=") + sample_id, true},
                    LinkCase{"upper_case_id", "inkwarden://open?pdf=0F0E0D0C-0B0A-4908-8706-050403020100", true},
                    LinkCase{"slash_path", std::string("inkwarden://open/?pdf=") + sample_id, true},
                    LinkCase{"upper_case_scheme", std::string("INKWARDEN://open?pdf=") + sample_id, true},
                    LinkCase{"upper_case_host", std::string("inkwarden://OPEN?pdf=") + sample_id, false},
                    LinkCase{"other_path", std::string("inkwarden://open/x?pdf=") + sample_id, false},
                    LinkCase{"port", std::string("inkwarden://open:1?pdf=") + sample_id, false},
                    LinkCase{"user", std::string("inkwarden://u@open?pdf=") + sample_id, false},
                    LinkCase{"fragment", std::string("inkwarden://open?pdf=") + sample_id + "#x", false},
                    LinkCase{"empty_fragment", std::string("inkwarden://open?pdf=") + sample_id + "#", false},
                    LinkCase{"second_pair", std::string("inkwarden://open?pdf=") + sample_id + "&x=1", false},
                    LinkCase{"no_hyphens", "inkwarden://open?pdf=0f0e0d0c0b0a49088706050403020100", false},
                    LinkCase{"braces", std::string("inkwarden://open?pdf={") + sample_id + "}", false},
                    LinkCase{"urn", std::string("inkwarden://open?pdf=urn:uuid:") + sample_id, false},
                    LinkCase{"not_hex", "inkwarden://open?pdf=0f0e0d0c-0b0a-4908-8706-05040302010g", false},
                    LinkCase{"other_key", std::string("inkwarden://open?id=") + sample_id, false},
                    LinkCase{"other_scheme", std::string("https://open?pdf=") + sample_id, false},
                    LinkCase{"no_query", "inkwarden://open", false},
                    LinkCase{"opaque", std::string("inkwarden:open?pdf=") + sample_id, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The two pairs may come in either order, but each must appear exactly once. In equals_sign and
// plus_sign, substr(1) leaves 42 letters and the extra character restores 43, so the character
// decides the result and not the length.
INSTANTIATE_TEST_SUITE_P(
    SignIns, ReadLinkTest,
    testing::Values(LinkCase{"token_then_state", "inkwarden://auth?token=" + sample_token + "&state=" + sample_state, true},
                    LinkCase{"state_then_token", "inkwarden://auth?state=" + sample_state + "&token=" + sample_token, true},
                    LinkCase{"slash_path", "inkwarden://auth/?token=" + sample_token + "&state=" + sample_state, true},
                    LinkCase{"token_twice", "inkwarden://auth?token=" + sample_token + "&token=" + sample_token, false},
                    LinkCase{"third_pair", "inkwarden://auth?token=" + sample_token + "&state=" + sample_state + "&x=y", false},
                    LinkCase{"value_42", "inkwarden://auth?token=" + sample_token.substr(1) + "&state=" + sample_state, false},
                    LinkCase{"value_44", "inkwarden://auth?token=" + sample_token + "T&state=" + sample_state, false},
                    LinkCase{"equals_sign", "inkwarden://auth?token=" + sample_token.substr(1) + "=&state=" + sample_state, false},
                    LinkCase{"plus_sign", "inkwarden://auth?token=" + sample_token.substr(1) + "+&state=" + sample_state, false},
                    LinkCase{"upper_host", "inkwarden://AUTH?token=" + sample_token + "&state=" + sample_state, false},
                    LinkCase{"port", "inkwarden://auth:80?token=" + sample_token + "&state=" + sample_state, false},
                    LinkCase{"fragment", "inkwarden://auth?token=" + sample_token + "&state=" + sample_state + "#f", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadLink, ALinkOfMoreThan200BytesIsDroppedEvenIfWellFormed) {
    // The base is 58 bytes, so 143 spaces bring it to 201.
    const std::string base = std::string("inkwarden://open/?pdf=") + sample_id;
    // Pad with "/"-free bytes the parser ignores: leading spaces are stripped by URL parsing.
    const std::string padded = std::string(201 - base.size(), ' ') + base;
    ASSERT_EQ(padded.size(), 201u);
    EXPECT_FALSE(read_link(padded).has_value());
    // Dropping one space gives exactly 200 bytes, which is still accepted; the limit is inclusive.
    EXPECT_TRUE(read_link(padded.substr(1)).has_value());
}

TEST(ReadLink, HandsOnTheDocumentIdInLowerCase) {
    const auto link = read_link("inkwarden://open?pdf=0F0E0D0C-0B0A-4908-8706-050403020100");
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(std::get<DocumentLink>(*link).document_id, sample_id);
}

// A Latin-1 locale, compiled into a private directory and made current for
// character classes while it lives. In it bytes such as 0xC2 and 0xB5 ("Â",
// "µ") are letters, as GTK's setlocale can make them in a user's session.
class Latin1Locale {
public:
    Latin1Locale() {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable
        // string.
        std::string pattern = (std::filesystem::temp_directory_path() / "inkwarden-locale-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        // Set before localedef runs, so the destructor removes the directory even when a later
        // step fails.
        dir_ = pattern;
        const std::string command =
            "localedef -i en_US -f ISO-8859-1 '" + (dir_ / "latin1").string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return;
        ::setenv("LOCPATH", dir_.c_str(), 1);
        // LC_CTYPE alone changes, leaving number formats and the other categories as they were.
        // LOCPATH must be set first, since that is where the C library looks for "latin1".
        active_ = std::setlocale(LC_CTYPE, "latin1") != nullptr;
    }
    ~Latin1Locale() {
        // The locale belongs to the whole process, so it has to be put back before other tests
        // run.
        std::setlocale(LC_CTYPE, "C");
        ::unsetenv("LOCPATH");
        // The error_code overload reports a failed removal without throwing out of the destructor.
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    // A copy's destructor would reset the locale and delete the directory while the original still
    // relied on them.
    Latin1Locale(const Latin1Locale&) = delete;
    Latin1Locale& operator=(const Latin1Locale&) = delete;
    bool active() const { return active_; }

private:
    std::filesystem::path dir_;
    bool active_ = false;
};

TEST(ReadLink, SignInValuesAreAsciiWhateverTheLocale) {
    const Latin1Locale locale;
    ASSERT_TRUE(locale.active()) << "localedef could not build a Latin-1 locale (the locales package)";
    // Without this check the refusals below would prove nothing: in the "C" locale the byte is no
    // letter, so even a locale-dependent check would refuse it.
    ASSERT_TRUE(std::isalnum(0xB5)) << "the locale does not class the byte as a letter";
    // 41 letters and "µ" (two bytes in UTF-8): 43 bytes, none of them ASCII Base64url.
    const std::string token = std::string(41, 'T') + "\xC2\xB5";
    // The bytes come raw in the token, percent-encoded in the token, then percent-encoded in the
    // state. Each value is 43 bytes once decoded, so its length cannot be the reason for refusal.
    for (const std::string& link : {"inkwarden://auth?token=" + token + "&state=" + sample_state,
                                    "inkwarden://auth?token=" + std::string(41, 'T') + "%C2%B5&state=" + sample_state,
                                    "inkwarden://auth?token=" + sample_token + "&state=" + std::string(41, 'S') + "%C2%B5"}) {
        EXPECT_FALSE(read_link(link).has_value()) << link;
    }
    EXPECT_TRUE(read_link("inkwarden://auth?token=" + sample_token + "&state=" + sample_state).has_value());
    EXPECT_TRUE(read_link("inkwarden://open?pdf=0F0E0D0C-0B0A-4908-8706-050403020100").has_value());
}

// A context whose shell records what the core does with links.
struct Recorder {
    // Declared before the context, which is built from it; members are initialised in declaration
    // order.
    AppState state{"/nonexistent/settings.json"};
    Context context{state, Services{}};
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> events;
    int raised = 0;

    Recorder() {
        // Runs the task at once on the calling thread, so its effects are visible when spawn
        // returns and the tests need no waiting.
        context.services.spawn = [](std::function<void()> task) { task(); };
        // The callbacks capture this, so the Recorder must stay where it was built; its mutex
        // member already rules out copying.
        context.services.emit = [this](const std::string& event, const std::string& payload) {
            std::lock_guard guard(mutex);
            events.emplace_back(event, payload);
        };
        context.services.bring_to_front = [this] { ++raised; };
    }
};

TEST(HandleLink, DocumentLinksAreParkedUntilThePageAsksThenSentAsEvents) {
    Recorder r;
    handle_link(r.context, "inkwarden://open?pdf=11111111-1111-1111-1111-111111111111");
    // Replaces the first parked link, as a single slot holds the latest one. Its final "A" comes
    // back as "a" below.
    handle_link(r.context, "inkwarden://open?pdf=22222222-2222-2222-2222-22222222222A");
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(r.raised, 2);
    EXPECT_EQ(to_answer(take_pending_link(r.context)).text, "\"22222222-2222-2222-2222-22222222222a\"");
    // Taking the link empties the slot, and a second call answers JSON null.
    EXPECT_EQ(to_answer(take_pending_link(r.context)).text, "null");

    // The page has asked by now, so this link is emitted immediately and nothing is left to take.
    handle_link(r.context, std::string("inkwarden://open?pdf=") + sample_id);
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_EQ(r.events[0], (std::pair<std::string, std::string>{"open-pdf", std::string("\"") + sample_id + "\""}));
    EXPECT_EQ(to_answer(take_pending_link(r.context)).text, "null");
}

TEST(HandleLink, DroppedLinksChangeNothingAndDoNotRaiseTheWindow) {
    Recorder r;
    {
        // The block ends the guard's lifetime, releasing the lock before handle_link runs on this
        // same thread.
        auto inner = r.state.inner.lock();
        inner->sign_in_state = sample_state;
    }
    // One link for each kind of refusal: wrong host case, repeated key, over the length limit, and
    // empty.
    for (const std::string& link :
         {std::string("inkwarden://OPEN?pdf=") + sample_id, "inkwarden://auth?token=" + sample_token + "&token=" + sample_token,
          std::string(300, 'x'), std::string()}) {
        handle_link(r.context, link);
    }
    EXPECT_EQ(r.raised, 0);
    EXPECT_TRUE(r.events.empty());
    auto inner = r.state.inner.lock();
    // A malformed sign-in link must not use up the stored state, or junk input could cancel a
    // sign-in in progress.
    EXPECT_EQ(inner->sign_in_state, sample_state);
    EXPECT_FALSE(inner->pending_link.has_value());
}

TEST(HandleLink, ASignInLinkWithTheWrongStateFailsAndUsesTheStateUp) {
    Recorder r;
    {
        auto inner = r.state.inner.lock();
        inner->sign_in_state = sample_state;
    }
    // The right length and alphabet, so the link parses and fails on the comparison with the
    // stored state.
    const std::string wrong(43, 'W');
    handle_link(r.context, "inkwarden://auth?token=" + sample_token + "&state=" + wrong);
    // Carries the correct state, yet fails too, because the first attempt already consumed it.
    handle_link(r.context, "inkwarden://auth?token=" + sample_token + "&state=" + sample_state);
    // The payload is JSON, so the quotation marks belong to the expected text.
    const std::string failure =
        "\"That sign-in link was not started from this app. Press the sign-in button here and try again.\"";
    ASSERT_EQ(r.events.size(), 2u);
    for (const auto& event : r.events)
        EXPECT_EQ(event, (std::pair<std::string, std::string>{"sign-in-failed", failure}));
    // Failed sign-ins still raise the window, unlike links that are dropped.
    EXPECT_EQ(r.raised, 2);
}

TEST(HandleLink, ASignInLinkWhenNoSignInWasStartedFails) {
    Recorder r;
    // No state is stored in this test, so a well-formed link has nothing to match.
    handle_link(r.context, "inkwarden://auth?state=" + sample_state + "&token=" + sample_token);
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_EQ(r.events[0].first, "sign-in-failed");
    EXPECT_EQ(r.raised, 1);
}

TEST(SingleLink, TakesALinkOnlyWhenItIsTheOnlyArgument) {
    const std::string link = std::string("inkwarden://open?pdf=") + sample_id;
    EXPECT_EQ(single_link({link}), link);
    EXPECT_FALSE(single_link({link, "more"}).has_value());
    EXPECT_FALSE(single_link({}).has_value());
    // A lone argument is not enough; it must also be a link with the app's own scheme.
    EXPECT_FALSE(single_link({"https://example.org"}).has_value());
    EXPECT_FALSE(single_link({"not a url"}).has_value());
}

} // namespace
} // namespace inkwarden::commands
