/*
 * Builds a desktop entry for the program and makes one the user's default for the URL scheme.
 * register_url_scheme tries the system directories through installed_entry_runs; the first match
 * is used and the user's own entry deleted, otherwise desktop_entry's text is written to the
 * user's directory. Both paths end in make_default. Order matters: no GDesktopAppInfo is created
 * until the user's entry has been removed or written. Failures come back as text, and steps
 * already taken are not undone.
 */
#include "platform/scheme_registration.hpp"

#include "platform/identity.hpp"
#include "platform/owned.hpp"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <fstream>
#include <memory>

namespace inkwarden::desktop {

namespace {

// Characters that force an Exec argument into double quotes.
constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";

// The general escape rules of desktop entry string values.
std::string escape_string_value(std::string_view text) {
    // Works one character at a time, so a backslash added here is not escaped again. In an Exec
    // line this runs over exec_argument's output: a path's $ becomes \$ there and \\$ here, and a
    // reader undoes the two layers in reverse.
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// Whether the entry at `path` exists, declares the scheme and runs
// `executable`. Read as a plain key file: a GDesktopAppInfo would make GLib
// scan and cache the application directories before the user's entry is settled.
bool installed_entry_runs(const std::filesystem::path& path, const std::filesystem::path& executable) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    const glib::GKeyFilePtr file(g_key_file_new());
    if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, nullptr)) return false;
    const std::string type = std::string("x-scheme-handler/") + url_scheme;
    bool declares_scheme = false;
    const glib::GStrvPtr types(g_key_file_get_string_list(file.get(), "Desktop Entry", "MimeType", nullptr, nullptr));
    for (gchar** item = types.get(); item && *item; ++item) {
        if (type == *item) declares_scheme = true;
    }
    const glib::GCharPtr command_line(g_key_file_get_string(file.get(), "Desktop Entry", "Exec", nullptr));
    gint argc = 0;
    glib::GStrvPtr argv;
    // A successful parse yields at least one argument, so the first element read below exists.
    if (!declares_scheme || !command_line || !g_shell_parse_argv(command_line.get(), &argc, glib::out(argv), nullptr))
        return false;
    const glib::GCharPtr resolved(g_find_program_in_path(argv.get()[0]));
    // Compares the files themselves, not the spelling of their paths, so an entry naming a bare
    // program or a symlink still matches. A failed comparison sets error and counts as no match.
    return resolved && std::filesystem::equivalent(resolved.get(), executable, error);
}

std::expected<void, std::string> make_default(GAppInfo* info) {
    glib::GErrorPtr error;
    const std::string type = std::string("x-scheme-handler/") + url_scheme;
    if (!g_app_info_set_as_default_for_type(info, type.c_str(), glib::out(error))) {
        return std::unexpected(std::string("could not register the URL scheme: ") +
                               (error ? error->message : "unknown error"));
    }
    return {};
}

} // namespace

// Each character escaped with a backslash is also in reserved, so added backslashes appear only
// inside quotes; a percent sign is doubled without forcing them. For example /opt/a b/5%$x becomes
// "/opt/a b/5%%\$x", and an empty argument becomes a pair of quotes rather than vanishing.
std::string exec_argument(std::string_view argument) {
    std::string quoted;
    bool needs_quotes = argument.empty();
    for (char c : argument) {
        if (reserved.find(c) != std::string_view::npos) needs_quotes = true;
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        // A literal percent sign must not read as a field code.
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return needs_quotes ? "\"" + quoted + "\"" : quoted;
}

std::string desktop_entry(const std::filesystem::path& executable) {
    std::string text;
    text += "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += std::string("Name=") + product_name + "\n";
    text += std::string("Comment=") + description + "\n";
    // %u stays outside the quoted argument and undoubled, so it is the line's one live field code,
    // which the launcher replaces with the link.
    text += "Exec=" + escape_string_value(exec_argument(executable.string())) + " %u\n";
    text += "Terminal=false\n";
    text += "StartupNotify=true\n";
    text += "Categories=Office;Viewer;\n";
    text += std::string("MimeType=x-scheme-handler/") + url_scheme + ";\n";
    return text;
}

std::expected<void, std::string> register_url_scheme(const std::filesystem::path& data_dir,
                                                     const std::vector<std::filesystem::path>& system_dirs,
                                                     const std::filesystem::path& executable) {
    const auto applications = data_dir / "applications";
    std::error_code error;
    for (const auto& dir : system_dirs) {
        if (!installed_entry_runs(dir / "applications" / desktop_file_name, executable)) continue;
        // Removed before GLib first reads the user's directory, so that the
        // id below finds the installed entry.
        std::filesystem::remove(applications / desktop_file_name, error);
        // Removing a file that is not there is no error, so this reports only a real failure to
        // delete.
        if (error) return std::unexpected((applications / desktop_file_name).string() + ": " + error.message());
        const auto installed = glib::Object<GDesktopAppInfo>::adopt(g_desktop_app_info_new(desktop_file_name));
        if (!installed) return std::unexpected(std::string(desktop_file_name) + ": not found by its id");
        return make_default(G_APP_INFO(installed.get()));
    }

    std::filesystem::create_directories(applications, error);
    if (error) return std::unexpected(applications.string() + ": " + error.message());

    const auto entry_path = applications / desktop_file_name;
    {
        // The scope closes the file before GLib reads it below. A failed open or write leaves the
        // stream in a failed state, so the single check after the flush catches both.
        std::ofstream out(entry_path, std::ios::binary | std::ios::trunc);
        out << desktop_entry(executable);
        if (!out.flush()) return std::unexpected(entry_path.string() + ": could not be written");
    }

    const auto info = glib::Object<GDesktopAppInfo>::adopt(g_desktop_app_info_new_from_filename(entry_path.c_str()));
    if (!info) return std::unexpected(entry_path.string() + ": not a valid desktop entry");
    return make_default(G_APP_INFO(info.get()));
}

std::vector<std::filesystem::path> system_data_dirs() {
    std::vector<std::filesystem::path> dirs;
    // The array belongs to GLib and is not freed here; each path is copied.
    for (const char* const* dir = g_get_system_data_dirs(); dir && *dir; ++dir) dirs.emplace_back(*dir);
    return dirs;
}

std::expected<std::filesystem::path, std::string> running_executable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::unexpected("could not find the running executable: " + error.message());
    return path;
}

} // namespace inkwarden::desktop
