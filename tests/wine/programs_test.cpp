// The program starter on the real system: what the started process receives,
// what it inherits, and how a run past its limit ends.
#include "runner.h"

#include "platform/win/real/win32.h"

#include <shellapi.h>

#include <thread>

namespace {

using win::real::narrow;
using win::real::wide;

// The probe is looked for in the directory of the test executable. Its first argument selects the
// behaviour a test needs, such as "cmdline", "endless" or "flood".
std::string tool() { return narrow(wt::exe_dir()) + "\\tool_probe.exe"; }

// The command line split as the system's own splitter does it.
std::vector<std::string> split_like_the_system(const std::string& line) {
    int argc = 0;
    // The strings and the pointer array are one block, so a single LocalFree releases both. If the
    // split fails the result stays empty, and the caller's comparison fails.
    wchar_t** argv = CommandLineToArgvW(wide(line).c_str(), &argc);
    std::vector<std::string> out;
    for (int i = 0; argv && i < argc; ++i) out.push_back(narrow(argv[i]));
    if (argv) LocalFree(argv);
    return out;
}

// Answers nothing both for a file that can't be opened and for an empty one: a writer may have
// created it without having written yet, and wait_for_pid then tries again. One read of at most
// 256 bytes is enough for a process id.
std::optional<std::string> read_small_file(const std::wstring& path) {
    // All three sharing modes are allowed, so the open succeeds while the probe still holds the
    // file for writing.
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return std::nullopt;
    char buf[256];
    DWORD got = 0;
    ReadFile(f, buf, sizeof buf, &got, nullptr);
    CloseHandle(f);
    if (!got) return std::nullopt;
    return std::string(buf, got);
}

std::wstring temp_file(const std::wstring& name) {
    wchar_t tmp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, tmp);
    // GetTempPathW's result ends with a backslash, so the name is appended directly. The process
    // id keeps simultaneous test runs apart.
    std::wstring p = std::wstring(tmp) + name + L"-" + std::to_wstring(GetCurrentProcessId());
    // A file left by an earlier run with the same process id would make wait_for_pid answer an old
    // id at once.
    DeleteFileW(p.c_str());
    return p;
}

// The process id the endless probe wrote, waiting for it to write it.
DWORD wait_for_pid(const std::wstring& file) {
    // 1000 tries 20 ms apart give the probe about 20 seconds. After that the answer is 0, which
    // callers treat as failure.
    for (int i = 0; i < 1000; ++i) {
        if (auto s = read_small_file(file)) return static_cast<DWORD>(std::stoul(*s));
        Sleep(20);
    }
    return 0;
}

// An id that can't be opened counts as ended. Otherwise the process gets up to 5 seconds, because
// termination completes asynchronously.
bool process_has_ended(DWORD pid) {
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!h) return true;
    const bool ended = WaitForSingleObject(h, 5000) == WAIT_OBJECT_0;
    CloseHandle(h);
    return ended;
}

// Runs every launch at once (process starts are slow under Wine) and answers
// the outputs in the launches' order.
std::vector<win::ProgramOutput> run_all(const std::vector<win::ProgramLaunch>& launches) {
    // The vector has its full size before any thread starts, so each thread writes its own element
    // without a lock or a reallocation. The index is captured by value because the loop goes on
    // changing it.
    std::vector<win::ProgramOutput> out(launches.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < launches.size(); ++i)
        threads.emplace_back([&, i] { out[i] = win::run_program(launches[i], std::chrono::seconds(60)); });
    for (auto& t : threads) t.join();
    return out;
}

}  // namespace

