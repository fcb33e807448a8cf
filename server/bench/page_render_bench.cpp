// Measures page delivery of the demo server: for each scale, the time to
// answer a page that is not cached yet (render + WebP encode + HTTP) and one
// that is, the WebP size, and the split between rendering and encoding.
//
//   inkwarden-devserver-bench [pages-per-scale]

#include "demo_library.hpp"
#include "dev_server.hpp"
#include "fixed_key.hpp"
#include "pdf_render.hpp"
#include "webp_encode.hpp"

#include <httplib.h>
#include <stdlib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

// The steady clock is not moved by changes to the system time, so a span cannot come out negative
// or jump. The double keeps fractions of a millisecond, which matter for cached answers.
double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes its own copy because sorting reorders it, and the caller's samples stay as they were. With
// an even count the upper of the two middle values is returned: 12 samples give index 6, the
// seventh smallest. No samples give 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// No samples give 0, where the division would yield NaN.
double mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

} // namespace

int main(int argc, char** argv) {
    // atoi turns text that is not a number into 0, and max raises that and negative numbers to 1,
    // so each scale has at least one sample.
    const unsigned pages = argc > 1 ? static_cast<unsigned>(std::max(1, std::atoi(argv[1]))) : 12;
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
    // literal. The path is taken from it only after the call has succeeded.
    char pattern[] = "/tmp/inkwarden-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const std::filesystem::path data = pattern;

    // The directory is new and empty, so the time covers writing the PDF of every catalogue entry.
    auto started = Clock::now();
    auto library = devserver::prepare_demo_library(data, std::chrono::system_clock::now());
    if (!library) {
        std::fprintf(stderr, "%s\n", library.error().c_str());
        return 1;
    }
    std::printf("demo library generated in %.0f ms (%zu documents)\n", ms_since(started), library->size());
    // Only the start of the title is compared because a Persian title follows it. This document
    // has 400 pages, enough for the page numbers above 100 and above 200 that the two measurements
    // use with the default count.
    const auto longest = std::find_if(library->begin(), library->end(),
                                      [](const auto& d) { return d.title.starts_with("The Long Archive"); });

    // Rendering and encoding alone, without HTTP or cache.
    auto pdf = devserver::open_pdf(longest->pdf);
    if (!pdf) return 1;
    std::printf("\n%-6s %-11s %10s %10s %10s\n", "scale", "pixels", "render ms", "encode ms", "WebP KiB");
    for (double scale : {1.0, 1.5, 2.0, 3.0}) {
        std::vector<double> render, encode, size;
        int width = 0, height = 0;
        for (unsigned p = 1; p <= pages; ++p) {
            auto t = Clock::now();
            auto bitmap = devserver::render_pdf_page(pdf->get(), 100 + p, scale);
            render.push_back(ms_since(t));
            // The clock is restarted between the two steps, so the encoding time leaves out the
            // rendering before it.
            t = Clock::now();
            auto webp = devserver::encode_webp(*bitmap);
            encode.push_back(ms_since(t));
            size.push_back(static_cast<double>(webp->size()) / 1024);
            // Overwritten on each turn: the table shows the pixel size of the last page measured
            // at this scale.
            width = bitmap->width;
            height = bitmap->height;
        }
        std::printf("%-6.1f %4dx%-6d %10.1f %10.1f %10.1f\n", scale, width, height, median(render), median(encode),
                    mean(size));
    }

    // Through the server: the first request for a page renders it, a repeat is
    // answered from the cache.
    devserver::Options options;
    // Port 0 lets the operating system pick a free port, so the benchmark does not collide with a
    // server already running. The real number is known only after bind().
    options.port = 0;
    options.rate_limit = 0;
    options.window = 1000;
    auto server = devserver::DevServer::create(options, *library, nullptr);
    if (!server || !(*server)->bind()) return 1;
    // The port is what follows the last colon; the colon after the scheme comes earlier in the
    // URL.
    const int port = std::stoi((*server)->base_url().substr((*server)->base_url().rfind(':') + 1));
    // The server gets a thread of its own because this one acts as its client. Binding was done
    // beforehand, so a failed bind returns while there is no thread to join.
    std::thread serving([&] { (*server)->run(); });

    httplib::Client client("127.0.0.1", port);
    // One connection is reused for the requests, so the samples do not each include the cost of
    // connecting.
    client.set_keep_alive(true);
    // The setup requests depend on each other: the login gives the token, the token registers the
    // device, and the device id opens the document. The page requests below need all three
    // results: token, device id and session id.
    const auto login = client.Post("/api/auth/login",
                                   R"({"client":"desktop","email":"demo@inkwarden.test","password":"inkwarden-demo"})",
                                   "application/json");
    const std::string token = Json::parse(login->body)["token"];
    const httplib::Headers auth = {{"Authorization", "Bearer " + token}};
    const std::string& key = devserver::testing::rsa_public_key_pem();
    const auto device =
        client.Post("/api/devices/register", auth,
                    Json{{"name", "bench"}, {"platform", "linux"}, {"publicKey", key}}.dump(), "application/json");
    const std::string device_id = Json::parse(device->body)["id"];
    const auto opened = client.Post("/api/pdf/" + longest->id + "/open", auth, Json{{"deviceId", device_id}}.dump(),
                                    "application/json");
    const std::string session = Json::parse(opened->body)["sessionId"];

    std::printf("\nthrough HTTP on loopback, %u pages per scale (median ms)\n", pages);
    std::printf("%-6s %10s %10s %10s\n", "scale", "cold ms", "cached ms", "WebP KiB");
    for (const char* scale : {"1", "1.5", "2", "3"}) {
        std::vector<double> cold, cached, size;
        for (unsigned p = 1; p <= pages; ++p) {
            // The scale is part of the query, so the same page numbers serve for each scale. With
            // the default count these are pages 201 to 212.
            const std::string path = "/api/pdf/" + longest->id + "/pages/" + std::to_string(200 + p) +
                                     "?deviceId=" + device_id + "&sessionId=" + session + "&scale=" + scale +
                                     "&focus=false";
            auto t = Clock::now();
            const auto first = client.Get(path, auth);
            cold.push_back(ms_since(t));
            // The repeat follows at once with the identical path, so the difference between the
            // two times is the work the server did not have to redo.
            t = Clock::now();
            const auto again = client.Get(path, auth);
            cached.push_back(ms_since(t));
            if (!first || first->status != 200 || !again || again->body != first->body) {
                std::fprintf(stderr, "page request failed\n");
                return 1;
            }
            size.push_back(static_cast<double>(first->body.size()) / 1024);
        }
        std::printf("%-6s %10.1f %10.2f %10.1f\n", scale, median(cold), median(cached), mean(size));
    }

    // The order matters: closing the client first frees the server from an idle kept-alive
    // connection, stopping the server lets run() return, and join waits for that. The directory is
    // removed last, when nothing serves files from it any more.
    client.stop();
    (*server)->stop();
    serving.join();
    std::filesystem::remove_all(data);
    return 0;
}
