/*
 * Starts each case from an environment that passes, applies the case's change and checks the
 * verdict of why_not_private, so a refusal can be put down to that change. The paths are plain
 * strings that need not exist, and the process's own HOME and bus variables are not consulted. A
 * case expects either no reason or a reason containing a given fragment.
 */
#include "private_session.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace inkwarden::testing {
namespace {

// Resolved like the root in the code under test, so that the bus address below contains the same
// prefix. It must stay above `bus`, which is built from it during static initialization.
const std::string tmp = std::filesystem::weakly_canonical(std::filesystem::temp_directory_path()).string();
const std::string bus = "unix:path=" + tmp + "/dbus-AbCd,guid=0123";

SessionEnvironment private_one() { return {tmp + "/w/home", tmp + "/w/runtime", tmp + "/w/config", bus, bus}; }

struct Case {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    // A plain function pointer, so the lambdas cannot capture; they reach `tmp` because it has
    // namespace scope.
    void (*change)(SessionEnvironment&);
    const char* reason_part; // nullptr: private
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class WhyNotPrivate : public ::testing::TestWithParam<Case> {};

TEST_P(WhyNotPrivate, JudgesTheEnvironment) {
    SessionEnvironment environment = private_one();
    GetParam().change(environment);
    const auto reason = why_not_private(environment);
    if (GetParam().reason_part == nullptr) {
        // The message is evaluated only on failure, when there is a reason to dereference.
        EXPECT_EQ(reason, std::nullopt) << *reason;
    } else {
        ASSERT_TRUE(reason.has_value());
        EXPECT_NE(reason->find(GetParam().reason_part), std::string::npos) << *reason;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WhyNotPrivate,
    ::testing::Values(
        Case{"PrivateBus", [](SessionEnvironment&) {}, nullptr},
        Case{"AbstractPrivateBus",
             [](SessionEnvironment& e) { e.bus_address = e.harness_bus = "unix:abstract=" + tmp + "/dbus-x,guid=1"; },
             nullptr},
        Case{"NoBusOnPurpose",
             [](SessionEnvironment& e) {
                 // Both fields have to change: "none" with an address still set is refused, as
                 // BusWhereNoneWasWanted shows.
                 e.bus_address.reset();
                 e.harness_bus = "none";
             },
             nullptr},
        Case{"UsersOwnBus",
             [](SessionEnvironment& e) {
                 e.bus_address = "unix:path=/run/user/1000/bus";
                 e.harness_bus.reset();
             },
             "INKWARDEN_TEST_SESSION_BUS"},
        Case{"BusOtherThanTheHarnesss", [](SessionEnvironment& e) { e.bus_address = "unix:path=/run/user/1000/bus"; },
             "not the bus the test harness started"},
        Case{"HarnessNamedTheUsersBus",
             [](SessionEnvironment& e) { e.bus_address = e.harness_bus = "unix:path=/run/user/1000/bus"; },
             "temporary directory"},
        Case{"BusWhereNoneWasWanted", [](SessionEnvironment& e) { e.harness_bus = "none"; }, "no bus was wanted"},
        Case{"RealConfigDirectory", [](SessionEnvironment& e) { e.config_home = "/home/reader/.config"; },
             "XDG_CONFIG_HOME"},
        Case{"NoConfigDirectory", [](SessionEnvironment& e) { e.config_home.reset(); }, "XDG_CONFIG_HOME"},
        Case{"ConfigClimbingOutOfTemp", [](SessionEnvironment& e) { e.config_home = tmp + "/../home/x"; },
             "XDG_CONFIG_HOME"},
        Case{"TempItself", [](SessionEnvironment& e) { e.config_home = tmp; }, "XDG_CONFIG_HOME"},
        Case{"RealHome", [](SessionEnvironment& e) { e.home = "/home/reader"; }, "HOME"},
        Case{"RealRuntimeDirectory", [](SessionEnvironment& e) { e.runtime_dir = "/run/user/1000"; },
             "XDG_RUNTIME_DIR"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace inkwarden::testing
