// The application/x-www-form-urlencoded parser and serialiser (UTF-8 only).
#include "base/utf8.hpp"
#include "percent_encode.hpp"
#include "url.hpp"

#include <algorithm>

namespace inkwarden::url {
namespace {

// Plus signs become spaces before the escapes are decoded; in the other order an escaped plus
// (%2B) would end up as a space too.
std::string decode_component(std::string_view bytes) {
    std::string spaced(bytes);
    std::replace(spaced.begin(), spaced.end(), '+', ' ');
    // Decoding and re-encoding replaces invalid UTF-8 with U+FFFD.
    return text::encode(text::decode(detail::percent_decode(spaced)));
}

} // namespace

FormPairs form_urlencoded_parse(std::string_view input) {
    FormPairs output;
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find('&', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view bytes = input.substr(start, end - start);
        start = end + 1;
        // Empty pieces, as in "a=1&&b=2" or after a trailing '&', add no pair.
        if (bytes.empty()) continue;
        const std::size_t equals = bytes.find('=');
        const std::string_view name = bytes.substr(0, equals);
        // Only the first '=' splits, so "a=b=c" gives "a" and "b=c"; a piece without '=' is a name
        // with an empty value.
        const std::string_view value = equals == std::string_view::npos ? std::string_view() : bytes.substr(equals + 1);
        output.emplace_back(decode_component(name), decode_component(value));
    }
    return output;
}

std::string form_urlencoded_serialize(const FormPairs& pairs) {
    std::string output;
    for (const auto& [name, value] : pairs) {
        // A written pair holds at least its '=', so the output is empty only before the first
        // pair, even when names are empty.
        if (!output.empty()) output.push_back('&');
        output += detail::percent_encode(name, detail::EncodeSet::form_urlencoded, true);
        output.push_back('=');
        output += detail::percent_encode(value, detail::EncodeSet::form_urlencoded, true);
    }
    return output;
}

} // namespace inkwarden::url
