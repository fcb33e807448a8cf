// Shared pieces of the document command tests: an AppState over a settings
// file in a temporary folder, calls through the dispatcher on threads the
// harness joins, and a loopback document server whose answers each test
// scripts per request.
#pragma once

#include "base/wipe.hpp"
#include "commands/app_state.hpp"
#include "commands/dispatcher.hpp"
#include "memory_stores.hpp"
#include "temp_dir.hpp"
#include "test_server.hpp"
#include "webp_samples.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace inkwarden::documents_test {

using commands::Answer;
using inkwarden::testing::SeenRequest;

inline constexpr const char* device_id = "device-7";
inline constexpr const char* doc_a = "3f2b8c1e-5d4a-4e7b-9c0d-1a2b3c4d5e6f";
inline constexpr const char* doc_b = "9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d";
inline constexpr const char* refused_text =
    "Access was refused. This device may still be waiting for approval, or your access to the document has ended.";

using commands_test::MemoryTokens;
using inkwarden::testing::TempDir;
using inkwarden::testing::write_file;

inline constexpr const char* signed_in_token = "token-of-the-reader";

inline std::string settings_with_device(const std::string& id) {
    return R"({"device_id":")" + id + R"(","device_server":null})";
}

// What a call answered, as one comparable text: the JSON text, the page
// bytes read as text (the text a page_reply dressed as an image), or the
// failure message.
inline std::string outcome(const Answer& answer) {
    if (answer.kind == Answer::Kind::Bytes)
        return session::testing::payload_of(std::string(answer.bytes.begin(), answer.bytes.end()));
    return answer.text;
}

// The program's state and the commands' context, with worker tasks on
// threads that are joined before the state goes. A reader is signed in: the
// token store holds a token.
class Harness {
public:
    explicit Harness(std::optional<std::string> server_address)
        : state_(dir_.path() / "settings.json"), context_{state_, commands::Services{}} {
        write_file(state_.settings_path, settings_with_device(device_id));
        context_.services.tokens = tokens_.store();
        context_.services.device = commands_test::file_device_store(state_.settings_path);
        context_.services.spawn = [this](std::function<void()> task) {
            std::lock_guard guard(threads_mutex_);
            threads_.emplace_back(std::move(task));
        };
        context_.services.emit = [](const std::string&, const std::string&) {};
        context_.services.bring_to_front = [] {};
        context_.services.restart = [] {};
        context_.services.server_address = std::move(server_address);
    }
    ~Harness() {
        std::vector<std::thread> threads;
        {
            std::lock_guard guard(threads_mutex_);
            threads.swap(threads_);
        }
        for (auto& thread : threads) thread.join();
    }
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // Starts one call; its answer arrives through the future.
    std::future<Answer> start(std::string_view name, std::string_view args) {
        auto promise = std::make_shared<std::promise<Answer>>();
        auto future = promise->get_future();
        const bool known =
            commands::dispatch(context_, name, args, [promise](Answer a) { promise->set_value(std::move(a)); });
        if (!known) promise->set_value(Answer::failure("no such command"));
        return future;
    }

    Answer call(std::string_view name, std::string_view args = "{}") { return start(name, args).get(); }

    Answer open(const std::string& pdf_id) { return call("open_pdf", R"({"pdfId":")" + pdf_id + R"("})"); }
    Answer page(std::uint32_t page, bool focus = false, std::string_view scale = "1") {
        return call("get_page", page_args(page, focus, scale));
    }
    Answer seek(std::uint32_t page) { return call("seek", R"({"page":)" + std::to_string(page) + "}"); }

    static std::string page_args(std::uint32_t page, bool focus = false, std::string_view scale = "1") {
        return R"({"page":)" + std::to_string(page) + R"(,"focus":)" + (focus ? "true" : "false") + R"(,"scale":)" +
               std::string(scale) + "}";
    }

    AppState& state() { return state_; }
    MemoryTokens& tokens() { return tokens_; }
    commands::Context& context() { return context_; }
    void set_settings(const std::string& text) { write_file(state_.settings_path, text); }

private:
    TempDir dir_;
    MemoryTokens tokens_{signed_in_token};
    AppState state_;
    commands::Context context_;
    std::mutex threads_mutex_;
    std::vector<std::thread> threads_;
};

// A one-time signal between threads.
class Signal {
public:
    void raise() {
        std::call_once(once_, [this] { promise_.set_value(); });
    }
    void wait() const { future_.wait(); }
    bool raised() const { return future_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
    // Waits at most `limit`; for giving a faulty program the chance to show
    // itself, never for judging a correct one.
    bool wait_for(std::chrono::milliseconds limit) const {
        return future_.wait_for(limit) == std::future_status::ready;
    }

private:
    std::once_flag once_;
    std::promise<void> promise_;
    std::shared_future<void> future_ = promise_.get_future().share();
};

// One scripted answer: the bytes to send, whether to hang up afterwards,
// and a signal to wait for in between (a body that stops half-way).
struct Reply {
    std::string bytes;
    bool hang_up = false;
    const Signal* hold = nullptr;
};

using Responder = std::function<Reply(const SeenRequest&)>;

inline inkwarden::testing::TestServer::Handler respond_with(Responder responder) {
    return [responder = std::move(responder)](inkwarden::testing::Connection& connection) {
        while (auto request = connection.read_request()) {
            const Reply reply = responder(*request);
            if (!connection.write(reply.bytes)) return;
            if (reply.hold) reply.hold->wait();
            if (reply.hang_up) return;
        }
    };
}

inline Reply json_reply(int status, std::string_view body) {
    return {inkwarden::testing::http_response(status, body, {"Content-Type: application/json"})};
}

// A page answer whose body is `text` dressed as a WebP image, so that the
// core takes it for a page and outcome() reads the text back.
inline Reply page_reply(std::string_view text) {
    return {inkwarden::testing::http_response(200, session::testing::as_webp(text), {"Content-Type: image/webp"})};
}

inline std::string pages_session_json(std::string_view id, std::uint32_t page_count, std::uint32_t window) {
    return R"({"delivery":"PAGES","id":")" + std::string(id) +
           R"(","title":"Title","sessionId":"session-1","pageCount":)" + std::to_string(page_count) + R"(,"window":)" +
           std::to_string(window) + R"(,"watermark":"wm"})";
}

