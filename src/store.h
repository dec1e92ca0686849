// The board document store: the data folder, the document's load with its
// rolling backups, and its atomic save.
#pragma once

#include "base/command_result.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace commands {

CommandResult load_data();
// A text larger than an import may be (files::TEXT_FILE_LIMIT) is refused with
// SAVE_TOO_LARGE and the file on disk stays as it was: every data file can be
// imported again.
inline constexpr const char* SAVE_TOO_LARGE =
    "Enregistrement refusé : le tableau ferait plus de 64 Mo, la taille la plus grande d'une sauvegarde.";
// Answers null, or the path of another program's version of the data file
// that the save found in its place and kept beside it.
CommandResult save_data(std::string_view json);
CommandResult data_path();

// Writes `json` (the board as the page holds it, just before an import
// replaces it) as a backup of its own in "sauvegardes"; answers the backup's
// path.
CommandResult backup_data(std::string_view json);

// The main window hands every change of the document over at once; the
// host keeps the newest text in memory (saves still come 400 ms after the
// last change) so that whatever ends the program can write it.
CommandResult hold_data(std::string json);
// Writes the document handed over by hold_data when no save has written
// it yet (at the program's end, on the main thread); true when nothing was
// left to write or the write succeeded.
bool write_held_document();

// The data folder: the roaming application-data folder joined with the
// application identifier, created when missing and kept the user's alone,
// refused when it is a link, another user's or open to others' writes; while it holds no data file,
// the legacy folder's data is brought in first. Any thread may call it.
struct DataDir {
    bool ok = false;
    std::string path;    // when ok: the folder in the platform's own spelling
    std::string error;   // when !ok: "unknown path" or the system's text
};
DataDir data_dir();

// Why the data folder is refused (a link, another user's, open to others'
// writes: a French text that says what to fix), creating it when missing;
// none when it is fine or the system cannot name it. No migration runs.
std::optional<std::string> data_folder_refusal();

// Forgets what the store keeps across calls: the held document, the start's
// backup taken, the data file as last read or written (a new start, in tests).
void forget_store_state();

// The data file's path as the store names it, from the roaming
// application-data folder, without creating anything or migrating; none when
// the system cannot name that folder. For the readers that only look
// (start-up's pre-reads).
std::optional<std::string> data_file_path();

// Replaces the file whole through the platform layer's files: a temporary
// file beside it, the user's alone (0600 on Linux), flushed, then renamed over
// it. On failure the file is as it was and no temporary file stays.
std::optional<std::string> replace_file_whole(const std::string& path, std::string_view data);

// File names inside the data folder.
inline constexpr const char* DATA_FILE = "nusk-data.json";
inline constexpr const char* BACKUP_FOLDER = "sauvegardes";
inline constexpr const char* APP_IDENTIFIER = "fr.ostrel-qen.ombrelune";
inline constexpr const char* LEGACY_FOLDER = "com.pelor.nusk";
inline constexpr std::size_t BACKUPS_KEPT = 10;

// The clock that names backups and kept copies (tests fix it; an empty
// function restores the system clock).
void set_store_clock(std::function<std::chrono::system_clock::time_point()> now);

}  // namespace commands
