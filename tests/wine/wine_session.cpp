// The shared table's session on the real system (a Wine prefix here): the
// registry through the system's calls, the environment of this process, files
// in a temporary folder, and the helper programs built beside the runner.
#include "runner.h"

#include "platform/win/bridge_cases.h"
#include "platform/win/command_cases.h"

#include "desktop.h"
#include "platform/win/real/registry.h"
#include "platform/win/real/win32.h"

#include <cstdio>
#include <map>
#include <memory>

namespace {

using win::real::narrow;
using win::real::wide;

// Values written here go through write_registry, so the session's destructor puts the user's own
// folders back.
const char* const SHELL_FOLDERS = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// INVALID_FILE_ATTRIBUTES has all its bits set, the directory bit included, so without the first
// test a missing path would pass for a folder.
bool is_dir(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// CreateDirectoryW makes one level at a time, so the parents are made first by recursion. Failures
// are not reported here; they show when the folder is used.
void make_dirs(const std::wstring& path) {
    if (path.empty() || is_dir(path)) return;
    const auto slash = path.find_last_of(L'\\');
    // The bound stops the recursion at the drive: in "C:\a" the slash is at 2 and "C:" is not
    // tried, while "C:\a\b" has its slash at 4 and goes on to "C:\a".
    if (slash != std::wstring::npos && slash > 2) make_dirs(path.substr(0, slash));
    CreateDirectoryW(path.c_str(), nullptr);
}

// Works depth first, because RemoveDirectoryW refuses a folder that still has entries. On a path
// that does not exist it does nothing, which the constructor relies on.
void remove_tree(const std::wstring& path) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((path + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = fd.cFileName;
            // Following these two entries would recurse into the same folder without end, or climb
            // into its parent.
            if (name == L"." || name == L"..") continue;
            const std::wstring child = path + L"\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) remove_tree(child);
            else DeleteFileW(child.c_str());
        } while (FindNextFileW(h, &fd));
        // The search holds the folder open, so it is closed before the folder itself is removed.
        FindClose(h);
    }
    RemoveDirectoryW(path.c_str());
}

// An empty file gives an empty string, and a file that cannot be opened gives nullopt. Writing is
// not shared, so the open also fails while another process still has the file open for writing;
// probe_arguments then simply tries again.
std::optional<std::string> read_whole(const std::wstring& path) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string data;
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got) data.append(buf, got);
    CloseHandle(f);
    return data;
}

// Answers an empty string when there is no separator, which make_dirs accepts as nothing to do.
std::wstring parent_of(const std::wstring& path) {
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// 100-nanosecond intervals from 1601-01-01 to 1970-01-01.
constexpr long long EPOCH_DIFFERENCE = 116444736000000000LL;

bool write_whole(const std::wstring& path, const std::string& bytes) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD done = 0;
    const BOOL ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    CloseHandle(f);
    // A short write counts as a failure, even when the call itself succeeded.
    return ok && done == bytes.size();
}

