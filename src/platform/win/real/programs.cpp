// Starting the Windows programs with CreateProcessW. The process receives the
// command line the layer composed, unchanged; no interpreter looks it up. The
// variables a launch adds go in an environment block of the child's own.
//
// Captured runs: standard output goes to a pipe that a reader thread drains
// while the caller waits for the process with the time limit, so a program
// that writes more than the pipe holds never blocks on a full pipe. Standard
// input and standard error are the null device.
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

ProgramOutput run_program(const ProgramLaunch& launch, std::chrono::milliseconds limit) {
    ProgramOutput out;
    auto prepared = prepare(launch);
    if (!prepared) {
        out.status = ProgramOutput::Status::NotStarted;
        out.error = real::os_error_text(ERROR_INVALID_PARAMETER);
        return out;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;

    real::Handle read_end, process;
    {
        std::lock_guard lock(LAUNCH_MUTEX);
        SECURITY_ATTRIBUTES inheritable{};
        inheritable.nLength = sizeof inheritable;
        inheritable.bInheritHandle = TRUE;
        ::HANDLE r = nullptr, w = nullptr;
        if (!CreatePipe(&r, &w, &inheritable, 0)) {
            out.status = ProgramOutput::Status::NotStarted;
            out.error = real::os_error_text(::GetLastError());
            return out;
        }
        read_end.reset(r);
        real::Handle write_end(w);
        SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, 0);
        real::Handle null_device(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                             &inheritable, OPEN_EXISTING, 0, nullptr));
        if (!null_device) {
            out.status = ProgramOutput::Status::NotStarted;
            out.error = real::os_error_text(::GetLastError());
            return out;
        }

        HandleList inherit({write_end.get(), null_device.get()});
        STARTUPINFOEXW si{};
        si.StartupInfo.cb = sizeof si;
        si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        si.StartupInfo.hStdInput = null_device.get();
        si.StartupInfo.hStdOutput = write_end.get();
        si.StartupInfo.hStdError = null_device.get();
        si.lpAttributeList = inherit.get();
        DWORD flags = prepared->flags;
        if (si.lpAttributeList) flags |= EXTENDED_STARTUPINFO_PRESENT;
        else si.StartupInfo.cb = sizeof(STARTUPINFOW);
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(nullptr, prepared->line.data(), nullptr, nullptr, TRUE, flags,
                            prepared->environment_block(), nullptr, &si.StartupInfo, &pi)) {
            out.status = ProgramOutput::Status::NotStarted;
            out.error = real::os_error_text(::GetLastError());
            return out;
        }
        ::CloseHandle(pi.hThread);
        process.reset(pi.hProcess);
        // write_end and null_device close here, inside the lock: from now on only
        // the child holds them.
    }

    auto cap = std::make_shared<Capture>();
    // The reader owns the pipe; it ends when every writer has closed it. It is
    // left to finish alone when a process the child started keeps the pipe
    // open past the limit.
    std::thread(drain, cap, std::move(read_end)).detach();

    const auto now = std::chrono::steady_clock::now();
    const DWORD waited = WaitForSingleObject(
        process.get(), wait_millis(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now)));
    if (waited != WAIT_OBJECT_0) {
        // Still running at the limit (or the wait itself failed): end it; no answer.
        TerminateProcess(process.get(), 1);
        WaitForSingleObject(process.get(), 5000);
        out.status = ProgramOutput::Status::TimedOut;
        return out;
    }
    ::DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    // Everything the child wrote is in the pipe now; the reader reaches its end
    // at once unless a process the child started still holds the pipe, which
    // is given what is left of the limit (at least a short grace).
    const auto reader_deadline = std::max(deadline, std::chrono::steady_clock::now() + READER_GRACE);
    std::unique_lock lock(cap->mutex);
    cap->ended.wait_until(lock, reader_deadline, [&] { return cap->done; });
    out.status = ProgramOutput::Status::Finished;
    out.exit_code = static_cast<int>(code);
    out.output = cap->data;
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
