// The yardstick for the program in the same engine: a bare GTK 3 + WebKitGTK
// 4.1 window of the program's size with an echo message handler (with reply),
// a custom scheme serving the files of one folder, and one page from that
// folder. The page reports through the "report" handler; its JSON is printed
// on standard output and the window quits after a "done" report. The page can
// also stop at a point to be measured from outside: its message to the "hold"
// handler is printed as {"hold": MESSAGE}, and the reply comes once a line
// arrives on standard input (the window quits if standard input closes).
//   inkwarden-bench-bare [--sandbox] [--from-disk] [--cache-model MODEL] [--memory-limit MB]
//                        [--net BASE CA_FILE TOKEN] DIR [PAGE]   (PAGE defaults to index.html)
// --sandbox runs the web process in WebKit's bubblewrap sandbox, as the
// program does. The folder's files are read into memory at the start; with
// --from-disk each is read when asked for, and none is held. --cache-model
// sets the context's cache model (document-viewer, document-browser or
// web-browser, WebKit's default). --memory-limit gives the web and network
// processes WebKit's memory-pressure handler with that limit, polled every
// second. --net makes bare://app/net a way to the document server through one
// reused libcurl handle: the protocol's floor (see net_floor.cpp).
#include "net_floor.hpp"
#include "platform/identity.hpp"

#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

namespace {

std::map<std::string, GBytes*> files; // name -> bytes, read once at start
std::filesystem::path folder;
bool from_disk = false; // each file read when asked for, none held
GtkWidget* window = nullptr;
bool net = false;
// The page's message while it holds, and the reply that lets it go on.
JSCValue* held_value = nullptr;
WebKitScriptMessageReply* held_reply = nullptr;

GBytes* read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return g_bytes_new(bytes.data(), bytes.size());
}

void load_folder(const std::filesystem::path& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.is_regular_file()) files[entry.path().filename().string()] = read_file(entry.path());
    }
}

// The bytes of the file NAME, or null: read now with --from-disk, else held since the start.
GBytes* file_named(const std::string& name) {
    if (from_disk) {
        const std::filesystem::path path = folder / name;
        const bool plain = name.find('/') == std::string::npos;
        return plain && std::filesystem::is_regular_file(path) ? read_file(path) : nullptr;
    }
    const auto found = files.find(name);
    return found == files.end() ? nullptr : g_bytes_ref(found->second);
}

const char* type_of(const std::string& name) {
    if (name.ends_with(".html")) return "text/html";
    if (name.ends_with(".js")) return "text/javascript";
    if (name.ends_with(".css")) return "text/css";
    if (name.ends_with(".webp")) return "image/webp";
    return "application/octet-stream";
}

// bare://app/NAME answers the file NAME.
void on_scheme(WebKitURISchemeRequest* request, gpointer) {
    std::string name = webkit_uri_scheme_request_get_path(request);
    if (name.starts_with("/")) name.erase(0, 1);
    if (net && name == "net") {
        inkwarden::bench::on_net_request(request, nullptr);
        return;
    }
    GBytes* bytes = file_named(name);
    if (bytes == nullptr) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such file");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    g_bytes_unref(bytes);
    webkit_uri_scheme_response_set_content_type(response, type_of(name));
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

gboolean on_echo(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
    webkit_script_message_reply_return_value(reply, value);
    return TRUE;
}

gboolean on_stdin(GIOChannel* channel, GIOCondition, gpointer) {
    gchar* line = nullptr;
    const GIOStatus status = g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr);
    g_free(line);
    if (status != G_IO_STATUS_NORMAL) {
        gtk_widget_destroy(window);
        return G_SOURCE_REMOVE;
    }
    if (held_reply != nullptr) {
        webkit_script_message_reply_return_value(held_reply, held_value);
        webkit_script_message_reply_unref(held_reply);
        g_object_unref(held_value);
        held_reply = nullptr;
        held_value = nullptr;
    }
    return G_SOURCE_CONTINUE;
}

