/*
 * Lists folders, reads and writes files, starts programs and finds the desktop's wallpaper on
 * behalf of the page. The helpers in the files namespace do the bounded reading, time conversion
 * and stamp building; the commands call them and turn the outcome into a CommandResult. Commands
 * that are given a file or folder path refuse one holding a NUL before they use it. Text and
 * images share one reader and differ in their size limit and in what is done with the bytes. For
 * the wallpaper, one command answers a picture's path, while the other answers a text to compare
 * with an earlier one to notice a change.
 */
#include "files.h"

#include "base/base64.h"
#include "platform/shell.h"
#include "platform/win/environment.h"
#include "platform/win/fs.h"
#include "platform/win/known_folders.h"
#include "platform/win/programs.h"
#include "platform/win/system_parameters.h"
#include "platform/win/text.h"

#include <ctime>

namespace files {

const char* const NOT_A_REGULAR_FILE = "ce chemin ne désigne pas un fichier ordinaire";
const char* const INVALID_PATH = "chemin invalide";

// A std::string can carry a NUL, but a path taken as NUL-terminated text ends there: "a", NUL, "b"
// would name "a".
bool holds_nul(const std::string& path) { return path.find('\0') != std::string::npos; }

DirEntry dir_entry(const std::string& folder, const std::string& name, const win::fs::FileInfo& info) {
    DirEntry e;
    e.name = win::utf8_lossy(name);
    e.path = win::utf8_lossy(win::fs::join(folder, name));
    e.is_dir = win::fs::is_real_folder(info);
    e.modified = unix_seconds_of_millis(info.last_write_ms);
    // Relies on is_dir set above: a folder answers 0 whatever size its info holds.
    e.size = e.is_dir ? 0 : info.size;
    return e;
}

std::string serialize_dir_entries(const std::vector<DirEntry>& entries) { return to_compact_json(json(entries)); }

std::int64_t unix_seconds(std::chrono::system_clock::time_point t) {
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
    // duration_cast truncates towards zero: a time just before the epoch gives 0 too.
    return s > 0 ? s : 0;
}

std::int64_t unix_seconds(const struct timespec& t) { return t.tv_sec > 0 ? t.tv_sec : 0; }

// Whole milliseconds, the rest dropped: 2 s and 345678901 ns give 2345. A negative tv_sec gives 0,
// even for a time less than a second before the epoch, which is held as -1 s plus a positive
// tv_nsec.
std::int64_t unix_millis(const struct timespec& t) {
    if (t.tv_sec < 0) return 0;
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Rounds down to whole seconds, so 1999 gives 1; zero and times before the epoch give 0.
std::int64_t unix_seconds_of_millis(std::int64_t ms) { return ms > 0 ? ms / 1000 : 0; }

// Answers 0 both when the file cannot be examined and when it has no time after the epoch, so
// callers need no failure path but cannot tell the two apart.
std::int64_t unix_millis(const std::string& path) {
    const auto info = win::fs::file_info(path);
    const auto* i = std::get_if<win::fs::FileInfo>(&info);
    return i && i->last_write_ms > 0 ? i->last_write_ms : 0;
}

FileRead read_regular_file(const std::string& path, std::optional<std::uint64_t> limit) {
    return read_opened_file(win::fs::open_regular_file(path), limit);
}

// Ends in one of three ways: ok with the data, too_large, or an error text. too_large sets neither
// ok nor error, so callers test it before ok.
FileRead read_opened_file(win::fs::OpenedForReading opened, std::optional<std::uint64_t> limit) {
    FileRead r;
    if (opened.not_regular) {
        r.error = NOT_A_REGULAR_FILE;
        return r;
    }
    if (!opened.file.is_open()) {
        r.error = std::move(opened.error);
        return r;
    }
    win::fs::File& file = opened.file;
    const auto size = file.size();
    if (const auto* e = std::get_if<std::string>(&size)) {
        r.error = *e;
        return r;
    }
    const std::uint64_t reported = std::get<std::uint64_t>(size);
    // Refuses an oversized file before any of it is read; the check after the loop covers one
    // whose size changed since.
    if (limit && reported > *limit) {
        r.too_large = true;
        return r;
    }
    // One byte beyond the limit is enough to tell a full file from an oversized one. With a limit
    // of 10, a 10-byte file ends on an empty read and passes, while an 11-byte one stops the loop
    // at 11 and is refused below.
    const std::uint64_t cap = limit ? *limit + 1 : UINT64_MAX;
    std::string data;
    // The reported size only saves reallocations; the loop, not this number, decides where the
    // file ends.
    data.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(reported, cap)));
    std::size_t chunk = 1 << 16;
    while (data.size() < cap) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, cap - data.size()));
        const std::size_t old = data.size();
        // The string is grown before the read and cut back afterwards to what arrived, so a short
        // read leaves no zero bytes in the data.
        data.resize(old + want);
        const auto got = file.read(data.data() + old, want);
        if (const auto* e = std::get_if<std::string>(&got)) {
            r.error = *e;
            return r;
        }
        const std::size_t n = std::get<std::size_t>(got);
        data.resize(old + n);
        // Only an empty read marks the end; a short one just goes round again.
        if (n == 0) break;
        // Reads start at 64 KiB and double up to 4 MiB, so small files stay cheap and large ones
        // take fewer calls.
        if (chunk < (1u << 22)) chunk *= 2;
    }
    if (limit && data.size() > *limit) {
        r.too_large = true;
        return r;
    }
    r.ok = true;
    r.data = std::move(data);
    return r;
}

