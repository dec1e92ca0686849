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
//
// The data folder and its "sauvegardes" are used only when they are folders
// of the user's own that nobody else may write to, and every file in them is
// reached relative to the open folder without following a link: a link
// planted at a name the store uses is never written through, read through or
// deleted through, and only the backups the store itself named are rotated.
//
// Another program may write the data file while the program runs (an editor,
// a sync tool's rename): the store remembers the file as it last read or
// wrote it, and a save that finds another version first keeps that version
// beside it and tells the page where.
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

// The document commands' own state (they run on the main thread; the lock
// keeps the ending's write and the tests' resets in step with them).
std::mutex STORE_MUTEX;
// The newest document the main window handed over, and whether a save has
// written it since.
std::string HELD;
bool HELD_UNSAVED = false;
// The start's backup has been taken (once per run of the program).
bool START_BACKUP_TAKEN = false;
// The data file as this process last read or wrote it: known once a load or
// a save has looked (absent: there was none).
bool FILE_KNOWN = false;
std::optional<wfs::FileStamp> FILE_STAMP;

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

std::string refusal_text(const char* what, const std::string& path, const wfs::OpenedFolder& o) {
    const std::string where = std::string(what) + " « " + path + " »";
    switch (o.unsafe) {
        case wfs::Unsafe::Link:
            return where + " est un lien symbolique : Ombrelune ne s'en sert pas, car ce qu'il désigne peut changer "
                           "sous lui. Remplace le lien par un vrai dossier, puis relance Ombrelune.";
        case wfs::Unsafe::NotFolder:
            return where + " n'est pas un dossier : déplace ou supprime ce qui porte ce nom, puis relance Ombrelune.";
        case wfs::Unsafe::OtherOwner:
            return where + " appartient à un autre utilisateur (numéro " + std::to_string(o.owner) +
                   ") : Ombrelune ne s'en sert pas. Donne-le à ton compte (chown) ou choisis un dossier à toi "
                   "(APPDATA ou XDG_CONFIG_HOME), puis relance Ombrelune.";
        case wfs::Unsafe::OpenToOthers:
            return where + " peut être modifié par d'autres utilisateurs : Ombrelune ne s'en sert pas. "
                           "Retire-leur ce droit (chmod 700), puis relance Ombrelune.";
        case wfs::Unsafe::None: break;
    }
    return o.error;
}

// The data folder's path as the system names it; none when it cannot.
std::optional<std::string> folder_path() {
    const auto roaming = win::known_folder_path(win::FOLDERID_RoamingAppData);
    if (!roaming) return std::nullopt;
    return wfs::join(*roaming, APP_IDENTIFIER);
}

// The data folder, open, or why not ("unknown path", the system's text, or the refusal).
struct OpenData {
    wfs::Folder folder;
    std::string error;   // set when the folder is not open
};

OpenData open_data_folder_at(const std::string& dir) {
    OpenData d;
    auto o = wfs::open_private_folder(dir);
    if (o.unsafe != wfs::Unsafe::None || !o.error.empty()) {
        d.error = refusal_text("Le dossier de données", dir, o);
        return d;
    }
    d.folder = std::move(o.folder);
    return d;
}

// The backups' folder inside the data folder, or why not.
OpenData open_backup_folder(const wfs::Folder& data) {
    OpenData d;
    auto o = wfs::open_private_folder(data, BACKUP_FOLDER);
    if (o.unsafe != wfs::Unsafe::None || !o.error.empty()) {
        d.error = refusal_text("Le dossier des sauvegardes", wfs::join(data.path(), BACKUP_FOLDER), o);
        return d;
    }
    d.folder = std::move(o.folder);
    return d;
}

bool exists_in(const wfs::Folder& f, const std::string& name) {
    return std::holds_alternative<wfs::FileInfo>(f.entry(name));
}

