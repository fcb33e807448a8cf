/*
 * Feeds JSON texts to the client's record decoders and checks which are accepted, what values come
 * out and what text the encoders write back. The first half is table-driven: small helpers
 * assemble a text, a case pairs it with the expected verdict, and one shared check decodes it as
 * the record its suite stands for. The tables look only at acceptance. The RecordValues tests at
 * the end compare decoded fields, their order and the exact encoded text. The helpers are shared
 * between suites, so changing one changes the input of several tables.
 */
#include "client/decode.hpp"
#include "client/encode.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "json/writer.hpp"

namespace inkwarden::client {
namespace {

// Picks the record type at run time. A table row is plain data and cannot carry a template
// argument, so decodes() maps each enumerator to one decode<T> call.
enum class Kind { SessionUser, LoginResponse, LibraryPage, DevicePage, DeviceInfo, OpenResponse };

// Whether the text decodes as the record, and the reason when it does not.
std::expected<void, DecodeError> decodes(Kind kind, std::string_view text) {
    // Each decode<T> returns a different expected type. This drops the value and keeps the error,
    // so the cases of the switch share one return type.
    auto status = [](const auto& r) -> std::expected<void, DecodeError> {
        if (!r) {
            return std::unexpected(r.error());
        }
        return {};
    };
    switch (kind) {
    case Kind::SessionUser: return status(decode<SessionUser>(text));
    case Kind::LoginResponse: return status(decode<LoginResponse>(text));
    case Kind::LibraryPage: return status(decode<LibraryPage>(text));
    case Kind::DevicePage: return status(decode<DevicePage>(text));
    case Kind::DeviceInfo: return status(decode<DeviceInfo>(text));
    case Kind::OpenResponse: return status(decode<OpenResponse>(text));
    }
    // Reached only when kind holds a value outside the enumerators. With no default label in the
    // switch, a compiler can still warn when a new enumerator is left unhandled.
    return std::unexpected(DecodeError{"unknown kind"});
}

// The name becomes part of the test's name, so within one table it must be unique and hold only
// letters, digits and underscores.
struct Case {
    const char* name;
    std::string text;
    bool accepted;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Test listings and failures then show the name instead of a dump of the object.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The aliases below are all this class. TEST_P takes the suite name from the alias as written, so
// each record gets a table of its own while check() is shared.
class Decoding : public testing::TestWithParam<Case> {
protected:
    void check(Kind kind) {
        const auto& c = GetParam();
        auto r = decodes(kind, c.text);
        if (c.accepted) {
            // The streamed part is evaluated only when the expectation fails. That matters here,
            // because error() may not be called on a result that holds a value.
            EXPECT_TRUE(r.has_value()) << r.error().message;
        } else {
            EXPECT_FALSE(r.has_value()) << "accepted: " << c.text;
        }
    }
};

auto case_name = [](const auto& info) { return std::string(info.param.name); };

// Nested in the LoginResponse texts too. LoginResponseCarriesTokenAndUser compares against these
// four values, so a change here must be repeated there.
const std::string user = R"({"id":"u1","email":"a@b.c","name":"Ann","role":"USER"})";

// An item with its required members only. The extra text is pasted before the closing brace, so it
// must begin with a comma; passing ,"title":"again" makes a duplicate member.
std::string item(const std::string& extra = "") {
    return R"({"id":"0b7e8c1e-3f7a-4f5e-9b1a-2c3d4e5f6a7b","title":"T","delivery":"PAGES","allowOffline":false,)"
           R"("availability":"AVAILABLE")" +
           extra + "}";
}

// The numbers are passed as text so that a table can write forms an integer parameter could not
// carry, such as 1.5, 10.0 or 4294967296.
std::string meta(const std::string& page = "1", const std::string& total = "1") {
    return R"({"page":)" + page + R"(,"limit":20,"total":)" + total + R"(,"totalPages":1})";
}

// The envelope of both library and device pages. The items are elements already joined by commas,
// and an empty string gives []. The default meta still says total 1 then, and such a page is
// accepted: the total is not checked against the items.
std::string list(const std::string& items, const std::string& m = meta()) {
    return R"({"items":[)" + items + R"(],"meta":)" + m + "}";
}

std::string pages(const std::string& members) { return R"({"delivery":"PAGES",)" + members + "}"; }

// Has neither braces nor a delivery member, so the tables can wrap it with the right delivery, a
// wrong one or none.
const std::string session_members =
    R"("id":"d1","title":"T","sessionId":"s1","pageCount":12,"window":2,"watermark":"w")";

using SessionUserDecoding = Decoding;
TEST_P(SessionUserDecoding, Table) { check(Kind::SessionUser); }
// Unknown members are accepted, yet a name repeated inside an unknown member's value is refused,
// so skipped values must still be checked for duplicates. Member names are case-sensitive: Role
// does not stand in for role.
INSTANTIATE_TEST_SUITE_P(
    Texts, SessionUserDecoding,
    testing::Values(
        Case{"Plain", user, true},
        Case{"ExtraMember", R"({"id":"u1","email":"e","name":"n","role":"r","avatar":"https://x/a.png"})", true},
        Case{"WhiteSpaceAround", "\n " + user + " \r\n", true},
        Case{"WithoutRole", R"({"id":"u1","email":"e","name":"n"})", false},
        Case{"NameNull", R"({"id":"u1","email":"e","name":null,"role":"r"})", false},
        Case{"IdNumber", R"({"id":1,"email":"e","name":"n","role":"r"})", false},
        Case{"RoleInOtherCase", R"({"id":"u1","email":"e","name":"n","Role":"r"})", false},
        Case{"DuplicateMember", R"({"id":"u1","email":"e","name":"n","role":"r","id":"u2"})", false},
        Case{"DuplicateInExtraMember", R"({"id":"u1","email":"e","name":"n","role":"r","x":{"a":1,"a":2}})", false},
        Case{"TextAfterValue", user + "x", false}, Case{"Array", "[" + user + "]", false},
        Case{"Html", "<html><body>Login</body></html>", false}, Case{"Empty", "", false}),
    case_name);

using LoginResponseDecoding = Decoding;
TEST_P(LoginResponseDecoding, Table) { check(Kind::LoginResponse); }
// The rules for a user hold when it is nested: a missing email or a repeated one inside it refuses
// the whole response.
INSTANTIATE_TEST_SUITE_P(
    Texts, LoginResponseDecoding,
    testing::Values(Case{"Plain", R"({"token":"t.k.n","user":)" + user + "}", true},
                    Case{"TokenNumber", R"({"token":12345,"user":)" + user + "}", false},
                    Case{"TokenNull", R"({"token":null,"user":)" + user + "}", false},
                    Case{"WithoutUser", R"({"token":"t"})", false},
                    Case{"UserNull", R"({"token":"t","user":null})", false},
                    Case{"UserWithoutEmail", R"({"token":"t","user":{"id":"u","name":"n","role":"r"}})", false},
                    Case{"DuplicateInUser",
                         R"({"token":"t","user":{"id":"u","email":"e","email":"f","name":"n","role":"r"}})", false}),
    case_name);

using LibraryPageDecoding = Decoding;
TEST_P(LibraryPageDecoding, Table) { check(Kind::LibraryPage); }
// Counts go up to 4294967295, which is 2^32 - 1; one more is refused. The spelling matters as
// well: 10.0 and 1e1 both equal ten but are refused. Optional members may be absent or null, but
// not of another type. One item without availability refuses the page, even between two good ones.
INSTANTIATE_TEST_SUITE_P(
    Texts, LibraryPageDecoding,
    testing::Values(
        Case{"WithoutOptionalMembers", list(item()), true},
        Case{"OptionalMembersNull", list(item(R"(,"description":null,"expiresAt":null)")), true},
        Case{"OptionalMembersSet", list(item(R"(,"description":"d","expiresAt":"2030-01-01T00:00:00Z")")), true},
        Case{"EmptyItems", list(""), true},
        Case{"ExtraMembers",
             R"({"items":[)" + item(R"(,"cover":"c")") +
                 R"(],"meta":{"page":1,"limit":1,"total":1,"totalPages":1,"next":2},"x":0})",
             true},
        Case{"LargestNumbers", list(item(), meta("4294967295", "4294967295")), true},
        Case{"TotalWithFraction", list(item(), meta("1", "10.0")), false},
        Case{"TotalWithExponent", list(item(), meta("1", "1e1")), false},
        Case{"NegativePage", list(item(), meta("-1")), false}, Case{"FractionalPage", list(item(), meta("1.5")), false},
        Case{"TotalTooLarge", list(item(), meta("1", "4294967296")), false},
        Case{"MetaMissing", R"({"items":[]})", false},
        Case{"MetaWithoutTotalPages", R"({"items":[],"meta":{"page":1,"limit":20,"total":0}})", false},
        Case{"ItemsNotArray", R"({"items":{},"meta":)" + meta() + "}", false},
        Case{"ItemNotObject", list(item() + ",\"x\""), false},
        Case{"OneBadItemAmongGood",
             list(item() + "," + R"({"id":"x","title":"T","delivery":"PAGES","allowOffline":false})" + "," + item()),
             false},
        Case{"AllowOfflineAsString",
             list(R"({"id":"x","title":"T","delivery":"PAGES","allowOffline":"false","availability":"AVAILABLE"})"),
             false},
        Case{"DescriptionNumber", list(item(R"(,"description":5)")), false},
        Case{"DuplicateInItem", list(item(R"(,"title":"again")")), false},
        Case{"DuplicateInMeta", list(item(), R"({"page":1,"limit":20,"total":1,"totalPages":1,"page":2})"), false}),
    case_name);

using DevicePageDecoding = Decoding;
TEST_P(DevicePageDecoding, Table) { check(Kind::DevicePage); }
// Rows need id and status, and an extra name is ignored. As with library items, one incomplete row
// refuses the page instead of being dropped.
INSTANTIATE_TEST_SUITE_P(
    Texts, DevicePageDecoding,
    testing::Values(Case{"Rows", list(R"({"id":"d1","status":"ACTIVE"},{"id":"d2","status":"REVOKED","name":"x"})"),
                         true},
                    Case{"RowWithoutStatus", list(R"({"id":"d1","status":"ACTIVE"},{"id":"d2"})"), false},
                    Case{"RowIdNull", list(R"({"id":null,"status":"ACTIVE"})"), false}),
    case_name);

using DeviceInfoDecoding = Decoding;
TEST_P(DeviceInfoDecoding, Table) { check(Kind::DeviceInfo); }
INSTANTIATE_TEST_SUITE_P(Texts, DeviceInfoDecoding,
                         testing::Values(Case{"Plain", R"({"id":"d1","status":"PENDING"})", true},
                                         Case{"WithoutStatus", R"({"id":"d1"})", false},
                                         Case{"StatusNumber", R"({"id":"d1","status":0})", false}),
                         case_name);

using OpenResponseDecoding = Decoding;
TEST_P(OpenResponseDecoding, Table) { check(Kind::OpenResponse); }
// The delivery decides what else is read. With FILE, a pageCount of -1 and a window of "x" pass
// unread, while the same -1 with PAGES is refused. The value must match in case, and a repeated
// delivery is refused even when both say the same.
INSTANTIATE_TEST_SUITE_P(
    Texts, OpenResponseDecoding,
    testing::Values(
        Case{"Pages", pages(session_members), true},
        Case{"PagesWithExtraMembers", pages(session_members + R"(,"expiresAt":"x","pages":[1])"), true},
        Case{"FileAlone", R"({"delivery":"FILE"})", true},
        Case{"FileWithOtherMembersUnread", R"({"delivery":"FILE","pageCount":-1,"window":"x"})", true},
        Case{"PagesWithoutWindow", pages(R"("id":"d1","title":"T","sessionId":"s1","pageCount":12,"watermark":"w")"),
             false},
        Case{"PagesInLowerCase", R"({"delivery":"pages",)" + session_members + "}", false},
        Case{"FileInLowerCase", R"({"delivery":"file"})", false},
        Case{"OtherDelivery", R"({"delivery":"STREAM"})", false},
        Case{"WithoutDelivery", "{" + session_members + "}", false},
        Case{"DeliveryNull", R"({"delivery":null})", false},
        Case{"NegativePageCount",
             pages(R"("id":"d1","title":"T","sessionId":"s1","pageCount":-1,"window":2,"watermark":"w")"), false},
        Case{"FractionalPageCount",
             pages(R"("id":"d1","title":"T","sessionId":"s1","pageCount":2.5,"window":2,"watermark":"w")"), false},
        Case{"WithoutWatermark", pages(R"("id":"d1","title":"T","sessionId":"s1","pageCount":12,"window":2)"), false},
        Case{"DuplicateDelivery", R"({"delivery":"FILE","delivery":"FILE"})", false}),
    case_name);

// The input lists the members in reverse, with an extra one and an escaped slash. The output has
// the fixed order, drops the extra, and writes both the slash and the non-ASCII letter unescaped.
TEST(RecordValues, SessionUserReadsAndEncodesInTableOrder) {
    auto u = decode_session_user(R"({"role":"ADMIN","name":"Négar","email":"n@x.ir","id":"u\/1","extra":[1]})");
    ASSERT_TRUE(u.has_value()) << u.error().message;
    EXPECT_EQ(*u, (SessionUser{"u/1", "n@x.ir", "Négar", "ADMIN"}));
    EXPECT_EQ(encode(*u), R"({"id":"u/1","email":"n@x.ir","name":"Négar","role":"ADMIN"})");
}

TEST(RecordValues, LoginResponseCarriesTokenAndUser) {
    auto r = decode_login_response(R"({"user":)" + user + R"(,"token":"abc"})");
    ASSERT_TRUE(r.has_value()) << r.error().message;
    EXPECT_EQ(r->token, "abc");
    EXPECT_EQ(r->user, (SessionUser{"u1", "a@b.c", "Ann", "USER"}));
}

// The second item has a null description and no expiresAt at all. Both decode to nullopt and both
// are encoded as null, so the two forms cannot be told apart afterwards.
TEST(RecordValues, LibraryPageReachesTheInterfaceWithNullsForAbsentOptionals) {
    const std::string text =
        R"({"meta":{"totalPages":3,"total":41,"limit":20,"page":2,"extra":1},"items":[)"
        R"({"expiresAt":"2030-01-01","availability":"EXPIRED","allowOffline":true,"delivery":"FILE","description":"D","title":"B","id":"b","x":1},)"
        R"({"id":"a","title":"A \"q\"","delivery":"PAGES","allowOffline":false,"availability":"AVAILABLE","description":null}]})";
    auto page = decode_library_page(text);
    ASSERT_TRUE(page.has_value()) << page.error().message;
    // Must stop the test on failure, since items[1] is read below.
    ASSERT_EQ(page->items.size(), 2u);
    EXPECT_EQ(page->meta, (PageMeta{2, 20, 41, 3}));
    EXPECT_EQ(page->items[1].description, std::nullopt);
    EXPECT_EQ(page->items[1].expires_at, std::nullopt);
    EXPECT_EQ(
        encode(*page),
        R"({"items":[)"
        R"({"id":"b","title":"B","description":"D","delivery":"FILE","allowOffline":true,"availability":"EXPIRED","expiresAt":"2030-01-01"},)"
        R"({"id":"a","title":"A \"q\"","description":null,"delivery":"PAGES","allowOffline":false,"availability":"AVAILABLE","expiresAt":null}],)"
        R"("meta":{"page":2,"limit":20,"total":41,"totalPages":3}})");
}

