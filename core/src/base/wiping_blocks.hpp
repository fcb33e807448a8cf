// The C allocation functions, for libraries that let a program replace
// theirs (libcurl, OpenSSL): every block is overwritten with zeros before its
// memory goes back, so what a library held (a page's bytes in a receive
// buffer) does not stay behind in freed heap.
#pragma once

#include <cstddef>

namespace inkwarden::wipe {

// As malloc, calloc, realloc, free and strdup. Blocks are aligned for any
// type, as malloc's are, and carry their size in a header in front of them;
// a block from one of these goes back through block_free and nothing else.
// block_reallocate moves a growing block into a new one and wipes the old
// one, and wipes the end a shrinking block gives up.
void* block_allocate(std::size_t size) noexcept;
void* block_allocate_zeroed(std::size_t count, std::size_t size) noexcept;
void* block_reallocate(void* block, std::size_t size) noexcept;
void block_free(void* block) noexcept;
char* block_duplicate(const char* text) noexcept;

} // namespace inkwarden::wipe
