// Times HTTPS requests of a 500 KB body against a loopback server signed by
// the test authority: the client's send() with reused and with fresh
// connections, against bare libcurl loops doing the same.
//   inkwarden-bench-transport [requests]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "client/root_certificates.hpp"
#include "client/send.hpp"
#include "interleaved_medians.hpp"
#include "test_server.hpp"

namespace {

using namespace inkwarden;

// Both sides of the benchmark compare the received length with this constant, so a cut or wrong
// answer counts as a failure and not as a fast request.
constexpr std::size_t body_size = 500 * 1000;

// libcurl takes a return value other than the number of bytes handed over as a write error and
// aborts the transfer, so the full product is returned.
std::size_t append(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// A bare libcurl handle, kept across requests. `fresh` forbids reuse; `blob`
// gives the built-in roots as CURLOPT_CAINFO_BLOB instead of the test CA file.
struct BareCurl {
    // Each handle has its own connection cache, so reuse only happens between calls on the same
    // BareCurl.
    CURL* curl = curl_easy_init();
    ~BareCurl() { curl_easy_cleanup(curl); }

    // Options stay on a handle between calls, so each call sets them all again. The write target
    // has to be renewed in any case, because it points at this call's local string.
    bool get(const std::string& address, bool fresh, bool blob) {
        std::string body;
        curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &append);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, fresh ? 1L : 0L);
        // CURLOPT_FRESH_CONNECT stops the request from taking a cached connection, and this one
        // closes the connection afterwards, so that none pile up in the handle's cache.
        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, fresh ? 1L : 0L);
        curl_easy_setopt(curl, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
        const auto roots = client::root_certificates();
        // With CURL_BLOB_NOCOPY libcurl keeps only the pointer, so the certificate bytes must stay
        // in place until curl_easy_perform returns.
        curl_blob roots_blob{const_cast<char*>(roots.data()), roots.size(), CURL_BLOB_NOCOPY};
        if (blob) {
            curl_easy_setopt(curl, CURLOPT_CAINFO, static_cast<const char*>(nullptr));
            curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &roots_blob);
        } else {
            curl_easy_setopt(curl, CURLOPT_CAINFO, INKWARDEN_TEST_CA_ROOT);
        }
        // An HTTP error status still gives CURLE_OK here, as CURLOPT_FAILONERROR is not set; the
        // length check catches an error page of another size.
        return curl_easy_perform(curl) == CURLE_OK && body.size() == body_size;
    }
};

} // namespace

int main(int argc, char** argv) {
    // Text that is not a number gives 0 from atoi and is raised to 1, so there is at least one
    // timing to take a median of.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const std::string body(body_size, 'p');
    const testing::TlsFiles tls{INKWARDEN_TEST_CA_CERT, INKWARDEN_TEST_CA_KEY};
    testing::TestServer keep_alive(testing::answer_each(testing::http_response(200, body)), tls);
    testing::TestServer closing(testing::answer_each(testing::http_response(200, body, {"Connection: close"}), true),
                                tls);

    // The returned callable holds the server by reference, so the server must outlive it.
    const auto send_to = [](const testing::TestServer& server) {
        return [&server] {
            const auto answer = client::send(client::request({server.origin(), "token"}, client::Method::Get, "/page"));
            return answer && answer->complete && answer->body.size() == body_size;
        };
    };
    BareCurl bare_reuse, bare_fresh, bare_blob;
    const std::string address = keep_alive.origin() + "/page";
    // The order of this list fixes the indices by which the medians are read from m below.
    const auto m = bench::interleaved_medians(
        runs,
        {send_to(keep_alive), send_to(closing), [&] { return bare_reuse.get(address, false, false); },
         [&] { return bare_fresh.get(address, true, false); }, [&] { return bare_blob.get(address, true, true); }});
    // The bare handles connect to the same server, so counting starts only after the timed rounds;
    // 0 then means that the send() calls all reused a connection.
    const auto before = keep_alive.accepted_connections();
    for (int i = 0; i < runs; ++i) send_to(keep_alive)();
    const auto connections_opened = keep_alive.accepted_connections() - before;
    const double reused = m[0], fresh = m[1], bare_reused = m[2], bare_fresh_ms = m[3], bare_fresh_blob = m[4];

    std::printf("HTTPS on loopback, %zu-byte body, median of %d requests\n", body_size, runs);
    std::printf("  send(), connection reused            %8.3f ms\n", reused);
    std::printf("  send(), fresh connection each         %8.3f ms\n", fresh);
    std::printf("  bare libcurl, reused handle           %8.3f ms\n", bare_reused);
    std::printf("  bare libcurl, fresh, test CA file     %8.3f ms\n", bare_fresh_ms);
    std::printf("  bare libcurl, fresh, CAINFO_BLOB of the built-in roots %8.3f ms\n", bare_fresh_blob);
    // For example, 3.0 ms against 2.0 ms prints 1.500: send() took half as long again as bare
    // libcurl.
    std::printf("  ratio send() reused / bare reused     %8.3f\n", reused / bare_reused);
    std::printf("  new connections over %d more send() calls: %zu\n", runs, connections_opened);
    return 0;
}
