#include "platform/secret_value.hpp"

#include <cstddef>
#include <cstring>

#include <string.h> // explicit_bzero

namespace inkwarden::keyring {
namespace {

// libsecret frees the buffer through a GDestroyNotify, which is given no
// length, so the buffer's total size is kept just in front of the bytes.
constexpr std::size_t header_size = sizeof(std::size_t);

gchar* wiped_buffer_copy(std::span<const char> bytes) {
    // One byte more for a terminator: text readers of the value expect one.
    const std::size_t total = header_size + bytes.size() + 1;
    auto* base = static_cast<char*>(g_malloc(total));
    std::memcpy(base, &total, header_size);
    if (!bytes.empty()) std::memcpy(base + header_size, bytes.data(), bytes.size());
    base[total - 1] = '\0';
    return base + header_size;
}

void free_wiped_buffer(gpointer data) {
    char* base = static_cast<char*>(data) - header_size;
    std::size_t total = 0;
    std::memcpy(&total, base, header_size);
    explicit_bzero(base, total);
    // This is the buffer's own release function, which libsecret calls: the
    // memory came from g_malloc above and is handed back to it here.
    g_free(base);
}

} // namespace

void wipe_secret_value(SecretValue* value) noexcept {
    gsize length = 0;
    // The bytes were allocated writable; only the accessor is const.
    if (auto* bytes = const_cast<gchar*>(secret_value_get(value, &length)); bytes && length)
        explicit_bzero(bytes, length);
    secret_value_unref(value);
}

SecretValuePtr make_secret_value(std::span<const char> bytes, const char* content_type) {
    return SecretValuePtr(secret_value_new_full(wiped_buffer_copy(bytes), static_cast<gssize>(bytes.size()),
                                                content_type, free_wiped_buffer));
}

} // namespace inkwarden::keyring
