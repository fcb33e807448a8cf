// Reading sessions: POST /api/pdf/{id}/open, GET /api/pdf/{id}/pages/{page},
// POST /api/pdf/{id}/seek.

#include "http_support.hpp"
#include "routes.hpp"

#include <array>
#include <charconv>

namespace devserver {
namespace {

// Each of these is exact in binary floating point, which is why scale_param may compare with ==.
constexpr std::array<double, 4> accepted_scales = {1.0, 1.5, 2.0, 3.0};

// What --garbage-page answers: a WebP file's header over bytes that are no
// picture, so that only decoding the image tells it from a page.
std::string garbage_page_bytes() {
    const std::string payload = "these bytes are not a picture of a page.";
    const auto le32 = [](std::size_t n) {
        // Least significant byte first, as RIFF wants its sizes: 52 becomes 34 00 00 00 in hex.
        return std::string{static_cast<char>(n & 0xff), static_cast<char>((n >> 8) & 0xff),
                           static_cast<char>((n >> 16) & 0xff), static_cast<char>((n >> 24) & 0xff)};
    };
    // The RIFF size leaves out its own first 8 bytes: 4 for "WEBP", 8 for the chunk header and 40
    // for the payload make 52, in a file of 60 bytes. The payload's length is even; an odd one
    // would need a padding byte.
    return "RIFF" + le32(4 + 8 + payload.size()) + "WEBP" + "VP8 " + le32(payload.size()) + payload;
}

// The pointer refers into context.library and owns nothing, so it holds only while the library
// stays unchanged. A malformed id is a 400, a well-formed but unknown one a 404.
std::expected<const Document*, Refusal> document_param(const ServerContext& context, std::string_view text) {
    const auto id = uuid_param(text, "The document id");
    if (!id) return std::unexpected(id.error());
    const Document* document = find_document(context.library, *id);
    if (document == nullptr) return std::unexpected(Refusal{404, "No such document"});
    return document;
}

// A page number in the path: digits only. Numbers beyond any document (or 0)
// stay in range of the type and are answered "No such page" later.
std::expected<unsigned, Refusal> page_number(std::string_view text) {
    // Twelve digits always fit in unsigned long long, so the from_chars below cannot overflow and
    // its result needs no check.
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::unexpected(Refusal{400, "The page number is not a number"});
    }
    unsigned long long value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    // A plain cast would wrap: 4294967297 would become 1 and name a real page. Such numbers become
    // 0 instead.
    return value > 0xFFFFFFFFull ? 0u : static_cast<unsigned>(value);
}

std::expected<double, Refusal> scale_param(const std::optional<std::string>& text) {
    if (!text) return 1.0;
    double value = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The whole text must be consumed, so "2x" is refused though it starts with a number. The
    // comparison is by value, so "1.50" passes as 1.5.
    if (ec == std::errc{} && end == text->data() + text->size()) {
        for (double accepted : accepted_scales) {
            if (value == accepted) return value;
        }
    }
    return std::unexpected(Refusal{400, "\"scale\" must be 1, 1.5, 2 or 3"});
}

std::expected<bool, Refusal> focus_param(const std::optional<std::string>& text) {
    if (!text || *text == "false") return false;
    if (*text == "true") return true;
    return std::unexpected(Refusal{400, "\"focus\" must be true or false"});
}

// Tells an absent parameter from a malformed one, so that each gets its own message; `name` goes
// into the first and `what` into the second.
std::expected<std::string, Refusal> required_uuid(const std::optional<std::string>& text, const char* name,
                                                  const char* what) {
    if (!text) return std::unexpected(Refusal{400, std::string("\"") + name + "\" is missing"});
    return uuid_param(*text, what);
}

// What opening and seeking begin with: the document in the path, the JSON
// body and its device id as given.
struct SessionRequest {
    // Borrowed from the library, not owned by the request.
    const Document* document;
    Json body;
    // Not yet checked as a UUID: seek first reads its other members, so a missing or mistyped
    // member is reported before a malformed id.
    std::string device_text;
};

std::expected<SessionRequest, Refusal> session_request(const ServerContext& context, const httplib::Request& req) {
    const Document* document = TRY(document_param(context, req.matches[1].str()));
    Json body = TRY(json_object_body(req));
    std::string device_text = TRY(string_member(body, "deviceId"));
    return SessionRequest{document, std::move(body), std::move(device_text)};
}

Outcome open_document(ServerContext& context, const httplib::Request& req, const User& user) {
    const SessionRequest request = TRY(session_request(context, req));
    const std::string device = TRY(uuid_param(request.device_text, "The device id"));
    // The device is checked before anything about the document is answered, so its refusal takes
    // precedence over the one for expiry.
    TRY(context.registry.check_device(user, device));
    const Document& doc = *request.document;
    if (doc.expired) return std::unexpected(Refusal{403, "Your access to this document has ended"});
    // A document delivered as a file gets no session and no page count; the answer ends here.
    if (doc.delivery == Delivery::File) return json_answer(200, Json{{"delivery", "FILE"}});

    // Counted before the session is opened, so a document whose pages cannot be counted leaves no
    // session behind.
    const unsigned page_count = TRY(context.renderer.page_count(doc));
    const auto session = TRY(context.registry.open_session(user, device, doc, page_count));
    return json_answer(200, Json{{"delivery", "PAGES"},
                                 {"id", doc.id},
                                 {"title", doc.title},
                                 {"sessionId", session.id},
                                 {"pageCount", session.page_count},
                                 {"window", context.registry.window()},
                                 {"watermark", user.email + " · " + session.device_id.substr(0, 8)}});
}

Outcome page_image(ServerContext& context, const httplib::Request& req, const User& user) {
    const Document* document = TRY(document_param(context, req.matches[1].str()));
    const unsigned page = TRY(page_number(req.matches[2].str()));

    // All four parameters are fetched before any is interpreted, so one given twice is refused
    // ahead of any complaint about a value.
    const auto device_text = TRY(query_param(req, "deviceId"));
    const auto session_text = TRY(query_param(req, "sessionId"));
    const auto scale_text = TRY(query_param(req, "scale"));
    const auto focus_text = TRY(query_param(req, "focus"));

    const std::string device = TRY(required_uuid(device_text, "deviceId", "The device id"));
    const std::string session = TRY(required_uuid(session_text, "sessionId", "The session id"));
    const double scale = TRY(scale_param(scale_text));
    const bool focus = TRY(focus_param(focus_text));

    const SessionRef ref{device, session, document->id};
    // Admission comes before rendering, so a refused request costs no rendering work.
    TRY(context.registry.admit_page(user, ref, page, focus));
    // Placed after admit_page, so the garbage page is subject to the same session checks as a real
    // one.
    if (context.options.garbage_page == page) return no_store(Answer{200, garbage_page_bytes(), "image/webp", {}});
    const auto bytes = TRY(context.renderer.page(*document, page, scale));
    return no_store(Answer{200, *bytes, "image/webp", {}});
}

Outcome seek(ServerContext& context, const httplib::Request& req, const User& user) {
    const SessionRequest request = TRY(session_request(context, req));
    const std::string session_text = TRY(string_member(request.body, "sessionId"));
    // This accepts 0 and numbers past the last page; no page count is compared here, and the
    // number goes to the registry as given.
    const unsigned page = TRY(unsigned_member(request.body, "page"));
    const std::string device = TRY(uuid_param(request.device_text, "The device id"));
    const std::string session = TRY(uuid_param(session_text, "The session id"));

    const SessionRef ref{device, session, request.document->id};
    TRY(context.registry.seek(user, ref, page));
    return json_answer(200, Json{{"page", page}});
}

} // namespace

// Each ([^/]+) captures a single path segment. The handlers read them by position: matches[1] is
// the document id and matches[2] the page, so a new group in front would shift both.
void add_document_routes(httplib::Server& server, ServerContext& context) {
    server.Post(R"(/api/pdf/([^/]+)/open)", with_user(context, open_document));
    server.Get(R"(/api/pdf/([^/]+)/pages/([^/]+))", with_user(context, page_image));
    server.Post(R"(/api/pdf/([^/]+)/seek)", with_user(context, seek));
}

} // namespace devserver
