// A small HTTP/1.1 server on loopback for the transport tests: it records
// every request it reads and answers with whatever bytes the test scripts,
// so it can also misbehave (stay silent, cut a body short, close early).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace inkwarden::testing {

struct SeenRequest {
    std::string method;
    std::string target;
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first header of that name (compared without case), if any.
    std::optional<std::string> header(std::string_view name) const;
};

class TestServer;

// One accepted connection, plain or TLS, as its handler sees it.
class Connection {
public:
    // The next request on the connection; none once the peer closes, the
    // head is malformed or the server stops.
    std::optional<SeenRequest> read_request();
    bool write(std::string_view bytes);
    // Waits, sending nothing, until the peer closes or the server stops.
    void wait_until_closed();
    // Relays bytes both ways between this connection and `upstream` (a plain
    // socket) until either side closes. For a CONNECT proxy.
    void relay(int upstream);

    struct Impl;
    explicit Connection(Impl& impl) : impl_(impl) {}

private:
    Impl& impl_;
};

struct TlsFiles {
    std::string certificate; // PEM chain
    std::string key;         // PEM private key
};

class TestServer {
public:
    using Handler = std::function<void(Connection&)>;

    // Listens on 127.0.0.1 at a free port; one thread per connection.
    explicit TestServer(Handler handler, std::optional<TlsFiles> tls = std::nullopt);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:PORT", or https; `host` replaces 127.0.0.1.
    std::string origin(std::string_view host = "127.0.0.1") const;
    std::size_t accepted_connections() const { return accepted_; }
    // TLS connections whose handshake resumed an earlier session.
    std::size_t resumed_sessions() const;
    std::vector<SeenRequest> requests() const;

    struct State;

private:
    std::shared_ptr<State> state_;
    std::uint16_t port_ = 0;
    std::atomic<std::size_t> accepted_{0};
    std::thread acceptor_;
    bool tls_ = false;
};

// Full answer bytes: status line, Content-Length, the extra header lines
// ("Name: value"), the body.
std::string http_response(int status, std::string_view body, const std::vector<std::string>& headers = {});

// Answers every request on a connection with `response`; closes the
// connection after each answer when `close_after` is set.
TestServer::Handler answer_each(std::string response, bool close_after = false);

// Reads the request and then says nothing until the client gives up.
TestServer::Handler stay_silent();

// Sends `head_and_partial_body` and then nothing more.
TestServer::Handler stall_after(std::string head_and_partial_body);

// An HTTP proxy: tunnels CONNECT to the named loopback port and answers any
// other request itself with `direct_response`.
TestServer::Handler proxy(std::string direct_response);

// A loopback port where nothing listens (bound, read back and closed again).
std::uint16_t closed_port();

} // namespace inkwarden::testing
