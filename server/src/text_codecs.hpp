#pragma once
// Small text transformations for the login page: HTML escaping and
// application/x-www-form-urlencoded bodies.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace devserver {

// Escapes & < > " ' so the text is safe in element content and quoted attributes.
std::string html_escape(std::string_view text);

// Decodes a form body into its pairs. A key given twice, or a malformed
// percent escape, makes the whole body unusable (nothing).
std::optional<std::map<std::string, std::string>> parse_form(std::string_view body);

} // namespace devserver
