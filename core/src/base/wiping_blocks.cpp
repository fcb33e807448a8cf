#include "base/wiping_blocks.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <string.h> // explicit_bzero

namespace inkwarden::wipe {
namespace {

// The header keeps the block's size and is as large as the strictest
// alignment, so the block after it is aligned as malloc's own are.
constexpr std::size_t header_size = alignof(std::max_align_t);
static_assert(header_size >= sizeof(std::size_t));

unsigned char* start_of(void* block) { return static_cast<unsigned char*>(block) - header_size; }

std::size_t size_of(void* block) {
    std::size_t size = 0;
    std::memcpy(&size, start_of(block), sizeof size);
    return size;
}

} // namespace

void* block_allocate(std::size_t size) noexcept {
    if (size > SIZE_MAX - header_size) return nullptr;
    auto* start = static_cast<unsigned char*>(std::malloc(header_size + size));
    if (start == nullptr) return nullptr;
    std::memcpy(start, &size, sizeof size);
    return start + header_size;
}

void* block_allocate_zeroed(std::size_t count, std::size_t size) noexcept {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    void* block = block_allocate(count * size);
    if (block != nullptr) std::memset(block, 0, count * size);
    return block;
}

void* block_reallocate(void* block, std::size_t size) noexcept {
    if (block == nullptr) return block_allocate(size);
    if (size == 0) { // as glibc's realloc: the block is freed
        block_free(block);
        return nullptr;
    }
    const std::size_t old_size = size_of(block);
    if (size <= old_size) {
        // Kept in place; its recorded size stays, so all of it is wiped when freed.
        explicit_bzero(static_cast<unsigned char*>(block) + size, old_size - size);
        return block;
    }
    void* grown = block_allocate(size);
    if (grown == nullptr) return nullptr; // the old block stays valid, as with realloc
    std::memcpy(grown, block, old_size);
    block_free(block);
    return grown;
}

void block_free(void* block) noexcept {
    if (block == nullptr) return;
    unsigned char* start = start_of(block);
    explicit_bzero(start, header_size + size_of(block));
    std::free(start);
}

char* block_duplicate(const char* text) noexcept {
    const std::size_t length = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(block_allocate(length));
    if (copy != nullptr) std::memcpy(copy, text, length);
    return copy;
}

} // namespace inkwarden::wipe
