// The yardstick for reading from the server: a plain libcurl loop that reuses
// one handle (one connection) to fetch pages in a row, as the program's core
// asks for them. Prints one JSON line with the milliseconds of each page.
//   inkwarden-bench-curl BASE CA_FILE TOKEN DOCUMENT DEVICE SESSION SCALE FIRST COUNT
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::size_t keep(char* data, std::size_t size, std::size_t count, void* sink) {
    static_cast<std::string*>(sink)->append(data, size * count);
    return size * count;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 10) {
        std::fprintf(stderr, "usage: %s BASE CA_FILE TOKEN DOCUMENT DEVICE SESSION SCALE FIRST COUNT\n", argv[0]);
        return 2;
    }
    const std::string base = argv[1], document = argv[4], device = argv[5], session = argv[6], scale = argv[7];
    const int first = std::atoi(argv[8]), count = std::atoi(argv[9]);
    const std::string authorization = std::string("Authorization: Bearer ") + argv[3];

    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* handle = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, authorization.c_str());
    std::string body;
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_CAINFO, argv[2]);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, keep);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(handle, CURLOPT_TCP_NODELAY, 1L);

    std::printf("{\"ms\":[");
    for (int page = first; page < first + count; ++page) {
        const std::string url = base + "/api/pdf/" + document + "/pages/" + std::to_string(page) +
                                "?deviceId=" + device + "&sessionId=" + session + "&scale=" + scale + "&focus=true";
        body.clear();
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        const auto start = std::chrono::steady_clock::now();
        const CURLcode code = curl_easy_perform(handle);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        if (code != CURLE_OK || status != 200) {
            std::fprintf(stderr, "page %d: %s, status %ld %s\n", page, curl_easy_strerror(code), status, body.c_str());
            return 1;
        }
        std::printf("%s%.3f", page == first ? "" : ",", ms);
    }
    std::printf("]}\n");
    curl_slist_free_all(headers);
    curl_easy_cleanup(handle);
    curl_global_cleanup();
    return 0;
}
