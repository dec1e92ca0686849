/*
 * Serves newline-ended requests on a Unix socket from one thread, passing each line to handle_line
 * and sending back its result. start prepares the socket and a wake pipe, then launches serve;
 * stop writes to the pipe, joins the thread and only then closes and removes what start made. The
 * client descriptors belong to serve alone, so they need no lock.
 */
#include "control.h"

#include "base/os_error.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace control {

namespace {

// The limit is 1,048,576 bytes of text still waiting for its newline. It is tested after the
// complete lines have been taken out.
constexpr std::size_t MAX_LINE = 1 << 20;

std::mutex SERVER_MUTEX;   // guards the fields below (start/stop)
std::thread SERVER_THREAD;
// -1 means not serving; start and stop both decide by it.
int LISTEN_FD = -1;
// serve polls the first end and stop writes to the second, which ends a poll that has no timeout.
int WAKE_FDS[2] = {-1, -1};
std::string SOCKET_PATH;

// The kernel supplies the peer's identity, so the client cannot choose it. A failed query counts
// as another user.
bool peer_is_same_user(int fd) {
    struct ucred cred;
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == geteuid();
}

// One send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a vanished reader
// into an error instead of a SIGPIPE that would end the process. On failure the rest is dropped.
void send_all(int fd, const std::string& data) {
    std::size_t off = 0;
    while (off < data.size()) {
        const ssize_t n = ::send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        off += static_cast<std::size_t>(n);
    }
}

struct Client {
    int fd;
    std::string buffer;
};

void serve(int listen_fd, int wake_fd) {
    std::vector<Client> clients;
    while (true) {
        // Rebuilt every round as wake pipe, listener, then clients, so client i is at i + 2.
        std::vector<pollfd> fds;
        fds.push_back({wake_fd, POLLIN, 0});
        fds.push_back({listen_fd, POLLIN, 0});
        for (const auto& c : clients) fds.push_back({c.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents) break;
        // A client accepted now was not polled: it has no entry in fds yet.
        const std::size_t polled = clients.size();
        if (fds[1].revents & POLLIN) {
            const int c = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                if (peer_is_same_user(c)) clients.push_back({c, {}});
                else ::close(c);
            }
        }
        std::vector<Client> kept;
        for (std::size_t i = 0; i < clients.size(); ++i) {
            Client& c = clients[i];
            const short ev = i < polled ? fds[i + 2].revents : 0;
            bool open = true;
            // Hang-ups and errors are read too: recv then returns the remaining data, or the 0 or
            // error that closes the client.
            if (ev & (POLLIN | POLLHUP | POLLERR)) {
                char buf[65536];
                const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
                if (n <= 0 && !(n < 0 && errno == EINTR)) open = false;
                if (n > 0) c.buffer.append(buf, static_cast<std::size_t>(n));
                std::size_t nl;
                // One read can hold several requests or part of one. Receiving a, newline, b
                // answers a and leaves b in the buffer for the next read.
                while ((nl = c.buffer.find('\n')) != std::string::npos) {
                    std::string line = c.buffer.substr(0, nl);
                    c.buffer.erase(0, nl + 1);
                    if (!line.empty() && line.back() == '\r') line.pop_back();
                    // Blank lines get no answer, so a client must not wait for one.
                    if (line.find_first_not_of(" \t") == std::string::npos) continue;
                    send_all(c.fd, handle_line(line) + "\n");
                }
                if (c.buffer.size() > MAX_LINE) {
                    send_all(c.fd, json{{"id", nullptr}, {"ok", false}, {"error", "request line too long"}}.dump() + "\n");
                    open = false;
                }
            }
            if (open) kept.push_back(std::move(c));
            else ::close(c.fd);
        }
        clients = std::move(kept);
    }
    for (const auto& c : clients) ::close(c.fd);
}

}  // namespace

std::optional<std::string> start_if_requested() {
    const char* path = std::getenv("OMBRELUNE_CONTROL");
    if (!path || !*path) return std::nullopt;
    return start(path);
}

std::optional<std::string> start(const std::string& path) {
    std::lock_guard lock(SERVER_MUTEX);
    if (LISTEN_FD >= 0) return std::string("the control channel is already serving ") + SOCKET_PATH;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path needs its ending zero byte too, so a length equal to the array's size is already
    // too long.
    if (path.size() >= sizeof addr.sun_path) return std::string("control socket path too long: ") + path;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);

    struct stat st;
    // lstat does not follow links, so a symbolic link is refused even when it leads to a socket.
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) return "refusing to replace " + path + ": not a socket";
        // A socket left by an earlier run is replaced; a live one is not.
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // A connection succeeds only if something is listening, which separates a live socket from
        // a leftover file.
        const bool live = probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        if (probe >= 0) ::close(probe);
        if (live) return path + " is in use by another process";
        ::unlink(path.c_str());
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return os::error_text(errno);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // Saved first, because close may overwrite errno.
        const int e = errno;
        ::close(fd);
        return os::error_text(e);
    }
    // Only the owner may connect: the mode is narrowed before the socket listens
    // (and every connection's peer is checked as well).
    if (::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 8) != 0) {
        const int e = errno;
        ::close(fd);
        ::unlink(path.c_str());
        return os::error_text(e);
    }
    if (::pipe2(WAKE_FDS, O_CLOEXEC) != 0) {
        const int e = errno;
        ::close(fd);
        ::unlink(path.c_str());
        return os::error_text(e);
    }
    // Set once the socket and pipe are ready, so a failure above leaves the channel marked as
    // stopped.
    LISTEN_FD = fd;
    SOCKET_PATH = path;
    SERVER_THREAD = std::thread(serve, fd, WAKE_FDS[0]);
    return std::nullopt;
}

void stop() {
    std::lock_guard lock(SERVER_MUTEX);
    if (LISTEN_FD < 0) return;
    const char b = 1;
    (void)!::write(WAKE_FDS[1], &b, 1);
    // The thread must have ended before the descriptors it polls are closed. stop must not be
    // called from a handler, which would make the thread join itself.
    SERVER_THREAD.join();
    ::close(LISTEN_FD);
    ::close(WAKE_FDS[0]);
    ::close(WAKE_FDS[1]);
    ::unlink(SOCKET_PATH.c_str());
    LISTEN_FD = -1;
    WAKE_FDS[0] = WAKE_FDS[1] = -1;
    SOCKET_PATH.clear();
}

}  // namespace control
