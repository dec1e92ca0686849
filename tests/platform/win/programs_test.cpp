// The Windows programs of the Linux backend: what a start of cmd does on the Linux side,
// where its effects go (run, on record, to a test's recorder), the registry
// tool's run through its command line, missing programs and the
// bound on a captured run.
#include "fixture_env.h"

#include "platform/win/programs.h"

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <thread>

using testenv::LinuxLayerTest;
using testenv::TempDir;

// Drives launches through start_program and run_program, then reads back what the backend noted:
// started_programs holds the launches it accepted, effects holds what a start of cmd came to on
// the Linux side. The two lists are separate, so a launch can be on the first and leave nothing on
// the second. Records pile up between launches, so a test either clears them with
// clear_program_records or counts on the running total. Fixtures, recorders and program models
// have to be in place before the launch they are meant to govern.
class Programs : public LinuxLayerTest {};

namespace {

// Launches a target the way cmd's start would and expects no error: start_program gives an empty
// optional on success and the error text otherwise. The variant is checked before std::get, which
// would throw on another alternative. A failed ASSERT leaves this helper only, so the calling test
// goes on to its own checks.
void start(const std::string& target, const std::optional<std::string>& args) {
    const auto l = win::cmd_start_launch(target, args);
    ASSERT_TRUE(std::holds_alternative<win::ProgramLaunch>(l));
    ASSERT_FALSE(win::start_program(std::get<win::ProgramLaunch>(l)).has_value());
}

}  // namespace

// A file with its executable bit set is run directly; a plain file, a URL or a folder goes to "gio
// open", which takes no arguments, so those given with a document are dropped.
TEST_F(Programs, StartOpensDocumentsAndRunsExecutables) {
    TempDir tmp;
    // The blank and the "&" mean something to a command line; here they have to come through as
    // part of a single argv element. The "%" in the document's name below and the "^" in the URL
    // serve the same end.
    const std::string exe = tmp.str() + "/outil & co.sh";
    testenv::write_file(exe, "#!/bin/sh\n");
    ::chmod(exe.c_str(), 0755);
    const std::string doc = tmp.str() + "/note 100%.txt";
    testenv::write_file(doc, "x");
    // The temporary folder comes first, so the bare name "mon-outil" resolves to the file written
    // next and the effect carries its full path.
    testenv::ScopedEnv path("PATH", tmp.str() + ":/usr/bin:/bin");
    const std::string in_path = tmp.str() + "/mon-outil";
    testenv::write_file(in_path, "#!/bin/sh\n");
    ::chmod(in_path.c_str(), 0755);

    struct Case {
        std::string target;
        std::optional<std::string> args;
        std::string kind;
        // The argument text stays one element: "x y" for mon-outil gives two entries, the path and
        // "x y", not three, and quotes inside the text are kept.
        std::vector<std::string> argv;
    };
    const Case cases[] = {
        {doc, std::nullopt, "open", {"gio", "open", doc}},
        {doc, std::string("ignored args"), "open", {"gio", "open", doc}},
        {"https://example.org/?a=1&b=%41^", std::nullopt, "open",
         {"gio", "open", "https://example.org/?a=1&b=%41^"}},
        {exe, std::nullopt, "exec", {exe}},
        {exe, std::string("deux mots & \"plus\""), "exec", {exe, "deux mots & \"plus\""}},
        {"mon-outil", std::string("x y"), "exec", {in_path, "x y"}},
        {tmp.str(), std::nullopt, "open", {"gio", "open", tmp.str()}},
    };
    for (const auto& c : cases) {
        // Without this the second case would already find two effects and fail its count of one.
        win::on_linux::clear_program_records();
        start(c.target, c.args);
        const auto effects = win::on_linux::effects();
        // A fatal check, since effects[0] is read right after and an empty list has no such
        // element.
        ASSERT_EQ(effects.size(), 1u) << c.target;
        EXPECT_EQ(effects[0].kind, c.kind) << c.target;
        EXPECT_EQ(effects[0].argv, c.argv) << c.target;
        const auto started = win::on_linux::started_programs();
        ASSERT_EQ(started.size(), 1u);
        // The record names the program that was asked for, cmd, whichever of gio or the executable
        // the effect went to.
        EXPECT_EQ(started[0].program, "cmd");
    }
}

