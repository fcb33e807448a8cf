// Handing work to the GTK main thread, and running tasks off it. Once the
// program begins to close, no new task starts off the main thread and
// nothing reaches the main thread from elsewhere any more.
#pragma once

#include <chrono>
#include <functional>

namespace inkwarden::shell {

// Runs `task` on the main thread: at once when called there, else from the
// main loop soon after. Never on the calling worker, and dropped once the
// program closes.
void run_on_main(std::function<void()> task);

// Runs `task` on the main thread later, never before the caller returns.
void post_to_main(std::function<void()> task);

// Runs `task` on a worker thread; every call gets a thread, so a task that
// waits for the state lock never holds back one that does not. Dropped once
// the program closes.
void run_on_worker(std::function<void()> task);

// Runs `task` on the one thread that handles links from later launches,
// in the order they arrived. Dropped once the program closes.
void run_on_link_thread(std::function<void()> task);

// From here on tasks are refused and nothing more is handed to the main
// thread. Called on the main thread.
void stop_taking_tasks();

// Whether stop_taking_tasks() has run.
bool closing();

// Waits until no task runs off the main thread any more, or until
// `deadline`. True when none runs.
bool wait_for_tasks(std::chrono::steady_clock::time_point deadline);

} // namespace inkwarden::shell
