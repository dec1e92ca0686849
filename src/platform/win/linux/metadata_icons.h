// What caja and nemo-desktop share: each file's place on the desktop is its
// GIO metadata, "x,y" in pixels (the icon picture's top-left corner), the
// icons that are no files and the view's flags are in a key file of the
// manager's, and the manager reads places only when it builds its view, so
// that the writer writes, quits it and starts it again with the command line
// it ran with.
#pragma once

#include "../desktop_manager.h"
#include "../regions.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win::on_linux::metadata_icons {

// "x,y" as both managers write and read it (spaces allowed around the numbers
// and the comma, nothing after); none otherwise.
std::optional<POINT> parse_position(std::string_view text);
std::string position_text(POINT p);

struct KeyPlace {
    std::string group;
    POINT picture{};
};

// Every group of a key file that holds a readable place under `key`, in the
// file's order, but the groups `skip` names (the view's own settings).
std::vector<KeyPlace> key_places(std::string_view key_file, const char* key,
                                 const std::function<bool(std::string_view group)>& skip);

// The key file with each group's `key` set to its place (a missing group
// added); every other group and key kept.
std::string key_file_with(std::string_view key_file, const char* key, const std::vector<KeyPlace>& places);

// A boolean or a list of integers of a key file; none when absent or unreadable.
std::optional<bool> key_flag(std::string_view key_file, const char* group, const char* key);
std::vector<int> key_integers(std::string_view key_file, const char* group, const char* key);

struct FilePlace {
    std::string name;
    std::string path;   // empty: an icon of the manager's key file, by its group
    POINT picture{};
    std::optional<int> monitor;   // the integer of `monitor_attribute`, when asked and set
};

// The desktop folder's files a desktop shows (not hidden, no backups) that
// hold a place under `attribute`; none when the folder cannot be read.
std::optional<std::vector<FilePlace>> desktop_files(const char* attribute, const char* monitor_attribute = nullptr);

// Sets a file's place (and its time stamp, and its monitor when asked) in its
// metadata; false when the place could not be set.
bool set_file_place(const std::string& path, const char* attribute, const char* stamp_attribute, POINT picture,
                    const char* monitor_attribute = nullptr, int monitor = 0);

std::string read_text(const std::string& path);

// An icon of a desktop and the picture's corner it is sent to (root pixels).
struct Sent {
    const FilePlace* icon;
    POINT picture;
};

// The icons that `moves` name (by label, boxes in root pixels), each with its
// picture's corner (`picture_of` a box); the last move of an icon wins,
// unknown labels are left out. `changes`: whether any icon is not there yet.
std::vector<Sent> sent_icons(const std::vector<FilePlace>& icons, const std::vector<desktop_manager::Move>& moves,
                             const std::function<POINT(POINT box)>& picture_of, bool& changes);

// How many of the sent icons `after` holds at the place they were sent to.
std::int64_t icons_there(const std::vector<Sent>& sent, const std::vector<FilePlace>& after);

// ---------------------------------------------------------------- the manager's process

// Its command line from /proc (empty: unknown or gone).
std::vector<std::string> command_line_of(std::uint32_t pid);
// Whether the process runs (an ended one its parent has not reaped does not).
bool process_lives(std::uint32_t pid);
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit);
// Runs a command to its end; true when it ended well.
bool run_and_wait(const std::vector<std::string>& argv);
// Starts a program on its own (GLib's intermediate child: it outlives this
// program and leaves no zombie behind).
bool start_detached(const std::vector<std::string>& argv);

// Asks the manager to quit (`quit_command`, whose own answer is not trusted)
// and waits until its process `pid` ended (unknown pid: until its desktop
// window is gone), 5 s at most.
bool quit_manager(std::uint32_t pid, const std::vector<std::string>& quit_command,
                  const std::function<bool()>& desktop_lives);

// Starts the manager on its own and waits for its desktop window, 15 s at most.
bool start_manager(const std::vector<std::string>& argv, const std::function<bool()>& desktop_lives);

// Whether this program started a manager again in the last few seconds: its
// desktop window can still go and come back while it settles (nemo-desktop
// was seen without one for a moment after such a start).
bool restarted_lately();

}  // namespace win::on_linux::metadata_icons
