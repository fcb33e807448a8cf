// The owning handle of a C value, for every library the program uses (GLib,
// libcurl, OpenSSL, ICU, Brotli, ...): nothing frees such a value by hand.
//   Owned<T, free>  a pointer released by one free function
//   out(handle)     the T** out-parameter of a call, whose result the handle
//                   takes over at the end of the statement
#pragma once

#include <memory>

namespace inkwarden {

template <auto Free>
struct FreeWith {
    template <typename T>
    void operator()(T* value) const noexcept {
        if (value) Free(value);
    }
};

template <typename T, auto Free>
using Owned = std::unique_ptr<T, FreeWith<Free>>;

// The T** out-parameter of one call: `call(..., out(error))`. What the call
// stores is handed to the handle when the statement ends.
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

} // namespace inkwarden
