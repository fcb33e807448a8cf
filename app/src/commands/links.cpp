#include "commands/links.hpp"

#include <algorithm>
#include <cctype>

namespace inkwarden::commands {

std::optional<std::string> single_link(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) return std::nullopt;
    const std::string& text = arguments.front();
    const auto colon = text.find(':');
    if (colon == std::string::npos) return std::nullopt;
    std::string scheme = text.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (scheme != "inkwarden") return std::nullopt;
    return text;
}

void handle_link(Context&, const std::string&) {}

} // namespace inkwarden::commands
