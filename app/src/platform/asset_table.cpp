/*
 * Answers a path from a table of Brotli-compressed files. The lookup compares paths exactly,
 * decompresses the whole body anew on each call, picks the content type by extension and attaches
 * the security policy to the index page alone.
 */
#include "platform/asset_table.hpp"

#include "base/owned.hpp"

#include <brotli/decode.h>
#include <array>
#include <memory>
#include <utility>

namespace inkwarden::assets {

namespace {

std::optional<std::vector<unsigned char>> decompress(const unsigned char* data, std::size_t size) {
    const Owned<BrotliDecoderState, BrotliDecoderDestroyInstance> state(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!state) return std::nullopt;
    std::vector<unsigned char> out;
    std::array<unsigned char, 64 * 1024> chunk{};
    // The decoder advances the input position and count, so they live outside the loop, while the
    // output window starts afresh on each pass.
    std::size_t available_in = size;
    const std::uint8_t* next_in = data;
    for (;;) {
        std::size_t available_out = chunk.size();
        std::uint8_t* next_out = chunk.data();
        const auto result =
            BrotliDecoderDecompressStream(state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        // `next_out` now points past the last byte written. Appending comes before the result is
        // examined because the final pass can produce output too.
        out.insert(out.end(), chunk.data(), next_out);
        // Bytes left after the end of the stream make the whole entry invalid.
        if (result == BROTLI_DECODER_RESULT_SUCCESS)
            return available_in == 0 ? std::optional(std::move(out)) : std::nullopt;
        // All input was supplied at the start, so a request for more means the data is cut short
        // and is refused like a decoding error.
        if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return std::nullopt;
    }
}

bool ends_with(std::string_view text, std::string_view suffix) {
    // The size test comes first, as the subtraction would wrap round for a text shorter than the
    // suffix.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

} // namespace

std::string page_security_policy() {
    // Scripts have no directive of their own and fall under default-src, so inline scripts are
    // refused while inline styles are allowed. base-uri and frame-ancestors do not fall back to
    // default-src and must be named.
    return "default-src 'self'; "
           "img-src 'self' blob: data:; "
           "style-src 'self' 'unsafe-inline'; "
           "connect-src 'self' ipc: ipc://localhost; "
           "object-src 'none'; "
           "base-uri 'none'; "
           "frame-ancestors 'none'";
}

std::string content_type_for(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> types{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".txt", "text/plain; charset=utf-8"},
    }};
    // The order of the entries does not matter, since no extension is the ending of another:
    // "a.mjs" does not end with ".js". The comparison is case-sensitive.
    for (const auto& [extension, type] : types) {
        if (ends_with(path, extension)) return std::string(type);
    }
    return "application/octet-stream";
}

std::optional<Asset> find_asset(std::span<const EmbeddedFile> table, std::string_view path) {
    // Rewritten before the search, so that the content type and policy below are chosen by the
    // file's real name.
    if (path == "/" || path.empty()) path = "/index.html";
    for (const auto& file : table) {
        if (file.path != path) continue;
        auto body = decompress(file.data, file.size);
        // A damaged entry gives the same answer as an unknown path.
        if (!body) return std::nullopt;
        Asset asset{std::move(*body), content_type_for(path), std::nullopt};
        if (path == "/index.html") asset.content_security_policy = page_security_policy();
        return asset;
    }
    return std::nullopt;
}

} // namespace inkwarden::assets