// The fixture's "effects": "record" keeps the effects on record and off this
// machine; a test's recorder takes them first, and once it is gone the
// fixture's choice holds again; a fixture that runs them runs them.
TEST_F(Programs, TheFixtureRecordsEffectsAndARecorderTakesThemFirst) {
    TempDir tmp;
    const std::string exe = tmp.str() + "/trace.sh", log = tmp.str() + "/runs.log";
    // The script appends its first argument to the log, so the log tells which of the starts
    // really ran and which were only noted.
    testenv::write_file(exe, "#!/bin/sh\necho \"$1\" >> '" + log + "'\n");
    ::chmod(exe.c_str(), 0755);
    // A recorder has precedence over the fixture, so one still in place would hide the "record"
    // setting loaded next.
    win::on_linux::set_effect_recorder({});
    win::on_linux::load_fixture(json{{"programs", {{"effects", "record"}}}});

    start(exe, std::string("recorded"));
    std::vector<win::on_linux::Effect> taken;
    // The recorder holds a reference to the local vector and must be taken off again before the
    // vector goes; the empty function below does that.
    win::on_linux::set_effect_recorder([&taken](const win::on_linux::Effect& e) { taken.push_back(e); });
    start(exe, std::string("taken"));
    win::on_linux::set_effect_recorder({});
    start(exe, std::string("recorded again"));
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].argv, (std::vector<std::string>{exe, "taken"}));
    // Three and not two: the start the recorder took is on record along with the ones before and
    // after it.
    EXPECT_EQ(win::on_linux::effects().size(), 3u);

    // A fixture without a "programs" section is back to running effects, so the next start
    // launches the script for real.
    win::on_linux::load_fixture(json::object());
    EXPECT_TRUE(win::on_linux::effects().empty()) << "a fixture forgets the earlier effects";
    start(exe, std::string("run"));
    // The start does not wait for the script to end, so the log is polled, for 20 seconds at most;
    // a missing log reads as empty here and simply means another turn.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (testenv::read_file(log).empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(testenv::read_file(log), "run\n") << "only the start under a running fixture ran";
}

// The launch is put together by hand instead of by cmd_start_launch, with "a&touch" where a target
// would stand. It is accepted and recorded as started, yet has no effect: being on the started
// list does not imply that anything was carried out.
TEST_F(Programs, CmdCarriesOutNothingButAPlainStart) {
    const auto injected = win::program_launch("cmd", {"/C", "start", "", "a&touch", "/tmp/x"});
    ASSERT_FALSE(win::start_program(injected).has_value());
    EXPECT_TRUE(win::on_linux::effects().empty());
    EXPECT_EQ(win::on_linux::started_programs().size(), 1u);
}

// Follows one query from argument list to command line, to the tool's answer and to the record,
// with blanks in the key, the value's name and its data.
TEST_F(Programs, RegRunsThroughItsCommandLine) {
    win::on_linux::load_fixture(json::parse(R"({"registry": {"HKCU\\A Key\\With Blanks": {"V a": "data here"}}})"));
    const auto l = win::program_launch("reg", {"query", "HKCU\\A Key\\With Blanks", "/v", "V a"});
    // Only the arguments with blanks are quoted; "query" and "/v" stay bare.
    EXPECT_EQ(l.command_line, "reg query \"HKCU\\A Key\\With Blanks\" /v \"V a\"");
    const auto r = win::run_program(l, std::chrono::milliseconds(5000));
    ASSERT_EQ(r.status, win::ProgramOutput::Status::Finished);
    // The answer spells HKCU out as HKEY_CURRENT_USER. The data's blank needs no quotes, as the
    // columns are set apart by four blanks.
    EXPECT_EQ(r.output, "\r\nHKEY_CURRENT_USER\\A Key\\With Blanks\r\n    V a    REG_SZ    data here\r\n\r\n");
    const auto started = win::on_linux::started_programs();
    ASSERT_EQ(started.size(), 1u);
    // The quotes belong to the command line alone: the record has the four arguments as they were
    // given, "V a" still in one piece.
    EXPECT_EQ(started[0].args, (std::vector<std::string>{"query", "HKCU\\A Key\\With Blanks", "/v", "V a"}));
    EXPECT_EQ(started[0].creation_flags, win::CREATE_NO_WINDOW);
}