WT_TEST(the_process_receives_the_composed_command_line) {
    // Each row holds a quoting hazard. A backslash escapes only in front of a quote: the one
    // ending "C:\Program Files\Dossier\" must be doubled once the argument is quoted for its
    // space, or it would swallow the closing quote, while the three inside a\\\b stay as they are.
    // The empty argument needs quotes to exist at all.
    const std::vector<std::string> rows[] = {
        {},
        {"un", "deux"},
        {""},
        {"a b", "\t", "x\"y", "\"", "\\\\"},
        {"C:\\Program Files\\Dossier\\", "fin\\\\"},
        {"\\\\serveur\\part\\\"x\\\\\"", "a\\\\\\b"},
        {"\xC3\xA9t\xC3\xA9 \xE2\x98\x82 \xF0\x9F\x8C\x99", "%PATH%", "^&|<>()"},
    };
    std::vector<win::ProgramLaunch> launches;
    for (const auto& args : rows) {
        std::vector<std::string> full = {"cmdline"};
        full.insert(full.end(), args.begin(), args.end());
        launches.push_back(win::program_launch(tool(), full));
    }
    const auto results = run_all(launches);
    for (std::size_t i = 0; i < launches.size(); ++i) {
        const auto& launch = launches[i];
        check.row(launch.command_line);
        LC_EQ(check, results[i].status, win::ProgramOutput::Status::Finished);
        LC_EQ(check, results[i].output, launch.command_line);
        // And the system's splitter gives the arguments back unchanged.
        std::vector<std::string> want = {tool()};
        // The arguments of a launch don't include the program, so its path is put first to match
        // what the splitter returns.
        want.insert(want.end(), launch.args.begin(), launch.args.end());
        LC_EQ(check, split_like_the_system(results[i].output), want);
    }
}

WT_TEST(programs_run_without_console_window_or_input) {
    const auto console = win::run_program(win::program_launch(tool(), {"console"}), std::chrono::seconds(30));
    LC_EQ(check, console.output, std::string("no console window"));
    const auto input = win::run_program(win::program_launch(tool(), {"stdin"}), std::chrono::seconds(30));
    LC_EQ(check, input.status, win::ProgramOutput::Status::Finished);
    // A run given no input must show the child an immediate end of file. A read that blocked would
    // last until the limit and not finish.
    LC_EQ(check, input.output, std::string("read 0"));
}

WT_TEST(a_run_takes_input_and_keeps_error_output) {
    win::RunOptions fed;
    // The input is far larger than a default pipe buffer. Writing all of it before reading any
    // output could leave parent and child each waiting for the other.
    fed.input = std::string("url = \"https://x/\"\n") + std::string(100000, 'y');
    const auto echo = win::run_program(win::program_launch(tool(), {"echo"}), std::chrono::seconds(30), fed);
    LC_EQ(check, echo.status, win::ProgramOutput::Status::Finished);
    LC_EQ(check, echo.output, fed.input);

    win::RunOptions keep;
    keep.capture_error = true;
    // The probe is told its exit code and its error text. A non-zero code still counts as a run
    // whose output is kept, and the two streams must not mix.
    const auto fail = win::run_program(win::program_launch(tool(), {"fail", "22", "curl: (22) 404"}),
                                       std::chrono::seconds(30), keep);
    LC_EQ(check, fail.exit_code, 22);
    LC_EQ(check, fail.output, std::string("partial"));
    LC_EQ(check, fail.error_output, std::string("curl: (22) 404"));
    // Not asked for: standard error goes nowhere.
    const auto dropped = win::run_program(win::program_launch(tool(), {"fail", "3", "lost"}), std::chrono::seconds(30));
    LC_EQ(check, dropped.exit_code, 3);
    LC_EQ(check, dropped.error_output, std::string());
}

WT_TEST(output_past_the_cap_ends_the_process) {
    win::RunOptions capped;
    capped.output_cap = 1000000;
    const auto start = std::chrono::steady_clock::now();
    const auto r = win::run_program(win::program_launch(tool(), {"flood"}), std::chrono::seconds(30), capped);
    LC_EQ(check, r.status, win::ProgramOutput::Status::TooLarge);
    // Ending within 20 seconds, under the 30-second limit, shows that the cap stopped the run and
    // not the clock.
    LC_TRUE(check, std::chrono::steady_clock::now() - start < std::chrono::seconds(20));
}

WT_TEST(a_run_past_its_limit_ends_the_process) {
    const std::wstring pidfile = temp_file(L"ombrelune-endless");
    // The limit must leave the probe time to start and write its id, since the check below needs
    // that id. The file outlives the process, so it can be read after the run has ended.
    const auto r = win::run_program(win::program_launch(tool(), {"endless", narrow(pidfile)}),
                                    std::chrono::milliseconds(3000));
    LC_EQ(check, r.status, win::ProgramOutput::Status::TimedOut);
    const DWORD pid = wait_for_pid(pidfile);
    WT_REQUIRE(pid != 0);
    LC_TRUE(check, process_has_ended(pid));
    DeleteFileW(pidfile.c_str());
}

