// Runs the suite of one keyring scenario. The wrapper scripts make the
// D-Bus session and pass --scenario; anywhere else the program refuses to
// run, so that a developer's own keyring is never touched.
#include "private_session.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    inkwarden::testing::require_private_session();
    ::testing::InitGoogleTest(&argc, argv);

    struct Scenario {
        std::string_view name;
        std::string_view suite;
    };
    constexpr Scenario scenarios[] = {
        {"with-keyring", "WithKeyring"},   {"locked", "LockedKeyring"}, {"unlock-once", "UnlockOnce"},
        {"no-service", "NoSecretService"}, {"no-bus", "NoSessionBus"},
    };
    const Scenario* chosen = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        for (const auto& scenario : scenarios)
            if (arg == std::string("--scenario=").append(scenario.name)) chosen = &scenario;
    }
    if (chosen == nullptr) {
        std::fputs(
            "usage: run_with_keyring.sh or run_without_keyring.sh runs this program with\n"
            "  --scenario=with-keyring|locked|unlock-once|no-service|no-bus [--gtest_filter=SUITE.TEST]\n",
            stderr);
        return 2;
    }
    // Only the scenario's own suite may run; a narrower filter within it is kept.
    const std::string suite_prefix = std::string(chosen->suite) + ".";
    const std::string given = GTEST_FLAG_GET(filter);
    if (given == "*") {
        GTEST_FLAG_SET(filter, suite_prefix + "*");
    } else if (!given.starts_with(suite_prefix) || given.find_first_of(":-") != std::string::npos) {
        std::fprintf(stderr, "--gtest_filter must be one pattern of the suite %s\n", suite_prefix.c_str());
        return 2;
    }
    return RUN_ALL_TESTS();
}
