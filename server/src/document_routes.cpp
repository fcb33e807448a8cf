// Reading sessions: POST /api/pdf/{id}/open, GET /api/pdf/{id}/pages/{page},
// POST /api/pdf/{id}/seek.

#include "http_support.hpp"
#include "routes.hpp"

#include <array>
#include <charconv>

namespace devserver {
namespace {

// Serves documents as page images within a reading session. Opening checks the document, the
// device and the expiry, then has the registry start a session and answers its id and page count;
// a document delivered as a file gets no session. Page requests and seeks must name the session
// together with its device and document, which go to the registry as one SessionRef. The registry
// decides whether a page may be read or moved to, and only then does the renderer produce it.
constexpr std::array<double, 4> accepted_scales = {1.0, 1.5, 2.0, 3.0};

// What --garbage-page answers: a WebP file's header over bytes that are no
// picture, so that only decoding the image tells it from a page.
std::string garbage_page_bytes() {
    const std::string payload = "these bytes are not a picture of a page.";
    // Shifts write the lowest byte first whatever the host's byte order: 40 becomes 28 00 00 00.
    const auto le32 = [](std::size_t n) {
        return std::string{static_cast<char>(n & 0xff), static_cast<char>((n >> 8) & 0xff),
                           static_cast<char>((n >> 16) & 0xff), static_cast<char>((n >> 24) & 0xff)};
    };
    // The RIFF size counts what follows it: 4 for "WEBP", 8 for the chunk's name and size, and the
    // payload, so 40 payload bytes give 52. An odd payload length would also need a padding byte,
    // which RIFF requires.
    return "RIFF" + le32(4 + 8 + payload.size()) + "WEBP" + "VP8 " + le32(payload.size()) + payload;
}

// On success the pointer is never null: a malformed id gets uuid_param's refusal and an unknown
// one a 404.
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
    // Twelve digits at most reach 999999999999, which fits the 64-bit value, so the conversion
    // below cannot overflow or fail and its result needs no check.
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::unexpected(Refusal{400, "The page number is not a number"});
    }
    unsigned long long value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    // A plain cast would wrap 4294967297 round to page 1 and serve the wrong page; 0 stands for no
    // page at all.
    return value > 0xFFFFFFFFull ? 0u : static_cast<unsigned>(value);
}

std::expected<double, Refusal> scale_param(const std::optional<std::string>& text) {
    if (!text) return 1.0;
    double value = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    // from_chars stops at the first character it cannot use, so "2x" yields 2 without an error;
    // only the end test rejects it.
    if (ec == std::errc{} && end == text->data() + text->size()) {
        for (double accepted : accepted_scales) {
            // Exact comparison works because all four scales have exact binary forms; "1.50"
            // matches 1.5 as well. A new scale such as 1.1 would match too, since both sides round
            // alike.
            if (value == accepted) return value;
        }
    }
    return std::unexpected(Refusal{400, "\"scale\" must be 1, 1.5, 2 or 3"});
}

// Absent means false. Only the exact lower-case words pass, so "True", "1" and an empty value are
// refused.
std::expected<bool, Refusal> focus_param(const std::optional<std::string>& text) {
    if (!text || *text == "false") return false;
    if (*text == "true") return true;
    return std::unexpected(Refusal{400, "\"focus\" must be true or false"});
}

// `name` is the parameter as the client spells it, for the missing case; `what` is the wording for
// a malformed id.
std::expected<std::string, Refusal> required_uuid(const std::optional<std::string>& text, const char* name,
                                                  const char* what) {
    if (!text) return std::unexpected(Refusal{400, std::string("\"") + name + "\" is missing"});
    return uuid_param(*text, what);
}

} // namespace

