// POST /api/auth/login, GET /api/auth/me, POST /api/auth/logout.

#include "http_support.hpp"
#include "routes.hpp"

namespace devserver {
namespace {

Outcome log_in(ServerContext& context, const httplib::Request& req) {
    const Json body = TRY(json_object_body(req));
    // "client" may be left out, but if it is present it must be a string. Its value is dropped;
    // the call is made for the type check alone.
    if (body.contains("client")) TRY(string_member(body, "client"));
    const std::string email = TRY(string_member(body, "email"));
    const std::string password = TRY(string_member(body, "password"));

    const auto user = check_password(context.registry.users(), email, password);
    if (!user) return std::unexpected(Refusal{401, "Unauthorized"});
    const auto token = context.registry.issue_token(*user);
    if (!token) return std::unexpected(Refusal{500, "The server cannot make a token"});
    return no_store(json_answer(200, Json{{"token", *token}, {"user", session_user_json(*user)}}));
}

Outcome me(ServerContext&, const httplib::Request&, const User& user) {
    return json_answer(200, session_user_json(user));
}

Outcome log_out(ServerContext& context, const httplib::Request& req, const User&) {
    // with_user has already matched this token to the user, but a route is handed the User and not
    // the token, so it is read from the header again.
    if (const auto token = bearer_token(req)) context.registry.revoke_token(*token);
    // The empty content type tells send() to leave the body and Content-Type alone.
    return Answer{204, {}, {}, {}};
}

} // namespace

void add_auth_routes(httplib::Server& server, ServerContext& context) {
    // A caller logging in has no token yet, so this route is limited by address instead of going
    // through with_user.
    server.Post("/api/auth/login", rate_limited(context, log_in));
    server.Get("/api/auth/me", with_user(context, me));
    server.Post("/api/auth/logout", with_user(context, log_out));
}

} // namespace devserver
