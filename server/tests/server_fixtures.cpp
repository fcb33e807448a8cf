/*
 * Builds what the server tests run against: scratch folders, small PDFs drawn with cairo, a
 * throwaway certificate, and a DevServer running on a thread of the test process. A test typically
 * makes a TempDir, fills it through make_test_library, and hands the library and test_options to a
 * RunningServer. It then talks to that server over real HTTP: login gives the token that bearer
 * turns into a header, and register_device needs that token. Log lines are collected under a
 * mutex, so a test may read them while the server is still running.
 */
#include "server_fixtures.hpp"

#include "ids.hpp"
#include "owned.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <webp/decode.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace devserver::testing {
namespace {} // namespace

TempDir::TempDir() {
    // mkdtemp replaces the trailing X's in place, so the pattern has to be a writable string;
    // after the call it holds the real directory name.
    std::string pattern = (std::filesystem::temp_directory_path() / "inkwarden-devserver-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload reports a failed removal instead of throwing, since an exception
    // leaving a destructor would end the process.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void write_test_pdf(const std::filesystem::path& file, unsigned pages, double width, double height) {
    const Owned<cairo_surface_t, cairo_surface_destroy> surface(cairo_pdf_surface_create(file.c_str(), width, height));
    Owned<cairo_t, cairo_destroy> cr(cairo_create(surface.get()));
    for (unsigned n = 1; n <= pages; ++n) {
        cairo_set_source_rgb(cr.get(), 0, 0, 0);
        cairo_set_font_size(cr.get(), 24);
        // The text starts 20 points from the left with its baseline 60 points below the top.
        // Showing text moves the current point, so it is set again for each page.
        cairo_move_to(cr.get(), 20, 60);
        const std::string text = "Page " + std::to_string(n);
        cairo_show_text(cr.get(), text.c_str());
        cairo_show_page(cr.get());
    }
    // The context holds a reference to the surface and goes first. Finishing the surface then
    // writes the end of the PDF, so the file is complete when the function returns.
    cr.reset();
    cairo_surface_finish(surface.get());
}

// A fixed key of another type, which registration refuses.
const std::string& ec_public_key_pem() {
    static const std::string pem =
        "-----BEGIN PUBLIC KEY-----\n"
        "MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEWLsXAzAtpRXVbsWZ5mHklX5+r0y7\n"
        "0b97kzGbvvacO27pMWLpvtu1rd7NqidtBMyJRYUKpUuvGAxMTyCmHtl/lg==\n"
        "-----END PUBLIC KEY-----\n";
    return pem;
}

void write_self_signed_certificate(const std::filesystem::path& cert_file, const std::filesystem::path& key_file) {
    const Owned<EVP_PKEY, EVP_PKEY_free> key(EVP_EC_gen("P-256"));
    const Owned<X509, X509_free> cert(X509_new());
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Valid from one minute ago until one hour ahead: the backdated start allows for small clock
    // differences.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
    X509_set_pubkey(cert.get(), key.get());
    // This pointer refers to the name inside the certificate, so the entry added through it
    // changes the certificate itself.
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // An issuer equal to the subject makes the certificate self-signed. Signing comes last because
    // the signature covers every field set above.
    X509_set_issuer_name(cert.get(), name);
    X509_sign(cert.get(), key.get(), EVP_sha256());
    PEM_write_X509(Owned<FILE, std::fclose>(std::fopen(cert_file.c_str(), "w")).get(), cert.get());
    // Without a cipher or passphrase the key is stored unencrypted, so loading it never prompts.
    PEM_write_PrivateKey(Owned<FILE, std::fclose>(std::fopen(key_file.c_str(), "w")).get(), key.get(), nullptr, nullptr,
                         0, nullptr, nullptr);
}

std::pair<int, int> webp_size(const std::string& bytes) {
    int width = 0;
    int height = 0;
    // Only the image header is read here; the pixels are not decoded.
    if (!WebPGetInfo(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &width, &height)) {
        return {0, 0};
    }
    return {width, height};
}

RunningServer::RunningServer(Options options, Library library) {
    // Whatever the caller put in host and port is overwritten; port 0 asks the system for a free
    // one, which bind() reports below.
    options.host = "127.0.0.1";
    options.port = 0;
    auto server = DevServer::create(options, std::move(library), [this](const std::string& line) {
        std::lock_guard lock(log_mutex_);
        log_.push_back(line);
    });
    if (!server) throw std::runtime_error(server.error());
    server_ = std::move(*server);
    // Binding happens before the thread starts, so port_ is known and a failure reaches the test
    // as an exception from the constructor.
    const auto port = server_->bind();
    if (!port) throw std::runtime_error(port.error());
    port_ = *port;
    thread_ = std::thread([this] { server_->run(); });
}

RunningServer::~RunningServer() { stop(); }

void RunningServer::stop() {
    // A test may stop the server early to read the full log; the destructor's second call then
    // finds no joinable thread and returns.
    if (!thread_.joinable()) return;
    server_->stop();
    thread_.join();
}

httplib::Client RunningServer::client() const { return httplib::Client("127.0.0.1", port_); }

std::vector<std::string> RunningServer::log_lines() const {
    std::lock_guard lock(log_mutex_);
    return log_;
}

TestLibrary make_test_library(const std::filesystem::path& folder) {
    write_test_pdf(folder / "ten.pdf", 10);
    {
        FILE* out = std::fopen((folder / "broken.pdf").c_str(), "w");
        std::fputs("not a pdf", out);
        std::fclose(out);
    }
    TestLibrary t;
    // Adds one document to the library and returns its id, which is derived from the name: "pages"
    // uses "test/pages".
    const auto doc = [&](const char* name, Delivery delivery, bool expired, const char* pdf) {
        Document d;
        d.id = name_uuid(std::string("test/") + name);
        d.title = name;
        d.description = std::string("about ") + name;
        d.delivery = delivery;
        d.expired = expired;
        if (expired) d.expires_at = "2024-01-01T00:00:00Z";
        d.pdf = folder / pdf;
        t.library.push_back(d);
        return d.id;
    };
    // Three of the four entries share ten.pdf, so they differ only in delivery and expiry.
    t.pages_id = doc("pages", Delivery::Pages, false, "ten.pdf");
    t.file_id = doc("file", Delivery::File, false, "ten.pdf");
    t.expired_id = doc("expired", Delivery::Pages, true, "ten.pdf");
    t.broken_id = doc("broken", Delivery::Pages, false, "broken.pdf");
    return t;
}

Options test_options() {
    Options options;
    options.users = {demo_user()};
    options.users.push_back(*parse_user("other@inkwarden.test:other-password"));
    options.rate_limit = 0;
    return options;
}

httplib::Headers bearer(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

Json json_of(const httplib::Result& result) {
    if (!result) return Json();
    // With exceptions turned off, a body that is not JSON gives a discarded value. It is not an
    // object, so login and register_device then return an empty string.
    return Json::parse(result->body, nullptr, false);
}

std::string login(httplib::Client& client, const std::string& email, const std::string& password) {
    const Json body{{"client", "desktop"}, {"email", email}, {"password", password}};
    const auto result = client.Post("/api/auth/login", body.dump(), "application/json");
    // EXPECT records the failure but lets the test go on, so the code below must cope with a
    // missing or refused answer.
    EXPECT_TRUE(result && result->status == 200) << (result ? result->body : "no answer");
    const Json answer = json_of(result);
    return answer.is_object() && answer.contains("token") ? answer["token"].get<std::string>() : "";
}

std::string register_device(httplib::Client& client, const std::string& token) {
    const Json body{{"name", "test box"}, {"platform", "linux"}, {"publicKey", rsa_public_key_pem()}};
    const auto result = client.Post("/api/devices/register", bearer(token), body.dump(), "application/json");
    EXPECT_TRUE(result && result->status == 201) << (result ? result->body : "no answer");
    const Json answer = json_of(result);
    return answer.is_object() && answer.contains("id") ? answer["id"].get<std::string>() : "";
}

} // namespace devserver::testing