void add_document_routes(httplib::Server& server, ServerContext& context) {
    server.Post(R"(/api/pdf/([^/]+)/open)",
                with_user(context, [&context](const httplib::Request& req, httplib::Response& res, const User& user) {
                    const auto document = document_param(context, req.matches[1].str());
                    if (!document) return send_refusal(res, document.error());
                    const auto body = json_object_body(req);
                    if (!body) return send_refusal(res, body.error());
                    const auto device_text = string_member(*body, "deviceId");
                    if (!device_text) return send_refusal(res, device_text.error());
                    const auto device = uuid_param(*device_text, "The device id");
                    if (!device) return send_refusal(res, device.error());

                    // The device is judged before expiry and delivery, so an unusable device gets
                    // the registry's refusal even for an expired document.
                    if (auto usable = context.registry.check_device(user, *device); !usable) {
                        return send_refusal(res, usable.error());
                    }
                    const Document& doc = **document;
                    if (doc.expired) return send_refusal(res, Refusal{403, "Your access to this document has ended"});
                    if (doc.delivery == Delivery::File) return send_json(res, 200, Json{{"delivery", "FILE"}});

                    // Counting comes before opening, so a document whose pages cannot be counted
                    // leaves no session behind.
                    const auto page_count = context.renderer.page_count(doc);
                    if (!page_count) return send_refusal(res, page_count.error());
                    const auto session = context.registry.open_session(user, *device, doc, *page_count);
                    if (!session) return send_refusal(res, session.error());
                    send_json(res, 200,
                              Json{{"delivery", "PAGES"},
                                   {"id", doc.id},
                                   {"title", doc.title},
                                   {"sessionId", session->id},
                                   {"pageCount", session->page_count},
                                   {"window", context.registry.window()},
                                   {"watermark", user.email + " · " + session->device_id.substr(0, 8)}});
                }));

    server.Get(R"(/api/pdf/([^/]+)/pages/([^/]+))",
               with_user(context, [&context](const httplib::Request& req, httplib::Response& res, const User& user) {
                   const auto document = document_param(context, req.matches[1].str());
                   if (!document) return send_refusal(res, document.error());
                   const auto page = page_number(req.matches[2].str());
                   if (!page) return send_refusal(res, page.error());

                   // Two kinds of failure are kept apart: query_param's own refusal is answered
                   // here, while an absent value passes as an empty optional for the checks below
                   // to refuse or replace with a default.
                   const auto device_text = query_param(req, "deviceId");
                   if (!device_text) return send_refusal(res, device_text.error());
                   const auto session_text = query_param(req, "sessionId");
                   if (!session_text) return send_refusal(res, session_text.error());
                   const auto scale_text = query_param(req, "scale");
                   if (!scale_text) return send_refusal(res, scale_text.error());
                   const auto focus_text = query_param(req, "focus");
                   if (!focus_text) return send_refusal(res, focus_text.error());

                   const auto device = required_uuid(*device_text, "deviceId", "The device id");
                   if (!device) return send_refusal(res, device.error());
                   const auto session = required_uuid(*session_text, "sessionId", "The session id");
                   if (!session) return send_refusal(res, session.error());
                   const auto scale = scale_param(*scale_text);
                   if (!scale) return send_refusal(res, scale.error());
                   const auto focus = focus_param(*focus_text);
                   if (!focus) return send_refusal(res, focus.error());

                   const SessionRef ref{*device, *session, (*document)->id};
                   // Admission comes before rendering, so a refused page costs no render.
                   if (auto admitted = context.registry.admit_page(user, ref, *page, *focus); !admitted) {
                       return send_refusal(res, admitted.error());
                   }
                   // Placed after admission, so the registry's rules apply to this page as to
                   // others, and before the renderer, so the scale is checked but changes nothing
                   // in the bytes.
                   if (context.options.garbage_page == *page) {
                       res.set_header("Cache-Control", "no-store");
                       return res.set_content(garbage_page_bytes(), "image/webp");
                   }
                   const auto bytes = context.renderer.page(**document, *page, *scale);
                   if (!bytes) return send_refusal(res, bytes.error());
                   // Tells the client and anything between not to keep a copy of the page.
                   res.set_header("Cache-Control", "no-store");
                   res.set_content(**bytes, "image/webp");
               }));

    server.Post(R"(/api/pdf/([^/]+)/seek)",
                with_user(context, [&context](const httplib::Request& req, httplib::Response& res, const User& user) {
                    const auto document = document_param(context, req.matches[1].str());
                    if (!document) return send_refusal(res, document.error());
                    const auto body = json_object_body(req);
                    if (!body) return send_refusal(res, body.error());
                    const auto device_text = string_member(*body, "deviceId");
                    if (!device_text) return send_refusal(res, device_text.error());
                    const auto session_text = string_member(*body, "sessionId");
                    if (!session_text) return send_refusal(res, session_text.error());
                    const auto page = unsigned_member(*body, "page");
                    if (!page) return send_refusal(res, page.error());
                    const auto device = uuid_param(*device_text, "The device id");
                    if (!device) return send_refusal(res, device.error());
                    const auto session = uuid_param(*session_text, "The session id");
                    if (!session) return send_refusal(res, session.error());

                    const SessionRef ref{*device, *session, (*document)->id};
                    // The page is not compared with the document's length here; whatever the
                    // registry refuses is passed on.
                    if (auto moved = context.registry.seek(user, ref, *page); !moved) {
                        return send_refusal(res, moved.error());
                    }
                    // Echoes the requested page; the registry's success value is not used.
                    send_json(res, 200, Json{{"page", *page}});
                }));
}

} // namespace devserver