gboolean on_hold(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
    // Standard input is watched from the first hold on: other launches leave it alone.
    static bool watching = false;
    if (!watching) {
        GIOChannel* in = g_io_channel_unix_new(0);
        g_io_add_watch(in, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), on_stdin, nullptr);
        g_io_channel_unref(in);
        watching = true;
    }
    char* json = jsc_value_to_json(value, 0);
    std::printf("{\"hold\":%s}\n", json ? json : "null");
    std::fflush(stdout);
    g_free(json);
    held_value = JSC_VALUE(g_object_ref(value));
    held_reply = webkit_script_message_reply_ref(reply);
    return TRUE;
}

std::optional<WebKitCacheModel> cache_model_named(const std::string& name) {
    if (name == "document-viewer") return WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER;
    if (name == "document-browser") return WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER;
    if (name == "web-browser") return WEBKIT_CACHE_MODEL_WEB_BROWSER;
    return std::nullopt;
}

// A context whose web and network processes release memory as they near `megabytes`.
WebKitWebContext* context_with_memory_limit(guint megabytes) {
    WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(settings, megabytes);
    webkit_memory_pressure_settings_set_poll_interval(settings, 1.0);
    webkit_website_data_manager_set_memory_pressure_settings(settings);
    auto* context =
        WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", settings, nullptr));
    webkit_memory_pressure_settings_free(settings);
    return context;
}

void on_report(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    char* json = jsc_value_to_json(webkit_javascript_result_get_js_value(result), 0);
    std::printf("%s\n", json ? json : "null");
    std::fflush(stdout);
    const bool done = json && std::strstr(json, "\"done\":true") != nullptr;
    g_free(json);
    if (done) gtk_widget_destroy(window);
}

} // namespace

int main(int argc, char** argv) {
    // The renderer the program chooses for itself, so both draw the same way.
    if (!std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER")) setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
    gtk_init(&argc, &argv);
    bool sandbox = false;
    std::optional<WebKitCacheModel> cache_model;
    guint memory_limit = 0;
    int next = 1;
    for (; next < argc; ++next) {
        const std::string arg = argv[next];
        if (arg == "--sandbox") {
            sandbox = true;
        } else if (arg == "--from-disk") {
            from_disk = true;
        } else if (arg == "--cache-model" && next + 1 < argc && cache_model_named(argv[next + 1])) {
            cache_model = cache_model_named(argv[++next]);
        } else if (arg == "--memory-limit" && next + 1 < argc && std::atoi(argv[next + 1]) > 0) {
            memory_limit = static_cast<guint>(std::atoi(argv[++next]));
        } else if (arg == "--net" && next + 3 < argc) {
            inkwarden::bench::net_floor_init(argv[next + 1], argv[next + 2], argv[next + 3]);
            net = true;
            next += 3;
        } else {
            break;
        }
    }
    if (next >= argc) {
        std::fprintf(
            stderr,
            "usage: %s [--sandbox] [--from-disk] [--cache-model MODEL] [--memory-limit MB] [--net BASE CA_FILE "
            "TOKEN] DIR [PAGE]\n",
            argv[0]);
        return 2;
    }
    folder = argv[next];
    if (!from_disk) load_folder(folder);
    const std::string page = next + 1 < argc ? argv[next + 1] : "index.html";

    WebKitWebContext* context =
        memory_limit > 0 ? context_with_memory_limit(memory_limit) : webkit_web_context_get_default();
    if (sandbox) webkit_web_context_set_sandbox_enabled(context, TRUE);
    if (cache_model) webkit_web_context_set_cache_model(context, *cache_model);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_web_context_register_uri_scheme(context, "bare", on_scheme, nullptr, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(security, "bare");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bare");

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "echo", nullptr);
    g_signal_connect(content, "script-message-with-reply-received::echo", G_CALLBACK(on_echo), nullptr);
    webkit_user_content_manager_register_script_message_handler(content, "report");
    g_signal_connect(content, "script-message-received::report", G_CALLBACK(on_report), nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "hold", nullptr);
    g_signal_connect(content, "script-message-with-reply-received::hold", G_CALLBACK(on_hold), nullptr);
    GtkWidget* view = GTK_WIDGET(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
    g_object_unref(content);

    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), inkwarden::desktop::window_width,
                                inkwarden::desktop::window_height);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), ("bare://app/" + page).c_str());
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