// Both entry points give the same system error text, and a missing program is told apart from a
// slow one: the status is NotStarted, not TimedOut, even under a bound of 100 ms.
TEST_F(Programs, MissingProgramsCannotBeStarted) {
    const std::string enoent = "No such file or directory (os error 2)";
    const auto ps = win::program_launch("ombrelune-no-such-program", {"-NoProfile"});
    EXPECT_EQ(win::start_program(ps), enoent);
    const auto run = win::run_program(ps, std::chrono::milliseconds(100));
    EXPECT_EQ(run.status, win::ProgramOutput::Status::NotStarted);
    EXPECT_EQ(run.error, enoent);
    // Takes the modelled tool away; asking for "reg.exe" must then fail too, as both spellings
    // name the same program.
    win::on_linux::remove_program("reg");
    EXPECT_EQ(win::run_program(win::program_launch("reg.exe", {"query"}), std::chrono::milliseconds(100)).status,
              win::ProgramOutput::Status::NotStarted);
    // A launch that failed leaves no record.
    EXPECT_TRUE(win::on_linux::started_programs().empty());
}

// What the system cannot carry is not started at all (not run cut short).
TEST_F(Programs, LaunchesTheSystemCannotCarryAreNotStarted) {
    const std::string einval = "Invalid argument (os error 22)";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> env;
    };
    // The explicit lengths keep the NUL inside the text: "HKCU\A" is 6 characters, the NUL and "B"
    // make 8. Without the count the string would end at the NUL and the case would be an ordinary
    // query.
    const Case cases[] = {
        {"a NUL in an argument", {"query", std::string("HKCU\\A\0B", 8)}, {}},
        {"a NUL in a variable's value", {"query", "HKCU\\A"}, {{"OMBRELUNE_X", std::string("a\0b", 3)}}},
        {"an empty variable name", {"query", "HKCU\\A"}, {{"", "x"}}},
        {"a variable name with \"=\"", {"query", "HKCU\\A"}, {{"A=B", "x"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        win::on_linux::clear_program_records();
        auto l = win::program_launch("reg", c.args);
        l.env = c.env;
        EXPECT_EQ(win::start_program(l), einval);
        // The same launch goes through the second entry point, which has to refuse it with the
        // same text, here in the error field beside the status.
        const auto run = win::run_program(l, std::chrono::milliseconds(5000));
        EXPECT_EQ(run.status, win::ProgramOutput::Status::NotStarted);
        EXPECT_EQ(run.error, einval);
        EXPECT_TRUE(win::on_linux::started_programs().empty());
    }
}

// The model blocks on a future that this test alone completes, so the bound is sure to pass first,
// however slow or fast the machine is.
TEST_F(Programs, ACapturedRunPastItsBoundIsNoAnswer) {
    // A shared_future can be copied into the model's lambda; a plain future can only be moved.
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    win::on_linux::set_program_model("reg", [released](const win::ProgramLaunch&) {
        released.wait();   // hangs until the test has seen the bound
        return win::on_linux::ProgramResult{0, "late", ""};
    });
    const auto r = win::run_program(win::program_launch("reg", {"query", "X"}), std::chrono::milliseconds(20));
    EXPECT_EQ(r.status, win::ProgramOutput::Status::TimedOut);
    // An overrun gives no partial answer: the output is empty, not "late".
    EXPECT_EQ(r.output, "");
    // Comes after the checks on purpose: until here the model cannot return, so its answer cannot
    // have been mistaken for one given in time.
    release->set_value();
}
