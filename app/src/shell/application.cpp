// Start-up of the first instance, and hand-over from later launches.
#include "shell/application.hpp"

#include "client/root_store.hpp"
#include "commands/links.hpp"
#include "commands/system_stores.hpp"
#include "platform/config_dir.hpp"
#include "platform/connection.hpp"
#include "platform/identity.hpp"
#include "platform/owned.hpp"
#include "platform/scheme_registration.hpp"
#include "shell/build_info.hpp"
#include "shell/main_thread.hpp"
#include "shell/shell.hpp"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace inkwarden::shell {

using glib::GErrorPtr;
using glib::GStrvPtr;

namespace {

constexpr std::string_view automation_flag = "--automation";

[[noreturn]] void fatal(const std::string& description) {
    std::cerr << "error while running " << desktop::product_name << ": " << description << std::endl;
    std::exit(1);
}

// The arguments after the program path, less the program's own flag.
std::vector<std::string> user_arguments(GApplicationCommandLine* command_line) {
    int argc = 0;
    const GStrvPtr argv(g_application_command_line_get_arguments(command_line, &argc));
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        if (argv.get()[i] != automation_flag) arguments.emplace_back(argv.get()[i]);
    }
    return arguments;
}

commands::Services make_services(Shell& shell) {
    commands::Services services;
    services.spawn = run_on_worker;
    services.emit = [&shell](const std::string& event, const std::string& payload) {
        emit_event(shell, event, payload);
    };
    services.bring_to_front = [&shell] { run_on_main([&shell] { bring_to_front(shell); }); };
    services.open_uri = [](const std::string& uri) -> std::expected<void, std::string> {
        GErrorPtr error;
        if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, glib::out(error))) return {};
        return std::unexpected(error ? std::string(error->message) : std::string("could not open the browser"));
    };
    services.restart = [&shell] { request_restart(shell); };
    services.server_address = server_address();
    services.tokens = stores::token_store();
    services.device = stores::device_store(shell.state->settings_path);
    return services;
}

// Runs once the window exists: directory, state, URL scheme, start-up links.
void setup(Shell& shell, const std::vector<std::string>& arguments) {
    const auto dir = desktop::config_dir_from_environment();
    if (!dir) fatal(dir.error());
    if (auto made = desktop::make_config_dir(*dir); !made) fatal(made.error());

    shell.state = std::make_unique<AppState>(*dir / "settings.json");
    shell.commands = std::make_unique<commands::Context>(commands::Context{*shell.state, make_services(shell)});

    const auto executable = desktop::running_executable();
    if (!executable) fatal(executable.error());
    if (auto registered = desktop::register_url_scheme(g_get_user_data_dir(), desktop::system_data_dirs(), *executable);
        !registered) {
        fatal(registered.error());
    }

    // Nothing else holds the lock yet, so the start-up link is handled here.
    if (auto link = commands::single_link(arguments)) commands::handle_link(*shell.commands, *link);
}

// What the first command that reads the token and talks to the server would
// otherwise set up on its way: the keyring's proxy and transfer session, and
// the parsed root certificates. Done on workers while the web process starts;
// nothing goes to the server, and a failure is met again, and reported, by
// that command.
void warm_up() {
    run_on_worker(keyring::open_connection);
    run_on_worker(client::load_root_store);
}

int on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer) {
    Shell& shell = inkwarden::shell::shell();
    const auto arguments = user_arguments(command_line);
    if (!g_application_command_line_get_is_remote(command_line)) {
        warm_up();
        create_window(shell);
        // The web process starts with the load; the rest of the set-up runs
        // meanwhile, and is done before the page can send its first command.
        webkit_web_view_load_uri(shell.view, page_uri);
        bring_to_front(shell);
        setup(shell, arguments);
        return 0;
    }
    // A later launch: raise the window here, handle its link off the main
    // thread (the handler may wait for the state lock), in arrival order.
    bring_to_front(shell);
    if (auto link = commands::single_link(arguments); link && shell.commands) {
        run_on_link_thread([link = *link] { commands::handle_link(*inkwarden::shell::shell().commands, link); });
    }
    return 0;
}

// What --help and --version print; nothing for any other argument, which
// the running program takes (a link, or nothing it knows).
std::optional<std::string> terminal_answer(std::string_view argument) {
    const std::string product = desktop::product_name;
    if (argument == "--version") {
        // The version carries the commit the program was built from, after the "+".
        return "inkwarden " + std::string(version()) + "\n";
    }
    if (argument == "--help" || argument == "-h") {
        const auto server = server_address();
        return "Usage: inkwarden [LINK]\n"
               "Read the documents that a document server shares with you.\n"
               "\n"
               "  LINK        an inkwarden://open?pdf=ID link: opens that document\n"
               "  --help      print this help and exit\n"
               "  --version   print the version and the commit it was built from, and exit\n"
               "\n"
               "Document server of this build: " +
               (server ? *server : std::string("none (set INKWARDEN_SERVER when building)")) +
               "\n"
               "Only one " + product + " runs per desktop session: starting it again brings its window to the\n"
               "front and hands it the link.\n";
    }
    return std::nullopt;
}

} // namespace

Shell& shell() {
    static Shell instance;
    return instance;
}

int run_application(int argc, char** argv) {
    // Answered at the terminal before GTK starts: they need no display, and no instance is started or handed to.
    if (argc == 2) {
        if (const auto answer = terminal_answer(argv[1])) {
            std::cout << *answer;
            return 0;
        }
    }
    if (!std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER")) setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);

    Shell& shell = inkwarden::shell::shell();
    for (int i = 0; i < argc; ++i) {
        shell.arguments.emplace_back(argv[i]);
        if (i > 0 && argv[i] == automation_flag) shell.automation = automation_built();
    }
    // Under way while the toolkit starts and the instance registers; a later
    // launch, which hands over and ends, waits for it at its end.
    begin_sandbox_check();
    const auto application = glib::Object<GtkApplication>::adopt(
        gtk_application_new(desktop::identifier, G_APPLICATION_HANDLES_COMMAND_LINE));
    shell.application = application.get();
    g_signal_connect(shell.application, "command-line", G_CALLBACK(on_command_line), nullptr);
    const int status = g_application_run(G_APPLICATION(shell.application), argc, argv);

    const bool settled = finish_shutdown(shell);
    restart_if_requested(shell);
    if (!settled) {
        // A task still runs and may touch the state: end without running
        // the destructors it would race with.
        std::fflush(nullptr);
        _exit(status);
    }
    return status;
}

} // namespace inkwarden::shell