// The value of one query member as the request wrote it.
inline std::string query_value(const std::string& target, const std::string& name) {
    const auto query = target.find('?');
    if (query == std::string::npos) return {};
    std::size_t at = query + 1;
    while (at < target.size()) {
        const auto end = std::min(target.find('&', at), target.size());
        const std::string pair = target.substr(at, end - at);
        if (pair.rfind(name + "=", 0) == 0) return pair.substr(name.size() + 1);
        at = end + 1;
    }
    return {};
}

// The page number of a page request's path, or 0.
inline std::uint32_t requested_page(const SeenRequest& request) {
    const auto marker = request.target.find("/pages/");
    if (marker == std::string::npos) return 0;
    return static_cast<std::uint32_t>(std::stoul(request.target.substr(marker + 7)));
}

inline bool is_page_request(const SeenRequest& r) { return r.target.find("/pages/") != std::string::npos; }
inline bool is_seek_request(const SeenRequest& r) { return r.target.ends_with("/seek"); }
inline bool is_open_request(const SeenRequest& r) { return r.target.ends_with("/open"); }

// A well-behaved document server: every open succeeds for the id asked
// for, a page's body names the page and the scale it was asked at, and
// every seek is accepted.
inline Reply reading_server(const SeenRequest& request, std::uint32_t page_count = 10, std::uint32_t window = 2) {
    if (is_open_request(request)) {
        const auto id = request.target.substr(9, request.target.size() - 9 - 5);
        return json_reply(200, pages_session_json(id, page_count, window));
    }
    if (is_page_request(request))
        return page_reply("page " + std::to_string(requested_page(request)) + " at " +
                          query_value(request.target, "scale"));
    if (is_seek_request(request)) return json_reply(201, "{}");
    return json_reply(404, R"({"message":"Not found"})");
}

// A loopback server with its own responder.
class DocumentServer {
public:
    explicit DocumentServer(Responder responder) : server_(respond_with(std::move(responder))) {}
    DocumentServer(std::uint32_t page_count, std::uint32_t window)
        : DocumentServer([=](const SeenRequest& r) { return reading_server(r, page_count, window); }) {}

    std::string address() const { return server_.origin(); }
    std::vector<SeenRequest> requests() const { return server_.requests(); }
    std::size_t count(bool (*kind)(const SeenRequest&)) const {
        const auto seen = requests();
        return static_cast<std::size_t>(std::ranges::count_if(seen, kind));
    }

private:
    inkwarden::testing::TestServer server_;
};

// A loopback address where nothing listens.
inline std::string closed_port_address() {
    return "http://127.0.0.1:" + std::to_string(inkwarden::testing::closed_port());
}

// Opens the signal when the scope ends, so that a server stalled on it lets
// go before the harness joins its workers, whatever way the test ends.
class RaiseOnExit {
public:
    explicit RaiseOnExit(Signal& signal) : signal_(signal) {}
    ~RaiseOnExit() { signal_.raise(); }
    RaiseOnExit(const RaiseOnExit&) = delete;
    RaiseOnExit& operator=(const RaiseOnExit&) = delete;

private:
    Signal& signal_;
};

// Every wiped buffer that the session hands back to the allocator: its size,
// and whether it was all zeros when it went.
struct Wiped {
    std::size_t size;
    bool zeroed;
};

class WipeLog {
public:
    WipeLog() { wipe::set_release_observer(&WipeLog::observe); }
    ~WipeLog() {
        wipe::set_release_observer(nullptr);
        std::lock_guard guard(mutex());
        log().clear();
    }
    WipeLog(const WipeLog&) = delete;
    WipeLog& operator=(const WipeLog&) = delete;

    std::vector<Wiped> take() {
        std::lock_guard guard(mutex());
        return std::exchange(log(), {});
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<Wiped>& log() {
        static std::vector<Wiped> entries;
        return entries;
    }
    static void observe(const std::uint8_t* data, std::size_t size) {
        const bool zeroed = std::all_of(data, data + size, [](std::uint8_t b) { return b == 0; });
        std::lock_guard guard(mutex());
        log().push_back({size, zeroed});
    }
};

// The wiped buffers of one size: a cached page's, among the transport's
// answer bodies that are wiped as well.
inline std::vector<Wiped> of_size(std::vector<Wiped> log, std::size_t size) {
    std::erase_if(log, [size](const Wiped& w) { return w.size != size; });
    return log;
}

} // namespace inkwarden::documents_test
