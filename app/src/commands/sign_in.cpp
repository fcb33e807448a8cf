/*
 * Carries a browser sign-in from the opened login page to a user the page can show, and hands over
 * what arrived before the page was ready. Starting one stores a random state value and opens the
 * login address with it; completing one checks the token with the server, stores it, enrols the
 * device, then emits or parks the user. Two locks are used separately: the enrolments mutex orders
 * token writes against the end of the process, and the inner state lock guards the parked values
 * and the ready flag.
 */
#include "commands/sign_in.hpp"

#include "base/try.hpp"
#include "client/encode.hpp"
#include "client/endpoints.hpp"
#include "commands/app_state.hpp"
#include "commands/bodies.hpp"
#include "commands/ensure_device.hpp"
#include "commands/server_client.hpp"
#include "json/writer.hpp"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <array>
#include <mutex>

namespace inkwarden::commands {

namespace {

constexpr const char* no_server = "This build has no server address configured";
constexpr std::string_view closing_text = "Inkwarden is closing";

// Writes six bits at a time, highest first, and no padding: 32 bytes are 256 bits, which give 42
// full characters and one more for the last 4 bits.
std::string base64url(const unsigned char* data, std::size_t size) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // At most 4 unwritten bits remain from earlier bytes, so whatever is shifted out of the 32
        // bits has already been written.
        bits = (bits << 8) | data[i];
        count += 8;
        while (count >= 6) {
            count -= 6;
            out += alphabet[(bits >> count) & 0x3f];
        }
    }
    if (count > 0) out += alphabet[(bits << (6 - count)) & 0x3f];
    return out;
}

void fail(Context& context, const std::string& message) {
    context.services.emit("sign-in-failed", json::string_literal(message));
}

} // namespace

std::optional<std::string> make_state_value() {
    std::array<unsigned char, 32> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return std::nullopt;
    auto value = base64url(bytes.data(), bytes.size());
    // A plain fill of an array about to go out of scope could be optimised away; this call is not.
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return value;
}

std::expected<void, std::string> begin_enrolment(Context& context, std::string_view token) {
    Enrolments& enrolments = context.state.enrolments;
    // Held across the write, so that the end of the process deletes the
    // token after it was written, never before.
    std::lock_guard hold(enrolments.mutex);
    if (enrolments.ending) return std::unexpected(std::string(closing_text));
    if (auto stored = context.services.tokens.store(token); !stored) return stored;
    // Counted only once the token is stored, so a failed start needs no finish_enrolment.
    ++enrolments.running;
    return {};
}

void finish_enrolment(Context& context, bool enrolled) {
    // Cleared while the enrolment still counts as running, so a process ending just before this
    // still deletes the token itself.
    if (!enrolled) context.services.tokens.clear();
    Enrolments& enrolments = context.state.enrolments;
    std::lock_guard hold(enrolments.mutex);
    --enrolments.running;
}

void end_enrolments(Context& context) {
    Enrolments& enrolments = context.state.enrolments;
    std::lock_guard hold(enrolments.mutex);
    enrolments.ending = true;
    // With no enrolment running, a stored token belongs to a finished sign-in and is kept.
    if (enrolments.running > 0) context.services.tokens.clear();
}

void complete_browser_sign_in(Context& context, const std::string& token) {
    const auto& address = context.services.server_address;
    if (!address || address->empty()) return fail(context, no_server);
    auto client = client::from_address(*address);
    if (!client) return fail(context, client::error_text(client.error()));
    client->token = token;

    const auto user = client::get_me(*client, send_options(context));
    if (!user) return fail(context, client::error_text(user.error()));
    if (auto stored = begin_enrolment(context, token); !stored) return fail(context, stored.error());
    const auto device = enrolment::ensure_device(context.services.device, *client, *address, send_options(context));
    // Runs before the result is checked, because a successful begin_enrolment must be matched on
    // both outcomes or the count would stay raised.
    finish_enrolment(context, device.has_value());
    if (!device) return fail(context, device.error());

    {
        // The flag is read and the user parked under one lock; otherwise take_pending_auth could
        // run in between and the user would wait unseen.
        auto inner = context.state.inner.lock();
        if (!inner->ui_ready) {
            inner->pending_sign_in = *user;
            return;
        }
    }
    context.services.emit("signed-in", client::encode(*user));
}

Result<Null> start_browser_login(Context& context) {
    const auto& address = context.services.server_address;
    if (!address || address->empty()) return failure(no_server);
    auto state = make_state_value();
    if (!state) return failure("The system's random source failed; try again");
    {
        auto inner = context.state.inner.lock();
        // Stored before the browser opens, so the value is in place however soon a link comes
        // back. A second start replaces it.
        inner->sign_in_state = *state;
    }
    TRY(context.services.open_uri(*address + "/login?desktop=1&state=" + *state));
    return Null{};
}

Result<std::optional<client::SessionUser>> take_pending_auth(Context& context) {
    std::optional<client::SessionUser> user;
    {
        auto inner = context.state.inner.lock();
        inner->ui_ready = true;
        // The exchange empties the slot, so a parked user is handed over once and a repeated call
        // gets nothing.
        user = std::exchange(inner->pending_sign_in, std::nullopt);
    }
    return user;
}

Result<std::optional<std::string>> take_pending_link(Context& context) {
    std::optional<std::string> link;
    {
        auto inner = context.state.inner.lock();
        // Either take call marks the page as ready; a user parked earlier still waits for
        // take_pending_auth.
        inner->ui_ready = true;
        link = std::exchange(inner->pending_link, std::nullopt);
    }
    return link;
}

} // namespace inkwarden::commands
