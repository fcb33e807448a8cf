// Owning handles for GLib-family values, shared by every module that talks to
// GLib, GIO, libsecret, GTK or WebKit. Three shapes, and nothing else frees a
// GLib value by hand:
//   Owned<T, free>  a pointer released by one free function (g_free, ...)
//   Object<T>       a reference to a GObject: adopt() takes over a reference
//                   the caller owns, ref() adds one to a borrowed pointer
//   out(handle)     the T** out-parameter of a call (GError**, ...), whose
//                   result the handle takes over at the end of the statement
#pragma once

#include <glib-object.h>

#include <memory>
#include <utility>

namespace inkwarden::glib {

template <auto Free>
struct FreeWith {
    template <typename T>
    void operator()(T* value) const noexcept {
        if (value) Free(value);
    }
};

template <typename T, auto Free>
using Owned = std::unique_ptr<T, FreeWith<Free>>;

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

// The T** out-parameter of one call: `call(..., glib::out(error))`. What the
// call stores is handed to the handle when the statement ends.
template <typename Handle>
class OutParameter {
public:
    using Pointer = typename Handle::pointer;
    explicit OutParameter(Handle& handle) noexcept : handle_(handle) {}
    OutParameter(const OutParameter&) = delete;
    OutParameter& operator=(const OutParameter&) = delete;
    ~OutParameter() { handle_.reset(value_); }
    operator Pointer*() noexcept { return &value_; }

private:
    Handle& handle_;
    Pointer value_ = nullptr;
};

template <typename T, typename Deleter>
[[nodiscard]] OutParameter<std::unique_ptr<T, Deleter>> out(std::unique_ptr<T, Deleter>& handle) noexcept {
    return OutParameter<std::unique_ptr<T, Deleter>>(handle);
}

} // namespace inkwarden::glib
