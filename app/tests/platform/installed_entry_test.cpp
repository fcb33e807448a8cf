// The scheme registration of a packaged program: an installed desktop entry
// that runs this executable is used as it is, and no entry of the user's
// shadows it. GLib reads the XDG directories once per process, so each test
// (run by ctest in a process of its own) points them at fresh directories
// before its first GLib call.
#include "platform/identity.hpp"
#include "platform/owned.hpp"
#include "platform/scheme_registration.hpp"
#include "temp_dir.hpp"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>

namespace inkwarden::desktop {
namespace {

struct Dirs {
    std::filesystem::path data_home, system, executable, other_program;
};

Dirs fresh_dirs(const std::filesystem::path& root) {
    Dirs dirs{root / "data", root / "system", root / "usr bin" / "inkwarden", root / "other" / "inkwarden"};
    std::filesystem::create_directories(dirs.data_home / "applications");
    std::filesystem::create_directories(dirs.system / "applications");
    for (const auto& program : {dirs.executable, dirs.other_program}) {
        std::filesystem::create_directories(program.parent_path());
        std::filesystem::copy_file("/bin/true", program);
    }
    setenv("XDG_DATA_HOME", dirs.data_home.c_str(), 1);
    setenv("XDG_DATA_DIRS", dirs.system.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    return dirs;
}

void write_installed_entry(const Dirs& dirs, const std::filesystem::path& program) {
    std::ofstream(dirs.system / "applications" / desktop_file_name)
        << "[Desktop Entry]\nType=Application\nName=Inkwarden\nIcon=com.inkwarden.desktop\n"
        << "Exec=" << exec_argument(program.string()) << " %u\nMimeType=x-scheme-handler/inkwarden;\n";
}

// Entries shown in menus under the product's name.
int menu_entries() {
    int count = 0;
    const glib::GObjectListPtr all(g_app_info_get_all());
    for (GList* item = all.get(); item; item = item->next) {
        auto* info = G_APP_INFO(item->data);
        if (g_app_info_should_show(info) && std::string(g_app_info_get_name(info)) == product_name) ++count;
    }
    return count;
}

std::string default_handler_file() {
    const auto info = glib::Object<GAppInfo>::adopt(g_app_info_get_default_for_uri_scheme(url_scheme));
    if (!info) return "";
    return g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info.get()));
}

TEST(InstalledEntry, IsTheHandlerAndTheOnlyMenuEntry) {
    const inkwarden::testing::TempDir root;
    const auto dirs = fresh_dirs(root.path());
    write_installed_entry(dirs, dirs.executable);
    // Left by an earlier start of a build from source.
    const auto user_entry = dirs.data_home / "applications" / desktop_file_name;
    std::ofstream(user_entry) << desktop_entry(dirs.other_program);

    const auto registered = register_url_scheme(dirs.data_home, system_data_dirs(), dirs.executable);
    ASSERT_TRUE(registered.has_value()) << registered.error();
    EXPECT_FALSE(std::filesystem::exists(user_entry));
    EXPECT_EQ(default_handler_file(), (dirs.system / "applications" / desktop_file_name).string());
    EXPECT_EQ(menu_entries(), 1);
}

TEST(InstalledEntry, OfAnotherProgramLeavesTheUserEntryInCharge) {
    const inkwarden::testing::TempDir root;
    const auto dirs = fresh_dirs(root.path());
    write_installed_entry(dirs, dirs.other_program);

    const auto registered = register_url_scheme(dirs.data_home, system_data_dirs(), dirs.executable);
    ASSERT_TRUE(registered.has_value()) << registered.error();
    const auto user_entry = dirs.data_home / "applications" / desktop_file_name;
    EXPECT_TRUE(std::filesystem::exists(user_entry));
    EXPECT_EQ(default_handler_file(), user_entry.string());
    // The user's entry shadows the installed one of the same id.
    EXPECT_EQ(menu_entries(), 1);
}

} // namespace
} // namespace inkwarden::desktop
