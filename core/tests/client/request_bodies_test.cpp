/*
 * Checks the request bodies the client builds against their exact compact JSON text, byte for
 * byte. Each case in the table builds one body and states its expected text; the single
 * parameterised test writes the body compactly and compares, so a changed member name, order or
 * escape fails under that case's own name.
 */
#include "client/request_bodies.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "json/writer.hpp"

namespace inkwarden::client {
namespace {

struct BodyCase {
    const char* name;
    json::OrderedValue body;
    std::string text;
};

void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name; }

class RequestBody : public testing::TestWithParam<BodyCase> {};

TEST_P(RequestBody, ExactCompactBytes) { EXPECT_EQ(json::write_compact(GetParam().body), GetParam().text); }

// The second login case leaves é and / as they are and escapes only the quote, the backslash and
// the tab. 4294967295 is the largest 32-bit unsigned value, so a page narrowed to a signed int
// would show here.
INSTANTIATE_TEST_SUITE_P(
    Bodies, RequestBody,
    testing::Values(
        BodyCase{"Login", login_body("a", "b"), R"({"client":"desktop","email":"a","password":"b"})"},
        BodyCase{"LoginEscapesOnlyWhatJsonNeeds", login_body("ré/x@y.ir", "p\"w\\d\t"),
                 R"({"client":"desktop","email":"ré/x@y.ir","password":"p\"w\\d\t"})"},
        BodyCase{"Open", open_body(ids::DeviceId{"dev-1"}), R"({"deviceId":"dev-1"})"},
        BodyCase{"Seek", seek_body(ids::DeviceId{"dev-1"}, 42, ids::SessionId{"s-9"}),
                 R"({"deviceId":"dev-1","page":42,"sessionId":"s-9"})"},
        BodyCase{"SeekLargestPage", seek_body(ids::DeviceId{"d"}, 4294967295u, ids::SessionId{"s"}),
                 R"({"deviceId":"d","page":4294967295,"sessionId":"s"})"},
        BodyCase{
            "Register", register_body("my-pc", "-----BEGIN PUBLIC KEY-----\nMIIB\n-----END PUBLIC KEY-----\n"),
            R"({"name":"my-pc","platform":"linux","publicKey":"-----BEGIN PUBLIC KEY-----\nMIIB\n-----END PUBLIC KEY-----\n"})"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace inkwarden::client
