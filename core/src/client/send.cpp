#include "client/send.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>
#include <optional>
#include <string_view>

#include <curl/curl.h>
#include <curl/header.h>
#include <openssl/ssl.h>

#include "base/owned.hpp"
#include "client/easy_handle_pool.hpp"
#include "client/library_init.hpp"
#include "client/proxy_environment.hpp"
#include "client/refusal_message.hpp"
#include "client/root_certificates.hpp"
#include "client/root_store.hpp"
#include "client/transfer.hpp"

namespace inkwarden::client {
namespace {

using Slist = Owned<curl_slist, curl_slist_free_all>;

// What the body callback collects during one transfer.
struct Received {
    CURL* curl = nullptr;
    bool started = false; // the first piece of the body has arrived
    std::uint16_t status = 0;
    wipe::Bytes body;
    std::size_t max_body = max_body_size; // of a success
    bool body_failed = false;             // over body_limit or out of memory
    bool over_limit = false;              // over body_limit
};

bool is_success(std::uint16_t status) { return status >= 200 && status <= 299; }

// The body's limit follows the answer's status: a refusal gets the smaller
// one, decided before any of its body is taken in.
std::size_t body_limit(const Received& received) {
    if (!is_success(received.status)) return std::min(received.max_body, max_refusal_size);
    return received.max_body;
}

// The body's storage is made ready for a length the answer announces, so a
// page arrives without the body being copied (and wiped) as it grows; a
// larger announcement than this still grows a piece at a time, so a false
// one reserves no more.
constexpr std::size_t max_announced_reserve = std::size_t{16} << 20;

// Before the first piece of a body: the final answer's status and length are
// known by then (interim 1xx answers carry no body). False when the announced
// length already passes the limit: the body is then not read at all.
bool start_body(Received& received) {
    received.started = true;
    long code = 0;
    curl_easy_getinfo(received.curl, CURLINFO_RESPONSE_CODE, &code);
    received.status = static_cast<std::uint16_t>(std::clamp(code, 0L, 999L));
    curl_off_t length = -1;
    curl_easy_getinfo(received.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length > 0 && static_cast<std::uint64_t>(length) > body_limit(received)) return false;
    if (length > 0)
        received.body.reserve(
            std::min({static_cast<std::size_t>(length), body_limit(received), max_announced_reserve}));
    return true;
}

// The final answer's header fields in the order received, as libcurl parsed
// them: no interim answer's, no trailer, no proxy's answer to CONNECT.
std::vector<Header> final_headers(CURL* curl) {
    std::vector<Header> headers;
    for (curl_header* h = curl_easy_nextheader(curl, CURLH_HEADER, -1, nullptr); h != nullptr;
         h = curl_easy_nextheader(curl, CURLH_HEADER, -1, h))
        headers.push_back({h->name, h->value});
    return headers;
}

// No exception escapes into libcurl.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) noexcept {
    auto& received = *static_cast<Received*>(user);
    const std::size_t length = size * count;
    if (!received.started) {
        try {
            if (!start_body(received)) {
                received.body_failed = true;
                received.over_limit = true;
                return 0;
            }
        } catch (...) {
            received.body_failed = true;
            return 0;
        }
    }
    if (length > body_limit(received) - received.body.size()) {
        received.body_failed = true;
        received.over_limit = true;
        return 0;
    }
    try {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
        received.body.insert(received.body.end(), bytes, bytes + length);
    } catch (...) {
        received.body_failed = true;
        return 0;
    }
    return length;
}

// Every TLS connection trusts the built-in roots alone, and has OpenSSL
// zero what it decrypted as soon as libcurl has taken it: otherwise the last
// record of a page stays readable in the connection's buffer for as long as
// the connection is kept open.
CURLcode prepare_tls(CURL* curl, void* ssl_ctx, void* user) noexcept {
    SSL_CTX_set_options(static_cast<SSL_CTX*>(ssl_ctx), SSL_OP_CLEANSE_PLAINTEXT);
    return use_root_store(curl, ssl_ctx, user);
}

// Field values may not hold line breaks or other control characters; a token
// with one would split the request's header section.
bool valid_field_value(std::string_view value) {
    return std::ranges::none_of(value, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7F;
    });
}

bool append(Slist& list, const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (!grown) return false;
    (void)list.release(); // curl_slist_append returned the same head, now longer
    list.reset(grown);
    return true;
}

std::optional<Slist> header_list(const Request& request) {
    Slist list;
    bool ok = append(list, "Accept: */*");
    if (request.token) {
        if (!valid_field_value(*request.token)) return std::nullopt;
        ok = ok && append(list, "Authorization: Bearer " + *request.token);
    }
    for (const auto& header : request.headers) {
        if (!valid_field_value(header.name) || !valid_field_value(header.value)) return std::nullopt;
        ok = ok && append(list, header.name + ": " + header.value);
    }
    // libcurl would add its own "Content-Type: application/x-www-form-urlencoded"
    // to a POST and "Expect: 100-continue" to a large body.
    if (request.method == Method::Post && !header_value(request, "Content-Type"))
        ok = ok && append(list, "Content-Type:");
    ok = ok && append(list, "Expect:");
    if (!ok) return std::nullopt;
    return list;
}

