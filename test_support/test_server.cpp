/*
 * Runs a small HTTP/1.1 server on loopback, over plain TCP or TLS, whose behaviour towards each
 * client is a handler supplied by the test. An acceptor thread gives every accepted connection its
 * own thread, which does the TLS handshake if there is a context, runs the handler on a
 * Connection, and closes the socket. The threads share one State, whose mutex guards the open
 * sockets, the recorded requests and the thread list. Waiting reads also poll an eventfd, so the
 * destructor can wake them and join every thread. The functions at the end build ready-made
 * handlers: answering, staying silent, stalling midway and proxying.
 */
#include "test_server.hpp"

#include "base/owned.hpp"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstring>
#include <set>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace inkwarden::testing {

struct TestServer::State {
    Handler handler;
    Owned<SSL_CTX, SSL_CTX_free> ssl_ctx;
    int listen_fd = -1;
    int stop_fd = -1; // eventfd, readable once the server stops
    std::atomic<bool> stopping{false};
    std::atomic<std::size_t> resumed{0}; // TLS handshakes that resumed a session

    // Guards the three containers below. The destructor also sets `stopping` under it, so that the
    // acceptor cannot miss the change while adding a connection.
    mutable std::mutex mutex;
    std::set<int> live_fds;
    std::vector<SeenRequest> requests;
    std::vector<std::thread> threads;
};

// One client connection as its own thread sees it. `ssl` is null for plain TCP, and `buffer` keeps
// bytes that were received but not yet consumed, which may already belong to the next request.
struct Connection::Impl {
    TestServer::State& state;
    int fd;
    Owned<SSL, SSL_free> ssl;
    std::string buffer;

    // Waits for `fd` to become readable; false when the server stops first.
    bool wait_readable(int other = -1) const {
        // Bytes OpenSSL has already decrypted no longer show on the socket, so polling for them
        // could wait forever.
        if (ssl && SSL_pending(ssl.get()) > 0) return true;
        pollfd fds[3] = {{fd, POLLIN, 0}, {state.stop_fd, POLLIN, 0}, {other, POLLIN, 0}};
        while (poll(fds, other >= 0 ? 3 : 2, -1) < 0)
            if (errno != EINTR) return false;
        // A stop wins even when data is waiting too. A hang-up or socket error counts as readable,
        // and the read that follows reports it.
        return !(fds[1].revents & POLLIN);
    }

    // Some bytes into `buffer`; false at end of stream, on error or on stop.
    bool receive() {
        if (!wait_readable()) return false;
        char chunk[16384];
        long n = ssl ? SSL_read(ssl.get(), chunk, sizeof chunk) : ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    // One call may take only part of the bytes, so the loop goes on with the rest. TLS writes are
    // capped at 1 MiB each, which keeps the length within an int.
    bool send_all(std::string_view bytes) {
        while (!bytes.empty()) {
            long n =
                ssl ? SSL_write(ssl.get(), bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20)))
                    : ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
};

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // The parameter is unsigned char because tolower is undefined for negative values other than
    // EOF.
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Expects the head with the line break of its last header still on it. For "GET /a HTTP/1.1" the
// outer spaces are at 3 and 6, so the target is the two characters from index 4, "/a". Fewer than
// two spaces, or a header line without a colon, gives nothing.
std::optional<SeenRequest> parse_head(std::string_view head) {
    SeenRequest request;
    auto line_end = head.find("\r\n");
    const std::string_view first = head.substr(0, line_end);
    const auto s1 = first.find(' ');
    const auto s2 = first.rfind(' ');
    if (s1 == std::string_view::npos || s2 == s1) return std::nullopt;
    request.method = first.substr(0, s1);
    request.target = first.substr(s1 + 1, s2 - s1 - 1);
    request.version = first.substr(s2 + 1);
    while (line_end != std::string_view::npos) {
        // Steps over the line just handled and its CRLF. After the last header this leaves an
        // empty line, which is skipped and ends the loop.
        head.remove_prefix(line_end + 2);
        line_end = head.find("\r\n");
        const std::string_view line = head.substr(0, line_end);
        if (line.empty()) continue;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) return std::nullopt;
        request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(trim(line.substr(colon + 1))));
    }
    return request;
}

