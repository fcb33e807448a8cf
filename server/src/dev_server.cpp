#include "dev_server.hpp"

#include "demo_library.hpp"
#include "http_support.hpp"
#include "ids.hpp"
#include "routes.hpp"

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>

namespace devserver {
namespace {

constexpr std::size_t max_body_bytes = 1u << 20;

// The logger runs on the thread that handled the request, after the answer
// went out; the pre-routing hook on the same thread notes when it began.
thread_local std::optional<std::chrono::steady_clock::time_point> request_started;

// Keeps the log on one line whatever the (decoded) path holds.
std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        out.push_back(u < 0x20 || u == 0x7f ? '?' : c);
    }
    return out;
}

std::string reason_text(int status) {
    switch (status) {
    case 400: return "Bad request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not found";
    case 405: return "Method not allowed";
    case 413: return "Request body too large";
    case 414: return "Request address too long";
    case 429: return std::string(too_many_requests);
    default: return status >= 500 ? "Server error" : "Request failed";
    }
}

// Runs each accepted connection after `setup`: a server `latency` away costs
// a new connection a round trip for TCP and, with TLS, one more for the
// handshake before its first request is read. The wait before each answer
// is in the pre-routing handler.
class DistantConnections : public httplib::TaskQueue {
public:
    explicit DistantConnections(std::chrono::milliseconds setup) : setup_(setup) {}
    void enqueue(std::function<void()> serve) override {
        pool_.enqueue([setup = setup_, serve = std::move(serve)] {
            std::this_thread::sleep_for(setup);
            serve();
        });
    }
    void shutdown() override { pool_.shutdown(); }

private:
    std::chrono::milliseconds setup_;
    httplib::ThreadPool pool_{CPPHTTPLIB_THREAD_POOL_COUNT};
};

} // namespace

namespace {

// The file of the library's first document that can be read page by page.
std::filesystem::path first_streamed_file(const Library& library) {
    for (const auto& doc : library) {
        if (doc.delivery == Delivery::Pages && !doc.expired) return doc.pdf;
    }
    return {};
}

// A document whose texts no layout can take in whole: one unbroken word as
// its title, and a description of long words and longer runs. It reads the
// first PAGES document's file.
Document extreme_document(const Library& library) {
    Document doc;
    doc.id = "ffffffff-ffff-4fff-bfff-ffffffffffff";
    doc.title = std::string(100000, 'W');
    std::string description;
    for (int i = 0; i < 2000; ++i) description += "Pneumonoultramicroscopic ";
    description.append(200000, 'D');
    doc.description = std::move(description);
    doc.pdf = first_streamed_file(library);
    return doc;
}

// Numbered documents after the library's own up to `size` in all, each
// reading the first PAGES document's file.
void fill_library(Library& library, std::size_t size) {
    const auto pdf = first_streamed_file(library);
    for (std::size_t number = library.size() + 1; number <= size; ++number) {
        const std::string name = "Document " + std::to_string(number);
        library.push_back(
            Document{.id = name_uuid("inkwarden-devserver/numbered/" + std::to_string(number)),
                     .title = name,
                     .description = "Numbered to fill a long library; it reads the first document's pages.",
                     .delivery = Delivery::Pages,
                     .allow_offline = false,
                     .expired = false,
                     .expires_at = std::nullopt,
                     .pdf = pdf});
    }
}

} // namespace

std::expected<Library, std::string> load_library(const Options& options, std::chrono::system_clock::time_point now) {
    auto library = options.docs_dir ? scan_pdf_folder(*options.docs_dir) : prepare_demo_library(options.data_dir, now);
    if (library && options.extreme_library) library->insert(library->begin(), extreme_document(*library));
    if (library && options.big_library) fill_library(*library, *options.big_library);
    return library;
}

std::expected<std::unique_ptr<DevServer>, std::string> DevServer::create(const Options& options, Library library,
                                                                         LogSink log) {
    std::unique_ptr<httplib::Server> server;
    const std::chrono::milliseconds latency{options.latency_ms};
    if (!options.tls_cert.empty()) {
        auto tls = std::make_unique<httplib::SSLServer>(options.tls_cert.c_str(), options.tls_key.c_str());
        if (!tls->is_valid()) {
            return std::unexpected("cannot load the TLS certificate " + options.tls_cert.string() + " and key " +
                                   options.tls_key.string());
        }
        server = std::move(tls);
    } else {
        server = std::make_unique<httplib::Server>();
    }
    if (latency.count() > 0) {
        const auto setup = latency * (options.tls_cert.empty() ? 1 : 2);
        server->new_task_queue = [setup] { return new DistantConnections(setup); };
    }
    std::unique_ptr<DevServer> dev(new DevServer(options, std::move(library), std::move(log), std::move(server)));
    dev->install_routes();
    return dev;
}

