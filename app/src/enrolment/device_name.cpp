/*
 * Finds a name for this device from a program's output, else from a file, else from a fixed
 * fallback. Fetching the raw text is separate from trimming and shortening it, so the second step
 * works on any given text.
 */
#include "enrolment/device_name.hpp"

#include <fstream>
#include <iterator>

#include "client/unicode_trim.hpp"
#include "enrolment/program_output.hpp"
#include "json/utf8.hpp"

namespace inkwarden::enrolment {
namespace {

std::optional<std::string> read_text_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad() || !json::is_valid_utf8(text))
        return std::nullopt;
    return text;
}

// The first `count` scalar values of valid UTF-8 text.
std::string_view first_scalar_values(std::string_view text, std::size_t count)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Every scalar value starts with a byte that is not a continuation byte.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // Cuts where the first unwanted scalar value starts, so none is split: for "aéb" and a
            // count of 2, the cut is at byte 3, after both bytes of "é".
            if (seen == count)
                return text.substr(0, i);
            ++seen;
        }
    }
    return text;
}

} // namespace

std::optional<std::string> raw_device_name(const NameSource& source)
{
    // Output of nothing but white space still counts as an answer: the file is not read, and the
    // name becomes the fallback.
    if (auto output = program_output(source.program); output && json::is_valid_utf8(*output))
        return output;
    return read_text_file(source.file);
}

std::string device_name_from(std::optional<std::string_view> raw)
{
    if (!raw)
        return std::string(fallback_device_name);
    // Trimmed first, so leading white space uses up none of the allowed length.
    const auto name = first_scalar_values(client::trim_unicode_white_space(*raw), max_device_name_length);
    return name.empty() ? std::string(fallback_device_name) : std::string(name);
}

std::string device_name(const NameSource& source)
{
    const auto raw = raw_device_name(source);
    // The view points into `raw`, which stays alive until the name has been copied out.
    return device_name_from(raw ? std::optional<std::string_view>(*raw) : std::nullopt);
}

} // namespace inkwarden::enrolment
