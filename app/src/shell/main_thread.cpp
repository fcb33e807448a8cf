#include "shell/main_thread.hpp"

#include <exception>
#include <glib.h>
#include <memory>

namespace inkwarden::shell {

namespace {

using Task = std::function<void()>;

gboolean run_once(gpointer data) {
    std::unique_ptr<Task> task(static_cast<Task*>(data));
    try {
        (*task)();
    } catch (...) {
        // Nothing may unwind into GLib; the task's own caller reports failures.
    }
    return G_SOURCE_REMOVE;
}

void run_in_pool(gpointer data, gpointer) { run_once(data); }

GThreadPool* make_pool(int max_threads) {
    return g_thread_pool_new(run_in_pool, nullptr, max_threads, FALSE, nullptr);
}

} // namespace

void run_on_main(Task task) {
    g_main_context_invoke(nullptr, run_once, new Task(std::move(task)));
}

void post_to_main(Task task) {
    g_idle_add_full(G_PRIORITY_DEFAULT, run_once, new Task(std::move(task)), nullptr);
}

void run_on_worker(Task task) {
    static GThreadPool* pool = make_pool(-1);
    g_thread_pool_push(pool, new Task(std::move(task)), nullptr);
}

void run_on_link_thread(Task task) {
    static GThreadPool* pool = make_pool(1);
    g_thread_pool_push(pool, new Task(std::move(task)), nullptr);
}

} // namespace inkwarden::shell
