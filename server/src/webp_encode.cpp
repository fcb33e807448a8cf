#include "webp_encode.hpp"

#include <webp/encode.h>

namespace devserver {
namespace {

// Frees the picture and the writer's buffer however the encoder ends.
struct Encoding {
    WebPPicture picture{};
    WebPMemoryWriter writer{};
    Encoding() { WebPMemoryWriterInit(&writer); }
    ~Encoding() {
        WebPPictureFree(&picture);
        WebPMemoryWriterClear(&writer);
    }
    Encoding(const Encoding&) = delete;
    Encoding& operator=(const Encoding&) = delete;
};

} // namespace

std::expected<std::string, std::string> encode_webp(const Bitmap& bitmap, int quality) {
    WebPConfig config;
    if (!WebPConfigPreset(&config, WEBP_PRESET_DEFAULT, static_cast<float>(quality))) {
        return std::unexpected("libwebp version mismatch");
    }
    // Measured on text pages: method 2 with the default preset gives files a
    // fifth to a third smaller than the text preset at the same speed; method 4
    // saves a few per cent more at more than twice the time.
    config.method = 2;
    if (!WebPValidateConfig(&config)) return std::unexpected("bad WebP settings");

    Encoding encoding;
    if (!WebPPictureInit(&encoding.picture)) return std::unexpected("libwebp version mismatch");
    encoding.picture.width = bitmap.width;
    encoding.picture.height = bitmap.height;
    if (!WebPPictureImportBGRX(&encoding.picture, bitmap.bgrx.data(), bitmap.stride)) {
        return std::unexpected("cannot import the page image");
    }
    encoding.picture.writer = WebPMemoryWrite;
    encoding.picture.custom_ptr = &encoding.writer;
    if (!WebPEncode(&config, &encoding.picture)) {
        return std::unexpected("WebP encoding failed (error " +
                               std::to_string(static_cast<int>(encoding.picture.error_code)) + ")");
    }
    return std::string(reinterpret_cast<const char*>(encoding.writer.mem), encoding.writer.size);
}

} // namespace devserver
