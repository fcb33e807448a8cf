#include "platform/identity.hpp"
#include "platform/owned.hpp"
#include "shell/shell.hpp"

namespace inkwarden::shell {

namespace {

// WebDriver ends a session by closing the view; the window goes with it.
void on_view_close(WebKitWebView*, gpointer data) { gtk_widget_destroy(GTK_WIDGET(data)); }

// The window goes before its view: from here on nothing may reach either,
// and the program begins to end.
void on_window_destroy(GtkWidget*, gpointer) {
    Shell& s = shell();
    s.window = nullptr;
    s.view = nullptr;
    begin_shutdown(s);
}

WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer) { return shell().view; }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
    const glib::Owned<WebKitApplicationInfo, webkit_application_info_unref> info(webkit_application_info_new());
    webkit_application_info_set_name(info.get(), desktop::product_name);
    webkit_application_info_set_version(info.get(), 0, 1, 0);
    webkit_automation_session_set_application_info(session, info.get());
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), nullptr);
}

} // namespace

void create_window(Shell& shell) {
    shell.web_context = webkit_web_context_get_default();
    // Before anything starts a web process.
    enable_sandbox(shell.web_context);
    follow_late_listeners(shell);
    if (shell.automation) {
        webkit_web_context_set_automation_allowed(shell.web_context, TRUE);
        g_signal_connect(shell.web_context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
    }
    register_schemes(shell);
    refuse_downloads(shell.web_context);
    // Pages are blobs the interface holds and lets go of itself: the web browser's large memory cache only
    // keeps the bitmaps of pages turned from decoded (two pages at 300 %, some 60 MB) until it is pruned.
    webkit_web_context_set_cache_model(shell.web_context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);

    const auto content = glib::Object<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    register_message_handler(shell, content.get());
    shell.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell.web_context,
                                              "user-content-manager", content.get(), "is-controlled-by-automation",
                                              shell.automation ? TRUE : FALSE, nullptr));

    // The interface's own background from the first frame on: without it the
    // view shows white until the page's style sheet has loaded and painted.
    const GdkRGBA background{2 / 255.0, 6 / 255.0, 23 / 255.0, 1.0};
    webkit_web_view_set_background_color(shell.view, &background);

    WebKitSettings* settings = webkit_web_view_get_settings(shell.view);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    // The reader's full screen is the page's own request (the Fullscreen API),
    // which the engine carries out on this window.
    webkit_settings_set_enable_fullscreen(settings, TRUE);
    restrict_view(shell.view);
    recover_from_web_process_end(shell);

    GtkWidget* window = gtk_application_window_new(shell.application);
    gtk_widget_set_name(window, desktop::window_label);
    // The toolkit paints the window before the view has a frame: in the same colour.
    const auto css = glib::Object<GtkCssProvider>::adopt(gtk_css_provider_new());
    gtk_css_provider_load_from_data(css.get(), "window { background-color: #020617; }", -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(css.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    gtk_window_set_title(GTK_WINDOW(window), desktop::window_title);
    gtk_window_set_default_size(GTK_WINDOW(window), desktop::window_width, desktop::window_height);
    GdkGeometry hints{};
    hints.min_width = desktop::window_min_width;
    hints.min_height = desktop::window_min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(shell.view));
    g_signal_connect(shell.view, "close", G_CALLBACK(on_view_close), window);
    g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroy), nullptr);
    shell.window = GTK_WINDOW(window);
}

void bring_to_front(Shell& shell) {
    if (!shell.window) return;
    gtk_widget_show_all(GTK_WIDGET(shell.window));
    gtk_window_deiconify(shell.window);
    gtk_window_present(shell.window);
}

} // namespace inkwarden::shell
