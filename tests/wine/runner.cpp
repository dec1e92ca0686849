// The Windows test runner. The tests of this executable run in its own
// process, one after the other. Each case of the shared table runs in a child
// process of its own (this executable with "--case ID"), so that it meets a
// session as a program starting up meets it: the system reads settings such as
// the wallpaper once per process, and a case's environment stays its own.
//
//   layer_tests_wine.exe               all tests, then all shared cases
//   layer_tests_wine.exe --filter TEXT only those whose name contains TEXT
//   layer_tests_wine.exe --case ID     one shared case, here (used by the runner)
//
// GoogleTest's own options (--gtest_...) are taken too.
#include "runner.h"

#include "platform/win/real/win32.h"

#include <shellapi.h>

#include <cstdio>
#include <exception>

namespace wt {

void run_checks(TestFn fn) {
    Check check;
    try {
        fn(check);
    } catch (const std::exception& e) {
        check.fail(std::string("exception: ") + e.what(), 0);
    }
    for (const auto& f : check.failures()) ADD_FAILURE() << f;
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
    // Wine's server now and then refuses a start under load (an internal
    // error): that says nothing of the case, so the start is tried again.
    BOOL ok = FALSE;
    for (int attempt = 0; attempt < 3 && !ok; ++attempt) {
        if (attempt > 0) {
            print("    the case did not start (" + win::real::os_error_text(GetLastError()) + "), trying again\n");
            Sleep(500);
        }
        ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    }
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

int ROWS_LEFT_OUT = 0;   // shared cases that passed with rows left out

// One case of the shared table, run in a child process of its own.
class SharedCase : public testing::Test {
public:
    explicit SharedCase(std::string id) : id_(std::move(id)) {}
    void TestBody() override {
        const int code = run_case_in_child(id_);
        if (code == wt::CASE_PASSED_WITH_ROWS_LEFT_OUT) ++ROWS_LEFT_OUT;
        EXPECT_TRUE(code == wt::CASE_PASSED || code == wt::CASE_PASSED_WITH_ROWS_LEFT_OUT)
            << "the case ended with code " << code;
    }

private:
    std::string id_;
};

// The closing counts, in the line scripts/test.sh reads.
struct Counts : testing::EmptyTestEventListener {
    int passed = 0, failed = 0;
    void OnTestProgramEnd(const testing::UnitTest& unit) override {
        passed = unit.successful_test_count();
        failed = unit.failed_test_count();
        if (ROWS_LEFT_OUT)
            print(std::to_string(ROWS_LEFT_OUT) + " shared case(s) passed with rows left out under Wine (see above)\n");
        print(std::to_string(passed) + " passed, " + std::to_string(failed) + " failed\n");
    }
};

}  // namespace

int main() {
    auto args = arguments();
    if (args.size() == 2 && args[0] == "--case") return wt::run_shared_case(args[1]);

    for (const auto& c : wt::shared_cases()) {
        const std::string id = c.id;
        testing::RegisterTest("layer_cases", c.id, nullptr, nullptr, __FILE__, __LINE__,
                              [id]() -> testing::Test* { return new SharedCase(id); });
    }
    std::vector<std::string> gtest_args{"layer_tests_wine"};
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--filter" && i + 1 < args.size()) gtest_args.push_back("--gtest_filter=*" + args[++i] + "*");
        else gtest_args.push_back(args[i]);
    }
    std::vector<char*> argv;
    for (auto& a : gtest_args) argv.push_back(a.data());
    int argc = static_cast<int>(argv.size());
    testing::InitGoogleTest(&argc, argv.data());
    auto* counts = new Counts;   // owned by GoogleTest's listener list
    testing::UnitTest::GetInstance()->listeners().Append(counts);
    const int rc = RUN_ALL_TESTS();
    return rc == 0 && counts->passed > 0 ? 0 : 1;
}
