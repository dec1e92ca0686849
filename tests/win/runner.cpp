// The Windows test runner. The tests of this executable run in its own
// process, one after the other. Each case of the shared table runs in a child
// process of its own (this executable with "--case ID"), so that it meets a
// session as a program starting up meets it: the system reads settings such as
// the wallpaper once per process, and a case's environment stays its own.
//
//   layer_tests_wine.exe               all tests, then all shared cases
//   layer_tests_wine.exe --filter TEXT only those whose name contains TEXT
//   layer_tests_wine.exe --case ID     one shared case, here (used by the runner)
#include "runner.h"

#include "platform/win/real/win32.h"

#include <shellapi.h>

#include <cstdio>
#include <exception>

namespace wt {

std::vector<Test>& registry() {
    static std::vector<Test> tests;
    return tests;
}

std::wstring exe_dir() {
    std::wstring path(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(n);
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

}  // namespace wt

namespace {

void print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// Runs this executable with "--case ID", its output going where ours goes.
// Answers the child's exit code (wt::CASE_...).
int run_case_in_child(const std::string& id) {
    std::wstring self(32768, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    std::wstring line = L"\"" + self + L"\" --case " + win::real::wide(id);

    // Inheritable copies of our standard handles, for this child only.
    HANDLE out = nullptr, err = nullptr;
    const HANDLE me = GetCurrentProcess();
    DuplicateHandle(me, GetStdHandle(STD_OUTPUT_HANDLE), me, &out, 0, TRUE, DUPLICATE_SAME_ACCESS);
    DuplicateHandle(me, GetStdHandle(STD_ERROR_HANDLE), me, &err, 0, TRUE, DUPLICATE_SAME_ACCESS);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nullptr;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    const BOOL ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    if (out) CloseHandle(out);
    if (err) CloseHandle(err);
    if (!ok) {
        print("    cannot start the case: " + win::real::os_error_text(GetLastError()) + "\n");
        return wt::CASE_FAILED;
    }
    CloseHandle(pi.hThread);
    // A case that hangs is a failure, not a hung run.
    if (WaitForSingleObject(pi.hProcess, 300000) != WAIT_OBJECT_0) {
        TerminateProcess(pi.hProcess, 99);
        WaitForSingleObject(pi.hProcess, 5000);
        CloseHandle(pi.hProcess);
        print("    the case did not end within 300 s\n");
        return wt::CASE_FAILED;
    }
    DWORD code = wt::CASE_FAILED;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    return static_cast<int>(code);
}

std::vector<std::string> arguments() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> out;
    for (int i = 1; i < argc; ++i) out.push_back(win::real::narrow(argv[i]));
    LocalFree(argv);
    return out;
}

}  // namespace

int main() {
    const auto args = arguments();
    if (args.size() == 2 && args[0] == "--case") return wt::run_shared_case(args[1]);
    std::string filter;
    if (args.size() == 2 && args[0] == "--filter") filter = args[1];

    int passed = 0, failed = 0, with_rows_left_out = 0;
    auto report = [&](const std::string& name, bool ok, ULONGLONG since) {
        const std::string ms = std::to_string(GetTickCount64() - since);
        print(std::string(ok ? "[ OK ] " : "[FAIL] ") + name + " (" + ms + " ms)\n");
        (ok ? passed : failed)++;
    };

    for (const auto& t : wt::registry()) {
        if (!filter.empty() && std::string(t.name).find(filter) == std::string::npos) continue;
        wt::Check check;
        const ULONGLONG since = GetTickCount64();
        try {
            t.fn(check);
        } catch (const std::exception& e) {
            check.fail(std::string("exception: ") + e.what(), 0);
        }
        for (const auto& f : check.failures()) print("    " + f + "\n");
        report(t.name, check.failures().empty(), since);
    }
    for (const auto& c : wt::shared_cases()) {
        const std::string name = std::string("layer_cases/") + c.id;
        if (!filter.empty() && name.find(filter) == std::string::npos) continue;
        const ULONGLONG since = GetTickCount64();
        const int code = run_case_in_child(c.id);
        if (code == wt::CASE_PASSED_WITH_ROWS_LEFT_OUT) ++with_rows_left_out;
        report(name, code == wt::CASE_PASSED || code == wt::CASE_PASSED_WITH_ROWS_LEFT_OUT, since);
    }
    if (with_rows_left_out)
        print(std::to_string(with_rows_left_out) + " shared case(s) passed with rows left out under Wine (see above)\n");
    print(std::to_string(passed) + " passed, " + std::to_string(failed) + " failed\n");
    return failed == 0 && passed > 0 ? 0 : 1;
}
