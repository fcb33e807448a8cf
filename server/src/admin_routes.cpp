// Device approval for whoever runs the server: POST /admin/devices/{id}/approve
// and /revoke, answered only to callers on the loopback interface.

#include "http_support.hpp"
#include "routes.hpp"

namespace devserver {
namespace {

using Change = std::expected<Device, Refusal> (Registry::*)(std::string_view);

// Both routes share this one body: `change` picks the Registry method and `verb` supplies the
// matching word for the log line. The loopback test runs before the id is even parsed, so a caller
// elsewhere gets the same 403 for a good id and a bad one.
httplib::Server::Handler admin_change(ServerContext& context, Change change, const char* verb) {
    return answered(context, [change, verb](ServerContext& context, const httplib::Request& req) -> Outcome {
        if (!is_loopback_address(req.remote_addr)) {
            return std::unexpected(Refusal{403, "Admin requests are accepted from this machine only"});
        }
        const std::string id = TRY(uuid_param(req.matches[1].str(), "The device id"));
        // A refusal from the registry returns here, so the log line below is written only for a
        // change that went through.
        const Device device = TRY((context.registry.*change)(id));
        if (context.log) context.log(std::string("device ") + device.id + " " + verb);
        return json_answer(200, Json{{"id", device.id}, {"status", device_status_name(device.status)}});
    });
}

} // namespace

void add_admin_routes(httplib::Server& server, ServerContext& context) {
    server.Post(R"(/admin/devices/([^/]+)/approve)", admin_change(context, &Registry::approve_device, "approved"));
    server.Post(R"(/admin/devices/([^/]+)/revoke)", admin_change(context, &Registry::revoke_device, "revoked"));
}

} // namespace devserver
