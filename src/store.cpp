// The board document store.
//
// The host never parses the document: it keeps the page's text byte for byte.
// A save goes through a temporary file that is flushed to disk before it is
// renamed over the data file, and the folder is flushed after the rename, so a
// power cut leaves either the old document or the new one, never a partial one.
// A data file that cannot be read, or is not UTF-8, is copied aside before the
// failure is answered: the page then falls back to its own copy and saves over
// the data file, and the user's original must survive that.
#include "store.h"

#include "files.h"
#include "os_error.h"
#include "platform/win/known_folders.h"
#include "platform/win/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <vector>

namespace fs = std::filesystem;

namespace commands {

namespace {

std::mutex CLOCK_MUTEX;
std::function<std::chrono::system_clock::time_point()> CLOCK;

// Serialises the legacy migration of every thread of the process.
std::mutex MIGRATION_MUTEX;

std::int64_t now_seconds() {
    std::function<std::chrono::system_clock::time_point()> clock;
    {
        std::lock_guard lock(CLOCK_MUTEX);
        clock = CLOCK;
    }
    return files::unix_seconds(clock ? clock() : std::chrono::system_clock::now());
}

bool exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// Flushes a folder's entries (a rename in it) to disk. Folders that cannot be
// flushed (EINVAL on some file systems) count as flushed.
int sync_folder(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = 0;
    if (::fsync(fd) != 0 && errno != EINVAL) err = errno;
    ::close(fd);
    return err;
}

int sync_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = 0;
    if (::fsync(fd) != 0) err = errno;
    ::close(fd);
    return err;
}

// Moves `from` to `to` unless `to` exists, in one step.
bool rename_no_replace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a hard link never replaces either.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

// Copies src to dst through a temporary file in `work_dir`, flushed before it
// takes its name, so dst never exists half-written. With replace false an
// existing dst is kept.
bool copy_whole(const std::string& src, const std::string& dst, const std::string& work_dir, bool replace) {
    const std::string tmp = work_dir + "/.nusk-migration-" + std::to_string(::getpid()) + ".tmp";
    std::error_code ec;
    if (!fs::copy_file(src, tmp, fs::copy_options::overwrite_existing, ec) || sync_file(tmp) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    const bool moved = replace ? ::rename(tmp.c_str(), dst.c_str()) == 0 : rename_no_replace(tmp, dst);
    if (!moved) {
        ::unlink(tmp.c_str());
        return false;
    }
    sync_folder(fs::path(dst).parent_path().string());
    return true;
}

// Brings the legacy folder's document and backups into the data folder.
// Every failure ends only the step that met it; the legacy folder is only read.
void migrate_legacy_folder(const std::string& dir) {
    std::lock_guard lock(MIGRATION_MUTEX);
    const std::string data = dir + "/" + DATA_FILE;
    // Another thread may have migrated, or a save may have written the file,
    // while this one waited.
    if (exists(data)) return;
    const fs::path parent = fs::path(dir).parent_path();
    if (parent.empty()) return;
    const std::string legacy = (parent / LEGACY_FOLDER).string();
    const std::string legacy_data = legacy + "/" + DATA_FILE;
    if (!exists(legacy_data)) return;

    copy_whole(legacy_data, data, dir, /*replace=*/false);

    std::error_code ec;
    const std::string legacy_backups = legacy + "/" + BACKUP_FOLDER;
    if (!fs::is_directory(legacy_backups, ec)) return;
    const std::string backups = dir + "/" + BACKUP_FOLDER;
    fs::create_directories(backups, ec);
    if (ec) return;
    fs::directory_iterator it(legacy_backups, ec), end;
    if (ec) return;
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        const fs::path name = it->path().filename();
        // Sub-folders and unreadable files fail the copy and are skipped.
        copy_whole(it->path().string(), (fs::path(backups) / name).string(), dir, /*replace=*/true);
    }
}

// Copies the data file into the backups and keeps the last ten entries.
// Every error is ignored.
void backup_data_file(const std::string& dir) {
    const std::string backups = dir + "/" + BACKUP_FOLDER;
    std::error_code ec;
    fs::create_directories(backups, ec);
    if (ec) return;
    const std::string copy = backups + "/nusk-data-" + std::to_string(now_seconds()) + ".json";
    fs::copy_file(dir + "/" + DATA_FILE, copy, fs::copy_options::overwrite_existing, ec);

    std::vector<std::string> entries;
    fs::directory_iterator it(backups, ec), end;
    if (ec) return;
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        entries.push_back(it->path().string());
    }
    // Byte order of UTF-8 is code point order: no locale, upper case first.
    std::sort(entries.begin(), entries.end());
    std::size_t first = 0;
    while (entries.size() - first > BACKUPS_KEPT) {
        ::unlink(entries[first].c_str());   // as a file: a sub-folder stays, and still leaves the list
        ++first;
    }
}

