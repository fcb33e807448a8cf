// The roots built into the client are exactly Mozilla's set as Debian ships
// it, whatever local authorities the build host trusts besides.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "base/owned.hpp"
#include "client/root_certificates.hpp"

namespace inkwarden::client {
namespace {

// The DER encoding of every certificate in a PEM text.
std::multiset<std::string> certificates_in(std::string_view pem) {
    std::multiset<std::string> found;
    const Owned<BIO, BIO_free> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    while (const Owned<X509, X509_free> certificate{PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)}) {
        unsigned char* der = nullptr;
        const int size = i2d_X509(certificate.get(), &der);
        if (size > 0) found.emplace(reinterpret_cast<const char*>(der), static_cast<std::size_t>(size));
        OPENSSL_free(der);
    }
    ERR_clear_error();
    return found;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RootCertificates, AreMozillasSetAsDebianShipsIt) {
    std::multiset<std::string> expected;
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(INKWARDEN_MOZILLA_ROOTS)) {
        if (entry.path().extension() != ".crt") continue;
        ++files;
        const auto in_file = certificates_in(read_file(entry.path()));
        ASSERT_EQ(in_file.size(), 1u) << entry.path();
        expected.insert(in_file.begin(), in_file.end());
    }
    // Guards against a wrong or nearly empty directory, which would otherwise show only as a
    // confusing mismatch further down.
    ASSERT_GT(files, 100u) << "Mozilla's roots are missing from " << INKWARDEN_MOZILLA_ROOTS;
#ifdef INKWARDEN_TEST_CA_ROOT
    // Test builds add the generated authority, and nothing else.
    const auto test_root = certificates_in(read_file(INKWARDEN_TEST_CA_ROOT));
    ASSERT_EQ(test_root.size(), 1u);
    expected.insert(test_root.begin(), test_root.end());
#endif
    const auto embedded = certificates_in(root_certificates());
    // Compared first because two counts say more in a failure than the bare true or false of the
    // next check.
    EXPECT_EQ(embedded.size(), expected.size());
    EXPECT_TRUE(embedded == expected) << "the built-in roots differ from " << INKWARDEN_MOZILLA_ROOTS;
}

} // namespace
} // namespace inkwarden::client
