// Times get_page through the dispatcher: a page the core holds against the
// same page fetched from a loopback HTTPS server (500 KB body), with the bare
// client send() as the transport floor; then reads a 1000-page document from
// end to end and reports what the open session holds.
//   inkwarden-bench-pages [rounds] [window] [pages read, at most 1000]
#include "client/send.hpp"
#include "commands/app_state.hpp"
#include "commands/bodies.hpp"
#include "commands/command_table.hpp"
#include "commands/dispatcher.hpp"
#include "commands/server_client.hpp"
#include "interleaved_medians.hpp"
#include "platform/settings.hpp"
#include "test_server.hpp"

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace inkwarden;
using Clock = std::chrono::steady_clock;

// Size of the body the server sends for a page, and the size each timed call checks for, so a
// short or failed answer does not pass as a page.
constexpr std::size_t page_size = 500 * 1000;
constexpr std::uint32_t long_document = 1000;
constexpr const char* doc_id = "3f2b8c1e-5d4a-4e7b-9c0d-1a2b3c4d5e6f";

// One long-lived worker, as the program's thread pool keeps its threads.
class Worker {
public:
    // The thread starts in the initialiser list and enters run() at once, so thread_ must stay the
    // last member: the mutex, condition, queue and stop flag are then built before run() touches
    // them.
    Worker() : thread_([this] { run(); }) {}
    // Tasks still queued are run before the join returns, because run() leaves only once the queue
    // is empty.
    ~Worker() {
        {
            std::lock_guard guard(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    void push(std::function<void()> task) {
        {
            std::lock_guard guard(mutex_);
            tasks_.push_back(std::move(task));
        }
        wake_.notify_one();
    }

private:
    void run() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock guard(mutex_);
                // The predicate is checked under the lock before sleeping, so a push or stop that
                // comes before the wait is not missed.
                wake_.wait(guard, [&] { return stop_ || !tasks_.empty(); });
                if (tasks_.empty()) return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            // Run outside the lock, so push() does not wait for a task to finish.
            task();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stop_ = false;
    std::thread thread_;
};

// Makes the callback-style dispatch synchronous. The promise lives in this frame, so the callback
// must run exactly once: without it get() blocks forever, and a second set_value would throw.
// Calling this from the worker would hang on a command queued behind it.
commands::Answer call(commands::Context& context, std::string_view name, const std::string& args) {
    std::promise<commands::Answer> answer;
    auto future = answer.get_future();
    commands::dispatch(context, name, args, [&answer](commands::Answer a) { answer.set_value(std::move(a)); });
    return future.get();
}

// The scale is pasted in as written, so it must be the text of a JSON number: (1, true, "1.5")
// gives {"page":1,"focus":true,"scale":1.5}.
std::string page_args(std::uint32_t page, bool focus, const char* scale) {
    return R"({"page":)" + std::to_string(page) + R"(,"focus":)" + (focus ? "true" : "false") + R"(,"scale":)" + scale +
           "}";
}

// `size` bytes the core takes for a page: a WebP file header ("RIFF", the
// size of the rest, "WEBP") and one "VP8L" chunk whose header says a
// 100 × 100 picture (what libwebp reads of a page before the core keeps it),
// filled with 'p'.
std::string webp_shaped(std::size_t size) {
    const auto le32 = [](std::size_t n) {
        std::string out(4, '\0');
        for (std::size_t i = 0; i < 4; ++i) out[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
        return out;
    };
    // The lossless header: its signature byte, then width - 1 and height - 1 in 14 bits each, no alpha,
    // version 0.
    const std::size_t dimensions = 99 | (std::size_t{99} << 14);
    // Both sizes count what follows their own field: the first leaves out 8 bytes, the second the
    // 12-byte file header and 8-byte chunk header. For 500000 bytes they are 499992 and 499980.
    // The fixed part is 25 bytes long, so a smaller `size` would cut it, and one under 20 would
    // wrap the subtraction.
    std::string bytes = "RIFF" + le32(size - 8) + "WEBPVP8L" + le32(size - 20) + '\x2f' + le32(dimensions);
    bytes.resize(size, 'p');
    return bytes;
}

// Compares the kind and the length only, not the contents.
bool is_page_of(const commands::Answer& answer, std::size_t size) {
    return answer.kind == commands::Answer::Kind::Bytes && answer.bytes.size() == size;
}

// The field is matched at the start of a line and must include its colon; strtol then skips the
// blanks and stops at the unit. Gives -1 when no line matches or the file cannot be read.
long status_kib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::strtol(line.c_str() + std::char_traits<char>::length(field), nullptr, 10);
    return -1;
}

struct Held {
    std::size_t pages = 0;
    std::size_t bytes = 0;
};

// Counts under the state's lock and returns plain numbers, so nothing refers to the cache
// afterwards. Without an open session both counts are zero.
Held held(AppState& state) {
    auto inner = state.inner.lock();
    Held h;
    if (!inner->session) return h;
    for (const auto& [page, bytes] : inner->session->cache.pages) {
        ++h.pages;
        h.bytes += bytes.size();
    }
    return h;
}

std::string pages_session(std::uint32_t page_count, std::uint32_t window) {
    return R"({"delivery":"PAGES","id":")" + std::string(doc_id) + R"(","title":"Bench","sessionId":"s","pageCount":)" +
           std::to_string(page_count) + R"(,"window":)" + std::to_string(window) + R"(,"watermark":"w"})";
}

} // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and so becomes one round. The window and page count
    // below are also raised from negative values before the cast to unsigned, which would
    // otherwise make them huge.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const std::uint32_t window = argc > 2 ? static_cast<std::uint32_t>(std::max(0, std::atoi(argv[2]))) : 2;
    const std::uint32_t read_pages =
        argc > 3 ? std::clamp(static_cast<std::uint32_t>(std::max(1, std::atoi(argv[3]))), 1u, long_document)
                 : long_document;

    const std::string page = webp_shaped(page_size);
    const std::string page_answer = testing::http_response(200, page, {"Content-Type: image/webp"});
    const std::string open_answer =
        testing::http_response(200, pages_session(long_document, window), {"Content-Type: application/json"});
    const std::string seek_answer = testing::http_response(201, "{}");
    // The handler refers to the reply strings above, which are declared first so that they outlive
    // the server. It answers one request after another until the connection ends, and any target
    // other than /open or /seek gets the page.
    testing::TestServer server(
        [&](testing::Connection& connection) {
            while (auto request = connection.read_request()) {
                const bool open = request->target.ends_with("/open");
                const bool seek = request->target.ends_with("/seek");
                const std::string& reply = open ? open_answer : seek ? seek_answer : page_answer;
                if (!connection.write(reply)) return;
            }
        },
        testing::TlsFiles{INKWARDEN_TEST_CA_CERT, INKWARDEN_TEST_CA_KEY});

    const auto dir = std::filesystem::temp_directory_path() / ("inkwarden-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // anything loads it.
    std::ofstream(dir / "settings.json") << R"({"device_id":"bench-device","device_server":null})";
    // Two states, each with its document open: one whose page stays cached,
    // one whose every fetch goes to the server.
    AppState state(dir / "settings.json");
    AppState fetching_state(dir / "settings.json");
    // Declared after both states, so it is joined before they are destroyed.
    Worker worker;
    commands::Context context{state, {}};
    context.services.spawn = [&worker](std::function<void()> task) { worker.push(std::move(task)); };
    context.services.server_address = server.origin("localhost");
    // The token from memory: reading it from the keyring is timed by
    // inkwarden-bench-keyring.
    context.services.tokens = {
        .load = [] { return std::optional<std::string>("bench-token"); },
        .store = [](std::string_view) -> std::expected<void, std::string> { return {}; },
        .clear = [] {},
        .remove = []() -> std::expected<void, std::string> { return {}; },
    };
    context.services.device.load_settings = [path = dir / "settings.json"] { return settings::load_settings(path); };
    // Copies the services, so they must be fully set up by now. Both contexts share the worker,
    // address and token but not the document state.
    commands::Context fetching{fetching_state, context.services};

    const std::string open_args = R"({"pdfId":")" + std::string(doc_id) + R"("})";
    if (call(context, "open_pdf", open_args).kind != commands::Answer::Kind::Json ||
        call(fetching, "open_pdf", open_args).kind != commands::Answer::Kind::Json) {
        std::fprintf(stderr, "open failed\n");
        return 1;
    }
    // Same page and scale on every call, so after the first one the page comes from the cache.
    const auto cached = [&] { return is_page_of(call(context, "get_page", page_args(1, true, "1")), page_size); };
    // Alternating scales empties the cache every time, so each call is a fetch.
    bool flip = false;
    const auto fetched = [&] {
        // Turned before use: the calls ask for 1.5, 2, 1.5 and so on, never the same scale twice
        // running.
        flip = !flip;
        return is_page_of(call(fetching, "get_page", page_args(1, true, flip ? "1.5" : "2")), page_size);
    };
    // Built once, so bare_send times the transport alone; client_only times the building.
    const auto client = *commands::signed_in_client(context);
    const auto bare_send = [&] {
        const auto answer = client::send(client::request(client, client::Method::Get, "/api/pdf/x/pages/2"));
        return answer && answer->complete && answer->body.size() == page_size;
    };
    const auto client_only = [&] { return commands::signed_in_client(context).has_value(); };
    // The body alone on this thread: what dispatch and the worker hand-over add.
    const auto cached_body = [&] {
        // Uses the same state, page and scale as `cached`. Another scale here would empty the
        // cache and turn the cache hits into fetches.
        return is_page_of(commands::to_answer(commands::get_page(context, {1, true, 1.0f})), page_size);
    };
    // The floor of any answer that hands out its own copy of the page.
    const auto bare_copy = [&] {
        const std::vector<std::uint8_t> copy(page.begin(), page.end());
        return copy.size() == page_size && copy[page_size / 2] == 'p';
    };
    const auto connections_before = server.accepted_connections();
    // The position in this list is the index into m. The report prints them in another order: m[4]
    // and m[5] come before m[3].
    const auto m =
        bench::interleaved_medians(rounds, {cached, fetched, bare_send, client_only, cached_body, bare_copy});
    const auto connections = server.accepted_connections() - connections_before;

    std::printf("get_page through dispatch, %zu-byte page, HTTPS on loopback, median of %d\n", page_size, rounds);
    std::printf("  held in the core (cache hit)          %8.3f ms\n", m[0]);
    std::printf("  fetched from the server               %8.3f ms\n", m[1]);
    std::printf("  bare send() of the same page          %8.3f ms\n", m[2]);
    std::printf("  cache hit, body called directly       %8.3f ms\n", m[4]);
    std::printf("  bare copy of the page into a new vector %6.3f ms\n", m[5]);
    std::printf("  of which building the client (token in memory) %7.3f ms\n", m[3]);
    std::printf("  ratio fetched / cached                %8.1f\n", m[1] / m[0]);
    std::printf("  ratio fetched / bare send()           %8.3f\n", m[1] / m[2]);
    std::printf("  connections opened during the timing  %8zu\n", connections);

    // Reading from end to end as the reader does: the page with focus, then
    // its neighbours ahead without.
    if (call(context, "close_session", "{}").kind != commands::Answer::Kind::Json) return 1;
    // Page 1 is still held from the timed rounds; without closing and reopening, its request would
    // be absent from the count below.
    if (call(context, "open_pdf", open_args).kind != commands::Answer::Kind::Json) return 1;
    const long rss_open = status_kib("VmRSS:");
    Held most;
    // Taken after the open, so that request is not counted.
    std::size_t requests_before = server.requests().size();
    const auto start = Clock::now();
    for (std::uint32_t p = 1; p <= read_pages; ++p) {
        // With window 2, page 1 asks for 1, 2 and 3, and page 2 for 2, 3 and 4, of which only 4 is
        // new. Near the end the range is cut at the last page, so page 1000 asks for itself alone.
        for (std::uint32_t q = p; q <= std::min(long_document, p + window); ++q) {
            if (!is_page_of(call(context, "get_page", page_args(q, q == p, "1")), page_size)) {
                std::fprintf(stderr, "page %u failed\n", q);
                return 1;
            }
        }
        const Held now = held(state);
        // The two maxima are kept apart and may come from different steps. They are sampled
        // between calls, so a peak inside a get_page is not seen.
        most.pages = std::max(most.pages, now.pages);
        most.bytes = std::max(most.bytes, now.bytes);
    }
    // Includes the time spent counting held pages after each step.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const Held end = held(state);
    // Read before the close, so the pages still held are part of it, as is the test server's
    // memory in this same process.
    const long rss_end = status_kib("VmRSS:");
    const std::size_t requests = server.requests().size() - requests_before;
    if (call(context, "close_session", "{}").kind != commands::Answer::Kind::Json) return 1;
    const Held closed = held(state);

    std::printf("reading %u of %u pages of %zu bytes, window %u\n", read_pages, long_document, page_size, window);
    std::printf("  page requests sent                    %8zu (one per page)\n", requests);
    std::printf("  most pages held at once               %8zu (bound 2 x window + 1 = %u)\n", most.pages,
                2 * window + 1);
    std::printf("  most page bytes held at once          %8zu\n", most.bytes);
    std::printf("  held at the last page                 %8zu pages, %zu bytes\n", end.pages, end.bytes);
    std::printf("  held after close_session              %8zu pages, %zu bytes\n", closed.pages, closed.bytes);
    std::printf("  resident memory after open / at end   %8ld / %ld KiB\n", rss_open, rss_end);
    std::printf("  reading time                          %8.2f s (%.3f ms per page)\n", seconds,
                seconds * 1000 / read_pages);

    std::filesystem::remove_all(dir);
    return 0;
}
