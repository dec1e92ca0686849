/*
 * Runs the host's curl as a real child process for a modelled launch and gathers its exit code and
 * output. Arguments and environment are built before the fork; one poll loop then feeds standard
 * input and drains both outputs together, so neither process waits forever on a full pipe. The
 * calling thread's ChildProcess supplies the input and the output cap, and its ended flag stops
 * the run. The child is reaped after the loop.
 */
#include "curl.h"

#include "../../../base/os_error.h"
#include "child_process.h"
#include "model/cmd_model.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace win::on_linux {

namespace {

// The child's environment: the host's, with the launch's variables on top.
std::vector<std::string> child_environment(const ProgramLaunch& launch) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        const auto eq = entry.find('=');
        const std::string name = entry.substr(0, eq);
        bool replaced = false;
        for (const auto& [n, v] : launch.env) replaced = replaced || n == name;
        if (!replaced) env.push_back(entry);
    }
    for (const auto& [n, v] : launch.env) env.push_back(n + "=" + v);
    return env;
}

// The pointers lead into the strings' own buffers, so items must outlive the result and stay
// unchanged until exec. The final null ends the list, as execvpe requires.
std::vector<char*> pointers(std::vector<std::string>& items) {
    std::vector<char*> p;
    for (auto& s : items) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

}  // namespace

std::string curl_program() {
    const char* program = std::getenv("CURL_PROGRAM");
    return program && *program ? program : "curl";
}

ProgramResult curl_model(const ProgramLaunch& launch) {
    ProgramResult r;
    auto argv = cmd::crt_split_command_line(launch.command_line);
    // Only the program name is replaced; at() throws if the command line split into nothing.
    argv.at(0) = curl_program();
    auto env = child_environment(launch);
    auto av = pointers(argv);
    auto ev = pointers(env);

    const auto child = current_child();
    const RunOptions options = child ? child->options() : RunOptions{};

    // Standard input is a socket so that writing to a program that has stopped
    // reading fails with EPIPE instead of raising SIGPIPE in the host.
    int in[2], out[2], err[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) return {127, "", os::error_text(errno)};
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return {127, "", os::error_text(errno)};
    }
    // The child only calls dup2, execvpe and _exit. dup2 clears close-on-exec on descriptors 0 to
    // 2, while the original ends close at exec; a failed exec shows as exit code 127.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::execvpe(av[0], av.data(), ev.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (pid < 0) {
        ::close(in[1]);
        ::close(out[0]);
        ::close(err[0]);
        return {127, "", os::error_text(errno)};
    }

    int in_fd = in[1];
    std::size_t written = 0;
    if (options.input.empty()) {
        ::close(in_fd);
        // With no input, closing at once lets the program read end of file instead of waiting.
        in_fd = -1;
    } else {
    }
    int out_fd = out[0], err_fd = err[0];
    bool killed = false;
    char buf[65536];
    while (out_fd >= 0 || err_fd >= 0) {
        // The cap counts standard output only, 0 meaning no limit, and is checked between reads:
        // with a cap of 1000, one read may still leave 65536 bytes in r.out. After the kill the
        // loop goes on until both pipes close.
        if (!killed && ((child && child->ended()) ||
                        (options.output_cap && r.out.size() > options.output_cap))) {
            ::kill(pid, SIGKILL);
            killed = true;
        }
        pollfd fds[3];
        int n = 0;
        if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
        if (err_fd >= 0) fds[n++] = {err_fd, POLLIN, 0};
        if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
        // The 50 ms limit lets a silent program's ended flag be noticed. After EINTR, revents are
        // still 0 and the loop below skips them.
        if (::poll(fds, static_cast<nfds_t>(n), 50) < 0 && errno != EINTR) break;
        for (int i = 0; i < n; ++i) {
            if (!fds[i].revents) continue;
            const int fd = fds[i].fd;
            if (fd == in_fd) {
                const ssize_t w = ::send(in_fd, options.input.data() + written, options.input.size() - written,
                                         MSG_NOSIGNAL | MSG_DONTWAIT);
                if (w > 0) written += static_cast<std::size_t>(w);
                // A reader that has gone counts as input fully sent, so the socket closes while
                // the outputs are still drained.
                if (w < 0 && errno != EAGAIN) written = options.input.size();
                if (written >= options.input.size()) {
                    ::close(in_fd);
                    in_fd = -1;
                }
                continue;
            }
            const ssize_t got = ::read(fd, buf, sizeof buf);
            if (got > 0) {
                (fd == out_fd ? r.out : r.err).append(buf, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EAGAIN) {
                ::close(fd);
                (fd == out_fd ? out_fd : err_fd) = -1;
            }
        }
    }
    if (in_fd >= 0) ::close(in_fd);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
    else r.exit_code = 1;   // ended from outside, as TerminateProcess(process, 1)
    return r;
}

}  // namespace win::on_linux
