#include "instance.h"

#include "base/os_error.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

namespace instance {

namespace {

constexpr std::size_t MAX_REQUEST = 64;
constexpr int REQUEST_WAIT_MS = 2000;   // a peer that connects and says nothing
constexpr auto RETRY_STEP = std::chrono::milliseconds(50);

std::mutex GUARD_MUTEX;   // the two descriptors below
int LOCK_FD = -1;         // holds the lock for the life of the process
int LISTEN_FD = -1;

bool same_user(int fd) {
    struct ucred cred;
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == geteuid();
}

// An abstract socket address ("@" then the name in the lock file).
bool address_of(const std::string& text, sockaddr_un& addr, socklen_t& len) {
    if (text.size() < 2 || text[0] != '@' || text.size() > sizeof addr.sun_path) return false;
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, text.data() + 1, text.size() - 1);   // sun_path[0] stays 0
    len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + text.size());
    return true;
}

std::string random_name() {
    std::random_device rd;
    char buf[64];
    std::snprintf(buf, sizeof buf, "@fr.ostrel-qen.ombrelune/%ld/%08x%08x", static_cast<long>(::getpid()), rd(), rd());
    return buf;
}

bool send_all(int fd, const std::string& data) {
    std::size_t off = 0;
    while (off < data.size()) {
        const ssize_t n = ::send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        off += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads one line of at most MAX_REQUEST bytes, waiting up to wait_ms in all.
std::optional<std::string> read_line(int fd, int wait_ms) {
    std::string line;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    while (line.size() <= MAX_REQUEST) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return std::nullopt;
        char c;
        const ssize_t n = ::recv(fd, &c, 1, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        if (c == '\n') return line;
        line += c;
    }
    return std::nullopt;
}

// The whole content of the lock file: the running copy's address.
std::string read_address(int fd) {
    std::string out;
    char buf[256];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        at += n;
        if (out.size() > 4096) break;
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// Sends the request to the running copy at `address`; empty on success.
std::optional<std::string> ask(const std::string& address, const std::string& request,
                               std::chrono::steady_clock::time_point deadline, bool& reached) {
    reached = false;
    sockaddr_un addr;
    socklen_t len = 0;
    if (!address_of(address, addr, len)) return std::string("adresse illisible");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return os::error_text(errno);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
        const int e = errno;
        ::close(fd);
        return os::error_text(e);
    }
    reached = true;
    std::optional<std::string> err;
    if (!send_all(fd, request + "\n")) err = os::error_text(errno);
    if (!err) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const auto answer = read_line(fd, static_cast<int>(std::max<std::int64_t>(left.count(), 1)));
        if (!answer) err = "pas de réponse";
        else if (*answer != "ok") err = "réponse inattendue : " + *answer;
    }
    ::close(fd);
    return err;
}

// This process now holds the lock on `lock_fd`: listens and writes its address.
Claim become_first(int lock_fd) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {Claim::Kind::First, os::error_text(errno)};
    std::string name;
    for (int attempt = 0; attempt < 8; ++attempt) {
        name = random_name();
        sockaddr_un addr;
        socklen_t len = 0;
        if (address_of(name, addr, len) && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0) break;
        name.clear();
    }
    std::string error;
    if (name.empty() || ::listen(fd, 16) != 0) {
        error = os::error_text(errno);
        ::close(fd);
    } else {
        const std::string line = name + "\n";
        if (::ftruncate(lock_fd, 0) != 0 || ::pwrite(lock_fd, line.data(), line.size(), 0) != static_cast<ssize_t>(line.size()))
            error = os::error_text(errno);
        std::lock_guard lock(GUARD_MUTEX);
        LISTEN_FD = fd;
    }
    std::lock_guard lock(GUARD_MUTEX);
    LOCK_FD = lock_fd;
    // Held either way: a later copy that cannot reach this one still does not run beside it.
    return {Claim::Kind::First, error};
}

// Opens the lock file: a regular file of the folder with this one name, never
// reached through a link. Whatever else holds the name (a link, a pipe, a
// second name of another file) would let the guard be cheated or have its
// writes land elsewhere: it is removed (the entry itself) and the file made anew.
int open_lock_file(const std::string& folder, std::string& error) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) {
        error = os::error_text(errno);
        return -1;
    }
    int fd = -1;
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        fd = ::openat(dir, LOCK_FILE, O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (fd < 0) {
            error = os::error_text(errno);
            if (errno != ELOOP || ::unlinkat(dir, LOCK_FILE, 0) != 0) break;
            continue;
        }
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) break;
        ::close(fd);
        fd = -1;
        error = "le verrou n'est pas un fichier ordinaire";
        if (::unlinkat(dir, LOCK_FILE, 0) != 0) break;
    }
    ::close(dir);
    return fd;
}

}  // namespace

Claim claim(const std::string& folder, const std::string& request, std::chrono::milliseconds patience) {
    std::string open_error;
    const int fd = open_lock_file(folder, open_error);
    if (fd < 0) return {Claim::Kind::Unguarded, open_error};
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::string last = "la copie en cours ne répond pas";
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return become_first(fd);
        if (errno != EWOULDBLOCK && errno != EINTR) {
            const std::string e = os::error_text(errno);
            ::close(fd);
            return {Claim::Kind::Unguarded, e};
        }
        // The running copy writes its address once it listens; it answers
        // once its board exists.
        bool reached = false;
        const std::string address = read_address(fd);
        if (!address.empty()) {
            auto err = ask(address, request, deadline, reached);
            if (!err) {
                ::close(fd);
                return {Claim::Kind::Running, ""};
            }
            last = *err;
        }
        if (reached || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(RETRY_STEP);
    }
    ::close(fd);
    return {Claim::Kind::Running, last};
}

void serve(std::function<void()> on_show) {
    int listen_fd;
    {
        std::lock_guard lock(GUARD_MUTEX);
        listen_fd = LISTEN_FD;
    }
    if (listen_fd < 0) return;
    std::thread([listen_fd, on_show = std::move(on_show)] {
        for (;;) {
            const int c = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return;
            }
            if (same_user(c)) {
                const auto request = read_line(c, REQUEST_WAIT_MS);
                if (request == SHOW && on_show) on_show();
                if (request) send_all(c, "ok\n");
            }
            ::close(c);
        }
    }).detach();
}

}  // namespace instance
