#pragma once
// The HTTP(S) server: routes, request log, and its life from bind to stop.

#include "options.hpp"
#include "server_context.hpp"
#include "shared_link.hpp"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <expected>
#include <memory>
#include <mutex>
#include <string>

namespace devserver {

// The demo library (generated when needed) or the PDF files of --docs.
std::expected<Library, std::string> load_library(const Options& options, std::chrono::system_clock::time_point now);

class DevServer {
public:
    // Fails when the TLS certificate or key cannot be loaded.
    static std::expected<std::unique_ptr<DevServer>, std::string> create(const Options& options, Library library,
                                                                         LogSink log);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Binds the configured host and port; answers the port actually bound.
    std::expected<int, std::string> bind();
    // Serves until stop(); call after bind().
    bool run();
    // Safe from any thread, also before run() has started serving.
    void stop();

    // e.g. "http://127.0.0.1:8787"
    std::string base_url() const;

private:
    DevServer(const Options& options, Library library, LogSink log, std::unique_ptr<httplib::Server> server);
    void install_routes();
    // Holds a request for the stalled page until stop().
    void stall_if_asked(const httplib::Request& req);

    ServerContext context_;
    std::unique_ptr<httplib::Server> server_;
    std::unique_ptr<SharedLink> link_; // with --rate: the link every answer goes out on
    int port_ = 0;
    // httplib's stop() does nothing until the listen loop runs; these close the
    // gap between run() starting and the loop taking over.
    std::atomic<bool> run_started_{false};
    std::atomic<bool> run_finished_{false};
    std::atomic<bool> stop_requested_{false};
    std::mutex stall_mutex_;
    std::condition_variable stall_released_;
};

} // namespace devserver
