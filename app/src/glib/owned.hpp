// Owning handles for GLib-family objects, shared by every module that talks to
// GLib, GIO, libsecret, GTK or WebKit.
#pragma once

#include <glib-object.h>
#include <memory>

namespace inkwarden::glib {

// Gives GLib's C resources C++ ownership: each deleter is a stateless type calling the matching
// release function, and a unique_ptr alias binds it to a pointer type. A handle gives up one
// reference, or frees the memory, when it is destroyed or reset, so it must be given something the
// caller owns; a borrowed pointer would be released once too often.
struct GObjectUnref {
    void operator()(gpointer object) const noexcept {
        if (object) g_object_unref(object);
    }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFree {
    void operator()(gpointer memory) const noexcept { g_free(memory); }
};
using GCharPtr = std::unique_ptr<char, GFree>;

struct GErrorFree {
    void operator()(GError* error) const noexcept {
        if (error) g_error_free(error);
    }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GBytesUnref {
    void operator()(GBytes* bytes) const noexcept {
        if (bytes) g_bytes_unref(bytes);
    }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

// Keys and values are freed with the table only if it was created with destroy functions for them.
struct GHashTableUnref {
    void operator()(GHashTable* table) const noexcept {
        if (table) g_hash_table_unref(table);
    }
};
using GHashTablePtr = std::unique_ptr<GHashTable, GHashTableUnref>;

struct GVariantUnref {
    void operator()(GVariant* variant) const noexcept {
        if (variant) g_variant_unref(variant);
    }
};
using GVariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

// Frees the strings and the array; the handle's element type is gchar*, so it holds a gchar**.
struct GStrvFree {
    void operator()(gchar** strings) const noexcept { g_strfreev(strings); }
};
using GStrvPtr = std::unique_ptr<gchar*, GStrvFree>;

// A list whose elements are GObjects it owns.
struct GObjectListFree {
    // Frees the list nodes as well as unreferencing each element; a null list is GLib's empty
    // list.
    void operator()(GList* items) const noexcept { g_list_free_full(items, g_object_unref); }
};
using GObjectListPtr = std::unique_ptr<GList, GObjectListFree>;

} // namespace inkwarden::glib
