// The board document store.
//
// The host keeps the page's text byte for byte. A save goes through a
// temporary file that is flushed to disk before it is renamed over the data
// file, and the folder is flushed after the rename, so a power cut leaves
// either the old document or the new one, never a partial one; a save that
// fails removes its temporary file. A data file the page cannot use (it cannot
// be read, is not UTF-8, or is not a JSON object nested at most
// json_text::MAX_DEPTH deep) is kept aside before the load answers: the page
// then tells the user, falls back on its own copy and, at the user's first
// change, saves over the data file; the user's original must survive that.
#include "store.h"

#include "base/atomic_file.h"
#include "base/json_text.h"
#include "files.h"
#include "platform/win/foreground.h"
#include "platform/win/fs.h"
#include "platform/win/known_folders.h"
#include "platform/win/text.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace commands {

namespace {

namespace wfs = win::fs;

std::mutex CLOCK_MUTEX;
std::function<std::chrono::system_clock::time_point()> CLOCK;

// Serialises the legacy migration of every thread of the process.
std::mutex MIGRATION_MUTEX;

// The newest document the main window handed over, and whether a save has
// written it since.
std::mutex HELD_MUTEX;
std::string HELD;
bool HELD_UNSAVED = false;

// The replacement's steps through the platform layer's files. The layer's
// rename is durable on its own (the folder flushed, or a write-through move),
// so the folder needs no second flush.
struct LayerFileSteps : atomic_file::Steps {
    wfs::File file;

