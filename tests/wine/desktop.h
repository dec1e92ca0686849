// Starts the desktop fixture program for a test and ends it afterwards.
#pragma once

#include "runner.h"

#include "platform/win/real/win32.h"

#include <cstdio>
#include <string>

namespace wt {

class DesktopFixture {
public:
    explicit DesktopFixture(const std::string& layout) {
        // A fixture that ends before it is ready is reported with its exit
        // status and started once more: under a loaded Wine server its first
        // start has been seen to end after a few milliseconds.
        for (int attempt = 0; attempt < 2 && !ready_ok_; ++attempt) {
            if (attempt > 0) close_all();
            start(layout);
            if (!ready_ok_ && process_) {
                DWORD code = 0;
                GetExitCodeProcess(process_, &code);
                std::fprintf(stderr, "    desktop fixture \"%s\" ended before it was ready (status %lu)\n", layout.c_str(),
                             static_cast<unsigned long>(code));
            }
        }
    }
    ~DesktopFixture() { close_all(); }
    DesktopFixture(const DesktopFixture&) = delete;
    DesktopFixture& operator=(const DesktopFixture&) = delete;

    bool ready() const { return ready_ok_; }
    DWORD pid() const { return pid_; }

private:
    void start(const std::string& layout) {
        static int serial = 0;
        const std::wstring tag = std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial);
        const std::wstring ready_name = L"ombrelune-fixture-ready-" + tag;
        const std::wstring quit_name = L"ombrelune-fixture-quit-" + tag;
        ready_ = CreateEventW(nullptr, TRUE, FALSE, ready_name.c_str());
        quit_ = CreateEventW(nullptr, TRUE, FALSE, quit_name.c_str());
        std::wstring line = L"\"" + exe_dir() + L"\\desktop_fixture.exe\" " + win::real::wide(layout) + L" " +
                            ready_name + L" " + quit_name;
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
        CloseHandle(pi.hThread);
        process_ = pi.hProcess;
        pid_ = pi.dwProcessId;
        HANDLE both[2] = {ready_, process_};
        // Ready, or the fixture ended (a failure the test reports).
        ready_ok_ = WaitForMultipleObjects(2, both, FALSE, 60000) == WAIT_OBJECT_0;
    }
    void close_all() {
        if (process_) {
            SetEvent(quit_);
            if (WaitForSingleObject(process_, 20000) != WAIT_OBJECT_0) TerminateProcess(process_, 1);
            WaitForSingleObject(process_, 5000);
            CloseHandle(process_);
        }
        if (ready_) CloseHandle(ready_);
        if (quit_) CloseHandle(quit_);
        process_ = ready_ = quit_ = nullptr;
        pid_ = 0;
    }

    HANDLE ready_ = nullptr, quit_ = nullptr, process_ = nullptr;
    DWORD pid_ = 0;
    bool ready_ok_ = false;
};

inline std::string class_of(HWND h) {
    wchar_t buf[256] = {};
    const int n = GetClassNameW(h, buf, 256);
    return win::real::narrow(std::wstring_view(buf, n > 0 ? static_cast<std::size_t>(n) : 0));
}

}  // namespace wt
