// A helper program for the tests of the program starter:
//   print FILE CODE   writes FILE's bytes to standard output, exits with CODE
//   endless [FILE]    writes its process id to FILE, then never ends
//   live MS           ends by itself after MS milliseconds
//   cmdline           writes its command line (UTF-8) to standard output
//   stdin             reads standard input to its end, prints "read N"
//   echo              copies standard input to standard output
//   fail CODE TEXT    writes "partial" to standard output and TEXT to
//                     standard error, exits with CODE
//   flood             writes to standard output without end
//   console           prints "console window" or "no console window"
//   handle VALUE      prints "open" when VALUE is a handle of this process to
//                     a signalled object, "closed" otherwise
//   getenv NAME       prints the variable's value, or "(unset)"
//   holder MS         starts "live MS" sharing its standard output, prints
//                     "started", and ends at once
//   window TITLE      shows a top-level window with that title and runs its
//                     message loop until it is ended
#include "platform/win/real/win32.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void out(const std::string& bytes) {
    const HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
    std::size_t off = 0;
    while (off < bytes.size()) {
        DWORD done = 0;
        const DWORD n = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - off, 65536));
        if (!WriteFile(h, bytes.data() + off, n, &done, nullptr) || done == 0) return;
        off += done;
    }
}

std::string read_file(const std::wstring& path) {
    std::string data;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) std::exit(90);
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got) data.append(buf, got);
    CloseHandle(f);
    return data;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 64;
    const std::wstring mode = argv[1];
    if (mode == L"print" && argc == 4) {
        out(read_file(argv[2]));
        return _wtoi(argv[3]);
    }
    if (mode == L"endless") {
        if (argc == 3) {
            const std::string pid = std::to_string(GetCurrentProcessId());
            HANDLE f = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            DWORD done = 0;
            WriteFile(f, pid.data(), static_cast<DWORD>(pid.size()), &done, nullptr);
            CloseHandle(f);
        }
        while (true) Sleep(60000);
    }
    if (mode == L"live" && argc == 3) {
        Sleep(static_cast<DWORD>(_wtoi(argv[2])));
        return 0;
    }
    if (mode == L"cmdline") {
        out(win::real::narrow(GetCommandLineW()));
        return 0;
    }
    if (mode == L"stdin") {
        const HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
        std::size_t total = 0;
        char buf[4096];
        DWORD got = 0;
        while (h && h != INVALID_HANDLE_VALUE && ReadFile(h, buf, sizeof buf, &got, nullptr) && got) total += got;
        out("read " + std::to_string(total));
        return 0;
    }
    if (mode == L"echo") {
        const HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
        char buf[4096];
        DWORD got = 0;
        while (h && h != INVALID_HANDLE_VALUE && ReadFile(h, buf, sizeof buf, &got, nullptr) && got)
            out(std::string(buf, got));
        return 0;
    }
    if (mode == L"fail" && argc == 4) {
        out("partial");
        const std::wstring text = argv[3];
        const std::string bytes(text.begin(), text.end());   // ASCII texts only
        DWORD done = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
        return _wtoi(argv[2]);
    }
    if (mode == L"flood") {
        const std::string block(65536, 'x');
        while (true) out(block);
    }
    if (mode == L"console") {
        out(GetConsoleWindow() ? "console window" : "no console window");
        return 0;
    }
    if (mode == L"getenv" && argc == 3) {
        const DWORD size = GetEnvironmentVariableW(argv[2], nullptr, 0);
        if (!size) {
            out("(unset)");
            return 0;
        }
        std::wstring v(size, L'\0');
        v.resize(GetEnvironmentVariableW(argv[2], v.data(), size));
        out(win::real::narrow(v));
        return 0;
    }
    if (mode == L"handle" && argc == 3) {
        const HANDLE h = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(_wcstoui64(argv[2], nullptr, 10)));
        DWORD flags = 0;
        const bool open = GetHandleInformation(h, &flags) && WaitForSingleObject(h, 0) == WAIT_OBJECT_0;
        out(open ? "open" : "closed");
        return 0;
    }
    if (mode == L"holder" && argc == 3) {
        std::wstring self(32768, L'\0');
        self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
        std::wstring line = L"\"" + self + L"\" live " + argv[2];
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                            &pi))
            return 91;
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        out("started");
        return 0;
    }
    if (mode == L"window" && argc == 3) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"OmbreluneProbeWindow";
        if (!RegisterClassW(&wc)) return 92;
        const HWND w = CreateWindowExW(0, wc.lpszClassName, argv[2], WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200,
                                       120, nullptr, nullptr, wc.hInstance, nullptr);
        if (!w) return 93;
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        return 0;
    }
    return 64;
}
