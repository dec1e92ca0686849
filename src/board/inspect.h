// Target inspection: what a tile's target is (a web address, a folder, a file
// or nothing that exists) and, for a file, its icon as a 128-pixel PNG in
// Base64, extracted by the icon script run through "powershell".
//
// The script's child process never holds up a task worker: the command's task
// only reads the target's metadata and queues the extraction, which waits for
// its child on the blocking pool. At most MAX_ICON_CHILDREN children run at
// once (a board of many new tiles asks for all of them together); the others
// wait in the queue, in order. A child still running after ICON_TIME_LIMIT is
// ended and the file gets no icon.
#pragma once

#include "../base/command_result.h"
#include "../platform/win/programs.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace board {

enum class TargetKind { Url, Dir, File, Missing };

// "url", "dir", "file", "missing".
const char* kind_name(TargetKind kind);

// The kind, from the target exactly as given (never trimmed): a text holding
// "://" is a web address without any look at the file system; otherwise the
// metadata, links followed, says folder or anything else; a target whose
// metadata cannot be read (a NUL byte included: no path holds one) is missing.
TargetKind classify_target(const std::string& target);

// The icon script as -EncodedCommand takes it: its UTF-16LE bytes in
// standard Base64 with padding.
std::string encoded_icon_script();

// "powershell" "-NoProfile" "-NonInteractive" "-EncodedCommand" <script>, the
// target handed over only as NUSK_PATH in the child's environment.
win::ProgramLaunch icon_launch(const std::string& target);

// The icon a finished run printed: its output as UTF-8 (invalid sequences
// replaced), without white space at either end, when not empty and the exit
// code was 0. None for a run that did not start, failed or was ended.
std::optional<std::string> icon_from_output(const win::ProgramOutput& run);

// The InspectResult {"kind", "icon"}.
json inspect_result(TargetKind kind, const std::optional<std::string>& icon);

constexpr std::size_t MAX_ICON_CHILDREN = 4;
constexpr std::chrono::milliseconds ICON_TIME_LIMIT{20000};

// Another time limit for the children started from now on (tests).
void set_icon_time_limit(std::chrono::milliseconds limit);

// Extractions running (their child started or about to be) and waiting.
struct IconQueueState {
    std::size_t running = 0;
    std::size_t waiting = 0;
};
IconQueueState icon_queue_state();

}  // namespace board

namespace commands {

using Reply = std::function<void(CommandResult)>;

// The inspect command: answers through reply, once, on the calling thread for
// everything but a file and on the blocking pool for a file.
void inspect_then(const std::string& target, Reply reply);

// The same, waiting for the answer (never call it from the blocking pool).
CommandResult inspect(const std::string& target);

}  // namespace commands
