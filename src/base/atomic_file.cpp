/*
 * Replaces a file by filling a temporary neighbour, flushing it and renaming it over the target,
 * so that a failure before the rename leaves the old content in place. replace() fixes the order
 * of the steps and reaches the system only through Steps; PosixSteps supplies the calls outside
 * Windows, and write_file_atomic() creates the folders first. Throughout, an empty optional means
 * success and a string is the error text.
 */
#include "atomic_file.h"

#ifndef _WIN32
#include "os_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#endif

namespace atomic_file {

std::optional<std::string> replace(Steps& steps, const std::string& path, std::string_view data) {
    const std::string tmp = path + ".tmp";
    if (auto err = steps.create(tmp)) return err;
    // On disk before it takes the file's name.
    std::optional<std::string> err = steps.write(data);
    // A failed write skips the flush, and its error is the one returned even if close fails too.
    if (!err) err = steps.flush();
    const auto closed = steps.close();   // closed once, whatever failed
    if (!err) err = closed;
    if (err) {
        steps.remove(tmp);
        return err;
    }
    // Nothing is left behind: the document is still the page's to save again.
    if (auto e = steps.rename(tmp, path)) {
        steps.remove(tmp);
        return e;
    }
    // The new content already bears the file's name here, so an error no longer means the old file
    // survives.
    return steps.flush_folder(path);
}

#ifndef _WIN32

namespace {

struct PosixSteps : Steps {
    int fd = -1;

    ~PosixSteps() override { close(); }

    std::optional<std::string> create(const std::string& path) override {
        // O_TRUNC empties a leftover temporary file. The mode, less the umask, becomes the
        // target's after the rename.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return os::error_text(errno);
        return std::nullopt;
    }
    std::optional<std::string> write(std::string_view data) override {
        if (const int e = os::write_all(fd, data)) return os::error_text(e);
        return std::nullopt;
    }
    std::optional<std::string> flush() override {
        if (::fsync(fd) != 0) return os::error_text(errno);
        return std::nullopt;
    }
    std::optional<std::string> close() override {
        if (fd < 0) return std::nullopt;
        const int rc = ::close(fd);
        // Forgotten even when close fails, so the destructor cannot close a number since reused.
        fd = -1;
        if (rc != 0) return os::error_text(errno);
        return std::nullopt;
    }
    void remove(const std::string& path) override { ::unlink(path.c_str()); }
    std::optional<std::string> rename(const std::string& from, const std::string& to) override {
        if (std::rename(from.c_str(), to.c_str()) != 0) return os::error_text(errno);
        return std::nullopt;
    }
    std::optional<std::string> flush_folder(const std::string& path) override {
        const std::string dir = std::filesystem::path(path).parent_path().string();
        // A bare file name has an empty parent, meaning the current folder.
        const int d = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (d < 0) return os::error_text(errno);
        // Some file systems cannot flush a folder (EINVAL): that counts as flushed.
        const int rc = ::fsync(d) != 0 && errno != EINVAL ? errno : 0;
        ::close(d);
        if (rc) return os::error_text(rc);
        return std::nullopt;
    }
};

}  // namespace

std::optional<std::string> write_file_atomic(const std::filesystem::path& path, std::string_view data) {
    const std::string dir = path.parent_path().string();
    // The missing folders, one by one.
    for (std::size_t i = 1; i <= dir.size(); ++i) {
        // For "/a/b" this makes "/a" at i = 2 and "/a/b" at i = 4; starting at 1 skips the leading
        // slash, and an empty dir makes nothing.
        if (i == dir.size() || dir[i] == '/') {
            const std::string part = dir.substr(0, i);
            if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return os::error_text(errno);
        }
    }
    PosixSteps steps;
    return replace(steps, path.string(), data);
}

#endif

}  // namespace atomic_file
