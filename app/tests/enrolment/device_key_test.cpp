// The key pair as OpenSSL reads it back.
#include "commands/device_key.hpp"

#include "rsa_facts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace inkwarden::enrolment {
namespace {

using testing::pem_layout_problem;
using testing::private_key_facts;
using testing::public_key_facts;

// Makes key pairs with make_device_key_pair and judges them by the facts read back from each half,
// by comparing two pairs, and by watching their memory go. For the last, an observer fills the
// global releases list while a pair leaves its scope.
TEST(DeviceKey, PrivateKeyInfoAndMatchingPublicKeyPem) {
    const auto keys = make_device_key_pair();
    ASSERT_TRUE(keys.has_value()) << keys.error();

    const auto private_facts = private_key_facts(keys->private_key_der);
    ASSERT_TRUE(private_facts.has_value()) << "not a two-prime RSA PKCS#8 PrivateKeyInfo";
    EXPECT_EQ(private_facts->bits, 2048);
    EXPECT_EQ(private_facts->exponent, "65537");

    EXPECT_EQ(pem_layout_problem(keys->public_key_pem), "") << keys->public_key_pem;
    // Comparing the facts of both halves ties the PEM to this private key; two sound but unrelated
    // keys would differ here.
    EXPECT_EQ(public_key_facts(keys->public_key_pem), private_facts);
}

TEST(DeviceKey, EveryPairIsNew) {
    const auto first = make_device_key_pair();
    const auto second = make_device_key_pair();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->public_key_pem, second->public_key_pem);
    EXPECT_FALSE(std::ranges::equal(first->private_key_der, second->private_key_der));
}

struct Release {
    std::size_t size;
    bool zeroed;
};
std::vector<Release> releases;

void record_release(const std::uint8_t* data, std::size_t size) {
    // The bytes are examined during the callback, because the buffer is being given up and the
    // pointer must not be kept.
    releases.push_back({size, std::all_of(data, data + size, [](std::uint8_t b) { return b == 0; })});
}

TEST(DeviceKey, PrivateKeyBytesAreZeroedWhenReleased) {
    releases.clear();
    std::size_t der_size = 0;
    wipe::set_release_observer(record_release);
    {
        const auto keys = make_device_key_pair();
        ASSERT_TRUE(keys.has_value());
        der_size = keys->private_key_der.size();
    }
    wipe::set_release_observer(nullptr);
    ASSERT_GT(der_size, 0u);
    ASSERT_FALSE(releases.empty());
    // The pair's destruction comes last, so earlier entries, such as temporary buffers from key
    // generation, are not mistaken for the key.
    EXPECT_EQ(releases.back().size, der_size);
    EXPECT_TRUE(releases.back().zeroed);
}

} // namespace
} // namespace inkwarden::enrolment
