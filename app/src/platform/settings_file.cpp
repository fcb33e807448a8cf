#include "platform/settings.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <system_error>

namespace inkwarden::settings {
namespace {

// Closes the descriptor when the scope ends, unless it was closed already.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

std::string os_error(int error) { return std::generic_category().message(error); }

} // namespace

Settings load_settings(const std::filesystem::path& path) {
    FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        return {};
    }
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(file.fd, buf, sizeof buf);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return {}; // a directory, or an I/O error
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    return decode_settings(text);
}

std::expected<void, std::string> save_settings(const std::filesystem::path& path, const Settings& settings) {
    const std::string text = encode_settings(settings);
    FileDescriptor file{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
    if (file.fd < 0) {
        return std::unexpected(os_error(errno));
    }
    // One buffer; a regular file takes it in one write, the loop only covers
    // a write cut short by a signal or a full disk reporting late.
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(file.fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::unexpected(os_error(errno));
        }
        done += static_cast<std::size_t>(n);
    }
    const int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0) {
        return std::unexpected(os_error(errno));
    }
    return {};
}

} // namespace inkwarden::settings
