// The file system of the Linux backend: the Linux one, seen through the
// attributes Windows gives. A folder has FILE_ATTRIBUTE_DIRECTORY; a symbolic
// link is a reparse point with the symbolic-link tag (a name surrogate), and
// has FILE_ATTRIBUTE_DIRECTORY too when it leads to a folder, as a folder link
// on Windows; a regular file has FILE_ATTRIBUTE_ARCHIVE; a pipe, socket or
// device has FILE_ATTRIBUTE_DEVICE. Linux keeps no Hidden or System
// attribute: a name that begins with "." is its hidden file, which the
// commands skip by that rule already, so the model never sets either.
#include "../fs.h"

#include "../../../base/os_error.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace win::fs {

namespace {

std::string error_text(int err) { return os::error_text(err); }

std::int64_t millis_of(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The Windows view of a stat record; st is the entry itself (lstat), and
// followed says, for a link, whether it leads to a folder.
FileInfo info_of(const struct stat& st, bool leads_to_folder) {
    FileInfo i;
    if (S_ISDIR(st.st_mode)) {
        i.attributes = FILE_ATTRIBUTE_DIRECTORY;
    } else if (S_ISLNK(st.st_mode)) {
        i.attributes = FILE_ATTRIBUTE_REPARSE_POINT | (leads_to_folder ? FILE_ATTRIBUTE_DIRECTORY : 0);
        i.reparse_tag = IO_REPARSE_TAG_SYMLINK;
    } else if (S_ISREG(st.st_mode)) {
        i.attributes = FILE_ATTRIBUTE_ARCHIVE;
    } else {
        i.attributes = FILE_ATTRIBUTE_DEVICE;
    }
    i.size = S_ISDIR(st.st_mode) || st.st_size < 0 ? 0 : static_cast<std::uint64_t>(st.st_size);
    i.last_write_ms = millis_of(st.st_mtim);
    return i;
}

// Flushes a folder's entries (a rename in it) to disk. Folders that cannot be
// flushed (EINVAL on some file systems) count as flushed.
int sync_folder(const std::string& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = 0;
    if (::fsync(fd) != 0 && errno != EINVAL) err = errno;
    ::close(fd);
    return err;
}

int sync_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return errno;
    int err = 0;
    if (::fsync(fd) != 0) err = errno;
    ::close(fd);
    return err;
}

// Sets in r why a file of this kind is not read: a folder fails as reading
// one fails, anything else that is no regular file is not_regular. False,
// r untouched, for a regular file.
bool refused_kind(const struct stat& st, OpenedForReading& r) {
    if (S_ISDIR(st.st_mode)) {
        r.error = error_text(EISDIR);
        return true;
    }
    if (!S_ISREG(st.st_mode)) {
        r.not_regular = true;
        return true;
    }
    return false;
}

// Keeps the open file fd in r when it is a regular file (looked at on the
// open file itself); closes it otherwise, r saying why.
void keep_if_regular(int fd, OpenedForReading& r) {
    File f(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        r.error = error_text(errno);
        return;
    }
    if (refused_kind(st, r)) return;
    r.file = std::move(f);
}

}  // namespace

std::string parent_path(std::string_view path) {
    std::size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;   // trailing separators
    const auto slash = path.substr(0, end).find_last_of('/');
    if (slash == std::string_view::npos) return "";
    std::size_t cut = slash;
    while (cut > 0 && path[cut - 1] == '/') --cut;
    if (cut == 0) return end > 1 ? "/" : "";   // the root's parent is none
    return std::string(path.substr(0, cut));
}

std::variant<FileInfo, std::string> file_info(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return error_text(errno);
    return info_of(st, false);
}

// ---------------------------------------------------------------- listing

struct FolderListing::State {
    DIR* dir = nullptr;
    ~State() {
        if (dir) ::closedir(dir);
    }
};

FolderListing::FolderListing(const std::string& path) : state_(std::make_unique<State>()) {
    state_->dir = ::opendir(path.c_str());
    if (!state_->dir) error_ = error_text(errno);
}

FolderListing::~FolderListing() = default;