// The session changes real state: registry, environment, files, windows and processes. What
// outlives the process is recorded in the members and undone by the destructor, so a new method
// that leaves something behind must record it there too.
class WineSession : public layer_cases::Session {
public:
    WineSession() {
        wchar_t tmp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, tmp);
        // The process id keeps sessions running at the same time in separate folders.
        root_ = std::wstring(tmp) + L"ombrelune-case-" + std::to_wstring(GetCurrentProcessId());
        while (!root_.empty() && root_.back() == L'\\') root_.pop_back();
        // Process ids are reused, so an earlier run that was killed may have left a folder of the
        // same name.
        remove_tree(root_);
        make_dirs(root_);
    }
    ~WineSession() override {
        if (framed_) DestroyWindow(framed_);
        desk_.reset();
        if (watcher_) CloseHandle(watcher_);
        // The process is ended and waited for before its handle is closed, so that it is gone by
        // the time the rest is cleaned up.
        if (window_process_) {
            TerminateProcess(window_process_, 0);
            WaitForSingleObject(window_process_, 5000);
            CloseHandle(window_process_);
        }
        // The registry back as it was; every value this case wrote is undone.
        for (auto it = registry_.rbegin(); it != registry_.rend(); ++it) {
            // Going backwards matters when a value was written twice. With X stored first, writing
            // A and then B records X and then A; undoing in reverse sets A and then X, whereas
            // going forwards would leave A.
            if (it->previous) win::real::registry_set_text(it->key, it->name, *it->previous, it->expandable);
            else win::real::registry_delete_value(it->key, it->name);
        }
        win::real::registry_delete_key("HKCU\\Software\\Ombrelune Layer Cases");
        remove_tree(root_);
    }

    std::string name() const override { return "wine"; }

    // scripts/test-wine.sh maps R: to a folder typed "floppy" with a
    // .windows-label of OMBRE-CLE, and Q: to a folder that does not exist.
    Drives drives() override { return {"C:\\", "R:\\", "OMBRE-CLE", "Q:\\", "B:\\"}; }

    // Only builds the path; write_file and make_sized_file create the folders it needs.
    std::string scratch_path(const std::string& name) override { return narrow(root_) + "\\" + name; }
    void make_directory(const std::string& path) override { make_dirs(wide(path)); }
    bool is_directory(const std::string& path) override { return is_dir(wide(path)); }

    std::optional<std::string> environment(const std::string& name) override {
        const std::wstring n = wide(name);
        // The first call answers the size with the terminating NUL, the second the length without
        // it. For "abc" that is 4 and then 3, so the resize drops the NUL. A variable set to an
        // empty text gives 1 here, which keeps it apart from an unset one, which gives 0.
        const DWORD size = GetEnvironmentVariableW(n.c_str(), nullptr, 0);
        if (!size) return std::nullopt;
        std::wstring v(size, L'\0');
        v.resize(GetEnvironmentVariableW(n.c_str(), v.data(), size));
        return narrow(v);
    }
    // Not undone, because a case runs in a process of its own; programs it starts with an
    // inherited environment see the change.
    void set_environment(const std::string& name, const std::string& value) override {
        SetEnvironmentVariableW(wide(name).c_str(), wide(value).c_str());
    }

    void set_registry_text(const std::string& key, const std::string& name, const std::string& value) override {
        write_registry(key, name, value, false);
    }

    void redirect_known_folder(win::KnownFolder id, const std::string& path) override {
        // Two folders are supported: an id other than the desktop's is written as "AppData", so a
        // case that needs a third one needs a branch here.
        const char* value = id == win::FOLDERID_Desktop ? "Desktop" : "AppData";
        write_registry(SHELL_FOLDERS, value, path, true);
    }

    void place_argument_probe(const std::string& path) override {
        const std::wstring p = wide(path);
        // Removes the record of an earlier start, which probe_arguments would otherwise take for
        // the new one.
        DeleteFileW((p + L".args").c_str());
        if (!CopyFileW((wt::exe_dir() + L"\\arg_probe.exe").c_str(), p.c_str(), FALSE))
            std::fprintf(stderr, "    cannot place the probe %s: %s\n", path.c_str(),
                         win::real::os_error_text(GetLastError()).c_str());
    }
    std::optional<std::vector<std::string>> probe_arguments(const std::string& path) override {
        // The probe was started and not waited for: give it time to record.
        const std::wstring file = wide(path) + L".args";
        // 1000 tries with 20 ms between them give the probe about 20 seconds.
        for (int i = 0; i < 1000; ++i) {
            if (auto data = read_whole(file)) {
                std::vector<std::string> args;
                std::size_t start = 0;
                // Each argument ends with a NUL, so empty ones survive: "a\0\0b c\0" gives "a", ""
                // and "b c". Bytes after the last NUL are not taken as an argument, and an empty
                // record gives an empty list rather than nullopt.
                for (std::size_t i = 0; i < data->size(); ++i)
                    if ((*data)[i] == '\0') {
                        args.push_back(data->substr(start, i - start));
                        start = i + 1;
                    }
                return args;
            }
            Sleep(20);
        }
        return std::nullopt;
    }

    win::ProgramLaunch printing_program(const std::string& output, int exit_code) override {
        // The output travels through a file, so it may hold bytes that a command line cannot
        // carry. The counter gives each call its own file, so a second program does not overwrite
        // the output of the first.
        const std::string file = scratch_path("output-" + std::to_string(++files_) + ".bin");
        write_whole(wide(file), output);
        return win::program_launch(tool(), {"print", file, std::to_string(exit_code)});
    }
    // Without a file argument the helper does not write its process id. It does not end by itself,
    // so whoever starts it must stop it.
    win::ProgramLaunch endless_program() override { return win::program_launch(tool(), {"endless"}); }

    void write_file(const std::string& path, const std::string& bytes) override {
        const std::wstring p = wide(path);
        make_dirs(parent_of(p));
        if (!write_whole(p, bytes)) std::fprintf(stderr, "    cannot write %s\n", path.c_str());
    }
    std::optional<std::string> read_file(const std::string& path) override { return read_whole(wide(path)); }
    void make_sized_file(const std::string& path, std::uint64_t size) override {
        const std::wstring p = wide(path);
        make_dirs(parent_of(p));
        HANDLE f = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        LARGE_INTEGER at;
        // Moving the end of the file sets the size without writing the content, so large sizes
        // need no buffer.
        at.QuadPart = static_cast<LONGLONG>(size);
        // The handle is tested first, so the later calls are not made on an invalid one.
        if (f == INVALID_HANDLE_VALUE || !SetFilePointerEx(f, at, nullptr, FILE_BEGIN) || !SetEndOfFile(f))
            std::fprintf(stderr, "    cannot size %s\n", path.c_str());
        if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    }
    void set_last_write_ms(const std::string& path, std::int64_t ms) override {
        // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder, so folders can be
        // dated as well. Write access to the attributes is enough for SetFileTime.
        HANDLE f = CreateFileW(wide(path).c_str(), FILE_WRITE_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        // A millisecond is 10000 intervals of 100 ns. For ms = 1000 the sum is 10000000 +
        // 116444736000000000 = 116444736010000000, one second after the start of 1970.
        const unsigned long long ticks = static_cast<unsigned long long>(ms * 10000 + EPOCH_DIFFERENCE);
        FILETIME t;
        t.dwLowDateTime = static_cast<DWORD>(ticks);
        t.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
        // The null pointers leave the creation and last access times as they are.
        if (f == INVALID_HANDLE_VALUE || !SetFileTime(f, nullptr, nullptr, &t))
            std::fprintf(stderr, "    cannot date %s\n", path.c_str());
        if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    }
    bool make_folder_link(const std::string& link, const std::string& target) override {
        const std::wstring l = wide(link);
        // Unprivileged creation where the system allows it (developer mode).
        constexpr DWORD UNPRIVILEGED = 0x2;
        CreateSymbolicLinkW(l.c_str(), wide(target).c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY | UNPRIVILEGED);
        // Wine 8 answers success and makes nothing: only what is there counts.
        const DWORD a = GetFileAttributesW(l.c_str());
        if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
        // Clears away an ordinary folder found in place of the link. RemoveDirectoryW takes empty
        // folders only, so one with content stays.
        if (a != INVALID_FILE_ATTRIBUTES) RemoveDirectoryW(l.c_str());
        return false;
    }
    bool set_hidden_system(const std::string& path, bool hidden, bool system) override {
        const std::wstring p = wide(path);
        DWORD a = GetFileAttributesW(p.c_str());
        if (a == INVALID_FILE_ATTRIBUTES) return false;
        // FILE_ATTRIBUTE_NORMAL is valid only when it stands alone, so it is cleared before other
        // bits are added. Other attributes, such as read-only, are kept.
        a &= ~(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NORMAL);
        if (hidden) a |= FILE_ATTRIBUTE_HIDDEN;
        if (system) a |= FILE_ATTRIBUTE_SYSTEM;
        if (!a) a = FILE_ATTRIBUTE_NORMAL;
        if (!SetFileAttributesW(p.c_str(), a)) return false;
        // Read back because the call may succeed without the flags being kept; the answer is true
        // only when both flags stand as asked.
        const DWORD now = GetFileAttributesW(p.c_str());
        return now != INVALID_FILE_ATTRIBUTES && ((now & FILE_ATTRIBUTE_HIDDEN) != 0) == hidden &&
               ((now & FILE_ATTRIBUTE_SYSTEM) != 0) == system;
    }
    std::string device_path() override { return "NUL"; }
    std::string own_image() override {
        // Large enough for long paths; with MAX_PATH a longer one would be cut off.
        std::wstring path(32768, L'\0');
        path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
        return narrow(path);
    }
    std::optional<OtherWindow> other_process_window() override {
        // The process id in the title keeps the search below from finding the window of another
        // run.
        const std::wstring title = L"Fen\u00eatre de sonde " + std::to_wstring(GetCurrentProcessId());
        // The title contains spaces and must be quoted, since the helper expects exactly one
        // argument after "window".
        std::wstring line = L"\"" + wide(tool()) + L"\" window \"" + title + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            return std::nullopt;
        CloseHandle(pi.hThread);
        // Kept before the window is looked for, so the destructor ends the helper even when no
        // window appears.
        window_process_ = pi.hProcess;
        for (int i = 0; i < 500; ++i) {
            if (HWND w = FindWindowW(L"OmbreluneProbeWindow", title.c_str()))
                return OtherWindow{reinterpret_cast<win::HWND>(w), pi.dwProcessId, tool()};
            // The wait is also the pause between tries: 500 times 20 ms is about 10 seconds. It
            // ends the search early when the helper has exited.
            if (WaitForSingleObject(pi.hProcess, 20) == WAIT_OBJECT_0) break;
        }
        return std::nullopt;
    }
    void bring_to_front(win::HWND window) override {
        const HWND w = reinterpret_cast<HWND>(window);
        SetForegroundWindow(w);
        // The change of foreground may come late or be refused. After about 2 seconds this returns
        // either way, so the caller has to check the result itself.
        for (int i = 0; i < 100 && GetForegroundWindow() != w; ++i) Sleep(20);
    }
    win::HWND framed_window() override {
        // A class name can be registered once per process, and a second attempt would fail; the
        // static keeps the first answer for later calls.
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"OmbreluneFramedCase";
            return RegisterClassW(&wc) != 0;
        }();
        if (!registered) return nullptr;
        // Created without WS_VISIBLE, so it stays hidden until shown. DestroyWindow works only on
        // the thread that created the window, so the session must be destroyed on the thread that
        // called this.
        framed_ = CreateWindowExW(0, L"OmbreluneFramedCase", L"Cadre", WS_OVERLAPPEDWINDOW, 100, 100, 400, 300, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
        return reinterpret_cast<win::HWND>(framed_);
    }

    bool desktop(const std::string& layout) override {
        // The former desktop and the handle to its process go first, so a case can change layouts;
        // "none" then simply leaves no desktop.
        desk_.reset();
        if (watcher_) CloseHandle(watcher_);
        watcher_ = nullptr;
        if (layout == "none") return true;
        desk_ = std::make_unique<wt::DesktopFixture>(layout);
        if (!desk_->ready()) return false;
        // VirtualQueryEx in remote_block_freed needs this access right. The handle is separate
        // from the fixture and is closed by the session.
        watcher_ = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, desk_->pid());
        return watcher_ != nullptr;
    }
    bool remote_block_freed(std::uintptr_t address) override {
        MEMORY_BASIC_INFORMATION mbi{};
        // A missing desktop or a failed query answers false, so neither is mistaken for a freed
        // block.
        if (!watcher_ || !VirtualQueryEx(watcher_, reinterpret_cast<void*>(address), &mbi, sizeof mbi)) return false;
        return mbi.State == MEM_FREE;
    }
    bool handle_closed(win::HANDLE handle) override {
        DWORD flags = 0;
        // The query fails on a closed handle. Windows reuses handle values, so ask before other
        // handles are opened, or a new one may have taken the same value.
        return !GetHandleInformation(reinterpret_cast<HANDLE>(handle), &flags);
    }
    std::optional<unsigned> live_blocks_and_handles() override { return std::nullopt; }

