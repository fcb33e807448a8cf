// POST /api/auth/login, GET /api/auth/me, POST /api/auth/logout.

#include "http_support.hpp"
#include "routes.hpp"

namespace devserver {

void add_auth_routes(httplib::Server& server, ServerContext& context) {
    // Login is the one route here without with_user, since the caller has no token yet; it goes
    // through the rate limiter instead.
    server.Post("/api/auth/login",
                rate_limited(context, [&context](const httplib::Request& req, httplib::Response& res) {
                    const auto body = json_object_body(req);
                    if (!body) return send_refusal(res, body.error());
                    // The client member is optional, but when present it must be a string. Its
                    // value is checked and then not used.
                    if (body->contains("client")) {
                        if (auto client = string_member(*body, "client"); !client)
                            return send_refusal(res, client.error());
                    }
                    const auto email = string_member(*body, "email");
                    if (!email) return send_refusal(res, email.error());
                    const auto password = string_member(*body, "password");
                    if (!password) return send_refusal(res, password.error());

                    const auto user = check_password(context.registry.users(), *email, *password);
                    // A null user is the single answer for a rejected login, so the reply does not
                    // tell whether the email or the password was wrong.
                    if (!user) return send_refusal(res, Refusal{401, "Unauthorized"});
                    const auto token = context.registry.issue_token(*user);
                    if (!token) return send_refusal(res, Refusal{500, "The server cannot make a token"});
                    // The reply carries the token, so HTTP caches must not keep a copy.
                    res.set_header("Cache-Control", "no-store");
                    send_json(res, 200, Json{{"token", *token}, {"user", session_user_json(*user)}});
                }));

    server.Get("/api/auth/me",
               with_user(context, [](const httplib::Request&, httplib::Response& res, const User& user) {
                   send_json(res, 200, session_user_json(user));
               }));

    server.Post("/api/auth/logout",
                with_user(context, [&context](const httplib::Request& req, httplib::Response& res, const User&) {
                    // with_user hands over the user but not the token, so the token is read from
                    // the request again. Only this token is passed for revoking, and the reply is
                    // an empty 204.
                    if (const auto token = bearer_token(req)) context.registry.revoke_token(*token);
                    res.status = 204;
                }));
}

} // namespace devserver
