// libFuzzer target: every input goes through the strict reader, every record
// decoder and the UTF-8 repair, and what is accepted must survive a round trip
// through the writers.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/utf8.hpp"
#include "client/decode.hpp"
#include "client/encode.hpp"
#include "client/scale_text.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"

namespace {

using namespace inkwarden;

// Aborts rather than using assert, so a broken property ends the process, and libFuzzer reports
// it, even in a build with NDEBUG.
void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void check_reader(std::string_view text) {
    auto v = json::parse(text);
    if (!v) {
        return;
    }
    // Infinite floats ("1e400") come back as null, so compare the written
    // forms rather than the values.
    const std::string written = json::write_compact(*v);
    auto again = json::parse(written);
    require(again.has_value());
    require(json::write_compact(*again) == written);
}

void check_utf8(std::string_view text) {
    const std::string repaired = text::replace_invalid(text);
    require(text::is_valid(repaired));
    // Both directions matter: repair leaves valid text untouched and changes invalid text.
    require(text::is_valid(text) == (repaired == text));
    // Takes the unrepaired text, so string_literal has to do the repair itself to give a literal
    // that the reader accepts.
    auto literal = json::parse(json::string_literal(text));
    require(literal.has_value() && literal->is_string() && literal->get<std::string>() == repaired);
}

void check_records(std::string_view text) {
    using namespace inkwarden::client;
    if (auto user = decode_session_user(text)) {
        auto back = decode_session_user(encode(*user));
        require(back.has_value() && *back == *user);
    }
    if (auto page = decode_library_page(text)) {
        auto back = decode_library_page(encode(*page));
        require(back.has_value() && *back == *page);
    }
    if (auto open = decode_open_response(text)) {
        if (const auto* session = std::get_if<PagesSession>(&*open)) {
            const std::string encoded = encode(*session);
            // Drops the opening brace of the encoded session and puts the delivery member in
            // front, to make an open response of it again. The comma before the rest requires the
            // session to encode at least one member.
            auto back = decode_open_response(R"({"delivery":"PAGES",)" + encoded.substr(1));
            require(back.has_value() && std::get<PagesSession>(*back) == *session);
        }
    }
    (void)decode_login_response(text);
    (void)decode_device_page(text);
    (void)decode_device_info(text);
}

void check_scale(const std::uint8_t* data, std::size_t size) {
    if (size < sizeof(float)) {
        return;
    }
    float scale = 0;
    // Copies the bytes because data may not be aligned for a float.
    std::memcpy(&scale, data, sizeof scale);
    // NaN never equals itself, so the last check would fail for it.
    if (std::isnan(scale)) {
        return;
    }
    const std::string text = client::format_scale(scale);
    // Finite scales must be written without an exponent; infinities are excused from this, but not
    // from the round trip below.
    require(text.find_first_of("eE") == std::string::npos || std::isinf(scale));
    require(std::strtof(text.c_str(), nullptr) == scale);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_reader(text);
    check_utf8(text);
    check_records(text);
    check_scale(data, size);
    return 0;
}
