/*
 * Fills JSON objects from arguments and fixed values, in the form with_json takes as a request's
 * body. Assignments follow the name order the header promises, so a new member belongs at its
 * sorted place, not at the end.
 */
#include "client/request_bodies.hpp"

namespace inkwarden::client {

using json::OrderedValue;

json::OrderedValue login_body(std::string_view email, std::string_view password) {
    OrderedValue v = OrderedValue::object();
    v["client"] = "desktop";
    v["email"] = email;
    v["password"] = password;
    return v;
}

json::OrderedValue open_body(const ids::DeviceId& device_id) {
    OrderedValue v = OrderedValue::object();
    v["deviceId"] = device_id.text();
    return v;
}

json::OrderedValue seek_body(const ids::DeviceId& device_id, std::uint32_t page, const ids::SessionId& session_id) {
    OrderedValue v = OrderedValue::object();
    v["deviceId"] = device_id.text();
    // An absolute page rather than a step, so a seek that arrives twice leaves the same position.
    v["page"] = page;
    v["sessionId"] = session_id.text();
    return v;
}

json::OrderedValue register_body(std::string_view name, std::string_view public_key_pem) {
    OrderedValue v = OrderedValue::object();
    v["name"] = name;
    v["platform"] = "linux";
    v["publicKey"] = public_key_pem;
    return v;
}

} // namespace inkwarden::client
