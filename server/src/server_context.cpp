/*
 * Builds the shared state from the parsed options, falling back to the demo user when no account
 * was given, so the registry never starts without a user.
 */
#include "server_context.hpp"

namespace devserver {
namespace {

// 128 * 2^20 = 134,217,728 bytes.
constexpr std::size_t render_cache_bytes = 128u << 20;

std::vector<User> accounts(const Options& options) {
    if (options.users.empty()) return {demo_user()};
    return options.users;
}

} // namespace

ServerContext::ServerContext(const Options& options_, Library library_, LogSink log_)
    : options(options_),
      library(std::move(library_)),
      registry(accounts(options_), options_.hold_devices, options_.window),
      renderer(render_cache_bytes),
      limiter(options_.rate_limit),
      log(std::move(log_)) {}

} // namespace devserver