namespace {

// The metadata of the entry `name` of the open folder dfd; false when it
// cannot be read.
bool entry_info(int dfd, const char* name, FileInfo& out) {
    struct stat st;
    if (::fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    bool leads_to_folder = false;
    if (S_ISLNK(st.st_mode)) {
        struct stat target;
        leads_to_folder = ::fstatat(dfd, name, &target, 0) == 0 && S_ISDIR(target.st_mode);
    }
    out = info_of(st, leads_to_folder);
    return true;
}

// The attributes the entry's type in the listing gives; 0 when the listing
// does not tell it, or tells a link, whose attributes say where it leads.
DWORD attributes_of_type(unsigned char type) {
    switch (type) {
    case DT_DIR: return FILE_ATTRIBUTE_DIRECTORY;
    case DT_REG: return FILE_ATTRIBUTE_ARCHIVE;
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK: return FILE_ATTRIBUTE_DEVICE;
    default: return 0;
    }
}

}  // namespace

bool FolderListing::next(FolderEntry& out) {
    while (next_brief(out))
        if (out.complete || complete(out)) return true;   // an entry in error is skipped
    return false;
}

bool FolderListing::next_brief(FolderEntry& out) {
    if (!state_->dir) return false;
    const int dfd = ::dirfd(state_->dir);
    for (;;) {
        errno = 0;
        const dirent* d = ::readdir(state_->dir);
        if (!d) return false;   // the end, or a listing error
        const char* name = d->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        if (const DWORD attributes = attributes_of_type(d->d_type)) {
            out.name = name;
            out.info = FileInfo{};
            out.info.attributes = attributes;
            out.complete = false;
            return true;
        }
        if (!entry_info(dfd, name, out.info)) continue;   // an entry in error
        out.name = name;
        out.complete = true;
        return true;
    }
}

bool FolderListing::complete(FolderEntry& e) {
    if (e.complete) return true;
    if (!state_->dir || !entry_info(::dirfd(state_->dir), e.name.c_str(), e.info)) return false;
    e.complete = true;
    return true;
}

// ---------------------------------------------------------------- files

File::~File() {
    if (handle_ != NONE) ::close(static_cast<int>(handle_));
}

File& File::operator=(File&& o) noexcept {
    if (this != &o) {
        if (handle_ != NONE) ::close(static_cast<int>(handle_));
        handle_ = o.handle_;
        o.handle_ = NONE;
    }
    return *this;
}

std::variant<std::uint64_t, std::string> File::size() const {
    struct stat st;
    if (::fstat(static_cast<int>(handle_), &st) != 0) return error_text(errno);
    return static_cast<std::uint64_t>(st.st_size > 0 ? st.st_size : 0);
}

std::variant<std::size_t, std::string> File::read(char* buf, std::size_t n) {
    for (;;) {
        const ssize_t got = ::read(static_cast<int>(handle_), buf, n);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) return error_text(errno);
    }
}

std::optional<std::string> File::write_all(std::string_view data) {
    if (const int e = os::write_all(static_cast<int>(handle_), data)) return error_text(e);
    return std::nullopt;
}

std::optional<std::string> File::flush() {
    if (::fsync(static_cast<int>(handle_)) != 0) return error_text(errno);
    return std::nullopt;
}

std::optional<std::string> File::close() {
    const int fd = static_cast<int>(handle_);
    handle_ = NONE;
    // After EINTR the descriptor is gone all the same (Linux).
    if (::close(fd) != 0 && errno != EINTR) return error_text(errno);
    return std::nullopt;
}

OpenedForReading open_regular_file(const std::string& path) {
    OpenedForReading r;
    // Look before opening: opening a device or a pipe can block or have effects.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        r.error = error_text(errno);
        return r;
    }
    if (refused_kind(st, r)) return r;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        r.error = error_text(errno);
        return r;
    }
    // The path may have changed between the two looks.
    keep_if_regular(fd, r);
    return r;
}

std::variant<File, std::string> create_file(const std::string& path, Access access) {
    const bool owner_only = access == Access::OwnerOnly;
    // O_NONBLOCK: a named pipe without a reader fails at once instead of
    // holding the caller; it changes nothing for a regular file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                          owner_only ? 0600 : 0666);
    if (fd < 0) return error_text(errno);
    // A file that was there already (a temporary file a failed save left)
    // keeps its mode through the open: narrowed here, before anything is written.
    if (owner_only) {
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0077)) (void)::fchmod(fd, 0600);
    }
    return File(fd);
}

std::optional<std::string> create_folders(const std::string& path, Access access) {
    if (access == Access::Shared) {
        std::error_code ec;
        std::filesystem::create_directories(path, ec);
        if (ec) return error_text(ec.value());
        return std::nullopt;
    }
    // Each missing folder from the top, 0700; those that exist stay as they are.
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        if (path[i - 1] == '/') continue;   // a doubled or trailing separator
        const std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), 0700) == 0) continue;
        const int err = errno;
        struct stat st;
        if (err != EEXIST || ::stat(part.c_str(), &st) != 0) return error_text(err);
        if (!S_ISDIR(st.st_mode)) return error_text(ENOTDIR);
    }
    // A folder an earlier version made readable by all is the user's alone again.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 0077) && st.st_uid == ::geteuid())
        (void)::chmod(path.c_str(), 0700);
    return std::nullopt;
}

