#include "shell/main_thread.hpp"

#include "platform/owned.hpp"

#include <glib.h>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace inkwarden::shell {

namespace {

using Task = std::function<void()>;

// Tasks off the main thread that have been accepted and not yet finished.
struct Running {
    std::mutex mutex;
    std::condition_variable idle;
    std::size_t count = 0;
    bool closing = false;
};

Running& running() {
    // Never destroyed: a worker may still finish a task while the process exits.
    static Running* const instance = new Running;
    return *instance;
}

void run_guarded(Task& task) {
    try {
        task();
    } catch (...) {
        // Nothing may unwind into GLib; the task's own caller reports failures.
    }
}

gboolean run_on_loop(gpointer data) {
    std::unique_ptr<Task> task(static_cast<Task*>(data));
    if (!closing()) run_guarded(*task);
    return G_SOURCE_REMOVE;
}

void run_in_pool(gpointer data, gpointer) {
    std::unique_ptr<Task> task(static_cast<Task*>(data));
    run_guarded(*task);
    task.reset(); // what the task holds goes before it counts as finished
    Running& r = running();
    std::lock_guard lock(r.mutex);
    if (--r.count == 0) r.idle.notify_all();
}

GThreadPool* make_pool(int max_threads) { return g_thread_pool_new(run_in_pool, nullptr, max_threads, FALSE, nullptr); }

void push(GThreadPool* pool, Task task) {
    Running& r = running();
    {
        std::lock_guard lock(r.mutex);
        if (r.closing) return;
        ++r.count;
    }
    g_thread_pool_push(pool, new Task(std::move(task)), nullptr);
}

// Queues the task on the main context. Unlike g_main_context_invoke this
// never runs it on the caller's thread, even when no loop runs.
void queue_on_main(Task task) {
    const glib::GSourcePtr source(g_idle_source_new());
    g_source_set_priority(source.get(), G_PRIORITY_DEFAULT);
    g_source_set_callback(source.get(), run_on_loop, new Task(std::move(task)), nullptr);
    // The main context holds its own reference from here on.
    g_source_attach(source.get(), g_main_context_default());
}

} // namespace

void run_on_main(Task task) {
    if (closing()) return;
    if (g_main_context_is_owner(g_main_context_default())) {
        run_guarded(task);
        return;
    }
    queue_on_main(std::move(task));
}

void post_to_main(Task task) {
    if (closing()) return;
    queue_on_main(std::move(task));
}

void run_on_worker(Task task) {
    static GThreadPool* pool = make_pool(-1);
    push(pool, std::move(task));
}

void run_on_link_thread(Task task) {
    static GThreadPool* pool = make_pool(1);
    push(pool, std::move(task));
}

void stop_taking_tasks() {
    Running& r = running();
    std::lock_guard lock(r.mutex);
    r.closing = true;
}

bool closing() {
    Running& r = running();
    std::lock_guard lock(r.mutex);
    return r.closing;
}

bool wait_for_tasks(std::chrono::steady_clock::time_point deadline) {
    Running& r = running();
    std::unique_lock lock(r.mutex);
    return r.idle.wait_until(lock, deadline, [&r] { return r.count == 0; });
}

} // namespace inkwarden::shell
