// The URL Standard's domain parser ("domain to ASCII") on top of ICU's
// UTS #46 implementation.
#include "base/owned.hpp"
#include "base/utf8.hpp"
#include "host.hpp"
#include "url.hpp"

#include <unicode/uidna.h>

#include <climits>
#include <memory>

namespace inkwarden::url {
namespace {

using UidnaPtr = Owned<UIDNA, uidna_close>;

UidnaPtr open_uts46(bool be_strict) {
    // CheckBidi and CheckJoiners always; nontransitional processing always.
    // ICU has no switch for CheckHyphens or VerifyDnsLength: it always
    // reports those errors and the relaxed form ignores them.
    uint32_t options =
        UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE;
    if (be_strict) options |= UIDNA_USE_STD3_RULES;
    UErrorCode status = U_ZERO_ERROR;
    UidnaPtr idna(uidna_openUTS46(options, &status));
    if (U_FAILURE(status)) return nullptr;
    return idna;
}

// The errors of CheckHyphens and VerifyDnsLength, both false unless strict.
constexpr uint32_t relaxed_ignored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                     UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                     UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// Unicode ToASCII with the URL Standard's parameters for beStrict.
std::optional<std::string> uts46_to_ascii(std::string_view utf8, bool be_strict) {
    // The UTS #46 objects are immutable once made, so one of each serves all threads.
    static const UidnaPtr strict = open_uts46(true);
    static const UidnaPtr relaxed = open_uts46(false);
    const UIDNA* idna = be_strict ? strict.get() : relaxed.get();
    if (idna == nullptr || utf8.size() > static_cast<std::size_t>(INT32_MAX / 4)) return std::nullopt;

    std::string out(utf8.size() * 2 + 16, '\0');
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        const int32_t length = uidna_nameToASCII_UTF8(idna, utf8.data(), static_cast<int32_t>(utf8.size()), out.data(),
                                                      static_cast<int32_t>(out.size()), &info, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<std::size_t>(length), '\0');
            continue;
        }
        if (U_FAILURE(status)) return std::nullopt;
        uint32_t errors = info.errors;
        if (!be_strict) errors &= ~relaxed_ignored;
        if (errors != 0) return std::nullopt;
        out.resize(static_cast<std::size_t>(length));
        return out;
    }
}

bool is_forbidden_domain_code_point(unsigned char c) {
    return c <= 0x20 || c == 0x7F || c == '%' || detail::is_forbidden_host_code_point(c);
}

} // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain, bool be_strict) {
    if (be_strict) return uts46_to_ascii(text::encode(text::decode(domain)), true);

    std::string result;
    if (text::is_ascii(domain)) {
        // ASCII input is only lower-cased, whatever ToASCII would say of it:
        // real hosts carry labels that are invalid Punycode or IDNA.
        result.assign(domain);
        for (char& c : result) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
    } else {
        // Invalid UTF-8 becomes U+FFFD, which ToASCII refuses.
        auto ascii = uts46_to_ascii(text::encode(text::decode(domain)), false);
        if (!ascii) return std::nullopt;
        result = std::move(*ascii);
    }
    if (result.empty()) return std::nullopt;
    for (char c : result) {
        if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) return std::nullopt;
    }
    return result;
}

} // namespace inkwarden::url