private:
    std::unique_ptr<wt::DesktopFixture> desk_;
    HANDLE watcher_ = nullptr;
    struct Written {
        std::string key, name;
        std::optional<std::string> previous;
        bool expandable;
    };

    void write_registry(const std::string& key, const std::string& name, const std::string& value, bool expandable) {
        // The old value must be read before the write below, or the undo would restore the new
        // one.
        registry_.push_back({key, name, win::real::registry_get_text(key, name), expandable});
        if (auto err = win::real::registry_set_text(key, name, value, expandable))
            std::fprintf(stderr, "    cannot write %s\\%s: %s\n", key.c_str(), name.c_str(), err->c_str());
    }

    static std::string tool() { return narrow(wt::exe_dir()) + "\\tool_probe.exe"; }

    std::wstring root_;
    std::vector<Written> registry_;
    int files_ = 0;
    HANDLE window_process_ = nullptr;
    HWND framed_ = nullptr;
};

}  // namespace

namespace wt {

const std::vector<layer_cases::Case>& shared_cases() {
    // Built once, on the first call; the reference stays valid until the process ends, and the
    // runner and run_shared_case see the same order.
    static const std::vector<layer_cases::Case> all = [] {
        std::vector<layer_cases::Case> v = layer_cases::cases();
        const auto& commands = command_cases::cases();
        v.insert(v.end(), commands.begin(), commands.end());
        const auto& bridge = bridge_cases::cases();
        v.insert(v.end(), bridge.begin(), bridge.end());
        return v;
    }();
    return all;
}

int run_shared_case(const std::string& id) {
    for (const auto& c : shared_cases()) {
        if (id != c.id) continue;
        layer_cases::Check check;
        {
            // The inner block destroys the session before the results are printed, so the system
            // is already put back when the exit code is answered.
            WineSession session;
            c.run(session, check);
        }
        for (const auto& f : check.failures()) {
            const std::string line = "    " + f + "\n";
            std::fwrite(line.data(), 1, line.size(), stdout);
        }
        for (const auto& s : check.skipped()) {
            const std::string line = "    row left out under Wine: " + s + "\n";
            std::fwrite(line.data(), 1, line.size(), stdout);
        }
        std::fflush(stdout);
        // Failures outweigh rows left out: a case with both answers 1, and one with rows left out
        // but no failure answers 3.
        if (!check.failures().empty()) return CASE_FAILED;
        return check.skipped().empty() ? CASE_PASSED : CASE_PASSED_WITH_ROWS_LEFT_OUT;
    }
    std::printf("    no shared case %s\n", id.c_str());
    // An unknown id is a failure, so a mistyped one does not look like a pass.
    return CASE_FAILED;
}

}  // namespace wt
