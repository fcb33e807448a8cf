// What a POST costs: an open on a fresh connection, with the TLS session of
// an earlier connection resumed and with a full handshake, and a seek on the
// warm connection, against send() GETs of the same size that reuse their
// connection and bare libcurl POSTs with and without reuse, over HTTPS and
// plain HTTP on loopback.
//   inkwarden-bench-post [requests]
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "client/send.hpp"
#include "interleaved_medians.hpp"
#include "test_server.hpp"

namespace {

using namespace inkwarden;
using bench::interleaved_medians;

const std::string answer_body = R"({"page":12})";
const std::string post_body = R"({"deviceId":"0f0e0d0c-0b0a-4908-8706-050403020100","sessionId":"s","page":12})";

std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// A bare libcurl handle kept across requests; `fresh` asks for a new
// connection each time, as send() does for a POST.
struct BarePost {
    CURL* curl = curl_easy_init();
    ~BarePost() { curl_easy_cleanup(curl); }

    bool post(const std::string& address, bool fresh) {
        curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &discard);
        curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, post_body.c_str());
        curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, fresh ? 1L : 0L);
        curl_easy_setopt(curl, CURLOPT_CAINFO, INKWARDEN_TEST_CA_ROOT);
        curl_easy_setopt(curl, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
        return curl_easy_perform(curl) == CURLE_OK;
    }
};

void measure(const char* label, const testing::TestServer& server, int runs) {
    const client::ApiClient api{server.origin(), "token"};
    json::OrderedValue body;
    body["page"] = 12u;
    // An open: a POST that may not be resent, so it goes out on a new
    // connection, resuming an earlier TLS session or not.
    const auto post = [&](bool resume) {
        return client::send(client::with_json(client::request(api, client::Method::Post, "/open"), body),
                            {.resume_tls_sessions = resume})
            .has_value();
    };
    // A seek: repeatable, so it rides on the warm connection.
    const auto seek = [&] {
        return client::send(
                   client::as_repeatable(client::with_json(client::request(api, client::Method::Post, "/seek"), body)))
            .has_value();
    };
    const auto get = [&] { return client::send(client::request(api, client::Method::Get, "/pages/12")).has_value(); };
    BarePost reused, fresh;
    const std::string address = server.origin() + "/seek";
    const auto before = server.accepted_connections();
    const auto m = interleaved_medians(
        runs, {[&] { return post(true); }, [&] { return post(false); }, seek, get,
               [&] { return reused.post(address, false); }, [&] { return fresh.post(address, true); }});
    std::printf("%s, median of %d requests (%zu connections opened)\n", label, runs,
                server.accepted_connections() - before);
    std::printf("  send() open POST, fresh connection, TLS session resumed  %8.3f ms\n", m[0]);
    std::printf("  send() open POST, fresh connection, full handshake       %8.3f ms\n", m[1]);
    std::printf("  send() seek POST, connection reused                      %8.3f ms\n", m[2]);
    std::printf("  send() GET, connection reused                            %8.3f ms\n", m[3]);
    std::printf("  bare libcurl POST, connection reused                     %8.3f ms\n", m[4]);
    std::printf("  bare libcurl POST, fresh connection                      %8.3f ms\n", m[5]);
    std::printf("  cost of the fresh connection (bare)                      %8.3f ms\n", m[5] - m[4]);
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const std::string response = testing::http_response(200, answer_body);
    testing::TestServer tls(testing::answer_each(response),
                            testing::TlsFiles{INKWARDEN_TEST_CA_CERT, INKWARDEN_TEST_CA_KEY});
    testing::TestServer plain(testing::answer_each(response));
    measure("HTTPS on loopback", tls, runs);
    measure("HTTP on loopback", plain, runs);
    return 0;
}