WT_TEST(a_started_program_is_not_waited_for) {
    const std::wstring pidfile = temp_file(L"ombrelune-started");
    // An empty optional means the program was started; a failure answers an error text instead.
    LC_EQ(check, win::start_program(win::program_launch(tool(), {"endless", narrow(pidfile)})),
          std::optional<std::string>());
    // start_program has answered; the program it started never ends by itself.
    const DWORD pid = wait_for_pid(pidfile);
    WT_REQUIRE(pid != 0);
    HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
    WT_REQUIRE(h != nullptr);
    // A zero timeout only asks for the state: WAIT_TIMEOUT means the process is still running.
    LC_EQ(check, WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    TerminateProcess(h, 0);
    // TerminateProcess returns before the process is gone, so its end is awaited before its file
    // is deleted.
    WaitForSingleObject(h, 5000);
    CloseHandle(h);
    DeleteFileW(pidfile.c_str());
}

WT_TEST(a_child_inherits_only_its_own_handles) {
    // An inheritable handle of this process that has nothing to do with the run.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    // An inherited handle has the same value in the child as in the parent, so passing the number
    // is enough for the probe to test it. "closed" means the value names no open handle there.
    HANDLE stray = CreateEventW(&inheritable, TRUE, TRUE, nullptr);
    WT_REQUIRE(stray != nullptr);
    const std::string value = std::to_string(reinterpret_cast<std::uintptr_t>(stray));
    const auto r = win::run_program(win::program_launch(tool(), {"handle", value}), std::chrono::seconds(30));
    LC_EQ(check, r.status, win::ProgramOutput::Status::Finished);
    LC_EQ(check, r.output, std::string("closed"));
    CloseHandle(stray);
}

WT_TEST(concurrent_runs_keep_their_own_output) {
    // Four threads, each running the probe three times: every run answers its
    // own command line, never another's.
    std::vector<std::vector<std::string>> got(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &got] {
            for (int i = 0; i < 3; ++i) {
                // The tag, "t2-1" for the second run of the third thread, makes every command line
                // unique, so output that went to the wrong run shows up.
                const auto l = win::program_launch(tool(), {"cmdline", "t" + std::to_string(t) + "-" + std::to_string(i)});
                const auto r = win::run_program(l, std::chrono::seconds(60));
                // The threads only store a verdict, each in its own inner vector. The checks are
                // made after the joins, on the test's own thread.
                got[t].push_back(r.status == win::ProgramOutput::Status::Finished && r.output == l.command_line
                                     ? "ok"
                                     : "wrong: " + r.output);
            }
        });
    for (auto& th : threads) th.join();
    for (const auto& g : got) LC_EQ(check, g, std::vector<std::string>(3, "ok"));
}

WT_TEST(output_held_open_by_a_grandchild) {
    // The child ends at once; the program it started keeps the pipe for 20 s,
    // far past the limit.
    const auto r = win::run_program(win::program_launch(tool(), {"holder", "20000"}), std::chrono::milliseconds(3000));
    LC_EQ(check, r.status, win::ProgramOutput::Status::Finished);
    LC_EQ(check, r.exit_code, 0);
    LC_EQ(check, r.output, std::string("started"));
}

WT_TEST(a_command_line_with_a_nul_is_refused) {
    // The explicit length 3 keeps the NUL and the "b" after it; built from the literal alone, the
    // string would stop at "a". Error 87 is the system's invalid parameter.
    const auto launch = win::program_launch(tool(), {"cmdline", std::string("a\0b", 3)});
    const auto r = win::run_program(launch, std::chrono::seconds(30));
    LC_EQ(check, r.status, win::ProgramOutput::Status::NotStarted);
    LC_TRUE(check, r.error.ends_with(" (os error 87)"));
    const auto started = win::start_program(launch);
    LC_TRUE(check, started.has_value() && started->ends_with(" (os error 87)"));
}

