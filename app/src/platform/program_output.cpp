#include "platform/program_output.hpp"

#include "platform/owned.hpp"

#include <glib.h>

namespace inkwarden::platform {

std::optional<std::string> program_output(const std::string& program) {
    // Standard input is /dev/null unless asked otherwise; no descriptor but
    // the three standard ones reaches the child.
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    glib::GCharPtr output;
    int wait_status = 0;
    if (!g_spawn_sync(nullptr, argv, nullptr,
                      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL), nullptr, nullptr,
                      glib::out(output), nullptr, &wait_status, nullptr))
        return std::nullopt;
    return std::string(output ? output.get() : "");
}

} // namespace inkwarden::platform
