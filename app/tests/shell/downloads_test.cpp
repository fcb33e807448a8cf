// Downloads in the program's web context never write a file, on the real
// engine with its network process.
#include "platform/owned.hpp"
#include "shell/shell.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace inkwarden::shell {
namespace {

// Every regular file under `dir` but in the engine's own data folders.
std::vector<std::filesystem::path> files_under(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> found;
    for (auto entry = std::filesystem::recursive_directory_iterator(dir);
         entry != std::filesystem::recursive_directory_iterator(); ++entry) {
        if (entry->is_directory() && entry.depth() == 0 && entry->path().filename().string().starts_with("engine-")) {
            entry.disable_recursion_pending();
        } else if (entry->is_regular_file()) {
            found.push_back(entry->path());
        }
    }
    return found;
}

struct Outcome {
    glib::GMainLoopPtr loop;
    bool failed = false;
    bool finished = false;
};

TEST(Downloads, AreRefusedBeforeAnythingIsWritten) {
    // A private home, download folder and data folders, set before GLib
    // first reads them.
    std::string pattern = (std::filesystem::temp_directory_path() / "inkwarden-downloads-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path home = pattern;
    ::setenv("HOME", home.c_str(), 1);
    for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
        ::setenv(name, (home / (std::string("engine-") + name)).c_str(), 1);
    }

    const auto context = glib::Object<WebKitWebContext>::adopt(webkit_web_context_new());
    refuse_downloads(context.get());
    const auto download = glib::Object<WebKitDownload>::adopt(
        webkit_web_context_download_uri(context.get(), "data:text/plain,page%20bytes"));

    Outcome outcome;
    outcome.loop.reset(g_main_loop_new(nullptr, FALSE));
    g_signal_connect(download.get(), "failed", G_CALLBACK(+[](WebKitDownload*, GError*, gpointer data) {
                         auto* o = static_cast<Outcome*>(data);
                         o->failed = true;
                         g_main_loop_quit(o->loop.get());
                     }),
                     &outcome);
    g_signal_connect(download.get(), "finished", G_CALLBACK(+[](WebKitDownload*, gpointer data) {
                         auto* o = static_cast<Outcome*>(data);
                         o->finished = true;
                         g_main_loop_quit(o->loop.get());
                     }),
                     &outcome);
    // A safety net for a download that never ends either way.
    g_timeout_add_seconds(
        60,
        +[](gpointer loop) {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        outcome.loop.get());
    g_main_loop_run(outcome.loop.get());
    outcome.loop.reset();

    // "finished" follows "failed" as well: only "failed" tells a refusal.
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(files_under(home), std::vector<std::filesystem::path>{});
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
}

} // namespace
} // namespace inkwarden::shell
