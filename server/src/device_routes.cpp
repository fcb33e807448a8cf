// GET /api/devices (the caller's devices, paginated) and
// POST /api/devices/register.

#include "http_support.hpp"
#include "public_key.hpp"
#include "routes.hpp"

namespace devserver {
namespace {

constexpr unsigned default_limit = 20;
constexpr unsigned max_limit = 100;
constexpr std::size_t max_name_chars = 100;
constexpr std::size_t max_platform_chars = 32;
constexpr std::size_t max_key_bytes = 16384;

// Counts Unicode scalar values; the JSON parser has already checked the UTF-8.
std::size_t char_count(std::string_view utf8) {
    std::size_t count = 0;
    for (unsigned char c : utf8) {
        // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts
        // characters. "é" is C3 A9: C3 masks to C0 and counts, A9 masks to 80 and does not, which
        // gives 1.
        if ((c & 0xC0) != 0x80) ++count;
    }
    return count;
}

Json device_json(const Device& device) {
    return Json{{"id", device.id}, {"status", device_status_name(device.status)}};
}

Outcome list_devices(ServerContext& context, const httplib::Request& req, const User& user) {
    const auto page_text = TRY(query_param(req, "page"));
    const auto limit_text = TRY(query_param(req, "limit"));
    // The default applies only when the parameter is absent. A value that is present but
    // malformed, or 0, makes parse_positive return nothing and is refused below, not replaced by
    // 1.
    const auto page = page_text ? parse_positive(*page_text) : std::optional<unsigned>(1);
    if (!page) return std::unexpected(Refusal{400, "\"page\" must be a whole number from 1"});
    const auto limit = limit_text ? parse_positive(*limit_text) : std::optional<unsigned>(default_limit);
    if (!limit) return std::unexpected(Refusal{400, "\"limit\" must be a whole number from 1"});
    // A limit above the maximum is lowered, not refused: limit=500 is served as 100, and "meta"
    // reports the 100. It is at least 1, because parse_positive rejects 0, and the totalPages
    // division relies on that.
    const unsigned applied = std::min(*limit, max_limit);

    const DeviceListing listing = context.registry.list_devices(user, *page, applied);
    Json items = Json::array();
    for (const Device& device : listing.items) items.push_back(device_json(device));
    // totalPages rounds up: 41 devices at 20 a page give (41 + 19) / 20 = 3, and no devices give
    // 19 / 20 = 0.
    return json_answer(200, Json{{"items", std::move(items)},
                                 {"meta", Json{{"page", *page},
                                               {"limit", applied},
                                               {"total", listing.total},
                                               {"totalPages", (listing.total + applied - 1) / applied}}}});
}

Outcome register_device(ServerContext& context, const httplib::Request& req, const User& user) {
    const Json body = TRY(json_object_body(req));
    std::string name = TRY(string_member(body, "name"));
    std::string platform = TRY(string_member(body, "platform"));
    const std::string key = TRY(string_member(body, "publicKey"));

    // The limits on name and platform are in characters, so a name in Persian script may take more
    // than 100 bytes and still pass.
    const std::size_t name_chars = char_count(name);
    if (name_chars == 0 || name_chars > max_name_chars) {
        return std::unexpected(Refusal{400, "\"name\" must have 1 to 100 characters"});
    }
    if (platform.empty() || char_count(platform) > max_platform_chars) {
        return std::unexpected(Refusal{400, "\"platform\" must have 1 to 32 characters"});
    }
    // The size is tested first, so an oversized text never reaches the PEM parser. This limit is
    // in bytes, unlike the two above.
    if (key.size() > max_key_bytes || !is_rsa_public_key_pem(key)) {
        return std::unexpected(Refusal{400, "\"publicKey\" must be an RSA public key in PEM (SubjectPublicKeyInfo)"});
    }
    // The name and platform are moved away here; the log line and answer below use the returned
    // device.
    const Device device = TRY(context.registry.register_device(user, std::move(name), std::move(platform)));
    if (context.log) {
        context.log("device " + device.id + " registered, " + std::string(device_status_name(device.status)));
    }
    return json_answer(201, device_json(device));
}

} // namespace

void add_device_routes(httplib::Server& server, ServerContext& context) {
    server.Get("/api/devices", with_user(context, list_devices));
    server.Post("/api/devices/register", with_user(context, register_device));
}

} // namespace devserver
