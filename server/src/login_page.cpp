// The browser sign-in page: GET /login?desktop=1&state=… shows the form,
// POST /login checks the password and sends the browser on to
// inkwarden://auth?token=…&state=… with the same state.

#include "http_support.hpp"
#include "ids.hpp"
#include "routes.hpp"
#include "text_codecs.hpp"

namespace devserver {
namespace {

// Placed inline in each page, since the Content-Security-Policy below lets no stylesheet be
// loaded.
constexpr std::string_view page_style =
    "body{font-family:'Noto Sans','Noto Naskh Arabic',sans-serif;background:#f4f1ea;color:#222;"
    "display:flex;justify-content:center;padding:48px 16px;margin:0}"
    "main{background:#fff;border-radius:12px;box-shadow:0 2px 12px #0002;padding:32px;"
    "width:100%;max-width:380px}"
    "h1{font-size:1.3rem;margin:0 0 20px}label{display:block;margin:14px 0 4px;font-size:.9rem}"
    "input{width:100%;box-sizing:border-box;padding:10px;border:1px solid #bbb;border-radius:6px;"
    "font-size:1rem}button{margin-top:22px;width:100%;padding:11px;border:0;border-radius:6px;"
    "background:#2f5d50;color:#fff;font-size:1rem;cursor:pointer}"
    ".error{background:#fde8e8;color:#8a1c1c;padding:10px;border-radius:6px}"
    ".hint{color:#666;font-size:.85rem;margin-top:18px}";

// Escapes the title but inserts the body as it is, so callers must pass every outside value in it
// through html_escape first.
Answer html_answer(int status, const std::string& title, const std::string& body) {
    Answer answer{status,
                  "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                  "<title>" +
                      html_escape(title) + "</title><style>" + std::string(page_style) + "</style></head><body><main>" +
                      body + "</main></body></html>\n",
                  "text/html; charset=utf-8",
                  {}};
    // The address of the sign-in page carries the state, which this keeps out of Referer headers.
    answer.headers.emplace("Referrer-Policy", "no-referrer");
    // Scripts, images and outside styles are all blocked, and only the inline style block is let
    // through. A script or picture added to these pages would need its own directive here. Form
    // posts still work, because form-action does not fall back to default-src.
    answer.headers.emplace("Content-Security-Policy",
                           "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'");
    return no_store(std::move(answer));
}

Answer bad_link() {
    return html_answer(400, "Sign-in link not valid",
                       "<h1>This sign-in link is not valid</h1><p>Start signing in from the Inkwarden app.</p>"
                       "<p lang=\"fa\" dir=\"rtl\">ورود را از برنامه\u200cی اینک\u200cواردن آغاز کنید.</p>");
}

// Serves both the first visit (200, empty e-mail) and the retry (401, e-mail kept). The state
// travels in a hidden field, so a retry continues the same sign-in. The password is not written
// back into the page.
Answer form(int status, const ServerContext& context, const std::string& state, const std::string& email, bool failed) {
    std::string body = "<h1>Sign in to Inkwarden · <span lang=\"fa\" dir=\"rtl\">ورود به اینک\u200cواردن</span></h1>";
    if (failed) {
        body +=
            "<p class=\"error\" role=\"alert\">Wrong e-mail or password · "
            "<span lang=\"fa\" dir=\"rtl\">ایمیل یا گذرواژه نادرست است</span></p>";
    }
    body +=
        "<form method=\"post\" action=\"/login\">"
        "<input type=\"hidden\" name=\"desktop\" value=\"1\">"
        "<input type=\"hidden\" name=\"state\" value=\"" +
        html_escape(state) +
        "\">"
        "<label for=\"email\">E-mail · <span lang=\"fa\">ایمیل</span></label>"
        "<input id=\"email\" type=\"email\" name=\"email\" autocomplete=\"username\" required "
        "autofocus value=\"" +
        html_escape(email) +
        "\">"
        "<label for=\"password\">Password · <span lang=\"fa\">گذرواژه</span></label>"
        "<input id=\"password\" type=\"password\" name=\"password\" "
        "autocomplete=\"current-password\" required>"
        "<button type=\"submit\">Sign in · ورود</button></form>";
    // With no users configured the demo user is the one that can sign in, so its details are shown
    // only then.
    if (context.options.users.empty()) {
        body += "<p class=\"hint\">Demo account: " + html_escape(std::string(demo_email)) + " / " +
                html_escape(std::string(demo_password)) + "</p>";
    }
    return html_answer(status, "Sign in · Inkwarden", body);
}

} // namespace

void add_login_page_routes(httplib::Server& server, ServerContext& context) {
    server.Get("/login", rate_limited(context, [](ServerContext& context, const httplib::Request& req) {
                   const auto desktop = query_param(req, "desktop");
                   const auto state = query_param(req, "state");
                   // Each parameter has two layers: the outer one fails when it is repeated, the
                   // inner one is empty when it is absent. An absent "desktop" compares unequal to
                   // "1" and is refused too. The order matters, as **state may be read only after
                   // both layers are known to hold a value.
                   if (!desktop || !state || *desktop != "1" || !*state || !is_base64url_43(**state)) {
                       return Outcome(bad_link());
                   }
                   return Outcome(form(200, context, **state, "", false));
               }));

    server.Post("/login", rate_limited(context, [](ServerContext& context, const httplib::Request& req) -> Outcome {
                    const auto fields = parse_form(req.body);
                    if (!fields) return bad_link();
                    // A missing field reads as empty text. For "desktop" and "state" that ends in
                    // the bad link page; an empty e-mail or password goes on to check_password.
                    const auto field = [&](const char* name) -> std::string {
                        const auto it = fields->find(name);
                        return it == fields->end() ? std::string() : it->second;
                    };
                    const std::string state = field("state");
                    // The hidden fields come back from the browser and may have been changed, so
                    // they are checked again as in GET. This has to precede the link and the
                    // Location header below, which take the state unencoded.
                    if (field("desktop") != "1" || !is_base64url_43(state)) return bad_link();

                    const std::string email = field("email");
                    const auto user = check_password(context.registry.users(), email, field("password"));
                    // One message covers each way check_password can fail, so the page does not
                    // tell which of the two fields was wrong.
                    if (!user) return form(401, context, state, email, true);
                    const auto token = context.registry.issue_token(*user);
                    if (!token) return std::unexpected(Refusal{500, "The server cannot make a token"});

                    // Token and state are Base64url, so the link needs no further encoding.
                    const std::string link = "inkwarden://auth?token=" + *token + "&state=" + state;
                    // The body is the fallback for a browser that does not follow the redirect to
                    // the app's own scheme. html_answer also marks it no-store, which matters here
                    // because the link holds the token.
                    Answer answer = html_answer(302, "Signed in",
                                                "<h1>Signed in</h1><p>Returning to Inkwarden… If nothing happens, "
                                                "<a href=\"" +
                                                    html_escape(link) + "\">open Inkwarden</a>.</p>");
                    answer.headers.emplace("Location", link);
                    return answer;
                }));
}

} // namespace devserver
