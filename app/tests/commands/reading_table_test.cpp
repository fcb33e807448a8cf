// The reading table against the real core: every call the interface's reader
// makes for a reading pattern at a server window, replayed through the
// dispatcher in front of a strict document server on loopback. Each call must
// answer what the table says, send the server exactly the requests it lists,
// and leave the core on the page and holding the pages it lists. The
// interface's tests check that the reader makes these calls and that their
// fake core behaves the same (ui/src/reader/coreSync.test.ts writes the table),
// so the fake cannot drift from the real core in these patterns unnoticed;
// where the two differ, the fake is wrong. Failures and the other commands
// are left to each side's own tests.
#include "documents_harness.hpp"

#include "json/members.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"
#include "session/page_window.hpp"

#include <cctype>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace inkwarden::documents_test {
namespace {

using json::Value;

// A page body as the table's server renders it: the label dressed as a page
// (session::testing::as_webp: a VP8L chunk whose frame header the core reads,
// then the label). webpPage in ui/src/test/fakeCore.ts leaves out the frame
// header, which only the core looks at: the table holds labels, not bytes.
std::string webp_page(const std::string& label) { return session::testing::as_webp(label); }

// The label of a body made by webp_page, or none.
std::optional<std::string> webp_label(const std::string& body) {
    std::string label = session::testing::payload_of(body);
    if (webp_page(label) != body) return std::nullopt;
    return label;
}

// A document server that keeps its page window strictly, as the demo server
// does: its current page is the last page fetched with focus or sought to,
// and a page farther than the window from it is refused with 403. It opens
// every document as a session of `page_count` pages, refuses a request that
// does not name that session, and records each page request and seek as the
// table writes them ("page 5 at 1.5 focus", "seek 9").
class StrictServer {
public:
    StrictServer(std::uint32_t page_count, std::uint32_t window, std::uint32_t starts_at)
        : state_(std::make_shared<State>(page_count, window, starts_at)),
          server_([state = state_](const SeenRequest& r) { return state->answer(r); }) {}

    std::string address() const { return server_.address(); }
    std::vector<std::string> seen() const {
        std::lock_guard guard(state_->mutex);
        return state_->seen;
    }

private:
    struct State {
        State(std::uint32_t pages, std::uint32_t w, std::uint32_t at) : page_count(pages), window(w), current(at) {}

        Reply answer(const SeenRequest& request) {
            std::lock_guard guard(mutex);
            if (is_open_request(request)) {
                const auto id = request.target.substr(9, request.target.size() - 9 - 5);
                return json_reply(200, pages_session_json(id, page_count, window));
            }
            if (is_page_request(request)) return page(request);
            if (is_seek_request(request)) return seek(request);
            return json_reply(404, R"({"message":"Not found"})");
        }

        Reply page(const SeenRequest& request) {
            const auto page = requested_page(request);
            const auto scale = query_value(request.target, "scale");
            const bool focus = query_value(request.target, "focus") == "true";
            seen.push_back("page " + std::to_string(page) + " at " + scale + (focus ? " focus" : ""));
            if (query_value(request.target, "sessionId") != "session-1" ||
                query_value(request.target, "deviceId") != device_id)
                return json_reply(400, R"({"message":"Unknown session"})");
            if (!session::in_window(page, current, window, page_count))
                return json_reply(403, R"({"message":"Page outside the window"})");
            if (focus) current = page;
            return {inkwarden::testing::http_response(200, webp_page("page " + std::to_string(page) + " at " + scale),
                                                      {"Content-Type: image/webp"})};
        }

        Reply seek(const SeenRequest& request) {
            const auto body = json::parse(request.body);
            const auto page = body ? json::required_u32(*body, "page") : std::unexpected(json::Error{});
            if (!page) {
                seen.push_back("seek ?");
                return json_reply(400, R"({"message":"No page"})");
            }
            seen.push_back("seek " + std::to_string(*page));
            if (json::required_string(*body, "sessionId") != "session-1" ||
                json::required_string(*body, "deviceId") != device_id)
                return json_reply(400, R"({"message":"Unknown session"})");
            if (!session::is_page(*page, page_count)) return json_reply(404, R"({"message":"No such page"})");
            current = *page;
            return json_reply(201, "{}");
        }

