#pragma once
// The owning handle of a C value (cairo, pango, poppler, OpenSSL): the
// server's own copy of the program's base/owned.hpp, as it includes no
// program code.

#include <memory>

namespace devserver {

template <auto Free>
struct FreeWith {
    template <typename T>
    void operator()(T* value) const noexcept {
        if (value) Free(value);
    }
};

template <typename T, auto Free>
using Owned = std::unique_ptr<T, FreeWith<Free>>;

} // namespace devserver
