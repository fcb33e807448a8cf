// Handing work to the GTK main thread, and running tasks off it.
#pragma once

#include <functional>

namespace inkwarden::shell {

// Runs `task` on the main thread: at once when called there, else soon.
void run_on_main(std::function<void()> task);

// Runs `task` on the main thread later, never before the caller returns.
void post_to_main(std::function<void()> task);

// Runs `task` on a worker thread; every call gets a thread, so a task that
// waits for the state lock never holds back one that does not.
void run_on_worker(std::function<void()> task);

// Runs `task` on the one thread that handles links from later launches,
// in the order they arrived.
void run_on_link_thread(std::function<void()> task);

} // namespace inkwarden::shell
