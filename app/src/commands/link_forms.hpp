// The two link forms of the inkwarden: scheme.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace inkwarden::commands {

// inkwarden://open?pdf=ID; the id in lower case.
struct DocumentLink {
    std::string document_id;
};

// inkwarden://auth?token=TOKEN&state=STATE (either order).
struct SignInLink {
    std::string token;
    std::string state;
};

using Link = std::variant<DocumentLink, SignInLink>;

// Nothing for every text that is not exactly one of the two forms.
std::optional<Link> read_link(std::string_view text);

} // namespace inkwarden::commands