TEST(RecordValues, EmptyLibraryPageEncodesAnEmptyArray) {
    auto page = decode_library_page(list(""));
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(encode(*page), R"({"items":[],"meta":{"page":1,"limit":20,"total":1,"totalPages":1}})");
}

// The ids arrive as d2, d1, so sorting would show. The lower-case status also comes through as
// sent, not normalised.
TEST(RecordValues, DevicePageKeepsServerOrder) {
    auto page = decode_device_page(list(R"({"id":"d2","status":"revoked"},{"id":"d1","status":"REVOKED"})",
                                        R"({"page":1,"limit":100,"total":2,"totalPages":1})"));
    ASSERT_TRUE(page.has_value()) << page.error().message;
    EXPECT_EQ(page->items, (std::vector<Row>{{"d2", "revoked"}, {"d1", "REVOKED"}}));
    EXPECT_EQ(page->meta.total_pages, 1u);
}

TEST(RecordValues, OpenResponseKinds) {
    auto file = decode_open_response(R"({"delivery":"FILE"})");
    ASSERT_TRUE(file.has_value());
    EXPECT_TRUE(std::holds_alternative<FileDelivery>(*file));

    // Takes both ends of the range: a window of 0 and a pageCount of 2^32 - 1 are accepted and
    // survive the round trip.
    auto opened = decode_open_response(
        R"({"watermark":"ann@x","window":0,"pageCount":4294967295,"sessionId":"s","title":"کتاب","id":"D1","delivery":"PAGES"})");
    ASSERT_TRUE(opened.has_value()) << opened.error().message;
    // An ASSERT, because std::get throws when the variant holds the other alternative.
    ASSERT_TRUE(std::holds_alternative<PagesSession>(*opened));
    const auto& session = std::get<PagesSession>(*opened);
    EXPECT_EQ(session, (PagesSession{"D1", "کتاب", "s", 4294967295u, 0, "ann@x"}));
    // The encoded session has no delivery member, so this text would not decode as an open
    // response again.
    EXPECT_EQ(encode(session),
              R"({"id":"D1","title":"کتاب","sessionId":"s","pageCount":4294967295,"window":0,"watermark":"ann@x"})");
}

// The index counts from zero: two good items come first, so the third, which has only an id, is
// items[2].
TEST(RecordValues, RefusalReasonNamesTheElement) {
    auto page = decode_library_page(list(item() + "," + item() + R"(,{"id":"x"})"));
    ASSERT_FALSE(page.has_value());
    EXPECT_NE(page.error().message.find("items[2]"), std::string::npos) << page.error().message;
}

} // namespace
} // namespace inkwarden::client