// Returns a connected socket that the caller must close, or -1.
int connect_loopback(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

void serve(TestServer::State& state, int fd) {
    // As servers in use do: without it the TLS handshake's last small writes
    // wait for the client's delayed ACK (about 40 ms).
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    Connection::Impl impl{state, fd, nullptr, {}};
    bool ready = true;
    if (state.ssl_ctx) {
        impl.ssl.reset(SSL_new(state.ssl_ctx.get()));
        ready = impl.ssl && SSL_set_fd(impl.ssl.get(), fd) == 1 && SSL_accept(impl.ssl.get()) == 1;
        // Counted before the handler runs, so a client that has received an answer already finds
        // its resumption in the total.
        if (ready && SSL_session_reused(impl.ssl.get())) ++state.resumed;
        // OpenSSL's error queue belongs to the thread; entries from a failed handshake are dropped
        // here.
        ERR_clear_error();
    }
    if (ready) {
        Connection connection(impl);
        state.handler(connection);
        // A single call sends the closing alert without waiting for the client's own.
        if (impl.ssl) SSL_shutdown(impl.ssl.get());
    }
    impl.ssl.reset();
    {
        // The descriptor leaves the set before it is closed. Otherwise its number could be reused
        // elsewhere and the destructor would shut down an unrelated socket.
        std::lock_guard lock(state.mutex);
        state.live_fds.erase(fd);
    }
    ::close(fd);
}

} // namespace

std::optional<std::string> SeenRequest::header(std::string_view name) const {
    // Names compare without regard to case, and the first match wins when a header is repeated.
    for (const auto& [key, value] : headers)
        if (lower(key) == lower(name)) return value;
    return std::nullopt;
}

std::optional<SeenRequest> Connection::read_request() {
    std::size_t end;
    while ((end = impl_.buffer.find("\r\n\r\n")) == std::string::npos)
        if (!impl_.receive()) return std::nullopt;
    // The blank line starts at `end`, so two more characters keep the last header's CRLF for
    // parse_head, while all four are removed from the buffer below.
    auto request = parse_head(std::string_view(impl_.buffer).substr(0, end + 2));
    impl_.buffer.erase(0, end + 4);
    if (!request) return std::nullopt;
    std::size_t length = 0;
    if (auto value = request->header("Content-Length")) length = std::stoul(*value);
    // Part of the body may have arrived with the head, so only the remainder is awaited. Without a
    // Content-Length the body is empty.
    while (impl_.buffer.size() < length)
        if (!impl_.receive()) return std::nullopt;
    request->body = impl_.buffer.substr(0, length);
    impl_.buffer.erase(0, length);
    std::lock_guard lock(impl_.state.mutex);
    // Recorded once the body is complete and before the handler can answer, so a test holding the
    // response will find its request in requests().
    impl_.state.requests.push_back(*request);
    return request;
}

bool Connection::write(std::string_view bytes) { return impl_.send_all(bytes); }

void Connection::wait_until_closed() {
    while (impl_.receive()) impl_.buffer.clear();
}

