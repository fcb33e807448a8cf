/*
 * Recognises links by parsing the text as a URL and then refusing whatever the two accepted forms
 * do not use. The host selects the form, and the query must hold exactly the pairs that form
 * needs. Each check that fails gives an empty result with no reason attached.
 */
#include "commands/link_forms.hpp"

#include "commands/document_id.hpp"
#include "url/url.hpp"

#include <algorithm>

namespace inkwarden::commands {

namespace {

constexpr std::size_t max_link_bytes = 200;
constexpr std::size_t state_length = 43;

// ASCII classes, not <cctype>'s: those follow the locale, which GTK sets
// from the user's environment.
bool is_ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_base64url(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return is_ascii_alnum(c) || c == '-' || c == '_'; });
}

bool is_sign_in_value(std::string_view text) { return text.size() == state_length && is_base64url(text); }

// Changes ASCII letters only, so an id written in either case ends up with one spelling.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

} // namespace

std::optional<Link> read_link(std::string_view text) {
    // Measured in bytes, and checked before parsing so that long input costs no further work.
    if (text.empty() || text.size() > max_link_bytes) return std::nullopt;
    const auto parsed = url::parse(text);
    if (!parsed || parsed->scheme != "inkwarden" || !parsed->host) return std::nullopt;
    // Extras a URL may carry are refused rather than ignored.
    if (parsed->port || !parsed->username.empty() || !parsed->password.empty() || parsed->fragment) return std::nullopt;
    const std::string path = url::pathname(*parsed);
    if (path != "" && path != "/") return std::nullopt;
    const auto pairs = url::form_urlencoded_parse(parsed->query.value_or(""));

    if (*parsed->host == "open") {
        // The count is tested first, which makes pairs[0] valid to read. An extra pair, as in
        // "?pdf=ID&x=1", is refused, and so is a repeated pdf.
        if (pairs.size() != 1 || pairs[0].first != "pdf" || !is_hyphenated_uuid(pairs[0].second)) return std::nullopt;
        return DocumentLink{lower(pairs[0].second)};
    }
    if (*parsed->host == "auth") {
        if (pairs.size() != 2) return std::nullopt;
        const auto& [first_key, first_value] = pairs[0];
        const auto& [second_key, second_value] = pairs[1];
        // Both values must meet the same rule, so this can run before it is known which is which.
        if (!is_sign_in_value(first_value) || !is_sign_in_value(second_value)) return std::nullopt;
        if (first_key == "token" && second_key == "state") return SignInLink{first_value, second_value};
        // Swapped here so that the token always comes first in the result. Two pairs with the same
        // key match neither order and fall through to the refusal.
        if (first_key == "state" && second_key == "token") return SignInLink{second_value, first_value};
    }
    return std::nullopt;
}

} // namespace inkwarden::commands