// Writes data as a new file `name` of the folder through a temporary file
// that the store alone created (exclusively, never through a link), flushed
// before it takes the name; with replace false an existing entry of that name
// is kept. The temporary file never stays. Answers the stamp of the written
// file, or the system's text.
std::variant<wfs::FileStamp, std::string> write_whole(const wfs::Folder& folder, const std::string& name,
                                                     const std::string& tmp, std::string_view data, bool replace) {
    auto created = folder.create_new(tmp);
    if (std::holds_alternative<std::string>(created)) {
        // A temporary file left by a save whose rename failed (or anything
        // else planted at its name) goes, never written through, and once more.
        folder.remove(tmp);
        created = folder.create_new(tmp);
        if (auto* err = std::get_if<std::string>(&created)) return *err;
    }
    wfs::File file = std::move(std::get<wfs::File>(created));
    std::optional<std::string> err = file.write_all(data);
    if (!err) err = file.flush();
    std::variant<wfs::FileStamp, std::string> stamp = std::string();
    if (!err) stamp = file.stamp();
    const auto closed = file.close();
    if (!err) err = closed;
    if (!err) err = folder.rename(tmp, name, replace);
    if (err) {
        folder.remove(tmp);
        return *err;
    }
    return stamp;
}

// Reads a regular file of the folder whole (never through a link).
files::FileRead read_in(const wfs::Folder& folder, const std::string& name) {
    return files::read_opened_file(folder.open_regular(name), std::nullopt);
}

// Brings the legacy folder's document and backups into the data folder.
// Every failure ends only the step that met it; the legacy folder is only read.
void migrate_legacy_folder(const wfs::Folder& folder) {
    std::lock_guard lock(MIGRATION_MUTEX);
    // Another thread may have migrated, or a save may have written the file,
    // while this one waited.
    if (exists_in(folder, DATA_FILE)) return;
    const std::string parent = wfs::parent_path(folder.path());
    if (parent.empty()) return;
    const std::string legacy = wfs::join(parent, LEGACY_FOLDER);
    const std::string legacy_data = wfs::join(legacy, DATA_FILE);
    const std::string tmp = ".nusk-migration-" + std::to_string(win::GetCurrentProcessId()) + ".tmp";
    auto doc = files::read_regular_file(legacy_data, std::nullopt);
    if (!doc.ok) return;
    (void)write_whole(folder, DATA_FILE, tmp, doc.data, /*replace=*/false);

    wfs::FolderListing listing(wfs::join(legacy, BACKUP_FOLDER));
    if (listing.error()) return;
    const OpenData backups = open_backup_folder(folder);
    if (!backups.folder.is_open()) return;
    wfs::FolderEntry e;
    while (listing.next(e)) {
        // Sub-folders and unreadable files are skipped.
        auto copy = files::read_regular_file(wfs::join(wfs::join(legacy, BACKUP_FOLDER), e.name), std::nullopt);
        if (copy.ok) (void)write_whole(backups.folder, e.name, tmp, copy.data, /*replace=*/true);
    }
}