    std::optional<std::string> create(const std::string& path) override {
        auto created = wfs::create_file(path, wfs::Access::OwnerOnly);
        if (auto* err = std::get_if<std::string>(&created)) return *err;
        file = std::move(std::get<wfs::File>(created));
        return std::nullopt;
    }
    std::optional<std::string> write(std::string_view data) override { return file.write_all(data); }
    std::optional<std::string> flush() override { return file.flush(); }
    std::optional<std::string> close() override {
        if (!file.is_open()) return std::nullopt;
        return file.close();
    }
    void remove(const std::string& path) override { wfs::remove_file(path); }
    std::optional<std::string> rename(const std::string& from, const std::string& to) override {
        return wfs::replace_file(from, to);
    }
    std::optional<std::string> flush_folder(const std::string&) override { return std::nullopt; }
};

std::int64_t now_seconds() {
    std::function<std::chrono::system_clock::time_point()> clock;
    {
        std::lock_guard lock(CLOCK_MUTEX);
        clock = CLOCK;
    }
    return files::unix_seconds(clock ? clock() : std::chrono::system_clock::now());
}

// Its metadata can be read (links followed).
bool exists(const std::string& p) { return std::holds_alternative<wfs::FileInfo>(wfs::file_info(p)); }

bool is_folder(const std::string& p) {
    const auto info = wfs::file_info(p);
    const auto* i = std::get_if<wfs::FileInfo>(&info);
    return i && (i->attributes & win::FILE_ATTRIBUTE_DIRECTORY);
}

// Copies src to dst through a temporary file in `work_dir`, flushed before it
// takes its name, so dst never exists half-written. With replace false an
// existing dst is kept.
bool copy_whole(const std::string& src, const std::string& dst, const std::string& work_dir, bool replace) {
    const std::string tmp =
        wfs::join(work_dir, ".nusk-migration-" + std::to_string(win::GetCurrentProcessId()) + ".tmp");
    if (wfs::copy_file(src, tmp, /*replace=*/true, /*flush=*/true, wfs::Access::OwnerOnly)) {
        wfs::remove_file(tmp);
        return false;
    }
    const auto moved = replace ? wfs::replace_file(tmp, dst) : wfs::move_no_replace(tmp, dst);
    if (moved) {
        wfs::remove_file(tmp);
        return false;
    }
    return true;
}

// Brings the legacy folder's document and backups into the data folder.
// Every failure ends only the step that met it; the legacy folder is only read.
void migrate_legacy_folder(const std::string& dir) {
    std::lock_guard lock(MIGRATION_MUTEX);
    const std::string data = wfs::join(dir, DATA_FILE);
    // Another thread may have migrated, or a save may have written the file,
    // while this one waited.
    if (exists(data)) return;
    const std::string parent = wfs::parent_path(dir);
    if (parent.empty()) return;
    const std::string legacy = wfs::join(parent, LEGACY_FOLDER);
    const std::string legacy_data = wfs::join(legacy, DATA_FILE);
    if (!exists(legacy_data)) return;

    copy_whole(legacy_data, data, dir, /*replace=*/false);

    const std::string legacy_backups = wfs::join(legacy, BACKUP_FOLDER);
    if (!is_folder(legacy_backups)) return;
    const std::string backups = wfs::join(dir, BACKUP_FOLDER);
    if (wfs::create_folders(backups, wfs::Access::OwnerOnly)) return;
    wfs::FolderListing listing(legacy_backups);
    if (listing.error()) return;
    wfs::FolderEntry e;
    while (listing.next(e)) {
        // Sub-folders and unreadable files fail the copy and are skipped.
        copy_whole(wfs::join(legacy_backups, e.name), wfs::join(backups, e.name), dir, /*replace=*/true);
    }
}

// Copies the data file into the backups and keeps the last ten entries.
// Every error is ignored.
void backup_data_file(const std::string& dir) {
    const std::string backups = wfs::join(dir, BACKUP_FOLDER);
    if (wfs::create_folders(backups, wfs::Access::OwnerOnly)) return;
    const std::string copy = wfs::join(backups, "nusk-data-" + std::to_string(now_seconds()) + ".json");
    wfs::copy_file(wfs::join(dir, DATA_FILE), copy, /*replace=*/true, /*flush=*/false, wfs::Access::OwnerOnly);

    std::vector<std::string> entries;
    wfs::FolderListing listing(backups);
    if (listing.error()) return;
    wfs::FolderEntry e;
    while (listing.next(e)) entries.push_back(wfs::join(backups, e.name));
    // Byte order of UTF-8 is code point order: no locale, upper case first.
    std::sort(entries.begin(), entries.end());
    std::size_t first = 0;
    while (entries.size() - first > BACKUPS_KEPT) {
        wfs::remove_file(entries[first]);   // as a file: a sub-folder stays, and still leaves the list
        ++first;
    }
}

// Keeps a copy of a data file that the load could not use, beside it.
void keep_unreadable_copy(const std::string& dir) {
    const std::string data = wfs::join(dir, DATA_FILE);
    const std::string kept = data + ".illisible-" + std::to_string(now_seconds());
    if (exists(kept)) return;
    if (!wfs::copy_file(data, kept, /*replace=*/false, /*flush=*/false, wfs::Access::OwnerOnly)) return;
    // Not readable at all: another name for the same file keeps it just as well.
    if (!wfs::hard_link(data, kept)) return;
    // A folder in the data file's place can be neither copied nor linked, and
    // every save would fail on it: it moves aside whole, nothing in it lost.
    if (is_folder(data)) wfs::move_no_replace(data, kept);
}

// The page reads the document as one JSON object; deeper nesting than the
// bound would overflow the stack of whoever walks it.
bool is_usable_document(const std::string& text) {
    const auto parsed = json_text::parse_bounded(text);
    return parsed && parsed->is_object();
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
    const std::string dir = wfs::join(*roaming, APP_IDENTIFIER);
    if (auto err = wfs::create_folders(dir, wfs::Access::OwnerOnly)) {
        d.error = std::move(*err);
        return d;
    }
    if (!exists(wfs::join(dir, DATA_FILE))) migrate_legacy_folder(dir);
    d.ok = true;
    d.path = dir;
    return d;
}

std::optional<std::string> data_file_path() {
    const auto roaming = win::known_folder_path(win::FOLDERID_RoamingAppData);
    if (!roaming) return std::nullopt;
    return wfs::join(wfs::join(*roaming, APP_IDENTIFIER), DATA_FILE);
}

CommandResult load_data() {
    const DataDir d = data_dir();
    if (!d.ok) return CommandResult::failure(d.error);
    const std::string data = wfs::join(d.path, DATA_FILE);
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
    // The text is still answered as it stands (the page's loader reports it
    // and falls back); the copy aside is what survives the page's next save.
    if (!is_usable_document(r.data)) keep_unreadable_copy(d.path);
    backup_data_file(d.path);
    return CommandResult::success(std::move(r.data));
}

std::optional<std::string> replace_file_whole(const std::string& path, std::string_view data) {
    LayerFileSteps steps;
    return atomic_file::replace(steps, path, data);
}

CommandResult save_data(std::string_view text) {
    if (text.size() > files::TEXT_FILE_LIMIT) return CommandResult::failure(SAVE_TOO_LARGE);
    const DataDir d = data_dir();
    if (!d.ok) return CommandResult::failure(d.error);
    if (auto err = replace_file_whole(wfs::join(d.path, DATA_FILE), text)) return CommandResult::failure(*err);
    std::lock_guard lock(HELD_MUTEX);
    if (HELD_UNSAVED && HELD == text) HELD_UNSAVED = false;
    return CommandResult::success(nullptr);
}

CommandResult hold_data(std::string json) {
    std::lock_guard lock(HELD_MUTEX);
    HELD = std::move(json);
    HELD_UNSAVED = true;
    return CommandResult::success(nullptr);
}

bool write_held_document() {
    std::string text;
    {
        std::lock_guard lock(HELD_MUTEX);
        if (!HELD_UNSAVED) return true;
        text = HELD;
    }
    return save_data(text).ok;
}

CommandResult data_path() {
    const DataDir d = data_dir();
    if (!d.ok) return CommandResult::failure(d.error);
    return CommandResult::success(win::utf8_lossy(d.path));
}

}  // namespace commands
