// Owning handles for GLib-family values, shared by every module that talks to
// GLib, GIO, libsecret, GTK or WebKit: the base's Owned<T, free> and out()
// (base/owned.hpp) with the GLib free functions, and
//   Object<T>       a reference to a GObject: adopt() takes over a reference
//                   the caller owns, ref() adds one to a borrowed pointer
#pragma once

#include "base/owned.hpp"

#include <glib-object.h>

#include <utility>

namespace inkwarden::glib {

using inkwarden::out;
using inkwarden::Owned;

using GCharPtr = Owned<char, g_free>;
using GErrorPtr = Owned<GError, g_error_free>;
using GBytesPtr = Owned<GBytes, g_bytes_unref>;
using GHashTablePtr = Owned<GHashTable, g_hash_table_unref>;
using GVariantPtr = Owned<GVariant, g_variant_unref>;
using GStrvPtr = Owned<gchar*, g_strfreev>;
using GKeyFilePtr = Owned<GKeyFile, g_key_file_free>;
using GSourcePtr = Owned<GSource, g_source_unref>;
using GMainLoopPtr = Owned<GMainLoop, g_main_loop_unref>;

inline void free_object_list(GList* items) noexcept { g_list_free_full(items, g_object_unref); }
// A list whose elements are GObjects it owns.
using GObjectListPtr = Owned<GList, free_object_list>;

// One reference to a GObject of type T. Copying adds a reference; the last
// handle to go drops it, on whichever thread that is.
template <typename T>
class Object {
public:
    Object() = default;
    // Takes over the reference the caller holds (a *_new function's result).
    [[nodiscard]] static Object adopt(T* object) noexcept { return Object(object); }
    // Adds a reference to an object the caller only borrows.
    [[nodiscard]] static Object ref(T* object) noexcept {
        if (object) g_object_ref(object);
        return Object(object);
    }

    Object(const Object& other) noexcept : object_(other.object_) {
        if (object_) g_object_ref(object_);
    }
    Object(Object&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Object& operator=(Object other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Object() {
        if (object_) g_object_unref(object_);
    }

    T* get() const noexcept { return object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }
    // Gives the reference up to the caller, who must adopt it again (used to
    // carry it through a thread that must not drop it).
    [[nodiscard]] T* release() noexcept { return std::exchange(object_, nullptr); }

private:
    explicit Object(T* object) noexcept : object_(object) {}
    T* object_ = nullptr;
};

} // namespace inkwarden::glib
