// The operating system's side that the host's commands, control channel and
// Windows programs of the Linux backend share: the error text every failure shows, and a
// write of a whole buffer to a file descriptor.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace os {

// The system's message for an error number followed by " (os error N)".
inline std::string error_text(int err) {
    return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

// Writes all of data to fd, writing again after an interruption or a short
// write. 0 once everything is written, else the failed write's error number.
inline int write_all(int fd, std::string_view data) {
    std::size_t off = 0;
    while (off < data.size()) {
        const ssize_t n = ::write(fd, data.data() + off, data.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        off += static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace os
