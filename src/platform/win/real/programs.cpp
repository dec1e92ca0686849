// Starting the Windows programs with CreateProcessW. The process receives the
// command line the layer composed, unchanged; no interpreter looks it up. The
// variables a launch adds go in an environment block of the child's own.
//
// Captured runs: standard output goes to a pipe that a reader thread drains
// while the caller waits for the process with the time limit, so a program
// that writes more than the pipe holds never blocks on a full pipe. Standard
// error, when the caller keeps it, is a second pipe with a reader of its own;
// standard input, when the caller gives one, a pipe a writer thread fills and
// closes. What is not asked for is the null device.
//
// Inheritance: the child must inherit exactly its own pipe end and the null
// device. Two runs on two threads at once must not hand each other's pipe to
// the other's child (a pipe whose write end lives on in another process never
// reaches its end), so the inheritable handles exist only inside one locked
// section that creates them, starts the child and closes the parent's copies;
// the handle list attribute names them for the system as well.
#include "../programs.h"

#include "environment.h"
#include "win32.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace win {

namespace {

std::mutex LAUNCH_MUTEX;

constexpr std::chrono::milliseconds READER_GRACE(500);

// The command line as the mutable wide buffer CreateProcessW asks for, or
// none when the text holds a NUL: the process would receive a shorter line
// than the one composed.
std::optional<std::vector<wchar_t>> command_buffer(const std::string& line) {
    if (line.find('\0') != std::string::npos) return std::nullopt;
    const std::wstring w = real::wide(line);
    std::vector<wchar_t> buf(w.begin(), w.end());
    buf.push_back(L'\0');
    return buf;
}

DWORD flags_of(const ProgramLaunch& launch) { return launch.creation_flags | CREATE_NO_WINDOW; }

// What the child is started with: its command line and, when the launch adds
// variables, its own environment block (the host's with them on top).
struct Prepared {
    std::vector<wchar_t> line;
    std::optional<std::vector<wchar_t>> environment;
    DWORD flags = 0;
    void* environment_block() { return environment ? environment->data() : nullptr; }
};

// None when the launch cannot be carried as composed (a NUL in the command
// line, a variable the system cannot hold).
std::optional<Prepared> prepare(const ProgramLaunch& launch) {
    auto line = command_buffer(launch.command_line);
    if (!line) return std::nullopt;
    Prepared p;
    p.line = std::move(*line);
    p.flags = flags_of(launch);
    if (!launch.env.empty()) {
        p.environment = real::environment_block(launch.env);
        if (!p.environment) return std::nullopt;
        p.flags |= CREATE_UNICODE_ENVIRONMENT;
    }
    return p;
}

// What the reader thread and the waiting caller share.
struct Capture {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::string data;
};

void drain(const std::shared_ptr<Capture>& cap, real::Handle pipe) {
    char chunk[16384];
    while (true) {
        ::DWORD got = 0;
        if (!ReadFile(pipe.get(), chunk, sizeof chunk, &got, nullptr) || got == 0) break;
        std::lock_guard lock(cap->mutex);
        cap->data.append(chunk, got);
    }
    std::lock_guard lock(cap->mutex);
    cap->done = true;
    cap->ended.notify_all();
}

// The wait, in the unit WaitForSingleObject takes, never INFINITE.
DWORD wait_millis(std::chrono::milliseconds d) {
    if (d.count() <= 0) return 0;
    return static_cast<DWORD>(std::min<long long>(d.count(), 0xFFFFFFFEll));
}

// A thread attribute list naming the handles a child may inherit.
class HandleList {
public:
    explicit HandleList(std::vector<::HANDLE> handles) : handles_(std::move(handles)) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (!size || !InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
        initialised_ = true;
        ok_ = UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                        handles_.size() * sizeof(::HANDLE), nullptr, nullptr);
    }
    ~HandleList() {
        if (initialised_) DeleteProcThreadAttributeList(list());
    }
    HandleList(const HandleList&) = delete;
    HandleList& operator=(const HandleList&) = delete;