DevServer::DevServer(const Options& options, Library library, LogSink log, std::unique_ptr<httplib::Server> server)
    : context_(options, std::move(library), std::move(log)),
      server_(std::move(server)),
      link_(options.rate_kbit ? std::make_unique<SharedLink>(options.rate_kbit) : nullptr) {}

DevServer::~DevServer() { stop(); }

void DevServer::install_routes() {
    httplib::Server& s = *server_;
    s.set_payload_max_length(max_body_bytes);
    // Headers and body go out in separate writes; with Nagle on, the body's
    // last segment can wait for the client's delayed ACK (about 40 ms).
    s.set_tcp_nodelay(true);
    // A reader fetches pages for as long as a document is open: keep its
    // connection (and TLS session) instead of closing it after a few requests.
    s.set_keep_alive_max_count(100000);
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        request_started = std::chrono::steady_clock::now();
        // The round trip of the request and its answer.
        std::this_thread::sleep_for(std::chrono::milliseconds(context_.options.latency_ms));
        stall_if_asked(req);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    if (link_) {
        s.set_post_routing_handler([this](const httplib::Request&, httplib::Response& res) {
            // The status line and headers go over the link too.
            std::size_t bytes = res.body.size() + 64;
            for (const auto& [name, value] : res.headers) bytes += name.size() + value.size() + 4;
            std::this_thread::sleep_until(link_->send(bytes, SharedLink::Clock::now()));
        });
    }
    s.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        if (!context_.log) return;
        double ms = 0;
        if (request_started) {
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - *request_started).count();
            request_started.reset();
        }
        char elapsed[32];
        std::snprintf(elapsed, sizeof elapsed, "%.1fms", ms);
        // The path only: query strings carry session ids and login states, and
        // tokens travel in headers, which are never logged.
        std::string line = req.method + " " + printable(req.path) + " " + std::to_string(res.status) + " " + elapsed;
        // The one query value worth seeing: the scale a page was rendered at.
        if (req.has_param("scale")) line += " scale=" + printable(req.get_param_value("scale"));
        context_.log(line);
    });
    s.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        if (req.path.starts_with("/api/") || req.path.starts_with("/admin/")) {
            send_refusal(res, Refusal{res.status, reason_text(res.status)});
        } else {
            res.set_content(reason_text(res.status) + "\n", "text/plain; charset=utf-8");
        }
        return httplib::Server::HandlerResponse::Handled;
    }));
    s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        send_refusal(res, Refusal{500, "Server error"});
    });

    add_auth_routes(s, context_);
    add_login_page_routes(s, context_);
    add_device_routes(s, context_);
    add_library_routes(s, context_);
    add_document_routes(s, context_);
    add_admin_routes(s, context_);
}

std::expected<int, std::string> DevServer::bind() {
    const std::string& host = context_.options.host;
    if (context_.options.port == 0) {
        port_ = server_->bind_to_any_port(host);
        if (port_ <= 0) return std::unexpected("cannot listen on " + host);
    } else {
        if (!server_->bind_to_port(host, context_.options.port)) {
            return std::unexpected("cannot listen on " + host + " port " + std::to_string(context_.options.port));
        }
        port_ = context_.options.port;
    }
    return port_;
}

void DevServer::stall_if_asked(const httplib::Request& req) {
    const auto& page = context_.options.stall_page;
    if (!page || req.method != "GET" || !req.path.starts_with("/api/pdf/") ||
        !req.path.ends_with("/pages/" + std::to_string(*page))) {
        return;
    }
    std::unique_lock lock(stall_mutex_);
    stall_released_.wait(lock, [this] { return stop_requested_.load(); });
}

bool DevServer::run() {
    run_started_ = true;
    if (stop_requested_) {
        run_finished_ = true;
        return true;
    }
    const bool ok = server_->listen_after_bind();
    run_finished_ = true;
    return ok;
}

void DevServer::stop() {
    {
        std::lock_guard lock(stall_mutex_);
        stop_requested_ = true;
    }
    stall_released_.notify_all();
    // run() has begun but its loop may not be listening yet: wait for it, or
    // the stop would be lost.
    while (run_started_ && !run_finished_ && !server_->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    server_->stop();
}

std::string DevServer::base_url() const {
    const std::string& host = context_.options.host;
    const bool ipv6 = host.find(':') != std::string::npos;
    return std::string(context_.options.tls_cert.empty() ? "http" : "https") + "://" +
           (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port_);
}

} // namespace devserver