WT_TEST(a_launch_hands_its_variables_to_the_child) {
    SetEnvironmentVariableW(L"OMBRELUNE_INHERITED", L"1");
    using Env = std::vector<std::pair<std::string, std::string>>;
    struct Row {
        const char* label;
        Env env;
        std::string name;    // asked of the child
        std::string value;   // what it sees
    };
    const std::string awkward = "valeur \xC3\xA9 \xE2\x98\x82 \xF0\x9F\x8C\x99 ; & | \" %PATH%";
    // These launches run at the same time, so the last row also shows that variables given to one
    // child reach neither this process nor the other children. "(unset)" keeps a missing variable
    // distinct from an empty one.
    const Row rows[] = {
        {"none added: inherited", {}, "OMBRELUNE_INHERITED", "1"},
        {"added", {{"OMBRELUNE_X", awkward}}, "OMBRELUNE_X", awkward},
        {"added, the inherited kept", {{"OMBRELUNE_X", "a"}}, "OMBRELUNE_INHERITED", "1"},
        {"added, the system's kept", {{"OMBRELUNE_X", "a"}}, "SystemRoot", narrow(_wgetenv(L"SystemRoot"))},
        {"given twice: the last", {{"OMBRELUNE_X", "a"}, {"OMBRELUNE_X", "b"}}, "OMBRELUNE_X", "b"},
        {"names without regard to case", {{"OMBRELUNE_X", "a"}, {"ombrelune_x", "b"}}, "OMBRELUNE_X", "b"},
        {"replaces an inherited one", {{"Ombrelune_Inherited", "2"}}, "OMBRELUNE_INHERITED", "2"},
        {"empty value: set, and empty", {{"OMBRELUNE_X", ""}}, "OMBRELUNE_X", ""},
        {"not given: unset", {}, "OMBRELUNE_X", "(unset)"},
    };
    std::vector<win::ProgramLaunch> launches;
    for (const auto& r : rows) {
        launches.push_back(win::program_launch(tool(), {"getenv", r.name}));
        launches.back().env = r.env;
    }
    const auto results = run_all(launches);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        check.row(rows[i].label);
        LC_EQ(check, results[i].status, win::ProgramOutput::Status::Finished);
        LC_EQ(check, results[i].output, rows[i].value);
    }
    // An environment block is a run of NAME=value strings, each ended by a NUL. The name "A=B"
    // with value "x" would read back as A holding "B=x", and a NUL would cut an entry short, so
    // such variables are refused before anything starts.
    const Env refused[] = {{{"A=B", "x"}}, {{"", "x"}}, {{"OMBRELUNE_X", std::string("a\0b", 3)}},
                           {{std::string("N\0M", 3), "x"}}};
    for (const auto& env : refused) {
        check.row("refused: " + layer_cases::show(env[0].first));
        auto launch = win::program_launch(tool(), {"getenv", "OMBRELUNE_X"});
        launch.env = env;
        const auto got = win::run_program(launch, std::chrono::seconds(30));
        LC_EQ(check, got.status, win::ProgramOutput::Status::NotStarted);
        LC_TRUE(check, got.error.ends_with(" (os error 87)"));
        const auto started = win::start_program(launch);
        LC_TRUE(check, started.has_value() && started->ends_with(" (os error 87)"));
    }
    // Removed again so that programs started by later tests don't inherit it.
    SetEnvironmentVariableW(L"OMBRELUNE_INHERITED", nullptr);
}

WT_TEST(os_error_texts) {
    struct Row {
        DWORD code;
        std::string suffix;
    };
    const Row rows[] = {{2, " (os error 2)"}, {5, " (os error 5)"}, {87, " (os error 87)"}};
    for (const auto& r : rows) {
        const std::string text = win::real::os_error_text(r.code);
        check.row(text);
        LC_TRUE(check, text.ends_with(r.suffix));
        // Longer than the suffix means that a message precedes the code.
        LC_TRUE(check, text.size() > r.suffix.size());
        // System messages usually end with a carriage return and line feed, which must be gone for
        // the text to stay on one line.
        LC_TRUE(check, text.find('\r') == std::string::npos && text.find('\n') == std::string::npos);
    }
}