    // None when the system would not take the list; the lock alone then keeps
    // the handles to this child.
    LPPROC_THREAD_ATTRIBUTE_LIST get() { return ok_ ? list() : nullptr; }

private:
    LPPROC_THREAD_ATTRIBUTE_LIST list() { return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data()); }
    std::vector<::HANDLE> handles_;
    std::vector<unsigned char> storage_;
    bool initialised_ = false;
    bool ok_ = false;
};

}  // namespace

std::optional<std::string> start_program(const ProgramLaunch& launch) {
    auto prepared = prepare(launch);
    if (!prepared) return real::os_error_text(ERROR_INVALID_PARAMETER);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, prepared->line.data(), nullptr, nullptr, FALSE, prepared->flags,
                        prepared->environment_block(), nullptr, &si, &pi))
        return real::os_error_text(::GetLastError());
    // Released at once: the program runs on by itself.
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return std::nullopt;
}

namespace {

// One inheritable pipe; `child_reads` says which end the child gets, the
// other one is kept out of every child.
struct Pipe {
    real::Handle parent_end, child_end;
};
std::optional<Pipe> make_pipe(SECURITY_ATTRIBUTES& inheritable, bool child_reads) {
    ::HANDLE r = nullptr, w = nullptr;
    if (!CreatePipe(&r, &w, &inheritable, 0)) return std::nullopt;
    Pipe p;
    p.parent_end.reset(child_reads ? w : r);
    p.child_end.reset(child_reads ? r : w);
    SetHandleInformation(p.parent_end.get(), HANDLE_FLAG_INHERIT, 0);
    return p;
}

void feed(std::string input, real::Handle pipe) {
    std::size_t off = 0;
    while (off < input.size()) {
        ::DWORD done = 0;
        const auto n = static_cast<::DWORD>(std::min<std::size_t>(input.size() - off, 65536));
        if (!WriteFile(pipe.get(), input.data() + off, n, &done, nullptr) || done == 0) return;
        off += done;
    }
}

std::size_t captured_size(Capture& cap) {
    std::lock_guard lock(cap.mutex);
    return cap.data.size();
}

}  // namespace

