// The events that assistive tools register with the accessibility registry,
// as the web process weighs them: which registered event makes it send which.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace inkwarden::shell {

// An event as the registry names it ("Object:StateChanged:Focused"), split
// into its class, name and detail; a part left empty covers every value.
using ListenerEvent = std::vector<std::string>;

inline ListenerEvent split_listener_event(std::string_view name) {
    ListenerEvent parts;
    for (int i = 0; i < 3; ++i) {
        const auto colon = name.find(':');
        if (i == 2 || colon == std::string_view::npos) {
            parts.emplace_back(name);
            break;
        }
        parts.emplace_back(name.substr(0, colon));
        name.remove_prefix(colon + 1);
    }
    return parts;
}

// Whether a web process that knows of a listener for `known` sends `wanted`:
// the engine's rule, where each part `known` names must match and its first
// empty part ends the comparison.
inline bool covers(const ListenerEvent& known, const ListenerEvent& wanted) {
    for (std::size_t i = 0; i < known.size() && !known[i].empty(); ++i) {
        if (i >= wanted.size() || known[i] != wanted[i]) return false;
    }
    return true;
}

} // namespace inkwarden::shell
