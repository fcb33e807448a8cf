/*
 * Turns the settings file's text into the record and back, without touching the file itself.
 */
#include "platform/settings.hpp"

#include "json/members.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"

namespace inkwarden::settings {

Settings decode_settings(std::string_view text) {
    const auto value = json::parse(text);
    if (!value || !value->is_object()) {
        return {};
    }
    auto device_id = json::optional_string(*value, "device_id");
    auto device_server = json::optional_string(*value, "device_server");
    // Each result has two layers: the outer is empty for an unacceptable member, the inner for a
    // null one. One bad member discards both, so no half-read record gets out.
    if (!device_id || !device_server) {
        return {};
    }
    return Settings{std::move(*device_id), std::move(*device_server)};
}

std::string encode_settings(const Settings& settings) {
    auto text = [](const std::optional<std::string>& s) {
        return s ? json::OrderedValue(*s) : json::OrderedValue(nullptr);
    };
    json::OrderedValue v = json::OrderedValue::object();
    v["device_id"] = text(settings.device_id);
    v["device_server"] = text(settings.device_server);
    return json::write_indented(v);
}

} // namespace inkwarden::settings