// Keeps a copy of a data file that the load could not use, beside it.
void keep_unreadable_copy(const std::string& dir) {
    const std::string data = dir + "/" + DATA_FILE;
    const std::string kept = data + ".illisible-" + std::to_string(now_seconds());
    if (exists(kept)) return;
    std::error_code ec;
    if (fs::copy_file(data, kept, fs::copy_options::skip_existing, ec) && !ec) return;
    // Not readable at all: another name for the same file keeps it just as well.
    ::link(data.c_str(), kept.c_str());
}

}  // namespace

void set_store_clock(std::function<std::chrono::system_clock::time_point()> now) {
    std::lock_guard lock(CLOCK_MUTEX);
    CLOCK = std::move(now);
}

DataDir data_dir() {
    DataDir d;
    const auto roaming = win::known_folder_path(win::FOLDERID_RoamingAppData);
    if (!roaming) {
        d.error = "unknown path";
        return d;
    }
    const std::string dir = (fs::path(*roaming) / APP_IDENTIFIER).string();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        d.error = os::error_text(ec.value());
        return d;
    }
    if (!exists(dir + "/" + DATA_FILE)) migrate_legacy_folder(dir);
    d.ok = true;
    d.path = dir;
    return d;
}

CommandResult load_data() {
    const DataDir d = data_dir();
    if (!d.ok) return CommandResult::failure(d.error);
    const std::string data = d.path + "/" + DATA_FILE;
    if (!exists(data)) return CommandResult::success(nullptr);
    auto r = files::read_regular_file(data, std::nullopt);
    if (!r.ok) {
        keep_unreadable_copy(d.path);
        return CommandResult::failure(r.error);
    }
    if (!win::is_valid_utf8(r.data)) {
        keep_unreadable_copy(d.path);
        return CommandResult::failure("stream did not contain valid UTF-8");
    }
    backup_data_file(d.path);
    return CommandResult::success(std::move(r.data));
}

CommandResult save_data(const std::string& text) {
    const DataDir d = data_dir();
    if (!d.ok) return CommandResult::failure(d.error);
    const std::string data = d.path + "/" + DATA_FILE;
    const std::string tmp = data + ".tmp";
    const auto fail_removing_tmp = [&](int err) {
        // The data file is untouched; a partial temporary file is not kept.
        ::unlink(tmp.c_str());
        return CommandResult::failure(os::error_text(err));
    };
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) return CommandResult::failure(os::error_text(errno));
    if (const int e = os::write_all(fd, text)) {
        ::close(fd);
        return fail_removing_tmp(e);
    }
    // On disk before it takes the data file's name.
    if (::fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        return fail_removing_tmp(e);
    }
    if (::close(fd) != 0 && errno != EINTR) return fail_removing_tmp(errno);
    if (::rename(tmp.c_str(), data.c_str()) != 0) {
        // The temporary file stays; the next save overwrites it.
        return CommandResult::failure(os::error_text(errno));
    }
    if (const int e = sync_folder(d.path)) return CommandResult::failure(os::error_text(e));
    return CommandResult::success(nullptr);
}

CommandResult data_path() {
    const DataDir d = data_dir();
    if (!d.ok) return CommandResult::failure(d.error);
    return CommandResult::success(win::utf8_lossy(d.path));
}

}  // namespace commands
