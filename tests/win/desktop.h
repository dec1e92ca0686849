// Starts the desktop fixture program for a test and ends it afterwards.
#pragma once

#include "runner.h"

#include "platform/win/real/win32.h"

#include <string>

namespace wt {

// Launches desktop_fixture.exe from the test executable's directory and blocks until it signals a
// named event, ends, or 60 seconds pass. The constructor passes the layout and both event names on
// the command line; the destructor signals quit, waits, then closes the handles. A test has to
// check ready() before it looks for windows, since a failed start leaves the object alive with
// ready() false. Copying is deleted because the object owns its handles.
class DesktopFixture {
public:
    explicit DesktopFixture(const std::string& layout) {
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
        // The event comes first, so WAIT_OBJECT_0 means ready; the process ending gives
        // WAIT_OBJECT_0 + 1, and a timeout matches neither.
        HANDLE both[2] = {ready_, process_};
        // Ready, or the fixture ended (a failure the test reports).
        ready_ok_ = WaitForMultipleObjects(2, both, FALSE, 60000) == WAIT_OBJECT_0;
    }
    ~DesktopFixture() {
        if (process_) {
            SetEvent(quit_);
            if (WaitForSingleObject(process_, 20000) != WAIT_OBJECT_0) TerminateProcess(process_, 1);
            // TerminateProcess returns before the process is gone, so this wait keeps its windows
            // out of the next test's search.
            WaitForSingleObject(process_, 5000);
            CloseHandle(process_);
        }
        CloseHandle(ready_);
        CloseHandle(quit_);
    }
    DesktopFixture(const DesktopFixture&) = delete;
    DesktopFixture& operator=(const DesktopFixture&) = delete;

    bool ready() const { return ready_ok_; }
    DWORD pid() const { return pid_; }

private:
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
