// One handle, one connection: after the first request every request goes out
// on the warm connection, which is the least the protocol can cost. A request
// asked fresh goes out on a new connection instead, its TLS session resumed,
// as a request that may not be sent twice must. The
// transfer runs on a worker thread so the window keeps drawing meanwhile;
// requests are served one at a time, as a single connection would.
#include "net_floor.hpp"

#include "platform/owned.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <utility>

namespace inkwarden::bench {

namespace {

// One set of connection state for the process. net_floor_init fills it, and perform then uses it
// on worker threads.
struct Floor {
    // Held for a whole transfer, because an easy handle must not be used by two threads at once.
    std::mutex lock;
    CURL* handle = nullptr;
    // libcurl keeps only a pointer to this list, so it has to live as long as the handle uses it.
    curl_slist* headers = nullptr;
    std::string base;
};
Floor floor_state;

// Carries one request to the worker and its answer back. The GTask owns it from on_net_request
// until finish has run.
struct Job {
    std::string method, path, body;
    bool fresh = false;
    long status = 0;
    // Stays in place when the server sends no Content-Type.
    std::string type = "application/octet-stream";
    std::string answer;
    // Empty means the transfer completed. An HTTP error such as 404 is no failure here: it reaches
    // the page through status and answer.
    std::string failure;
};

// libcurl may deliver a body in several pieces, hence the append. Returning anything but the full
// byte count would abort the transfer.
std::size_t keep(char* data, std::size_t size, std::size_t count, void* sink) {
    static_cast<std::string*>(sink)->append(data, size * count);
    return size * count;
}

// Options stick to the handle between requests, so whatever differs from job to job is set again
// each time. Any method other than POST goes out as a GET.
void perform(Job& job) {
    std::lock_guard hold(floor_state.lock);
    CURL* handle = floor_state.handle;
    const std::string url = floor_state.base + job.path;
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &job.answer);
    if (job.method == "POST") {
        // The body is not copied by libcurl. It stays valid because the job outlives the blocking
        // perform call.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, job.body.c_str());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(job.body.size()));
    } else {
        // Also switches the handle back after an earlier POST.
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(handle, CURLOPT_FRESH_CONNECT, job.fresh ? 1L : 0L);
    const CURLcode code = curl_easy_perform(handle);
    if (code != CURLE_OK) {
        job.failure = curl_easy_strerror(code);
        return;
    }
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &job.status);
    const char* type = nullptr;
    curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &type);
    // The string belongs to the handle, so it is copied while the lock is still held.
    if (type) job.type = type;
}

// The task reports TRUE even when the transfer failed; finish tells the cases apart by
// job.failure.
void run_job(GTask* task, gpointer, gpointer data, GCancellable*) {
    perform(*static_cast<Job*>(data));
    g_task_return_boolean(task, TRUE);
}

void finish(GObject* source, GAsyncResult* result, gpointer) {
    auto* request = WEBKIT_URI_SCHEME_REQUEST(source);
    auto* job = static_cast<Job*>(g_task_get_task_data(G_TASK(result)));
    if (!job->failure.empty()) {
        glib::GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, job->failure.c_str()));
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
    }
    // g_bytes_new copies the answer, so the stream can still be read after the task has freed the
    // job.
    glib::GBytesPtr bytes(g_bytes_new(job->answer.data(), job->answer.size()));
    const auto stream = glib::Object<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    const auto response = glib::Object<WebKitURISchemeResponse>::adopt(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(job->answer.size())));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(job->status), nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), job->type.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

} // namespace

// Must run before the first request is served, since perform uses the handle without checking it.
void net_floor_init(std::string base, std::string ca_file, std::string token) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    floor_state.base = std::move(base);
    floor_state.handle = curl_easy_init();
    floor_state.headers = curl_slist_append(nullptr, ("Authorization: Bearer " + token).c_str());
    floor_state.headers = curl_slist_append(floor_state.headers, "Content-Type: application/json");
    CURL* handle = floor_state.handle;
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, floor_state.headers);
    curl_easy_setopt(handle, CURLOPT_CAINFO, ca_file.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, keep);
    curl_easy_setopt(handle, CURLOPT_TCP_NODELAY, 1L);
}

void on_net_request(WebKitURISchemeRequest* request, gpointer) {
    auto job = std::make_unique<Job>();
    glib::GErrorPtr error;
    GError* raw = nullptr;
    // The query stays percent-encoded until it is split at "&", so an escaped "&" inside a value
    // survives: p=%2Fa%3Fx%3D1%26y%3D2 becomes /a?x=1&y=2.
    GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED_QUERY, &raw);
    error.reset(raw);
    GHashTable* params = nullptr;
    if (uri && g_uri_get_query(uri)) {
        params = g_uri_parse_params(g_uri_get_query(uri), -1, "&", G_URI_PARAMS_NONE, &raw);
        error.reset(raw);
    }
    if (uri) g_uri_unref(uri);
    glib::GHashTablePtr table(params);
    const auto param = [&](const char* name) {
        const auto* value = table ? static_cast<const char*>(g_hash_table_lookup(table.get(), name)) : nullptr;
        return std::string(value ? value : "");
    };
    job->method = param("m");
    job->path = param("p");
    job->body = param("b");
    job->fresh = param("f") == "1";
    // A URI that fails to parse, or has no query, also ends here, as every parameter then reads as
    // empty.
    if (job->path.empty()) {
        glib::GErrorPtr bad(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_INVALID_ARGUMENT, "net: needs p=PATH"));
        webkit_uri_scheme_request_finish_error(request, bad.get());
        return;
    }
    // The task holds a reference to the request, which keeps it alive until finish answers it.
    GTask* task = g_task_new(request, nullptr, finish, nullptr);
    g_task_set_task_data(task, job.release(), [](gpointer data) { delete static_cast<Job*>(data); });
    g_task_run_in_thread(task, run_job);
    // Drops only the local reference; the running task keeps its own until finish has been called.
    g_object_unref(task);
}

} // namespace inkwarden::bench
