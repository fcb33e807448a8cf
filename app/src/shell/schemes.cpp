// The two custom schemes of the web view: "app" serves the embedded
// interface, "ipc" carries command calls whose answer is raw bytes.
#include "json/writer.hpp"
#include "platform/asset_table.hpp"
#include "platform/owned.hpp"
#include "shell/main_thread.hpp"
#include "shell/shell.hpp"

#include <libsoup/soup.h>

namespace inkwarden::shell {

using glib::GBytesPtr;

namespace {

// Counts the body's bytes: exactly 1048576 passes, one more is refused. read_body checks after
// each append, so its buffer can briefly exceed this by up to one 16 KiB chunk.
constexpr gsize max_call_body = 1024 * 1024;

// What a handler fills in and finish() sends. The body must be set even when there is nothing to
// say, since finish() takes its size and opens a stream on it.
struct Reply {
    int status = 200;
    std::string content_type;
    GBytesPtr body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// Common end of both schemes. The stream and the response hold their own references, so the reply
// may go out of scope on return while the engine is still reading the body.
void finish(WebKitURISchemeRequest* request, Reply reply) {
    const auto stream = glib::Object<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(reply.body.get()));
    const gsize size = g_bytes_get_size(reply.body.get());
    const auto response = glib::Object<WebKitURISchemeResponse>::adopt(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
    webkit_uri_scheme_response_set_status(response.get(), reply.status, nullptr);
    if (!reply.content_type.empty()) {
        webkit_uri_scheme_response_set_content_type(response.get(), reply.content_type.c_str());
    }
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // Set as a header as well, so the page's fetch sees it.
    if (!reply.content_type.empty()) soup_message_headers_replace(headers, "Content-Type", reply.content_type.c_str());
    for (const auto& [name, value] : reply.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers); // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

GBytesPtr text_bytes(const std::string& text) { return GBytesPtr(g_bytes_new(text.data(), text.size())); }

// Answers at once on the calling thread. A request from a view other than the shell's gets the
// same 404 as an unknown path, and so does one that comes after the window is gone and the shell's
// view is null.
void on_asset_request(WebKitURISchemeRequest* request, gpointer) {
    Reply reply;
    const auto asset = webkit_uri_scheme_request_get_web_view(request) == shell().view
                           ? assets::find_asset(assets::embedded_files(), webkit_uri_scheme_request_get_path(request))
                           : std::nullopt;
    if (!asset) {
        reply.status = 404;
        reply.content_type = "text/plain; charset=utf-8";
        reply.body = text_bytes("not found");
        finish(request, std::move(reply));
        return;
    }
    reply.content_type = asset->content_type;
    reply.body.reset(g_bytes_new(asset->body.data(), asset->body.size()));
    // Only assets that carry a policy send one; the nosniff header goes with each asset found, so
    // the content type set above is binding.
    if (asset->content_security_policy)
        reply.headers.emplace_back("Content-Security-Policy", *asset->content_security_policy);
    reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
    finish(request, std::move(reply));
}

std::vector<std::pair<std::string, std::string>> cors_headers() {
    return {{"Access-Control-Allow-Origin", page_origin},
            {"Access-Control-Allow-Methods", "POST"},
            {"Access-Control-Allow-Headers", "Content-Type"},
            {"Vary", "Origin"},
            {"Cache-Control", "no-store"}};
}

// Failures carry the CORS headers too, otherwise the page's fetch would see a network error
// instead of the message.
void answer_call(WebKitURISchemeRequest* request, commands::Answer answer) {
    Reply reply;
    reply.headers = cors_headers();
    switch (answer.kind) {
    case commands::Answer::Kind::Bytes:
        reply.content_type = "application/octet-stream";
        reply.body = page_bytes(std::move(answer.bytes));
        break;
    case commands::Answer::Kind::Json:
        reply.content_type = "application/json";
        reply.body = text_bytes(answer.text);
        break;
    case commands::Answer::Kind::Failure:
        reply.status = 400;
        reply.content_type = "application/json";
        // A failure's text is plain words, so it is turned into a JSON string here, whereas a Json
        // answer is sent as it stands.
        reply.body = text_bytes(json::string_literal(answer.text));
        break;
    }
    finish(request, std::move(reply));
}

bool origin_allowed(WebKitURISchemeRequest* request) {
    if (!is_own_page(webkit_uri_scheme_request_get_web_view(request))) return false;
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
    // Without an Origin header the view check above decides alone; a header that is present must
    // equal page_origin in full, not just begin with it.
    return origin == nullptr || std::string_view(origin) == page_origin;
}

// No body at all gives an empty string, which still reaches the dispatcher; nullopt means a read
// error or a body over the limit.
std::optional<std::string> read_body(WebKitURISchemeRequest* request) {
    const auto stream = glib::Object<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request));
    if (!stream) return std::string();
    std::string body;
    char buffer[16 * 1024];
    for (;;) {
        const gssize read = g_input_stream_read(stream.get(), buffer, sizeof buffer, nullptr, nullptr);
        if (read < 0) return std::nullopt;
        if (read == 0) return body;
        body.append(buffer, static_cast<std::size_t>(read));
        if (body.size() > max_call_body) return std::nullopt;
    }
}

void on_ipc_request(WebKitURISchemeRequest* request, gpointer) {
    if (!origin_allowed(request)) {
        Reply reply{403, "text/plain; charset=utf-8", text_bytes("forbidden"), {}};
        finish(request, std::move(reply));
        return;
    }
    const std::string method = webkit_uri_scheme_request_get_http_method(request);
    if (method == "OPTIONS") {
        finish(request, Reply{204, "", GBytesPtr(g_bytes_new(nullptr, 0)), cors_headers()});
        return;
    }
    // A wrong method, a failed read and an oversized body all end in nullopt and share one answer.
    const auto body = method == "POST" ? read_body(request) : std::nullopt;
    if (!body) {
        answer_call(request, commands::Answer::failure("commands are POST requests with a JSON body"));
        return;
    }
    std::string_view path = webkit_uri_scheme_request_get_path(request);
    // Drops one leading slash, so "/name" is dispatched as "name".
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);