bool configure(CURL* curl, const Request& request, const std::string& address, const Slist& headers,
               const ProxySettings& proxy, const SendOptions& options, Received& received) {
    const std::string_view roots = root_certificates();
    curl_blob blob{const_cast<char*>(roots.data()), roots.size(), CURL_BLOB_NOCOPY};
    bool ok = true;
    const auto set = [&](CURLoption option, auto value) {
        ok = ok && curl_easy_setopt(curl, option, value) == CURLE_OK;
    };

    set(CURLOPT_URL, address.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_NOSIGNAL, 1L);
    // Ending a transfer (at the time limit, or abandoned at the end of the
    // process) leaves a name lookup still running to finish on its own,
    // instead of waiting for it: a lookup can hang for minutes.
    set(CURLOPT_QUICK_EXIT, 1L);
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long long>(1, options.time_limit.count())));
    set(CURLOPT_USERAGENT, user_agent);
    set(CURLOPT_HTTPHEADER, headers.get());

    // Only the built-in roots: with no CA file or directory libcurl loads no
    // store of its own, and the callback installs the parsed built-in one.
    set(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
    set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    set(CURLOPT_SSL_CTX_FUNCTION, &prepare_tls);
    // A TLS proxy (rare) gets the same roots the plain way.
    set(CURLOPT_PROXY_CAINFO_BLOB, &blob);
    set(CURLOPT_PROXY_CAINFO, static_cast<const char*>(nullptr));
    set(CURLOPT_PROXY_CAPATH, static_cast<const char*>(nullptr));
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    // TLS sessions and DNS answers of every request: a new connection
    // resumes the session of an earlier one. Without the share a request
    // still works, at the price of a full handshake.
    if (!options.resume_tls_sessions) {
        set(CURLOPT_SSL_SESSIONID_CACHE, 0L);
    } else if (CURLSH* share = shared_caches()) {
        set(CURLOPT_SHARE, share);
    }

    // An empty proxy means a direct connection, whatever libcurl would read
    // from the environment itself.
    set(CURLOPT_PROXY, proxy.proxy.c_str());
    set(CURLOPT_NOPROXY, proxy.no_proxy.c_str());
    // A proxy's answer to CONNECT is not the server's answer.
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);

    // See "Which requests may go out twice" in send.hpp.
    if (!request.repeatable) set(CURLOPT_FRESH_CONNECT, 1L);
    if (request.method == Method::Post) {
        const std::string_view body = request.body ? std::string_view(*request.body) : std::string_view();
        set(CURLOPT_POST, 1L);
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        // Never null: a null field would make libcurl read the body from stdin.
        set(CURLOPT_POSTFIELDS, body.empty() ? "" : body.data());
    } else {
        set(CURLOPT_HTTPGET, 1L);
    }

    set(CURLOPT_WRITEFUNCTION, &on_body);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&received));
    return ok;
}

} // namespace

std::expected<Answer, ApiError> send(const Request& request, const SendOptions& options) {
    // Before the first libcurl call: what libcurl allocates before it would
    // later be freed with the other functions.
    init_transport_libraries();
    if (!request.url || (request.url->scheme != "http" && request.url->scheme != "https"))
        return std::unexpected(unreachable());
    const std::string address = url::href(*request.url);
    const auto headers = header_list(request);
    if (!headers) return std::unexpected(unreachable());

    EasyHandleLease curl;
    if (!curl) return std::unexpected(unreachable());
    Received received;
    received.curl = curl.get();
    received.max_body = std::min(options.max_body, max_body_size);
    if (!configure(curl.get(), request, address, *headers, proxy_settings(request.url->scheme), options, received))
        return std::unexpected(unreachable());

    const CURLcode result = perform(curl.multi(), curl.get());
    // The last status line libcurl read, 0 for none.
    long code = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &code);
    // A failure before a final status line arrived: no answer at all.
    if (code <= 0 || code > 999 || (result != CURLE_OK && code < 200)) return std::unexpected(unreachable());

    const bool complete = result == CURLE_OK && !received.body_failed;
    if (!complete) received.body.clear();
    const auto status = static_cast<std::uint16_t>(code);
    if (is_success(status))
        return Answer{status, final_headers(curl.get()), std::move(received.body), complete, received.over_limit};
    return std::unexpected(server_error(status, refusal_message(wipe::as_text(received.body))));
}

} // namespace inkwarden::client
