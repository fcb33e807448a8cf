#pragma once
// TRY(expression): the value of a std::expected, or a return of its error
// from the enclosing function, which returns a std::expected too. The
// server's own copy of the program's base/try.hpp, as it includes no program
// code. A GNU statement expression; __extension__ keeps -Wpedantic quiet.

#include <expected>
#include <utility>

#define TRY(...)                                                                  \
    __extension__({                                                               \
        auto try_result_ = (__VA_ARGS__);                                         \
        if (!try_result_) return std::unexpected(std::move(try_result_).error()); \
        *std::move(try_result_);                                                  \
    })