void Connection::relay(int upstream) {
    // The client may have sent tunnel data straight after its CONNECT head; those bytes are
    // already in the buffer and must go upstream first.
    if (!impl_.buffer.empty() && ::send(upstream, impl_.buffer.data(), impl_.buffer.size(), MSG_NOSIGNAL) < 0) return;
    impl_.buffer.clear();
    char chunk[16384];
    for (;;) {
        // Polls and copies on the raw sockets, bypassing `ssl`, so TLS inside the tunnel passes
        // through unread.
        pollfd fds[3] = {{impl_.fd, POLLIN, 0}, {upstream, POLLIN, 0}, {impl_.state.stop_fd, POLLIN, 0}};
        // An interrupted poll leaves every revents at zero, so this pass copies nothing and the
        // loop polls again.
        if (poll(fds, 3, -1) < 0 && errno != EINTR) return;
        if (fds[2].revents) return;
        for (int i = 0; i < 2; ++i) {
            if (!fds[i].revents) continue;
            const int from = i == 0 ? impl_.fd : upstream;
            const int to = i == 0 ? upstream : impl_.fd;
            const long n = ::recv(from, chunk, sizeof chunk, 0);
            // The end of either direction ends the whole tunnel.
            if (n <= 0 || ::send(to, chunk, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) return;
        }
    }
}

TestServer::TestServer(Handler handler, std::optional<TlsFiles> tls)
    : state_(std::make_shared<State>()), tls_(tls.has_value()) {
    // This applies to the whole process. Plain sends pass MSG_NOSIGNAL, but SSL_write cannot, and
    // a client that hangs up would otherwise kill the test program.
    std::signal(SIGPIPE, SIG_IGN);
    state_->handler = std::move(handler);
    if (tls) {
        state_->ssl_ctx.reset(SSL_CTX_new(TLS_server_method()));
        if (!state_->ssl_ctx ||
            SSL_CTX_use_certificate_chain_file(state_->ssl_ctx.get(), tls->certificate.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(state_->ssl_ctx.get(), tls->key.c_str(), SSL_FILETYPE_PEM) != 1)
            throw std::runtime_error("cannot load " + tls->certificate + " or " + tls->key);
    }
    state_->stop_fd = ::eventfd(0, EFD_CLOEXEC);
    state_->listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port was left at zero, so bind picks a free one and getsockname reads it back. Listening
    // starts before the constructor returns, so a client may connect at once.
    socklen_t size = sizeof address;
    if (state_->stop_fd < 0 || state_->listen_fd < 0 ||
        ::bind(state_->listen_fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(state_->listen_fd, 64) != 0 ||
        ::getsockname(state_->listen_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error(std::string("cannot listen: ") + std::strerror(errno));
    port_ = ntohs(address.sin_port);

    // The thread shares ownership of the state but uses `this` for accepted_, which holds because
    // the destructor joins it.
    acceptor_ = std::thread([this, state = state_] {
        for (;;) {
            const int fd = ::accept4(state->listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                // A client that gave up before being accepted is no reason to stop listening.
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return; // the listening socket was shut down
            }
            std::lock_guard lock(state->mutex);
            // Checked under the lock the destructor sets it under: a connection is either in
            // live_fds in time to be shut down there, or closed here.
            if (state->stopping) {
                ::close(fd);
                return;
            }
            ++accepted_;
            state->live_fds.insert(fd);
            state->threads.emplace_back([state, fd] { serve(*state, fd); });
        }
    });
}

std::size_t TestServer::resumed_sessions() const { return state_->resumed; }

TestServer::~TestServer() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        // Shutting down rather than closing wakes threads blocked in a read, write or handshake
        // and leaves each close to serve().
        for (int fd : state_->live_fds) ::shutdown(fd, SHUT_RDWR);
    }
    // Nothing reads the eventfd back, so after this one write it stays readable and wakes every
    // poll, present or later.
    const std::uint64_t one = 1;
    (void)!::write(state_->stop_fd, &one, sizeof one);
    ::shutdown(state_->listen_fd, SHUT_RDWR);
    // Once the acceptor has ended, no thread can be added, so the list taken below is final.
    acceptor_.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(state_->mutex);
        // The threads are joined outside the lock because serve() needs it to remove its socket
        // before it can finish.
        threads.swap(state_->threads);
    }
    for (auto& thread : threads) thread.join();
    ::close(state_->listen_fd);
    ::close(state_->stop_fd);
}

std::string TestServer::origin(std::string_view host) const {
    return std::string(tls_ ? "https://" : "http://") + std::string(host) + ":" + std::to_string(port_);
}

std::vector<SeenRequest> TestServer::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

// Headers are passed without line breaks. Content-Length is added from the body's size, so callers
// leave it out.
std::string http_response(int status, std::string_view body, const std::vector<std::string>& headers) {
    std::string out = "HTTP/1.1 " + std::to_string(status) + " Status\r\n";
    for (const auto& header : headers) out += header + "\r\n";
    out += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    out += body;
    return out;
}

TestServer::Handler answer_each(std::string response, bool close_after) {
    // Serves successive requests on one connection until the client closes, a write fails or, with
    // `close_after`, the first answer is sent.
    return [response = std::move(response), close_after](Connection& connection) {
        while (connection.read_request()) {
            if (!connection.write(response) || close_after) return;
        }
    };
}

TestServer::Handler stay_silent() {
    return [](Connection& connection) {
        // The request is still read, so it appears in requests() although no answer follows.
        connection.read_request();
        connection.wait_until_closed();
    };
}

TestServer::Handler stall_after(std::string head_and_partial_body) {
    return [bytes = std::move(head_and_partial_body)](Connection& connection) {
        if (connection.read_request() && connection.write(bytes)) connection.wait_until_closed();
    };
}

TestServer::Handler proxy(std::string direct_response) {
    return [direct_response = std::move(direct_response)](Connection& connection) {
        auto request = connection.read_request();
        if (!request) return;
        // Anything but CONNECT gets the fixed answer, and the connection then closes.
        if (request->method != "CONNECT") {
            connection.write(direct_response);
            return;
        }
        // Only the port of the target counts, as the connection goes to loopback whatever host is
        // named: "example.test:8443" reaches port 8443 here. Searching from the end also suits
        // "[::1]:8443".
        const auto colon = request->target.rfind(':');
        const int upstream =
            colon == std::string::npos
                ? -1
                : connect_loopback(static_cast<std::uint16_t>(std::stoul(request->target.substr(colon + 1))));
        if (upstream < 0) {
            connection.write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        if (connection.write("HTTP/1.1 200 Connection established\r\n\r\n")) connection.relay(upstream);
        ::close(upstream);
    };
}

std::uint16_t closed_port() {
    // The socket is bound to get a free port number but never listens, and the number is read
    // before closing.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd); // nobody listens there now
    return ntohs(address.sin_port);
}

} // namespace inkwarden::testing