ProgramOutput run_program(const ProgramLaunch& launch, std::chrono::milliseconds limit, const RunOptions& options) {
    ProgramOutput out;
    auto prepared = prepare(launch);
    if (!prepared) {
        out.status = ProgramOutput::Status::NotStarted;
        out.error = real::os_error_text(ERROR_INVALID_PARAMETER);
        return out;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const auto not_started = [&out](::DWORD code) {
        out.status = ProgramOutput::Status::NotStarted;
        out.error = real::os_error_text(code);
        return out;
    };

    real::Handle read_end, error_end, input_end, process;
    {
        std::lock_guard lock(LAUNCH_MUTEX);
        SECURITY_ATTRIBUTES inheritable{};
        inheritable.nLength = sizeof inheritable;
        inheritable.bInheritHandle = TRUE;
        auto stdout_pipe = make_pipe(inheritable, false);
        if (!stdout_pipe) return not_started(::GetLastError());
        read_end = std::move(stdout_pipe->parent_end);
        real::Handle write_end = std::move(stdout_pipe->child_end);
        real::Handle null_device(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                             &inheritable, OPEN_EXISTING, 0, nullptr));
        if (!null_device) return not_started(::GetLastError());
        real::Handle child_error, child_input;
        if (options.capture_error) {
            auto p = make_pipe(inheritable, false);
            if (!p) return not_started(::GetLastError());
            error_end = std::move(p->parent_end);
            child_error = std::move(p->child_end);
        }
        if (!options.input.empty()) {
            auto p = make_pipe(inheritable, true);
            if (!p) return not_started(::GetLastError());
            input_end = std::move(p->parent_end);
            child_input = std::move(p->child_end);
        }

        std::vector<::HANDLE> handles{write_end.get(), null_device.get()};
        if (child_error) handles.push_back(child_error.get());
        if (child_input) handles.push_back(child_input.get());
        HandleList inherit(handles);
        STARTUPINFOEXW si{};
        si.StartupInfo.cb = sizeof si;
        si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        si.StartupInfo.hStdInput = child_input ? child_input.get() : null_device.get();
        si.StartupInfo.hStdOutput = write_end.get();
        si.StartupInfo.hStdError = child_error ? child_error.get() : null_device.get();
        si.lpAttributeList = inherit.get();
        DWORD flags = prepared->flags;
        if (si.lpAttributeList) flags |= EXTENDED_STARTUPINFO_PRESENT;
        else si.StartupInfo.cb = sizeof(STARTUPINFOW);
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(nullptr, prepared->line.data(), nullptr, nullptr, TRUE, flags,
                            prepared->environment_block(), nullptr, &si.StartupInfo, &pi))
            return not_started(::GetLastError());
        ::CloseHandle(pi.hThread);
        process.reset(pi.hProcess);
        // The child's ends close here, inside the lock: from now on only the
        // child holds them.
    }

    auto cap = std::make_shared<Capture>();
    auto err_cap = std::make_shared<Capture>();
    // The readers own their pipes; each ends when every writer has closed it.
    // They are left to finish alone when a process the child started keeps a
    // pipe open past the limit.
    std::thread(drain, cap, std::move(read_end)).detach();
    if (error_end) std::thread(drain, err_cap, std::move(error_end)).detach();
    else err_cap->done = true;
    if (input_end) std::thread(feed, options.input, std::move(input_end)).detach();

    // Waits in short slices when there is a cap, so that a flood of output
    // ends the program soon after it passes the cap.
    DWORD waited = WAIT_TIMEOUT;
    bool too_large = false;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const auto slice = options.output_cap ? std::min(left, std::chrono::milliseconds(50)) : left;
        waited = WaitForSingleObject(process.get(), wait_millis(slice));
        if (options.output_cap && captured_size(*cap) > options.output_cap) {
            too_large = true;
            break;
        }
        if (waited != WAIT_TIMEOUT || slice >= left) break;
    }
    if (too_large || waited != WAIT_OBJECT_0) {
        // Still running at the limit (or the wait itself failed), or past the
        // cap: end it; no answer.
        TerminateProcess(process.get(), 1);
        WaitForSingleObject(process.get(), 5000);
        out.status = too_large ? ProgramOutput::Status::TooLarge : ProgramOutput::Status::TimedOut;
        return out;
    }
    ::DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    // Everything the child wrote is in the pipes now; the readers reach their
    // end at once unless a process the child started still holds a pipe,
    // which is given what is left of the limit (at least a short grace).
    const auto reader_deadline = std::max(deadline, std::chrono::steady_clock::now() + READER_GRACE);
    {
        std::unique_lock lock(cap->mutex);
        cap->ended.wait_until(lock, reader_deadline, [&] { return cap->done; });
        out.output = cap->data;
    }
    if (options.output_cap && out.output.size() > options.output_cap) {
        out.output.clear();
        out.status = ProgramOutput::Status::TooLarge;
        return out;
    }
    if (options.capture_error) {
        std::unique_lock lock(err_cap->mutex);
        err_cap->ended.wait_until(lock, reader_deadline, [&] { return err_cap->done; });
        out.error_output = err_cap->data;
    }
    out.status = ProgramOutput::Status::Finished;
    out.exit_code = static_cast<int>(code);
    return out;
}

std::string console_output_text(std::string_view bytes) {
    if (bytes.empty()) return std::string();
    // Every byte of a single-byte code page maps to a character; a
    // multi-byte one (65001, UTF-8) replaces what is ill-formed by U+FFFD.
    const int n = MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0) return std::string(bytes);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), static_cast<int>(bytes.size()), w.data(), n);
    return real::narrow(w);
}

}  // namespace win
