/*
 * Takes the values of five environment variables and judges them against the temporary directory,
 * so a test can pass in made-up values instead of changing its own process. The checks run in a
 * fixed order, directories before bus, and the first one that fails supplies the reason. Both
 * sides of a directory check are resolved before they are compared, and a path that cannot be
 * resolved is refused. Printing the reason and exiting are kept apart from the verdict.
 */
#include "private_session.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace inkwarden::testing {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

// The temporary directory, with links resolved; /tmp when none can be found.
fs::path temp_root() {
    std::error_code error;
    fs::path root = fs::temp_directory_path(error);
    if (error) root = "/tmp";
    // If /tmp is a link to /private/tmp it has to be followed here, because the paths compared
    // with this root are resolved too.
    const fs::path resolved = fs::weakly_canonical(root, error);
    return error ? root : resolved;
}

// Strictly inside the temporary directory, after resolving links and "..".
bool is_inside_temp(const std::string& path) {
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(fs::path(path), error);
    if (error || !resolved.is_absolute()) return false;
    const fs::path root = temp_root();
    // Compares whole path components. With root /tmp, /tmp/w/home gives "w/home" and passes, /tmp
    // gives "." and /tmpfoo gives "../tmpfoo", which are both refused.
    const auto relative = resolved.lexically_relative(root);
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}

std::optional<std::string> check_directory(const char* name, const std::optional<std::string>& value) {
    if (!value || value->empty()) return std::string(name) + " is not set";
    if (!is_inside_temp(*value)) return std::string(name) + "=" + *value + " is not a temporary directory";
    return std::nullopt;
}

} // namespace

SessionEnvironment session_environment() {
    // The values fill the fields by position and share one type, so a changed order would still
    // compile and mislabel them.
    return {variable("HOME"), variable("XDG_RUNTIME_DIR"), variable("XDG_CONFIG_HOME"),
            variable("DBUS_SESSION_BUS_ADDRESS"), variable("INKWARDEN_TEST_SESSION_BUS")};
}

std::optional<std::string> why_not_private(const SessionEnvironment& environment) {
    if (auto home = check_directory("HOME", environment.home)) return home;
    // The standard session bus lives in XDG_RUNTIME_DIR, where GIO looks for
    // one when no address is given.
    if (auto runtime = check_directory("XDG_RUNTIME_DIR", environment.runtime_dir)) return runtime;
    if (auto config = check_directory("XDG_CONFIG_HOME", environment.config_home)) return config;

    if (!environment.harness_bus || environment.harness_bus->empty())
        return std::string("INKWARDEN_TEST_SESSION_BUS is not set: no private session was started");
    if (*environment.harness_bus == "none") {
        // An empty address counts as set here.
        if (environment.bus_address)
            return "DBUS_SESSION_BUS_ADDRESS=" + *environment.bus_address + " is set where no bus was wanted";
        return std::nullopt;
    }
    // Past this test the address is known to hold a value, which the dereferences below rely on.
    if (!environment.bus_address || *environment.bus_address != *environment.harness_bus)
        return "DBUS_SESSION_BUS_ADDRESS=" + environment.bus_address.value_or("(unset)") +
               " is not the bus the test harness started (" + *environment.harness_bus + ")";
    // The private bus listens in the temporary directory; a user's own bus
    // (unix:path=/run/user/UID/bus) does not.
    if (environment.bus_address->find(temp_root().string() + "/") == std::string::npos)
        return "DBUS_SESSION_BUS_ADDRESS=" + *environment.bus_address + " does not listen in the temporary directory";
    return std::nullopt;
}

void require_private_session() {
    if (const auto reason = why_not_private(session_environment())) {
        std::fprintf(stderr,
                     "refusing to run outside a private keyring session: %s\n"
                     "run this program through test_support/run_with_keyring.sh or "
                     "run_without_keyring.sh (ctest does)\n",
                     reason->c_str());
        std::exit(2);
    }
}

} // namespace inkwarden::testing