// The names the store gives its backups: "nusk-data-" + seconds + ".json",
// or "nusk-data-" + seconds + "-avant-import[-n].json" for the copy taken
// before an import.
bool is_backup_name(const std::string& name) {
    constexpr std::string_view head = "nusk-data-", tail = ".json";
    if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    std::string_view rest(name);
    rest = rest.substr(head.size(), rest.size() - head.size() - tail.size());
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    if (digits == 0) return false;
    rest.remove_prefix(digits);
    if (rest.empty()) return true;
    constexpr std::string_view before_import = "-avant-import";
    if (rest.substr(0, before_import.size()) != before_import) return false;
    rest.remove_prefix(before_import.size());
    if (rest.empty()) return true;
    if (rest[0] != '-' || rest.size() == 1) return false;
    return std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The store's own backups, regular files, oldest first (ten-digit seconds
// make the names' code point order the order of age).
std::vector<std::string> own_backups(const wfs::Folder& backups) {
    std::vector<std::string> names;
    for (const auto& e : backups.entries()) {
        const bool regular = !(e.info.attributes & (win::FILE_ATTRIBUTE_DIRECTORY | win::FILE_ATTRIBUTE_REPARSE_POINT |
                                                    win::FILE_ATTRIBUTE_DEVICE));
        if (regular && is_backup_name(e.name)) names.push_back(e.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Keeps the last ten of the store's own backups; nothing else in the folder
// is touched, whatever its name.
void rotate_backups(const wfs::Folder& backups) {
    const auto names = own_backups(backups);
    for (std::size_t i = 0; i + BACKUPS_KEPT < names.size(); ++i) backups.remove(names[i]);
}

// Writes `text` as a new backup named `name` (replaced when it exists) and
// rotates. Answers the backup's path, or the system's text.
std::variant<std::string, std::string> write_backup(const wfs::Folder& data, const std::string& name, std::string_view text,
                                                    bool replace) {
    const OpenData backups = open_backup_folder(data);
    if (!backups.folder.is_open()) return std::variant<std::string, std::string>(std::in_place_index<1>, backups.error);
    auto written = write_whole(backups.folder, name, ".nusk-sauvegarde.tmp", text, replace);
    if (auto* err = std::get_if<std::string>(&written))
        return std::variant<std::string, std::string>(std::in_place_index<1>, *err);
    rotate_backups(backups.folder);
    return std::variant<std::string, std::string>(std::in_place_index<0>, wfs::join(backups.folder.path(), name));
}

// The start's backup of the document just read: taken once per run of the
// program (not at each window's load), and only when the newest backup does
// not already hold the same text. Every error is ignored.
void backup_at_start(const wfs::Folder& data, const std::string& text) {
    if (START_BACKUP_TAKEN) return;
    START_BACKUP_TAKEN = true;
    if (text.empty()) return;   // an emptied file would only push a real copy out
    const OpenData backups = open_backup_folder(data);
    if (!backups.folder.is_open()) return;
    const auto names = own_backups(backups.folder);
    if (!names.empty()) {
        const auto newest = read_in(backups.folder, names.back());
        if (newest.ok && newest.data == text) return;
    }
    (void)write_backup(data, "nusk-data-" + std::to_string(now_seconds()) + ".json", text, /*replace=*/true);
}

// Keeps a data file that the load could not use beside it, as it is.
void keep_unreadable_copy(const wfs::Folder& folder) {
    const std::string kept = std::string(DATA_FILE) + ".illisible-" + std::to_string(now_seconds());
    if (exists_in(folder, kept)) return;
    // Another name for the same file keeps it whole, readable or not.
    if (!folder.link(DATA_FILE, kept)) return;
    auto r = read_in(folder, DATA_FILE);
    if (r.ok && !std::holds_alternative<std::string>(write_whole(folder, kept, ".nusk-garde.tmp", r.data, false))) return;
    // A folder in the data file's place can be neither copied nor linked, and
    // every save would fail on it: it moves aside whole, nothing in it lost.
    const auto info = folder.entry(DATA_FILE);
    if (const auto* i = std::get_if<wfs::FileInfo>(&info); i && wfs::is_real_folder(*i))
        folder.rename(DATA_FILE, kept, /*replace=*/false);
}

// The page reads the document as one JSON object; deeper nesting than the
// bound would overflow the stack of whoever walks it.
bool is_usable_document(const std::string& text) {
    const auto parsed = json_text::parse_bounded(text);
    return parsed && parsed->is_object();
}

std::optional<wfs::FileStamp> stamp_of(const wfs::Folder& folder) {
    const auto s = folder.stamp(DATA_FILE);
    if (const auto* st = std::get_if<wfs::FileStamp>(&s)) return *st;
    return std::nullopt;
}

// Before a save: when the data file is no longer the one this process last
// read or wrote, another program wrote it; that version is kept beside it
// under a name of its own. Answers the kept copy's path, if any.
std::optional<std::string> keep_outside_version(const wfs::Folder& folder) {
    if (!FILE_KNOWN) return std::nullopt;
    const auto now = stamp_of(folder);
    if (!now || now == FILE_STAMP) return std::nullopt;
    const auto info = folder.entry(DATA_FILE);
    const auto* i = std::get_if<wfs::FileInfo>(&info);
    // Only a file holding something is another version worth keeping.
    if (!i || (i->attributes & (win::FILE_ATTRIBUTE_DIRECTORY | win::FILE_ATTRIBUTE_REPARSE_POINT |
                                win::FILE_ATTRIBUTE_DEVICE)) || i->size == 0)
        return std::nullopt;
    const std::string base = std::string(DATA_FILE) + ".autre-" + std::to_string(now_seconds());
    std::string kept = base;
    for (int n = 2; exists_in(folder, kept) && n < 100; ++n) kept = base + "-" + std::to_string(n);
    // The other version's own file, under a second name: the save's rename
    // then replaces only the data file's name.
    if (folder.link(DATA_FILE, kept)) {
        auto r = read_in(folder, DATA_FILE);
        if (!r.ok || std::holds_alternative<std::string>(write_whole(folder, kept, ".nusk-autre.tmp", r.data, false)))
            return std::nullopt;
    }
    return wfs::join(folder.path(), kept);
}

struct Saved {
    std::optional<std::string> error;
    std::optional<std::string> outside_copy;
};

Saved save_locked(std::string_view text) {
    Saved out;
    if (text.size() > files::TEXT_FILE_LIMIT) {
        out.error = SAVE_TOO_LARGE;
        return out;
    }
    const DataDir d = data_dir();
    if (!d.ok) {
        out.error = d.error;
        return out;
    }
    OpenData o = open_data_folder_at(d.path);
    if (!o.folder.is_open()) {
        out.error = o.error;
        return out;
    }
    out.outside_copy = keep_outside_version(o.folder);
    // The file already holds these bytes: nothing is written, so it keeps
    // its inode and time (a sync tool sees no change at each start). The
    // stamp read on both sides of the comparison tells a write in between.
    if (!out.outside_copy) {
        const auto before = stamp_of(o.folder);
        const auto there = before ? read_in(o.folder, DATA_FILE) : files::FileRead{};
        if (before && there.ok && there.data == text && stamp_of(o.folder) == before) {
            FILE_KNOWN = true;
            FILE_STAMP = before;
            if (HELD_UNSAVED && HELD == text) HELD_UNSAVED = false;
            return out;
        }
    }
    auto written = write_whole(o.folder, DATA_FILE, std::string(DATA_FILE) + ".tmp", text, /*replace=*/true);
    if (auto* err = std::get_if<std::string>(&written)) {
        out.error = *err;
        return out;
    }
    FILE_KNOWN = true;
    FILE_STAMP = std::get<wfs::FileStamp>(written);
    if (HELD_UNSAVED && HELD == text) HELD_UNSAVED = false;
    return out;
}

}  // namespace

void set_store_clock(std::function<std::chrono::system_clock::time_point()> now) {
    std::lock_guard lock(CLOCK_MUTEX);
    CLOCK = std::move(now);
}

void forget_store_state() {
    std::lock_guard lock(STORE_MUTEX);
    HELD.clear();
    HELD_UNSAVED = false;
    START_BACKUP_TAKEN = false;
    FILE_KNOWN = false;
    FILE_STAMP.reset();
}

DataDir data_dir() {
    DataDir d;
    const auto dir = folder_path();
    if (!dir) {
        d.error = "unknown path";
        return d;
    }
    OpenData o = open_data_folder_at(*dir);
    if (!o.folder.is_open()) {
        d.error = std::move(o.error);
        return d;
    }
    if (!exists_in(o.folder, DATA_FILE)) migrate_legacy_folder(o.folder);
    d.ok = true;
    d.path = *dir;
    return d;
}

std::optional<std::string> data_folder_refusal() {
    const auto dir = folder_path();
    if (!dir) return std::nullopt;
    OpenData o = open_data_folder_at(*dir);
    if (o.folder.is_open()) return std::nullopt;
    return o.error;
}

std::optional<std::string> data_file_path() {
    const auto dir = folder_path();
    if (!dir) return std::nullopt;
    return wfs::join(*dir, DATA_FILE);
}

CommandResult load_data() {
    std::lock_guard lock(STORE_MUTEX);
    const DataDir d = data_dir();
    if (!d.ok) return CommandResult::failure(d.error);
    OpenData o = open_data_folder_at(d.path);
    if (!o.folder.is_open()) return CommandResult::failure(o.error);
    const wfs::Folder& folder = o.folder;
    FILE_KNOWN = true;
    FILE_STAMP = stamp_of(folder);
    if (!exists_in(folder, DATA_FILE)) return CommandResult::success(nullptr);
    auto r = read_in(folder, DATA_FILE);
    if (!r.ok) {
        keep_unreadable_copy(folder);
        return CommandResult::failure(r.error);
    }
    if (!win::is_valid_utf8(r.data)) {
        keep_unreadable_copy(folder);
        return CommandResult::failure("stream did not contain valid UTF-8");
    }
    // The text is still answered as it stands (the page's loader reports it
    // and falls back); the copy aside is what survives the page's next save.
    if (!is_usable_document(r.data)) keep_unreadable_copy(folder);
    backup_at_start(folder, r.data);
    return CommandResult::success(std::move(r.data));
}

std::optional<std::string> replace_file_whole(const std::string& path, std::string_view data) {
    LayerFileSteps steps;
    return atomic_file::replace(steps, path, data);
}

CommandResult save_data(std::string_view text) {
    std::lock_guard lock(STORE_MUTEX);
    Saved s = save_locked(text);
    if (s.error) return CommandResult::failure(*s.error);
    if (s.outside_copy) return CommandResult::success(win::utf8_lossy(*s.outside_copy));
    return CommandResult::success(nullptr);
}

CommandResult backup_data(std::string_view text) {
    std::lock_guard lock(STORE_MUTEX);
    const DataDir d = data_dir();
    if (!d.ok) return CommandResult::failure(d.error);
    OpenData o = open_data_folder_at(d.path);
    if (!o.folder.is_open()) return CommandResult::failure(o.error);
    const OpenData backups = open_backup_folder(o.folder);
    if (!backups.folder.is_open()) return CommandResult::failure(backups.error);
    // Two imports within one second each keep their own copy.
    const std::string base = "nusk-data-" + std::to_string(now_seconds()) + "-avant-import";
    std::string name = base + ".json";
    for (int n = 2; exists_in(backups.folder, name); ++n) name = base + "-" + std::to_string(n) + ".json";
    auto written = write_backup(o.folder, name, text, /*replace=*/false);
    if (written.index() == 1) return CommandResult::failure(std::get<1>(written));
    return CommandResult::success(win::utf8_lossy(std::get<0>(written)));
}

CommandResult hold_data(std::string json) {
    std::lock_guard lock(STORE_MUTEX);
    HELD = std::move(json);
    HELD_UNSAVED = true;
    return CommandResult::success(nullptr);
}

bool write_held_document() {
    std::lock_guard lock(STORE_MUTEX);
    if (!HELD_UNSAVED) return true;
    const std::string text = HELD;
    return !save_locked(text).error;
}

CommandResult data_path() {
    const DataDir d = data_dir();
    if (!d.ok) return CommandResult::failure(d.error);
    return CommandResult::success(win::utf8_lossy(d.path));
}

}  // namespace commands
