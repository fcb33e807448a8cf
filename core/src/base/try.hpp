// TRY(expression): the value of a std::expected, or a return of its error
// from the enclosing function (which returns a std::expected whose error
// type the failure converts to):
//
//     const auto answer = TRY(send(request, options));
//     TRY(store.save_settings(record));   // std::expected<void, E> too
//
// The result is held by value: a temporary is moved in (or elided), a named
// expected is copied, so TRY(held) leaves `held` as it was. Write
// TRY(std::move(held)) to move out of a named one.
//
// A GNU statement expression (g++ and clang both have them); __extension__
// keeps -Wpedantic quiet about it.
#pragma once

#include <expected>
#include <utility>

#define TRY(...)                                                                  \
    __extension__({                                                               \
        auto try_result_ = (__VA_ARGS__);                                         \
        if (!try_result_) return std::unexpected(std::move(try_result_).error()); \
        *std::move(try_result_);                                                  \
    })