// Only composes the path; callers find out whether the copy exists.
std::string transcoded_wallpaper(const std::string& appdata) {
    std::string p = appdata;
    for (const char* part : {"Microsoft", "Windows", "Themes", "TranscodedWallpaper"}) p = win::fs::join(p, part);
    return p;
}

win::ProgramOutput run_reg_query(const std::string& key, const std::string& name, std::chrono::milliseconds limit) {
    return win::run_program(win::program_launch("reg", {"query", key, "/v", name}), limit);
}

std::string reg_output_text(const win::ProgramOutput& run) {
    return win::utf8_lossy(win::console_output_text(run.output));
}

// One "name=path:milliseconds" part per monitor, joined by ";". A picture written at 1700 on A and
// none on B give "A=C:\a.jpg:1700;B=:0". The time makes the stamp change when a picture is
// replaced under the same name.
std::string monitor_wallpapers_stamp() {
    std::string out;
    for (const auto& [name, path] : win::monitor_wallpapers()) {
        if (!out.empty()) out += ";";
        out += name + "=" + path + ":" + std::to_string(path.empty() ? 0 : unix_millis(path));
    }
    return out;
}

}  // namespace files

namespace commands {

namespace {

// Moves on by the byte length of each white-space character, so spaces of several bytes count too.
// An empty text is blank.
bool is_blank_text(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t n = win::white_space_length(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// Fills `error` whenever it answers nullopt, with a different text for a missing variable and for
// one that is not valid text.
std::optional<std::string> env_text(const char* name, std::string& error) {
    const auto v = win::environment_variable(name);
    if (!v) {
        error = "environment variable not found";
        return std::nullopt;
    }
    if (!v->valid) {
        error = "environment variable was not valid unicode: \"" + v->text + "\"";
        return std::nullopt;
    }
    return v->text;
}

constexpr const char* NO_WALLPAPER = "Fond d'écran Windows introuvable";

// Does not check the kind of what it finds, and any failure to examine the path reads as absence.
bool path_exists(const std::string& p) {
    return std::holds_alternative<win::fs::FileInfo>(win::fs::file_info(p));
}

std::string trim_blanks(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n\v\f");
    // Needed before substr, which throws when given npos as its start. Blanks inside the text are
    // kept, so a path with spaces survives.
    if (b == std::string::npos) return "";
    const auto e = s.find_last_not_of(" \t\r\n\v\f");
    return s.substr(b, e - b + 1);
}

}  // namespace

CommandResult launch(const std::string& target, const std::optional<std::string>& args) {
    std::optional<std::string> extra;
    if (args && !is_blank_text(*args)) extra = *args;   // handed on untrimmed, as one argument
    // Composing the launch can itself be refused, in which case nothing is started. Success below
    // means only that start_program reported no error.
    auto composed = win::cmd_start_launch(target, extra);
    if (auto* refused = std::get_if<std::string>(&composed)) return CommandResult::failure(*refused);
    if (auto err = win::start_program(std::get<win::ProgramLaunch>(composed))) return CommandResult::failure(*err);
    return CommandResult::success();
}

CommandResult list_dir(const std::string& path) {
    if (files::holds_nul(path)) return CommandResult::failure(files::INVALID_PATH);
    win::fs::FolderListing listing(path);
    if (listing.error()) return CommandResult::failure(*listing.error());
    // The listing is read briefly (the kind the system tells, no size nor
    // time) to count every visible entry, up to LIST_DIR_COUNT_LIMIT; of
    // them, the first LIST_DIR_LIMIT folders and files are kept, folders
    // first, and only those are read whole.
    std::vector<win::fs::FolderEntry> folders, plain;
    // The two counts go on after the kept lists are full, so the page can be told of more entries
    // than it receives.
    std::size_t folder_count = 0, file_count = 0, looked_at = 0;
    bool counted_all = true;
    win::fs::FolderEntry e;
    for (;;) {
        if (looked_at >= files::LIST_DIR_COUNT_LIMIT) {
            // At the limit one more entry is asked for, to learn whether any is left. With a limit
            // of 3, a folder of 3 entries is still counted whole, and one of 4 is not.
            counted_all = !listing.next_brief(e);
            break;
        }
        if (!listing.next_brief(e)) break;
        // Counted before the hidden entries are skipped, so the limit bounds the work even in a
        // folder full of them.
        ++looked_at;
        if (!e.name.empty() && e.name[0] == '.') continue;
        if (e.info.attributes & (win::FILE_ATTRIBUTE_HIDDEN | win::FILE_ATTRIBUTE_SYSTEM)) continue;
        if (win::fs::is_real_folder(e.info)) {
            ++folder_count;
            if (folders.size() < files::LIST_DIR_LIMIT) folders.push_back(e);
        } else {
            ++file_count;
            if (plain.size() < files::LIST_DIR_LIMIT) plain.push_back(e);
        }
    }
    files::DirListing out;
    out.folders = folder_count;
    out.files = file_count;
    out.counted_all = counted_all;
    // Folders fill the answer first and files take what room is left. With a limit of 5, 2 folders
    // and 9 files are kept as 2 and 5, and come out as 2 folders and 3 files.
    for (auto* part : {&folders, &plain}) {
        for (auto& entry : *part) {
            if (out.entries.size() >= files::LIST_DIR_LIMIT) break;
            // An entry that can no longer be read whole is passed over and the next one takes its
            // place. The counts still include it, so they can exceed the entries even below the
            // limit.
            if (!entry.complete && !listing.complete(entry)) continue;
            // Tested again because the full reading can show attributes that the brief one did
            // not.
            if (entry.info.attributes & (win::FILE_ATTRIBUTE_HIDDEN | win::FILE_ATTRIBUTE_SYSTEM)) continue;
            out.entries.push_back(files::dir_entry(path, entry.name, entry.info));
        }
    }
    return CommandResult::success(json(out));
}

CommandResult allow_dir(const std::string& path) {
    if (files::holds_nul(path)) return CommandResult::failure(files::INVALID_PATH);
    auto& sh = shell::app_shell();
    if (auto err = sh.allow_dir(path)) return CommandResult::failure(*err);
    // The resolved spelling too (links followed), so a file reached under
    // either spelling is served. The folder need not exist: the part of the
    // path that does is resolved, the rest kept.
    const auto resolved = win::fs::resolved_path(path);
    // A path that cannot be resolved is no failure: the spelling given stays allowed alone. An
    // identical spelling is not added twice.
    if (resolved && !resolved->empty() && *resolved != path) {
        if (auto err = sh.allow_dir(*resolved)) return CommandResult::failure(*err);
    }
    return CommandResult::success();
}

CommandResult desktop_dir() {
    // Asking the system, rather than building the path from the user's folder, also finds a
    // Desktop that has been moved elsewhere.
    const auto p = win::known_folder_path(win::FOLDERID_Desktop);
    if (!p) return CommandResult::failure("unknown path");
    return CommandResult::success(win::utf8_lossy(*p));
}

CommandResult read_text_file(const std::string& path) {
    if (files::holds_nul(path)) return CommandResult::failure(files::INVALID_PATH);
    auto r = files::read_regular_file(path, files::TEXT_FILE_LIMIT);
    if (r.too_large) return CommandResult::failure("fichier trop volumineux");
    if (!r.ok) return CommandResult::failure(r.error);
    // One bad sequence refuses the whole file, so the page never receives text that differs from
    // what is on disk.
    if (!win::is_valid_utf8(r.data)) return CommandResult::failure("stream did not contain valid UTF-8");
    return CommandResult::success(std::move(r.data));
}

CommandResult write_text_file(const std::string& path, const std::string& content) {
    if (files::holds_nul(path)) return CommandResult::failure(files::INVALID_PATH);
    // The open never waits: a named pipe without a reader fails at once
    // instead of holding the main thread. What the page writes (an export
    // of the whole board, with its private calendar addresses) is the
    // user's alone, as the data file is.
    auto created = win::fs::create_file(path, win::fs::Access::OwnerOnly);
    if (auto* err = std::get_if<std::string>(&created)) return CommandResult::failure(*err);
    win::fs::File& file = std::get<win::fs::File>(created);
    if (auto err = file.write_all(content)) return CommandResult::failure(*err);
    // Closed by hand because an error can surface as late as the close, and a destructor could not
    // report it.
    if (auto err = file.close()) return CommandResult::failure(*err);
    return CommandResult::success();
}

CommandResult read_image_b64(const std::string& path) {
    if (files::holds_nul(path)) return CommandResult::failure(files::INVALID_PATH);
    auto r = files::read_regular_file(path, files::IMAGE_FILE_LIMIT);
    if (r.too_large) return CommandResult::failure("Image trop volumineuse (40 Mo max)");
    if (!r.ok) return CommandResult::failure(r.error);
    // The limit applies to the file, not to the answer, which is a third longer: 30 bytes become
    // 40 characters.
    return CommandResult::success(base64::encode(r.data));
}

CommandResult windows_wallpaper(const std::optional<std::string>& monitor) {
    return windows_wallpaper_within(files::REG_TOOL_TIME_LIMIT, monitor);
}

// Tries the monitor's own picture, then the registry value read through the reg tool, then the
// transcoded copy under APPDATA, and answers the first whose file exists. The limit bounds the
// tool's run.
CommandResult windows_wallpaper_within(std::chrono::milliseconds limit, const std::optional<std::string>& monitor) {
    // A monitor with its own picture answers it; one showing a plain colour
    // has none (the primary's would be another screen's picture). A monitor
    // the desktop keeps nothing for falls back to the one wallpaper.
    if (monitor) {
        const auto own = win::monitor_wallpapers();
        if (const auto mine = own.find(*monitor); mine != own.end()) {
            if (!mine->second.empty() && path_exists(mine->second)) return CommandResult::success(mine->second);
            return CommandResult::failure(NO_WALLPAPER);
        }
    }
    const auto run = files::run_reg_query("HKCU\\Control Panel\\Desktop", "WallPaper", limit);
    // A tool that cannot be started ends the search with its error; one that ran without giving a
    // usable path lets it go on to the copy.
    if (run.status == win::ProgramOutput::Status::NotStarted) return CommandResult::failure(run.error);
    if (run.status == win::ProgramOutput::Status::Finished) {
        const std::string text = files::reg_output_text(run);
        std::size_t start = 0;
        // Takes the output line by line, including a last line without a newline: `end` is then
        // the text's size and the loop breaks after that line.
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const auto first = line.find("REG_SZ");
            if (first != std::string::npos) {
                // 6 is the length of "REG_SZ". From "WallPaper    REG_SZ    C:\my pic.jpg" the
                // rest of the line is trimmed to "C:\my pic.jpg"; a second "REG_SZ" on the line
                // would end the value.
                const auto from = first + 6;
                const auto next = line.find("REG_SZ", from);
                const std::string value =
                    trim_blanks(line.substr(from, next == std::string::npos ? std::string::npos : next - from));
                if (!value.empty() && path_exists(value)) return CommandResult::success(value);
                break;   // only the first such line counts
            }
            if (end == text.size()) break;
            start = end + 1;
        }
    }
    // A tool that ran past its bound counts as no answer: fall back as for any other.
    // Without APPDATA (the rule on Linux) there is no copy to look for: the
    // wallpaper is not found, which is no fault of a folder's setting.
    if (!win::environment_variable("APPDATA")) return CommandResult::failure(NO_WALLPAPER);
    std::string env_error;
    // The variable is known to exist here, so an error from this call normally means that its
    // value is not valid text.
    const auto appdata = env_text("APPDATA", env_error);
    if (!appdata) return CommandResult::failure(env_error);
    const std::string copy = files::transcoded_wallpaper(*appdata);
    if (path_exists(copy)) return CommandResult::success(win::utf8_lossy(copy));
    return CommandResult::failure(NO_WALLPAPER);
}

// Answers "path|its time|the transcoded copy's time", with the monitors' stamp behind it when
// there is one. A source that cannot be read gives an empty path or 0 rather than a failure, so
// with none at all the answer is "|0|0". The times reveal a picture replaced under the same path.
CommandResult desktop_wallpaper_stamp() {
    constexpr win::UINT UNITS = 520;
    win::WCHAR buf[UNITS] = {};
    std::string p;
    // When the call fails, p stays empty and its time is 0. The scan below stops at UNITS, so it
    // stays inside the buffer even without a NUL.
    if (win::SystemParametersInfoW(win::SPI_GETDESKWALLPAPER, UNITS, buf, 0)) {
        std::size_t n = 0;
        while (n < UNITS && buf[n] != 0) ++n;
        p = win::utf16_to_utf8(std::u16string_view(buf, n));
    }
    std::string ignored;
    const auto appdata = env_text("APPDATA", ignored);
    const std::int64_t t = appdata ? files::unix_millis(files::transcoded_wallpaper(*appdata)) : 0;
    const std::int64_t w = p.empty() ? 0 : files::unix_millis(p);
    std::string out = p + "|" + std::to_string(w) + "|" + std::to_string(t);
    if (const std::string own = files::monitor_wallpapers_stamp(); !own.empty()) out += "|" + own;
    return CommandResult::success(out);
}

}  // namespace commands
