// The web view's context menu, trimmed to what the program offers, on the
// engine's own menu objects.
#include "platform/owned.hpp"
#include "shell/shell.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace inkwarden::shell {
namespace {

// The entries WebKit offers over an image on a page and over a text box.
const std::vector<WebKitContextMenuAction> engine_entries{
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD,
    WEBKIT_CONTEXT_MENU_ACTION_GO_BACK,
    WEBKIT_CONTEXT_MENU_ACTION_RELOAD,
    WEBKIT_CONTEXT_MENU_ACTION_CUT,
    WEBKIT_CONTEXT_MENU_ACTION_COPY,
    WEBKIT_CONTEXT_MENU_ACTION_PASTE,
    WEBKIT_CONTEXT_MENU_ACTION_DELETE,
    WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,
    WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI,
    WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT,
};

// Returns a new menu that the caller owns, which is why each test adopts it. The 12 stock actions,
// each followed by a separator, make 24 items, the last of them a separator.
WebKitContextMenu* engine_menu() {
    WebKitContextMenu* menu = webkit_context_menu_new();
    for (const auto action : engine_entries) {
        webkit_context_menu_append(menu, webkit_context_menu_item_new_from_stock_action(action));
        // The new items are floating references, which the menu takes over, so nothing is released
        // here.
        webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
    }
    return menu;
}

// Lists the stock action of each item in menu order. A separator is not skipped: it reports
// WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION, so one left behind by the trimming makes the comparisons
// below fail.
std::vector<WebKitContextMenuAction> actions(WebKitContextMenu* menu) {
    std::vector<WebKitContextMenuAction> found;
    // The menu keeps ownership of this list and its items, so neither is freed.
    for (GList* entry = webkit_context_menu_get_items(menu); entry; entry = entry->next) {
        found.push_back(webkit_context_menu_item_get_stock_action(static_cast<WebKitContextMenuItem*>(entry->data)));
    }
    return found;
}

TEST(ContextMenu, PagesAndImagesGetNone) {
    const auto menu = glib::Object<WebKitContextMenu>::adopt(engine_menu());
    // The menu does hold Cut, Copy and Paste, so the false argument alone must rule them out.
    EXPECT_FALSE(trim_context_menu(menu.get(), false));
    EXPECT_TRUE(actions(menu.get()).empty());
}

TEST(ContextMenu, TextBoxesKeepOnlyCutCopyPasteAndSelectAll) {
    const auto menu = glib::Object<WebKitContextMenu>::adopt(engine_menu());
    EXPECT_TRUE(trim_context_menu(menu.get(), true));
    // Of 24 items exactly four remain, in their old order: Delete goes from between Paste and
    // Select All, and so does every separator.
    EXPECT_EQ(actions(menu.get()), (std::vector<WebKitContextMenuAction>{
                                       WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY,
                                       WEBKIT_CONTEXT_MENU_ACTION_PASTE, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL}));
}

TEST(ContextMenu, ATextBoxMenuWithoutEditingEntriesIsNotShown) {
    const auto menu = glib::Object<WebKitContextMenu>::adopt(webkit_context_menu_new());
    // Reload is no editing entry, so nothing is left to show even though the argument is true.
    webkit_context_menu_append(menu.get(),
                               webkit_context_menu_item_new_from_stock_action(WEBKIT_CONTEXT_MENU_ACTION_RELOAD));
    EXPECT_FALSE(trim_context_menu(menu.get(), true));
}

} // namespace
} // namespace inkwarden::shell
