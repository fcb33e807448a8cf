/*
 * Finds a name for the device in two steps: raw_device_name gets text from a program or, failing
 * that, a file, and device_name_from tidies it or falls back to a fixed name. Text that is not
 * valid UTF-8 is dropped at the source.
 */
#include "commands/device_name.hpp"

#include <fstream>
#include <iterator>

#include "base/utf8.hpp"
#include "client/unicode_trim.hpp"
#include "platform/program_output.hpp"

namespace inkwarden::enrolment {
namespace {

std::optional<std::string> read_text_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad() || !text::is_valid(text)) return std::nullopt;
    return text;
}

} // namespace

std::optional<std::string> raw_device_name(const NameSource& source) {
    // Empty output still counts as an answer, so the file is not consulted and the fallback name
    // results.
    if (auto output = platform::program_output(source.program); output && text::is_valid(*output)) return output;
    return read_text_file(source.file);
}

std::string device_name_from(std::optional<std::string_view> raw) {
    if (!raw) return std::string(fallback_device_name);
    // Trimming comes first so that leading blanks do not use up the length limit.
    const auto name = text::first_code_points(client::trim_unicode_white_space(*raw), max_device_name_length);
    return name.empty() ? std::string(fallback_device_name) : std::string(name);
}

std::string device_name(const NameSource& source) {
    const auto raw = raw_device_name(source);
    return device_name_from(raw ? std::optional<std::string_view>(*raw) : std::nullopt);
}

} // namespace inkwarden::enrolment