std::optional<std::string> remove_file(const std::string& path) {
    if (::unlink(path.c_str()) != 0) return error_text(errno);
    return std::nullopt;
}

std::optional<std::string> replace_file(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return error_text(errno);
    if (const int e = sync_folder(parent_path(to))) return error_text(e);
    return std::nullopt;
}

std::optional<std::string> move_no_replace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return error_text(errno);
        // A file system without the flag: a hard link never replaces either.
        if (::link(from.c_str(), to.c_str()) != 0) return error_text(errno);
        ::unlink(from.c_str());
    }
    if (const int e = sync_folder(parent_path(to))) return error_text(e);
    return std::nullopt;
}

std::optional<std::string> copy_file(const std::string& from, const std::string& to, bool replace, bool flush,
                                     Access access) {
    std::error_code ec;
    const auto options = replace ? std::filesystem::copy_options::overwrite_existing : std::filesystem::copy_options::none;
    // The copy refuses what is not a regular file without opening it.
    if (!std::filesystem::copy_file(from, to, options, ec) || ec) return error_text(ec ? ec.value() : EEXIST);
    // The copy takes the original's mode: narrowed when it is to be the user's alone.
    if (access == Access::OwnerOnly) (void)::chmod(to.c_str(), 0600);
    if (flush) {
        if (const int e = sync_file(to)) return error_text(e);
    }
    return std::nullopt;
}

std::optional<std::string> hard_link(const std::string& existing, const std::string& new_name) {
    if (::link(existing.c_str(), new_name.c_str()) != 0) return error_text(errno);
    return std::nullopt;
}

std::variant<FileStamp, std::string> File::stamp() const {
    struct stat st;
    if (::fstat(static_cast<int>(handle_), &st) != 0) return error_text(errno);
    return FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::uint64_t>(st.st_size),
                     static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

struct Folder::State {
    int fd = -1;
    std::string path;
    ~State() {
        if (fd >= 0) ::close(fd);
    }
};

Folder::Folder() = default;
Folder::~Folder() = default;
Folder::Folder(Folder&&) noexcept = default;
Folder& Folder::operator=(Folder&&) noexcept = default;

bool Folder::is_open() const { return state_ && state_->fd >= 0; }
const std::string& Folder::path() const {
    static const std::string none;
    return state_ ? state_->path : none;
}

struct FolderAccess {
    static int fd(const Folder& f) { return f.is_open() ? f.state_->fd : -1; }
    static void set(Folder& f, int fd, const std::string& path) {
        f.state_ = std::make_unique<Folder::State>();
        f.state_->fd = fd;
        f.state_->path = path;
    }
};

namespace {

// No name of an entry may climb out of the folder or down into another.
bool plain_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

OpenedFolder open_folder_at(int dirfd, const std::string& name, const std::string& path) {
    OpenedFolder r;
    // Made when missing, the user's alone; an existing one is looked at as it is.
    if (::mkdirat(dirfd, name.c_str(), 0700) != 0 && errno != EEXIST) {
        r.error = error_text(errno);
        return r;
    }
    const int fd = ::openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        struct stat st;
        if (::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(st.st_mode)) r.unsafe = Unsafe::Link;
            else if (!S_ISDIR(st.st_mode)) r.unsafe = Unsafe::NotFolder;
        }
        if (r.unsafe == Unsafe::None) r.error = error_text(err);
        return r;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        r.error = error_text(errno);
        ::close(fd);
        return r;
    }
    if (st.st_uid != ::geteuid()) {
        r.unsafe = Unsafe::OtherOwner;
        r.owner = st.st_uid;
    } else if (st.st_mode & 0022) {
        r.unsafe = Unsafe::OpenToOthers;
    }
    if (r.unsafe != Unsafe::None) {
        ::close(fd);
        return r;
    }
    // Readable by others (an earlier version's folder): the user's alone again.
    if (st.st_mode & 0077) (void)::fchmod(fd, 0700);
    FolderAccess::set(r.folder, fd, path);
    return r;
}

}  // namespace

