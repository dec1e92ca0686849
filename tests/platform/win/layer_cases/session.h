// What a shared layer case meets: the Session each side implements, the Case
// record, and the names several areas use.
#pragma once

#include "check.h"

namespace layer_cases {

// What a case needs besides the layer. Each side seeds its own session: the
// Linux one through its fixture, the real one through the registry, the
// environment and files of the Wine prefix.
class Session {
public:
    virtual ~Session() = default;

    // "linux" or "wine": which stand-in for Windows the case meets.
    virtual std::string name() const = 0;

    // A path in a folder of this case's own, in the platform's spelling
    // ("/tmp/x/name" or "C:\\...\\name"); nothing is created.
    virtual std::string scratch_path(const std::string& name) = 0;
    virtual void make_directory(const std::string& path) = 0;
    virtual bool is_directory(const std::string& path) = 0;

    virtual std::optional<std::string> environment(const std::string& name) = 0;
    // For this process and the programs it starts from now on.
    virtual void set_environment(const std::string& name, const std::string& value) = 0;

    // A REG_SZ value of the user's registry, as the session holds it from its start.
    virtual void set_registry_text(const std::string& key, const std::string& name, const std::string& value) = 0;

    // The user's setting that moves a known folder elsewhere (on Windows the
    // shell-folder value in the registry).
    virtual void redirect_known_folder(win::KnownFolder id, const std::string& path) = 0;

    // Places an executable at `path` that, when run, records the arguments it
    // receives (its command line split by the C runtime's rules, the program
    // name left out).
    virtual void place_argument_probe(const std::string& path) = 0;
    // The arguments the probe at `path` received in its run, waiting for that
    // run to record them (none when it did not run).
    virtual std::optional<std::vector<std::string>> probe_arguments(const std::string& path) = 0;

    // A program that writes exactly `output` to its standard output and ends
    // with the exit code.
    virtual win::ProgramLaunch printing_program(const std::string& output, int exit_code) = 0;
    // A program that does not end by itself.
    virtual win::ProgramLaunch endless_program() = 0;

    // Files of the case, written and read by the session's own means.
    virtual void write_file(const std::string& path, const std::string& bytes) = 0;
    virtual std::optional<std::string> read_file(const std::string& path) = 0;
    // A file of `size` bytes, not written one by one (sparse where the disk allows).
    virtual void make_sized_file(const std::string& path, std::uint64_t size) = 0;
    // The last-write time, in milliseconds since 1970 (negative before).
    virtual void set_last_write_ms(const std::string& path, std::int64_t ms) = 0;
    // A link at `link` to the folder `target` (a symbolic link or a
    // junction); false when this session cannot make one.
    virtual bool make_folder_link(const std::string& link, const std::string& target) = 0;
    // Gives the Hidden and System attributes; false when the session's file
    // system keeps neither.
    virtual bool set_hidden_system(const std::string& path, bool hidden, bool system) = 0;
    // A path that names a device, not a file.
    virtual std::string device_path() = 0;
    // The image of this process, as the system names it.
    virtual std::string own_image() = 0;

    // A top-level window of another process, which lasts until the case ends.
    struct OtherWindow {
        win::HWND window = nullptr;
        win::DWORD pid = 0;
        std::string image;
    };
    virtual std::optional<OtherWindow> other_process_window() = 0;
    // Makes the window the foreground one as the user would (a click on it).
    virtual void bring_to_front(win::HWND window) = 0;

    // The drives of the session: a fixed system drive, a removable one with
    // its label, one whose folder is missing, and a letter with no drive, as
    // roots ("C:\\").
    struct Drives {
        std::string system;
        std::string removable;
        std::string removable_label;
        std::string missing;
        std::string unmapped;
    };
    virtual Drives drives() = 0;

    // A top-level window of this process with a frame and a title bar, about
    // 400 × 300 at (100, 100), which lasts until the case ends.
    virtual win::HWND framed_window() = 0;

    // Explorer's desktop as win/fixture_icons.h lays it out, in place of the
    // one before, until the case ends: "progman", "workerw", "no-listview",
    // or "none" (no desktop window at all). False when it could not be built.
    virtual bool desktop(const std::string& layout) = 0;
    // Whether the block at that address in the desktop's process is free.
    virtual bool remote_block_freed(std::uintptr_t address) = 0;
    // Whether a process handle is closed.
    virtual bool handle_closed(win::HANDLE handle) = 0;
    // Blocks in the desktop's process and process handles still open, where
    // the session can count them.
    virtual std::optional<unsigned> live_blocks_and_handles() = 0;
};

// ---------------------------------------------------------------- the cases

struct Case {
    const char* id;   // also a test name: letters, digits and underscores
    void (*run)(Session&, Check&);
    // Set while the Linux backend is known to differ from Windows here:
    // what the model must be mended to do. The Linux run reports the case as
    // skipped while it fails, and as failed once it passes (drop the mark).
    const char* sim_differs = nullptr;
};

namespace detail {

// A path full of what goes wrong at the UTF-8 <-> UTF-16 edge: accents, a
// character outside the basic plane (a surrogate pair), blanks.
inline const std::string AWKWARD_NAME = "\xC3\xA9t\xC3\xA9 \xE2\x98\x82 \xF0\x9F\x8C\x99";   // "été ☂ 🌙"

const char* const DESKTOP_KEY = "HKCU\\Control Panel\\Desktop";
const char* const TEST_KEY = "HKCU\\Software\\Ombrelune Layer Cases";

}  // namespace detail

}  // namespace layer_cases
