// The rule every test that can reach a keyring or the settings file keeps:
// it runs only inside the private D-Bus session that run_with_keyring.sh or
// run_without_keyring.sh starts (or with no session bus at all, as the
// latter's --no-bus), with HOME, XDG_RUNTIME_DIR and XDG_CONFIG_HOME in
// temporary directories. A developer's own keyring and settings are never
// touched, whoever runs the test binary and however.
#pragma once

#include <optional>
#include <string>

namespace inkwarden::testing {

// The variables the rule looks at. `harness_bus` is what the wrapper scripts
// set INKWARDEN_TEST_SESSION_BUS to: the address of the bus they started,
// or "none" when they started none on purpose.
struct SessionEnvironment {
    std::optional<std::string> home;
    std::optional<std::string> runtime_dir;
    std::optional<std::string> config_home;
    std::optional<std::string> bus_address;
    std::optional<std::string> harness_bus;
};

SessionEnvironment session_environment();

// Why the environment is not private, or nothing when it is.
std::optional<std::string> why_not_private(const SessionEnvironment& environment);

// Exits the process with status 2 and the reason when the environment is not
// private. Called first thing by every such test program.
void require_private_session();

} // namespace inkwarden::testing
