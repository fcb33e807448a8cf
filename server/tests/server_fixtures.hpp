#pragma once
// Fixtures shared by the server tests: temporary folders, small generated
// PDFs and keys, and a server running in this process on a free port.

#include "dev_server.hpp"
#include "fixed_key.hpp"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devserver::testing {

using Json = nlohmann::ordered_json;

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A PDF of `pages` pages of width × height points, each saying its number.
void write_test_pdf(const std::filesystem::path& file, unsigned pages, double width = 200, double height = 300);

// PEM public keys (SubjectPublicKeyInfo): RSA 2048 (rsa_public_key_pem, in
// fixed_key.hpp) and EC P-256.
const std::string& ec_public_key_pem();

// A self-signed certificate for 127.0.0.1 and its key, written as PEM files.
void write_self_signed_certificate(const std::filesystem::path& cert, const std::filesystem::path& key);

// Pixel size of a WebP image, or {0, 0} when the bytes are not one.
std::pair<int, int> webp_size(const std::string& bytes);

// A server on 127.0.0.1 with a free port, serving `library`; stopped and
// joined on destruction. Request log lines are kept for inspection.
class RunningServer {
public:
    RunningServer(Options options, Library library);
    ~RunningServer();

    int port() const { return port_; }
    // Stops serving and waits for every worker, so the log is complete.
    void stop();
    httplib::Client client() const;
    std::vector<std::string> log_lines() const;

private:
    std::unique_ptr<DevServer> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex log_mutex_;
    std::vector<std::string> log_;
};

// A small library in `folder`: a 10-page document, a FILE document, an
// EXPIRED one and one whose file is not a PDF.
struct TestLibrary {
    Library library;
    std::string pages_id;
    std::string file_id;
    std::string expired_id;
    std::string broken_id;
};
TestLibrary make_test_library(const std::filesystem::path& folder);

// Two users (the demo user and other@inkwarden.test), no rate limit.
Options test_options();
httplib::Headers bearer(const std::string& token);
Json json_of(const httplib::Result& result);

// Signs in with a password and answers the token.
std::string login(httplib::Client& client, const std::string& email, const std::string& password);
// Registers a device with a valid key and answers its id.
std::string register_device(httplib::Client& client, const std::string& token);

} // namespace devserver::testing