        std::mutex mutex;
        std::uint32_t page_count;
        std::uint32_t window;
        std::uint32_t current;
        std::vector<std::string> seen;
    };

    std::shared_ptr<State> state_;
    DocumentServer server_;
};

// The pages the core holds, as the table writes them: ascending runs, "1-3, 5".
std::string runs(const session::PageCache& cache) {
    std::string out;
    auto it = cache.pages.begin();
    while (it != cache.pages.end()) {
        const auto first = it->first;
        auto last = first;
        for (++it; it != cache.pages.end() && it->first == last + 1; ++it) last = it->first;
        if (!out.empty()) out += ", ";
        out += first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
    }
    return out;
}

Value answer_value(const Answer& answer) {
    switch (answer.kind) {
    case Answer::Kind::Bytes: {
        const auto label = webp_label(std::string(answer.bytes.begin(), answer.bytes.end()));
        return Value{{"bytes", label.value_or("not a page")}};
    }
    case Answer::Kind::Failure: return Value{{"failure", answer.text}};
    case Answer::Kind::Json: return json::parse(answer.text).value_or(Value("not JSON: " + answer.text));
    }
    return {};
}

struct Reading {
    std::string name; // pattern and window, for the test's name
    Value value;      // the table's entry
};

// Failures name the reading, not its bytes.
void PrintTo(const Reading& reading, std::ostream* out) { *out << reading.name; }

std::vector<Reading> readings() {
    std::ifstream file(INKWARDEN_READING_TABLE, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    const auto table = json::parse(text.str());
    if (!table || !table->contains("readings")) return {};
    std::vector<Reading> out;
    for (const auto& reading : table->at("readings")) {
        std::string name = reading.at("pattern").get<std::string>() + " window " +
                           std::to_string(reading.at("window").get<std::uint64_t>());
        for (auto& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        out.push_back({std::move(name), reading});
    }
    return out;
}

TEST(ReadingTable, IsThereAndCoversEveryWindow) {
    const auto all = readings();
    ASSERT_FALSE(all.empty()) << INKWARDEN_READING_TABLE;
    std::set<std::uint64_t> windows;
    for (const auto& r : all) windows.insert(r.value.at("window").get<std::uint64_t>());
    EXPECT_EQ(windows, (std::set<std::uint64_t>{0, 1, 2, 3, 8, 9, 4294967295}));
}

class RealCore : public ::testing::TestWithParam<Reading> {};

TEST_P(RealCore, AnswersSendsAndHoldsWhatTheTableSays) {
    const auto& reading = GetParam().value;
    const auto page_count = reading.at("pageCount").get<std::uint32_t>();
    const auto window = reading.at("window").get<std::uint32_t>();
    StrictServer server(page_count, window, reading.at("serverStartsAt").get<std::uint32_t>());
    Harness harness(server.address());
    ASSERT_EQ(harness.open(doc_a).kind, Answer::Kind::Json);

    const auto& steps = reading.at("steps");
    ASSERT_FALSE(steps.empty());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto& expected = steps[i];
        const auto call = expected.at("call").get<std::string>();
        const auto before = server.seen().size();
        const auto answer = harness.call(call, json::write_compact(expected.at("args")));
        const auto seen = server.seen();

        Value actual = Value::object();
        actual["call"] = call;
        actual["args"] = expected.at("args");
        actual["answer"] = answer_value(answer);
        actual["server"] =
            Value(std::vector<std::string>(seen.begin() + static_cast<std::ptrdiff_t>(before), seen.end()));
        {
            auto inner = harness.state().inner.lock();
            const auto& open = inner->session;
            actual["at"] = open ? Value(open->current_page) : Value(nullptr);
            actual["held"] = open ? runs(open->cache) : "";
            if (open) {
                EXPECT_EQ(open->cache.centre, open->current_page);
                EXPECT_LE(open->cache.pages.size(), 2u * session::held_radius(window) + 1);
            }
        }
        // The first step that differs is enough: every later one follows from it.
        ASSERT_EQ(actual.dump(), expected.dump()) << "step " << i << " of " << steps.size();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RealCore, ::testing::ValuesIn(readings()),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace inkwarden::documents_test
