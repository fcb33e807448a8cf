#include "base/try.hpp"
#include "client/endpoints.hpp"
#include "commands/app_state.hpp"
#include "commands/bodies.hpp"
#include "commands/ensure_device.hpp"
#include "commands/server_client.hpp"
#include "commands/sign_in.hpp"

namespace inkwarden::commands {

namespace {

// A sign-out that leaves the token behind (a locked keyring whose unlock
// was refused) must not pass for one that worked: at the next start, with
// the keyring unlocked, the user would be signed in again.
constexpr const char* token_kept =
    "Your sign-in could not be removed from the system keyring. Unlock the keyring and sign out again.";

} // namespace

Result<std::optional<client::SessionUser>> me(Context& context) {
    // Nobody signed in: the server is not asked. The token read here is the
    // one the client carries, so a sign-out in between cannot mix the two.
    auto token = context.services.tokens.load();
    if (!token) return std::nullopt;
    const auto client = TRY(signed_in_client(context, std::move(token)));
    const auto user = client::get_me(client, send_options(context));
    if (user) return *user;
    if (user.error().kind == client::ApiErrorKind::Server && user.error().status == 401) {
        context.services.tokens.clear(); // the stored token is stale
        return std::nullopt;
    }
    return failure(client::error_text(user.error()));
}

Result<Null> logout(Context& context) {
    {
        auto inner = context.state.inner.lock();
        inner->session.reset(); // wipes its cached pages
    }
    // The server is told while the token still exists; its answer does not matter.
    if (auto client = signed_in_client(context)) (void)client::post_logout(*client, send_options(context));
    if (auto removed = context.services.tokens.remove(); !removed) return failure(token_kept);
    return Null{};
}

Result<client::SessionUser> login(Context& context, const LoginArguments& args) {
    const auto& address = context.services.server_address;
    if (!address || address->empty()) return failure("Set the server address first");
    auto client = client::from_address(*address);
    if (!client) return failure(client::error_text(client.error()));

    const auto signed_in = client::post_login(*client, args.email, args.password, send_options(context));
    if (!signed_in) return failure(client::error_text(signed_in.error()));
    TRY(begin_enrolment(context, signed_in->token));

    client::ApiClient with_token = *client;
    with_token.token = signed_in->token;
    const auto device = enrolment::ensure_device(context.services.device, with_token, *address, send_options(context));
    finish_enrolment(context, device.has_value());
    TRY(device);
    return signed_in->user;
}

} // namespace inkwarden::commands
