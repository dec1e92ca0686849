/*
 * Classifies a target and, for a file, gets its icon from a child program. inspect_then replies at
 * once unless the target is a file, which goes to extract_icon; that takes a free place or queues
 * the job. The work on the blocking pool runs the child, passes its place on through
 * release_place, then answers. ICON_QUEUE_LOCK guards the queue, the count and the time limit, and
 * is released before a job is posted or answered.
 */
#include "inspect.h"

#include "../base/base64.h"
#include "../base/blocking_reply.h"
#include "../platform/win/fs.h"
#include "../platform/win/icon_script.h"
#include "../platform/win/text.h"
#include "../runtime.h"


#include <deque>
#include <memory>
#include <mutex>

namespace board {

namespace {

// The White_Space characters of Unicode.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// The code point that starts at i of well-formed UTF-8, and its length.
char32_t decode_at(const std::string& s, std::size_t i, std::size_t& len) {
    // The continuation bytes are read without a bounds check, so s must be well-formed and i must
    // be at a lead byte.
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char c = b(0);
    if (c < 0x80) return len = 1, c;
    if (c < 0xE0) return len = 2, ((c & 0x1F) << 6) | (b(1) & 0x3F);
    if (c < 0xF0) return len = 3, ((c & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    return len = 4, ((c & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}

// Well-formed UTF-8 without white space at either end.
std::string trim_white_space(const std::string& s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        std::size_t len = 1;
        if (!is_white_space(decode_at(s, begin, len))) break;
        begin += len;
    }
    std::size_t end = s.size();
    while (end > begin) {
        // Steps back over continuation bytes (10xxxxxx) to the lead byte, so a multi-byte space
        // such as U+3000 is tested and removed whole.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        std::size_t len = 1;
        if (!is_white_space(decode_at(s, start, len))) break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

// ---------------------------------------------------------------- the queue

struct IconJob {
    std::string target;
    std::function<void(std::optional<std::string>)> done;
};

std::mutex ICON_QUEUE_LOCK;
std::deque<IconJob> ICON_QUEUE;       // waiting for a free place
// Jobs wait only while this equals MAX_ICON_CHILDREN: extract_icon queues only when every place is
// taken, and release_place lowers the count only when the queue is empty.
std::size_t ICON_RUNNING = 0;         // extractions holding a place
std::chrono::milliseconds ICON_LIMIT = ICON_TIME_LIMIT;

void run_on_blocking_pool(IconJob job, std::chrono::milliseconds limit);

// Called by a finished extraction: its place goes to the next waiting one.
void release_place() {
    std::optional<IconJob> next;
    std::chrono::milliseconds limit;
    {
        std::lock_guard lock(ICON_QUEUE_LOCK);
        // With a job waiting, the count stays as it is because the place changes hands. Of 6
        // requests, 4 run and 2 wait; the first two to finish leave the count at 4, the next
        // lowers it to 3.
        if (ICON_QUEUE.empty()) {
            --ICON_RUNNING;
            return;
        }
        next = std::move(ICON_QUEUE.front());
        ICON_QUEUE.pop_front();
        limit = ICON_LIMIT;
    }
    // Called without the lock, since a failed post comes back into release_place, which takes it
    // again.
    run_on_blocking_pool(std::move(*next), limit);
}

void run_on_blocking_pool(IconJob job, std::chrono::milliseconds limit) {
    // Shared because the job is needed both by the posted work and by the catch below if posting
    // fails; it also keeps the work copyable.
    auto shared = std::make_shared<IconJob>(std::move(job));
    auto work = [shared, limit] {
        std::optional<std::string> icon;
        try {
            icon = icon_from_output(win::run_program(icon_launch(shared->target), limit));
        } catch (...) {
            icon.reset();   // an extraction that went wrong is a file without icon
        }
        // The place is free before the answer goes out, so a caller that sends
        // its next request from the answer finds it.
        release_place();
        shared->done(std::move(icon));
    };
    try {
        runtime::post_blocking(work);
    } catch (...) {
        // The work was not posted, so its place is given back here and the caller still gets an
        // answer, one without an icon.
        release_place();
        shared->done(std::nullopt);
    }
}

void extract_icon(std::string target, std::function<void(std::optional<std::string>)> done) {
    IconJob job{std::move(target), std::move(done)};
    std::chrono::milliseconds limit;
    {
        std::lock_guard lock(ICON_QUEUE_LOCK);
        // A newcomer cannot overtake waiting jobs: as long as any wait, the count is at the
        // maximum and it joins the back.
        if (ICON_RUNNING >= MAX_ICON_CHILDREN) {
            ICON_QUEUE.push_back(std::move(job));
            return;
        }
        ++ICON_RUNNING;
        // Read under the lock when the place is taken, so a later set_icon_time_limit does not
        // affect this job.
        limit = ICON_LIMIT;
    }
    run_on_blocking_pool(std::move(job), limit);
}

}  // namespace

const char* kind_name(TargetKind kind) {
    switch (kind) {
        case TargetKind::Url: return "url";
        case TargetKind::Dir: return "dir";
        case TargetKind::File: return "file";
        case TargetKind::Missing: return "missing";
    }
    // Reached only by a value outside the enumeration.
    return "missing";
}

TargetKind classify_target(const std::string& target) {
    // Tested first, so such a text never reaches the file system.
    if (target.find("://") != std::string::npos) return TargetKind::Url;
    // The system would read a shorter path than the one given.
    if (target.find('\0') != std::string::npos) return TargetKind::Missing;
    // Links are followed: a link to a folder opens as that folder.
    const auto info = win::fs::file_info(target);
    // The other alternative of the variant means the metadata could not be read.
    if (const auto* i = std::get_if<win::fs::FileInfo>(&info))
        return (i->attributes & win::FILE_ATTRIBUTE_DIRECTORY) ? TargetKind::Dir : TargetKind::File;
    return TargetKind::Missing;
}

std::string encoded_icon_script() {
    const std::u16string units = win::utf8_to_utf16(win::ICON_SCRIPT);
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t u : units) {
        // Low byte first, whatever the machine's own byte order: "A" (U+0041) becomes 41 00.
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return base64::encode(bytes);
}

win::ProgramLaunch icon_launch(const std::string& target) {
    // Encoded once, at the first call, since the script is the same for every target.
    static const std::string ENCODED = encoded_icon_script();
    auto launch = win::program_launch("powershell", {"-NoProfile", "-NonInteractive", "-EncodedCommand", ENCODED});
    // The path stays out of the command line, so it needs no quoting there.
    launch.env.emplace_back("NUSK_PATH", target);
    return launch;
}

std::optional<std::string> icon_from_output(const win::ProgramOutput& run) {
    if (run.status != win::ProgramOutput::Status::Finished || run.exit_code != 0) return std::nullopt;
    // Invalid sequences are replaced before trimming because trim_white_space relies on
    // well-formed UTF-8. Output of nothing but white space ends up empty and counts as no icon.
    std::string icon = trim_white_space(win::utf8_lossy(run.output));
    if (icon.empty()) return std::nullopt;
    return icon;
}

json inspect_result(TargetKind kind, const std::optional<std::string>& icon) {
    json out = json::object();
    out["kind"] = kind_name(kind);
    // Both keys are always written; the icon is null for other kinds even if one is passed.
    out["icon"] = kind == TargetKind::File && icon ? json(*icon) : json(nullptr);
    return out;
}

void set_icon_time_limit(std::chrono::milliseconds limit) {
    std::lock_guard lock(ICON_QUEUE_LOCK);
    // Jobs still in the queue get the new limit too, as release_place reads it when it starts
    // them.
    ICON_LIMIT = limit;
}

IconQueueState icon_queue_state() {
    std::lock_guard lock(ICON_QUEUE_LOCK);
    return {ICON_RUNNING, ICON_QUEUE.size()};
}

}  // namespace board

namespace commands {

void inspect_then(const std::string& target, Reply reply) {
    const board::TargetKind kind = board::classify_target(target);
    if (kind != board::TargetKind::File) {
        reply(CommandResult::success(board::inspect_result(kind, std::nullopt)));
        return;
    }
    // The reply moves into the callback, which outlives this call when the job has to wait.
    board::extract_icon(target, [reply = std::move(reply)](std::optional<std::string> icon) {
        reply(CommandResult::success(board::inspect_result(board::TargetKind::File, icon)));
    });
}

CommandResult inspect(const std::string& target) {
    // Blocks until the reply comes. For a file it comes from the blocking pool, so a caller on
    // that pool could occupy the thread the work needs.
    return wait_for_reply([&](auto reply) { inspect_then(target, std::move(reply)); });
}

}  // namespace commands