    // Held for the answer and given back with it, on the main thread (see
    // the message handler).
    // The reference crosses the worker as a bare pointer, so that only the
    // main thread can drop it.
    auto* held = glib::Object<WebKitURISchemeRequest>::ref(request).release();
    // Each run adopts the same single reference, so a call must be answered exactly once: a second
    // answer would release the request twice.
    auto reply = [held](commands::Answer answer) {
        run_on_main([held, answer = std::move(answer)]() mutable {
            const auto owned = glib::Object<WebKitURISchemeRequest>::adopt(held);
            answer_call(owned.get(), std::move(answer));
        });
    };
    // A false result is taken to mean that the dispatcher has not used reply and will not, which
    // leaves the one answer to be given here.
    if (!commands::dispatch(*shell().commands, path, *body, reply)) {
        reply(commands::Answer::failure(commands::unknown_command_message(path)));
    }
}

} // namespace

GBytesPtr page_bytes(wipe::Bytes bytes) {
    auto* owned = new wipe::Bytes(std::move(bytes));
    // The GBytes points into the moved buffer, so the heap object must stay unchanged until the
    // free function deletes it. That function receives the container, not the data pointer.
    return GBytesPtr(g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer data) { delete static_cast<wipe::Bytes*>(data); }, owned));
}

void register_schemes(Shell& shell) {
    webkit_web_context_register_uri_scheme(shell.web_context, asset_scheme, on_asset_request, nullptr, nullptr);
    webkit_web_context_register_uri_scheme(shell.web_context, ipc_scheme, on_ipc_request, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(shell.web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, asset_scheme);
    webkit_security_manager_register_uri_scheme_as_secure(security, ipc_scheme);
    // Only the call scheme is fetched across origins, so it alone needs CORS; both are marked
    // secure so that neither counts as insecure content.
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, ipc_scheme);
}

} // namespace inkwarden::shell
