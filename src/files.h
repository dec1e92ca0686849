// File, folder and launch commands, and the helpers other commands share:
// the folder-listing record DirEntry, Unix times of files and the bounded
// reading of regular files (failures are the system's texts, from the platform layer).
#pragma once

#include "base/command_result.h"
#include "platform/win/fs.h"
#include "platform/win/programs.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct timespec;

namespace files {

// One entry of a folder listing.
struct DirEntry {
    std::string name;       // the entry's file name, as UTF-8 (invalid parts replaced by U+FFFD)
    std::string path;       // the listed folder as given, joined with the name by the platform's separator, same conversion
    bool is_dir = false;    // a folder, and not a link to one
    std::int64_t modified = 0;   // last-write time, unix seconds
    std::uint64_t size = 0;      // 0 for a folder; for a link, the link's own size
};

// The record of one entry of a folder listing: name and path (folder joined
// with the name, no doubled separator) as UTF-8, and the listing's own data.
DirEntry dir_entry(const std::string& folder, const std::string& name, const win::fs::FileInfo& info);

// {"name", "path", "is_dir", "modified", "size"}, in that order.
JSON_RECORD_TO_JSON(DirEntry, name, path, is_dir, modified, size)
// What list_dir answers: at most LIST_DIR_LIMIT entries, folders first, and
// how many visible folders and files the folder holds (counted up to
// LIST_DIR_COUNT_LIMIT entries read; counted_all false when it holds more).
struct DirListing {
    std::vector<DirEntry> entries;
    std::size_t folders = 0;
    std::size_t files = 0;
    bool counted_all = true;
};
JSON_RECORD_TO_JSON(DirListing, entries, folders, files, counted_all)

// One compact JSON array, no blanks or line breaks.
std::string serialize_dir_entries(const std::vector<DirEntry>& entries);

// Whole seconds (milliseconds) since 1970-01-01 00:00:00 UTC, truncated; 0 for a
// time at or before that instant.
std::int64_t unix_seconds(std::chrono::system_clock::time_point t);
std::int64_t unix_seconds(const struct timespec& t);
std::int64_t unix_millis(const struct timespec& t);
// Whole seconds of a time given in milliseconds since 1970 (0 at or before it).
std::int64_t unix_seconds_of_millis(std::int64_t ms);
// Last-write time of the file at path (links followed), 0 when its metadata
// cannot be read.
std::int64_t unix_millis(const std::string& path);

// Reads a regular file whole. Anything else is refused without being read (a
// folder with the system's "Is a directory" text): a pipe or a device could
// block the caller or never end. With a limit, a file whose size is above it is
// refused from its metadata, and at most limit + 1 bytes are ever read, so a
// file that grows or reports a wrong size is refused too.
struct FileRead {
    bool ok = false;
    bool too_large = false;   // refused by the limit
    std::string data;         // when ok
    std::string error;        // the system's text, when neither ok nor too_large
};
FileRead read_regular_file(const std::string& path, std::optional<std::uint64_t> limit);
// The same for a file already opened for reading (from a folder held open).
FileRead read_opened_file(win::fs::OpenedForReading opened, std::optional<std::uint64_t> limit);

// The text of files::read_regular_file's refusal of a path that is neither a
// regular file nor a folder.
extern const char* const NOT_A_REGULAR_FILE;
// The answer to a path holding a NUL character: the system's calls would cut
// the path there and name another file, so no command passes such a path on.
extern const char* const INVALID_PATH;
bool holds_nul(const std::string& path);

constexpr std::uint64_t TEXT_FILE_LIMIT = 64ull << 20;    // 67,108,864 bytes
constexpr std::uint64_t IMAGE_FILE_LIMIT = 40ull << 20;   // 41,943,040 bytes
constexpr std::size_t LIST_DIR_LIMIT = 1000;
constexpr std::size_t LIST_DIR_COUNT_LIMIT = 100000;

// The registry tool's run is bounded: the commands run on the main thread.
constexpr std::chrono::milliseconds REG_TOOL_TIME_LIMIT{3000};

// %APPDATA%\Microsoft\Windows\Themes\TranscodedWallpaper, in native spelling.
std::string transcoded_wallpaper(const std::string& appdata);

// Each monitor's own picture with its file's time ("name=path:ms", ";" between
// them) where the desktop keeps one per monitor; "" where one picture stands
// for all. A change of only a secondary monitor's picture changes it.
std::string monitor_wallpapers_stamp();

// "reg" "query" key "/v" name, without a console window, within limit.
win::ProgramOutput run_reg_query(const std::string& key, const std::string& name, std::chrono::milliseconds limit);
// The tool's output as UTF-8: it writes in the console's code page, so an
// accented path read as UTF-8 would name no file.
std::string reg_output_text(const win::ProgramOutput& run);

}  // namespace files

namespace commands {

CommandResult launch(const std::string& target, const std::optional<std::string>& args);
CommandResult list_dir(const std::string& path);
CommandResult allow_dir(const std::string& path);
CommandResult desktop_dir();
CommandResult read_text_file(const std::string& path);
CommandResult write_text_file(const std::string& path, const std::string& content);
CommandResult read_image_b64(const std::string& path);
// The desktop's wallpaper; with a monitor's name, the picture of that monitor
// where the desktop keeps one per monitor (else the one wallpaper).
CommandResult windows_wallpaper(const std::optional<std::string>& monitor = std::nullopt);
CommandResult desktop_wallpaper_stamp();

// windows_wallpaper with another bound on the registry tool's run (tests).
CommandResult windows_wallpaper_within(std::chrono::milliseconds limit,
                                       const std::optional<std::string>& monitor = std::nullopt);

}  // namespace commands
