/*
 * Acts on links given to the program: a document link is announced to the page or held until the
 * page is ready, and a sign-in link is matched against the stored state before a worker completes
 * the sign-in. The application state is locked only for short reads and updates; events and
 * spawning happen after the lock is released.
 */
#include "commands/links.hpp"

#include "commands/app_state.hpp"
#include "commands/link_forms.hpp"
#include "commands/sign_in.hpp"
#include "json/writer.hpp"
#include "url/url.hpp"

namespace inkwarden::commands {

namespace {

constexpr const char* unknown_sign_in =
    "That sign-in link was not started from this app. Press the sign-in button here and try again.";

void open_document(Context& context, const std::string& document_id) {
    context.services.bring_to_front();
    {
        auto inner = context.state.inner.lock();
        // Readiness is tested and the link stored under one lock, so readiness cannot change
        // between the two.
        if (!inner->ui_ready) {
            inner->pending_link = document_id; // the newest wins
            return;
        }
    }
    context.services.emit("open-pdf", json::string_literal(document_id));
}

void sign_in(Context& context, const SignInLink& link) {
    context.services.bring_to_front();
    std::optional<std::string> expected;
    {
        // A well-formed link uses the state up, whether or not it matches.
        auto inner = context.state.inner.lock();
        expected = std::exchange(inner->sign_in_state, std::nullopt);
    }
    if (!expected || *expected != link.state) {
        context.services.emit("sign-in-failed", json::string_literal(unknown_sign_in));
        return;
    }
    // The token is copied into the task because `link` belongs to handle_link's frame, which may
    // be gone when the worker runs.
    context.services.spawn([&context, token = link.token] { complete_browser_sign_in(context, token); });
}

} // namespace

// Looks at the argument count and the scheme only; a link of the wrong form still passes here and
// is dropped later by handle_link.
std::optional<std::string> single_link(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) return std::nullopt;
    const auto parsed = url::parse(arguments.front());
    if (!parsed || parsed->scheme != "inkwarden") return std::nullopt;
    return arguments.front();
}

void handle_link(Context& context, const std::string& text) {
    const auto link = read_link(text);
    if (!link) return;
    if (const auto* document = std::get_if<DocumentLink>(&*link)) {
        open_document(context, document->document_id);
    } else {
        sign_in(context, std::get<SignInLink>(*link));
    }
}

} // namespace inkwarden::commands
