#pragma once

namespace inkwarden::shell {

// The whole start-up sequence; returns the process's exit status.
int run_application(int argc, char** argv);

} // namespace inkwarden::shell
