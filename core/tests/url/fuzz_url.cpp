// libFuzzer target: whatever the input, a URL that parses serialises to an
// ASCII href that parses back to the same href, and form data read, written
// and read again is unchanged.
#include "url/url.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace inkwarden::url;

[[noreturn]] void fail(const char* what, std::string_view detail) {
    std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

void check_href_stable(const std::optional<Url>& url) {
    if (!url) return;
    const std::string serialized = href(*url);
    for (char c : serialized) {
        if (static_cast<unsigned char>(c) >= 0x80) fail("href is not ASCII", serialized);
    }
    const auto again = parse(serialized);
    if (!again) fail("href does not parse", serialized);
    if (href(*again) != serialized) fail("href changes when parsed again", serialized);
}

const Url& fixed_base(const char* text) {
    // The bases are constants known to parse.
    return *new Url(*parse(text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Url* const bases[] = {
        &fixed_base("https://user:pass@example.test:8080/dir/page?q=1#f"),
        &fixed_base("file:///C:/dir/file"),
        &fixed_base("web+demo://host/a/b"),
        &fixed_base("mailto:someone@example.test"),
    };
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    check_href_stable(parse(input));
    for (const Url* base : bases) check_href_stable(parse(input, base));

    const FormPairs pairs = form_urlencoded_parse(input);
    const std::string serialized = form_urlencoded_serialize(pairs);
    if (form_urlencoded_parse(serialized) != pairs) fail("form pairs change when written and read", serialized);

    if (const auto ascii = domain_to_ascii(input)) {
        if (domain_to_ascii(*ascii) != ascii) fail("domain_to_ascii is not stable", *ascii);
    }
    return 0;
}
