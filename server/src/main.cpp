// inkwarden-devserver: the demo and test document server.

#include "dev_server.hpp"
#include "options.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::mutex log_mutex;

void log_line(const std::string& line) {
    std::lock_guard lock(log_mutex);
    std::cerr << line << '\n';
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    auto options = devserver::parse_options(args, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (!options) {
        std::cerr << "inkwarden-devserver: " << options.error() << "\n\n" << devserver::usage_text();
        return 2;
    }
    if (options->help) {
        std::cout << devserver::usage_text();
        return 0;
    }

    // Signals go to one thread that waits for them; every other thread, httplib's
    // workers included, inherits the blocked mask.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    // A client that hangs up mid-answer must not end the process.
    signal(SIGPIPE, SIG_IGN);

    auto library = devserver::load_library(*options, std::chrono::system_clock::now());
    if (!library) {
        std::cerr << "inkwarden-devserver: " << library.error() << '\n';
        return 1;
    }
    auto server = devserver::DevServer::create(*options, std::move(*library), log_line);
    if (!server) {
        std::cerr << "inkwarden-devserver: " << server.error() << '\n';
        return 1;
    }
    if (auto port = (*server)->bind(); !port) {
        std::cerr << "inkwarden-devserver: " << port.error() << '\n';
        return 1;
    }

    std::cout << "inkwarden-devserver listening on " << (*server)->base_url() << '\n';
    if (options->users.empty()) {
        std::cout << "demo user: " << devserver::demo_email << " password: " << devserver::demo_password << '\n';
    } else {
        std::cout << "users:";
        for (const auto& user : options->users) std::cout << ' ' << user.email;
        std::cout << '\n';
    }
    if (options->docs_dir) {
        std::cout << "serving the PDF files of " << options->docs_dir->string() << '\n';
    } else {
        std::cout << "demo library in " << options->data_dir.string() << '\n';
    }
    std::cout << std::flush;

    std::thread signal_waiter([&stop_signals, &server] {
        int received = 0;
        sigwait(&stop_signals, &received);
        (*server)->stop();
    });
    const bool served = (*server)->run();
    // Wake the waiter if the loop ended on its own; the signal stays blocked,
    // so it reaches sigwait and nothing else.
    kill(getpid(), SIGTERM);
    signal_waiter.join();
    log_line("stopped");
    return served ? 0 : 1;
}