OpenedFolder open_private_folder(const std::string& path) {
    OpenedFolder r;
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const std::string parent = parent_path(trimmed);
    const std::size_t cut = trimmed.find_last_of('/');
    const std::string name = cut == std::string::npos ? trimmed : trimmed.substr(cut + 1);
    if (!plain_name(name)) {
        r.error = error_text(EINVAL);
        return r;
    }
    // The folders above are the user's choice (a linked ~/.config is
    // common): made when missing, followed as they are.
    for (std::size_t i = 1; i <= parent.size(); ++i) {
        if (i < parent.size() && parent[i] != '/') continue;
        if (parent[i - 1] == '/') continue;   // a doubled separator
        const std::string part = parent.substr(0, i);
        if (::mkdir(part.c_str(), 0700) == 0 || errno == EEXIST) continue;
        r.error = error_text(errno);
        return r;
    }
    const int dirfd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) {
        r.error = error_text(errno);
        return r;
    }
    r = open_folder_at(dirfd, name, trimmed);
    ::close(dirfd);
    return r;
}

OpenedFolder open_private_folder(const Folder& parent, const std::string& name) {
    if (!parent.is_open() || !plain_name(name)) {
        OpenedFolder r;
        r.error = error_text(EINVAL);
        return r;
    }
    return open_folder_at(FolderAccess::fd(parent), name, join(parent.path(), name));
}

std::variant<FileInfo, std::string> Folder::entry(const std::string& name) const {
    if (!is_open() || !plain_name(name)) return error_text(EINVAL);
    struct stat st;
    if (::fstatat(state_->fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return error_text(errno);
    return info_of(st, false);
}

std::variant<FileStamp, std::string> Folder::stamp(const std::string& name) const {
    if (!is_open() || !plain_name(name)) return error_text(EINVAL);
    struct stat st;
    if (::fstatat(state_->fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return error_text(errno);
    return FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::uint64_t>(st.st_size),
                     static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

OpenedForReading Folder::open_regular(const std::string& name) const {
    OpenedForReading r;
    if (!is_open() || !plain_name(name)) {
        r.error = error_text(EINVAL);
        return r;
    }
    struct stat st;
    if (::fstatat(state_->fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        r.error = error_text(errno);
        return r;
    }
    if (refused_kind(st, r)) return r;
    const int fd = ::openat(state_->fd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ELOOP) r.not_regular = true;
        else r.error = error_text(errno);
        return r;
    }
    keep_if_regular(fd, r);
    return r;
}

std::variant<File, std::string> Folder::create_new(const std::string& name) const {
    if (!is_open() || !plain_name(name)) return error_text(EINVAL);
    const int fd = ::openat(state_->fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return error_text(errno);
    return File(fd);
}

std::optional<std::string> Folder::remove(const std::string& name) const {
    if (!is_open() || !plain_name(name)) return error_text(EINVAL);
    if (::unlinkat(state_->fd, name.c_str(), 0) != 0) return error_text(errno);
    return std::nullopt;
}

std::optional<std::string> Folder::rename(const std::string& from, const std::string& to, bool replace) const {
    if (!is_open() || !plain_name(from) || !plain_name(to)) return error_text(EINVAL);
    if (replace) {
        if (::renameat(state_->fd, from.c_str(), state_->fd, to.c_str()) != 0) return error_text(errno);
    } else if (::renameat2(state_->fd, from.c_str(), state_->fd, to.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return error_text(errno);
        // A file system without the flag: a hard link never replaces either.
        if (::linkat(state_->fd, from.c_str(), state_->fd, to.c_str(), 0) != 0) return error_text(errno);
        ::unlinkat(state_->fd, from.c_str(), 0);
    }
    // Some file systems cannot flush a folder (EINVAL): that counts as flushed.
    if (::fsync(state_->fd) != 0 && errno != EINVAL) return error_text(errno);
    return std::nullopt;
}

std::optional<std::string> Folder::link(const std::string& existing, const std::string& new_name) const {
    if (!is_open() || !plain_name(existing) || !plain_name(new_name)) return error_text(EINVAL);
    // Without AT_SYMLINK_FOLLOW: a link at `existing` is linked itself, never what it leads to.
    if (::linkat(state_->fd, existing.c_str(), state_->fd, new_name.c_str(), 0) != 0) return error_text(errno);
    return std::nullopt;
}

std::vector<FolderEntry> Folder::entries() const {
    std::vector<FolderEntry> out;
    if (!is_open()) return out;
    const int fd = ::openat(state_->fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return out;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return out;
    }
    while (struct dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        FolderEntry fe;
        fe.name = name;
        fe.info = info_of(st, false);
        out.push_back(std::move(fe));
    }
    ::closedir(d);
    return out;
}

std::optional<std::string> resolved_path(const std::string& path) {
    std::error_code ec;
    const auto resolved = std::filesystem::weakly_canonical(std::filesystem::path(path), ec);
    if (ec || resolved.empty()) return std::nullopt;
    return resolved.string();
}

}  // namespace win::fs
