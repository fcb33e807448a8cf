// GET /api/devices (the caller's devices, paginated) and
// POST /api/devices/register.

#include "http_support.hpp"
#include "public_key.hpp"
#include "routes.hpp"

namespace devserver {
namespace {

// Lists a caller's devices page by page and registers new ones, answering in JSON. Both handlers
// run inside with_user, which hands them the caller's User, and both answer the first check that
// fails and stop, so the registry is reached only with input that has passed. The devices live in
// the registry of the shared context; the code here checks input and shapes answers, and
// device_json gives a device the same form in both.
constexpr unsigned default_limit = 20;
constexpr unsigned max_limit = 100;
constexpr std::size_t max_name_chars = 100;
constexpr std::size_t max_platform_chars = 32;
constexpr std::size_t max_key_bytes = 16384;

// Counts Unicode scalar values; the JSON parser has already checked the UTF-8.
std::size_t char_count(std::string_view utf8) {
    std::size_t count = 0;
    for (unsigned char c : utf8) {
        // UTF-8 continuation bytes look like 10xxxxxx, so the mask leaves 0x80 for them and they
        // are skipped. "é" is C3 A9: C3 counts, A9 does not, which makes one character.
        if ((c & 0xC0) != 0x80) ++count;
    }
    return count;
}

Json device_json(const Device& device) {
    return Json{{"id", device.id}, {"status", device_status_name(device.status)}};
}

} // namespace

void add_device_routes(httplib::Server& server, ServerContext& context) {
    server.Get("/api/devices",
               with_user(context, [&context](const httplib::Request& req, httplib::Response& res, const User& user) {
                   const auto page_text = query_param(req, "page");
                   if (!page_text) return send_refusal(res, page_text.error());
                   const auto limit_text = query_param(req, "limit");
                   if (!limit_text) return send_refusal(res, limit_text.error());
                   // An absent parameter means page 1; one that is present but does not parse
                   // leaves the optional empty and is refused below.
                   const auto page = *page_text ? parse_positive(**page_text) : std::optional<unsigned>(1);
                   if (!page) return send_refusal(res, Refusal{400, "\"page\" must be a whole number from 1"});
                   const auto limit =
                       *limit_text ? parse_positive(**limit_text) : std::optional<unsigned>(default_limit);
                   if (!limit) return send_refusal(res, Refusal{400, "\"limit\" must be a whole number from 1"});
                   // Too large a limit is lowered, not refused: 500 becomes 100, and the answer's
                   // "limit" reports the 100 that was used.
                   const unsigned applied = std::min(*limit, max_limit);

                   const DeviceListing listing = context.registry.list_devices(user, *page, applied);
                   Json items = Json::array();
                   for (const Device& device : listing.items) items.push_back(device_json(device));
                   // totalPages rounds up: 41 devices at 20 a page give (41 + 19) / 20 = 3, and no
                   // devices give 0. The division needs a limit of at least 1.
                   send_json(res, 200,
                             Json{{"items", std::move(items)},
                                  {"meta", Json{{"page", *page},
                                                {"limit", applied},
                                                {"total", listing.total},
                                                {"totalPages", (listing.total + applied - 1) / applied}}}});
               }));

    server.Post(
        "/api/devices/register",
        with_user(context, [&context](const httplib::Request& req, httplib::Response& res, const User& user) {
            const auto body = json_object_body(req);
            if (!body) return send_refusal(res, body.error());
            auto name = string_member(*body, "name");
            if (!name) return send_refusal(res, name.error());
            auto platform = string_member(*body, "platform");
            if (!platform) return send_refusal(res, platform.error());
            const auto key = string_member(*body, "publicKey");
            if (!key) return send_refusal(res, key.error());

            // Limits count characters, not bytes, so a Persian name of 100 two-byte letters still
            // fits.
            const std::size_t name_chars = char_count(*name);
            if (name_chars == 0 || name_chars > max_name_chars) {
                return send_refusal(res, Refusal{400, "\"name\" must have 1 to 100 characters"});
            }
            if (platform->empty() || char_count(*platform) > max_platform_chars) {
                return send_refusal(res, Refusal{400, "\"platform\" must have 1 to 32 characters"});
            }
            // The size is tested first, so an oversized text never reaches the PEM check.
            if (key->size() > max_key_bytes || !is_rsa_public_key_pem(*key)) {
                return send_refusal(
                    res, Refusal{400, "\"publicKey\" must be an RSA public key in PEM (SubjectPublicKeyInfo)"});
            }
            // Name and platform are moved from here and must not be read afterwards.
            const auto device = context.registry.register_device(user, std::move(*name), std::move(*platform));
            if (!device) return send_refusal(res, device.error());
            if (context.log) {
                context.log("device " + device->id + " registered, " + std::string(device_status_name(device->status)));
            }
            send_json(res, 201, device_json(*device));
        }));
}

} // namespace devserver
