/*
 * Bundles the settings with the long-lived state built from them, so that a single reference gives
 * a handler both.
 */
#pragma once
// What every route handler shares.

#include "library.hpp"
#include "options.hpp"
#include "page_renderer.hpp"
#include "rate_limiter.hpp"
#include "registry.hpp"

#include <functional>
#include <string>

namespace devserver {

using LogSink = std::function<void(const std::string& line)>;

struct ServerContext {
    ServerContext(const Options& options, Library library, LogSink log);

    Options options;
    Library library;
    Registry registry;
    PageRenderer renderer;
    RateLimiter limiter;
    // Calling an empty std::function throws std::bad_function_call, so test it before each call.
    LogSink log; // may be empty
};

} // namespace devserver
