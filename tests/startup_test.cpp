// Start-up: the colour-match pre-read, the browser-argument edit and run()'s
// sequence with the fake shell (services, handlers, context thread, exit codes).
#include "startup.h"
#include "store.h"

#include "platform/fake/fake_shell.h"
#include "platform/win/foreground.h"
#include "platform/win/own_windows.h"
#include "platform/win/linux/model/processes.h"
#include "platform/win/fixture_env.h"

#include <gtest/gtest.h>

#include <cerrno>

using testenv::ScopedEnv;
using testenv::TempDir;

namespace {

// The environment variable from which the WebView2 runtime takes extra browser arguments.
constexpr const char* ARGS_VAR = "WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS";

// A data folder under a temporary APPDATA holding `content` as the board document.
struct DataFile {
    // The member order matters: `appdata` takes its value from `dir`, so the folder must be made
    // first. On destruction the variable is restored before the folder goes.
    TempDir dir;
    ScopedEnv appdata{"APPDATA", dir.str()};
    // Without content nothing is written, so not even the application's own folder exists under
    // APPDATA.
    explicit DataFile(const std::optional<std::string>& content) {
        if (content) testenv::write_file(dir.path / "fr.ostrel-qen.ombrelune" / "nusk-data.json", *content);
    }
};

struct ColorCase {
    const char* what;
    std::string content;
    bool expected;
};

}  // namespace

// The twenty scalar values are counted from the key's opening quote: "colorMatch" with its quotes
// and the colon takes 13, so two blanks and the word false make 13 + 2 + 5 = 20 and still fit. A
// third blank pushes the last letter out, and the answer falls back to true.
TEST(ReadColorMatch, TheFirstKeyAndTheTwentyScalarValuesAfterItDecide) {
    const ColorCase cases[] = {
        {"false right after the colon", R"({"colorMatch":false,"x":1})", false},
        {"one blank", R"({"colorMatch": false})", false},
        {"two blanks", R"({"colorMatch":  false})", false},
        {"three blanks push it out", R"({"colorMatch":   false})", true},
        {"line break and indentation of two", "{\"colorMatch\":\n  false}", true},
        {"true", R"({"colorMatch":true})", true},
        {"another value", R"({"colorMatch":0})", true},
        {"no key", R"({"theme":"false"})", true},
        {"key without its quotes", R"({colorMatch:false})", true},
        {"first occurrence true decides", R"({"colorMatch":true,"b":{"colorMatch":false}})", true},
        {"first occurrence false decides", R"({"colorMatch":false,"b":{"colorMatch":true}})", false},
        {"text ends inside the window", R"({"colorMatch":fals)", true},
        {"empty file", "", true},
        // 20 scalar values but 21 or 23 bytes: counting bytes would miss it.
        {"two-byte character before false", "{\"colorMatch\":\"\xC3\xA9" "false\"}", false},
        {"four-byte character before false", "{\"colorMatch\":\"\xF0\x9F\x98\x80" "false\"}", false},
        {"multibyte characters push it out", "{\"colorMatch\":\"\xC3\xA9\xC3\xA9" "false\"}", true},
        // A truncated sequence is one U+FFFD, a stray byte another: 13 + 2 + 5 = 20.
        {"invalid sequences count one each", "{\"colorMatch\":\xE2\x82\xFF" "false}", false},
        {"three invalid sequences push it out", "{\"colorMatch\":\xE2\x82\xFF\xFF" "false}", true},
        {"invalid bytes before the key", "\xFF\xFE{\"colorMatch\":false}", false},
    };
    for (const auto& c : cases) {
        DataFile f(c.content);
        EXPECT_EQ(read_color_match(), c.expected) << c.what;
    }
}

// Colour matching is on by default, so each way of not getting at the document has to give true.
// Where a file is present it says false, so that a true can only come from the failure.
TEST(ReadColorMatch, EveryFailureLeavesColourMatchingOn) {
    {
        DataFile f(std::nullopt);   // no data file
        EXPECT_TRUE(read_color_match());
    }
    {
        // Neither APPDATA nor a data file in the folder the store falls back on.
        TempDir config;
        ScopedEnv appdata("APPDATA", std::nullopt);
        // Points the fallback at an empty folder, so that a real data file of whoever runs the
        // tests cannot decide the result.
        ScopedEnv xdg("XDG_CONFIG_HOME", config.str());
        EXPECT_TRUE(read_color_match());
    }
    {
        TempDir dir;
        ScopedEnv appdata("APPDATA", dir.str() + "\xFF");   // not valid Unicode
        // A readable file that says false lies under the badly named folder, so true proves that
        // the name itself was refused.
        testenv::write_file(dir.path.string() + "\xFF/fr.ostrel-qen.ombrelune/nusk-data.json",
                            R"({"colorMatch":false})");
        EXPECT_TRUE(read_color_match());
        // This folder is a sibling of the temporary one, its name being one byte longer, so
        // TempDir does not clean it up.
        std::filesystem::remove_all(dir.path.string() + "\xFF");
    }
    {
        DataFile f(std::nullopt);   // a folder where the file should be
        // Makes a directory under the data file's own name, so the path exists but cannot be read
        // as a document.
        std::filesystem::create_directories(f.dir.path / "fr.ostrel-qen.ombrelune" / "nusk-data.json");
        EXPECT_TRUE(read_color_match());
    }
}

// Without APPDATA the store keeps its data under $XDG_CONFIG_HOME, else
// ~/.config: the pre-read reads that same file.
TEST(ReadColorMatch, ReadsTheStoresFileWhenAppdataIsUnset) {
    ScopedEnv appdata("APPDATA", std::nullopt);
    const std::string off = R"({"colorMatch":false})";
    {
        TempDir config;
        ScopedEnv xdg("XDG_CONFIG_HOME", config.str());
        testenv::write_file(config.path / "fr.ostrel-qen.ombrelune" / "nusk-data.json", off);
        EXPECT_FALSE(read_color_match());
        // Asks the store itself for its folder, to tie the pre-read's separate search to the place
        // where the document is really saved.
        const auto dir = commands::data_dir();
        ASSERT_TRUE(dir.ok);
        EXPECT_EQ(dir.path, (config.path / "fr.ostrel-qen.ombrelune").string());
    }
    {
        TempDir home;
        // With this variable unset as well, the search has to fall back on .config under HOME.
        ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
        ScopedEnv h("HOME", home.str());
        testenv::write_file(home.path / ".config" / "fr.ostrel-qen.ombrelune" / "nusk-data.json", off);
        EXPECT_FALSE(read_color_match());
    }
}

// The argument is joined on with a space even when there was nothing before it, hence the leading
// blank in the first two results. Any text that contains "force-color-profile" is left as it is,
// even inside a longer name such as --x-force-color-profile-y.
TEST(EnsureSrgbColorProfile, AppendsTheArgumentUnlessAProfileIsAlreadyAsked) {
    struct Case {
        std::optional<std::string> before;
        std::string after;
    };
    const Case cases[] = {
        {std::nullopt, " --force-color-profile=srgb"},
        {"", " --force-color-profile=srgb"},
        {"--disable-gpu", "--disable-gpu --force-color-profile=srgb"},
        {"--force-color-profile=display-p3", "--force-color-profile=display-p3"},
        {"--a --x-force-color-profile-y --b", "--a --x-force-color-profile-y --b"},
        {"--flag=\xFF", " --force-color-profile=srgb"},   // not valid Unicode: starts from the empty text
    };
    for (const auto& c : cases) {
        // The function under test changes the process's environment, so each case sets the
        // variable anew and restores it when its scope ends.
        ScopedEnv var(ARGS_VAR, c.before);
        ensure_srgb_color_profile();
        const char* now = std::getenv(ARGS_VAR);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(std::string(now), c.after) << (c.before ? *c.before : "(unset)");
    }
}

// ---------------------------------------------------------------- run()

namespace {

// Runs the whole start-up against a fake shell. The temporary APPDATA holds no document, so colour
// matching is on unless a test writes one, and the browser arguments start unset. Tests script the
// event loop through on_run, which has to end it, and then check what run() returned.
struct RunFixture : ::testing::Test {
    shell::FakeShell sh;
    RunOptions options;
    DataFile data{std::nullopt};
    ScopedEnv args{ARGS_VAR, std::nullopt};

    void SetUp() override {
        // run() gets a reference to the fixture's own shell, so the test can still inspect it
        // after the loop has ended.
        options.make_shell = [this]() -> shell::Shell& { return sh; };
    }
    void TearDown() override {
        // run() leaves the global shell pointing at `sh`, which is about to be destroyed, and
        // "main" in the register of own windows. Both would otherwise reach the next test.
        shell::set_app_shell(nullptr);
        win::unregister_own_window("main");
    }
};

}  // namespace

TEST_F(RunFixture, RegistersTheSevenServicesInOrderAndInstallsTheHandlers) {
    sh.on_run([](shell::FakeShell& s) { s.exit(0); });
    EXPECT_EQ(run(options), 0);
    using S = shell::Service;
    // The vectors are compared element by element, so the order of registration counts as much as
    // which services are there.
    EXPECT_EQ(sh.services(), (std::vector<S>{S::Opener, S::Dialogs, S::Notifications, S::Updater, S::Process,
                                             S::Autostart, S::GlobalShortcuts}));
    EXPECT_TRUE(sh.setup_hook());
    EXPECT_TRUE(sh.window_event_handler());
    EXPECT_TRUE(sh.hotkey_handler());
    ASSERT_TRUE(sh.built());
    EXPECT_EQ(sh.config()->identity.identifier, "fr.ostrel-qen.ombrelune");
    EXPECT_EQ(&shell::app_shell(), &sh);
    // The "main" window of the configuration exists once the loop starts.
    EXPECT_TRUE(sh.has_window("main"));
}

// Command names are matched with their exact case: "hide_nusk" is answered with a null value,
// while "Hide_Nusk" is reported as not found. The calls are made inside the loop and their answers
// are checked after run() returns.
TEST_F(RunFixture, TheCommandHandlerIsTheBridge) {
    std::shared_ptr<shell::FakeCall> known, unknown;
    sh.on_run([&](shell::FakeShell& s) {
        known = s.call("main", "hide_nusk");
        unknown = s.call("main", "Hide_Nusk");
        s.exit(0);
    });
    ASSERT_EQ(run(options), 0);
    EXPECT_TRUE(known->ok()) << known->error();
    EXPECT_EQ(known->value(), nullptr);
    EXPECT_EQ(unknown->error(), "Command Hide_Nusk not found");
}

TEST_F(RunFixture, TheUpdaterIsMadeFromTheConfigurationAndHandedToTheShell) {
    struct NoFeed : updater::Updater {
        std::variant<std::optional<updater::Release>, std::string> check() override { return std::string("x"); }
        std::optional<std::string> download_and_install(const std::string&) override { return "x"; }
    };
    auto made = std::make_shared<NoFeed>();
    std::string endpoint;
    options.make_updater = [&](const shell::AppConfig& c) -> std::shared_ptr<updater::Updater> {
        // Notes the endpoint the factory was given, to be compared below with that of a separately
        // built configuration.
        endpoint = c.updater.endpoints.at(0);
        return made;
    };
    sh.on_run([](shell::FakeShell& s) { s.exit(0); });
    ASSERT_EQ(run(options), 0);
    EXPECT_EQ(endpoint, build_app_context().updater.endpoints.at(0));
    EXPECT_EQ(sh.updater(), made);
    EXPECT_TRUE(sh.updater_blocking());
}

TEST_F(RunFixture, TheWindowsLayerKnowsTheShellsWindowsFromItsEvents) {
    win::HWND created = nullptr, foreground = nullptr, after_close = nullptr;
    bool closed_handler_ran = false;
    sh.on_run([&](shell::FakeShell& s) {
        s.pump();
        created = win::own_window("main");
        bool prevent = false;
        // Sends the focus event by hand through the installed handler, to show that this handler
        // is what makes the window the foreground one.
        s.window_event_handler()(s, "main", shell::WindowEvent::Focused, prevent);
        foreground = win::GetForegroundWindow();
        s.user_close("main");
        // A window that is closed by the user but still exists, hidden, shows that the
        // application's close handling ran in addition to the Windows layer's own tracking.
        closed_handler_ran = s.has_window("main") && !s.is_visible("main");
        // Unlike the close, destroying the window really ends it, and its handle must then be
        // forgotten.
        s.destroy_window("main");
        after_close = win::own_window("main");
        s.exit(0);
    });
    ASSERT_EQ(run(options), 0);
    EXPECT_NE(created, nullptr);
    EXPECT_EQ(foreground, created);
    EXPECT_EQ(after_close, nullptr);
    EXPECT_TRUE(closed_handler_ran) << "the close handler still gets the events";
}

// The exit is requested from a task queued on the main thread, so the code 7 has to travel through
// the running loop and out of run().
TEST_F(RunFixture, EndsWithTheLoopsExitCode) {
    sh.on_run([](shell::FakeShell& s) { s.run_on_main([&s] { s.exit(7); }); });
    EXPECT_EQ(run(options), 7);
}

// The script does not call exit itself. Closing the window just hides it, so the loop can end with
// zero only through the tray's quit item.
TEST_F(RunFixture, ClosingMainHidesItAndTheTraysQuitEndsTheLoopWithZero) {
    sh.on_run([](shell::FakeShell& s) {
        s.user_close("main");
        s.choose_tray_item("main", "quit");
    });
    EXPECT_EQ(run(options), 0);
    EXPECT_TRUE(sh.has_window("main"));
    EXPECT_FALSE(sh.is_visible("main"));
}

// The missing document leaves colour matching on, and the variable starts unset, so the result is
// the bare argument with its leading space.
TEST_F(RunFixture, ColourMatchOnEditsTheBrowserArguments) {
    sh.on_run([](shell::FakeShell& s) { s.exit(0); });
    run(options);
    EXPECT_TRUE(COLOR_MATCH.load());
    ASSERT_NE(std::getenv(ARGS_VAR), nullptr);
    EXPECT_STREQ(std::getenv(ARGS_VAR), " --force-color-profile=srgb");
}

TEST_F(RunFixture, ColourMatchOffLeavesTheBrowserArgumentsAlone) {
    testenv::write_file(data.dir.path / "fr.ostrel-qen.ombrelune" / "nusk-data.json", R"({"colorMatch":false})");
    // The two starting states are unset and "--x". Unset must stay unset and not turn into an
    // empty text, which is why the comparison is between optionals.
    for (std::optional<std::string> before : {std::optional<std::string>(), std::optional<std::string>("--x")}) {
        // Each pass starts the program from the beginning, so it gets a shell that has not been
        // built or run yet.
        shell::FakeShell fresh;
        options.make_shell = [&]() -> shell::Shell& { return fresh; };
        fresh.on_run([](shell::FakeShell& s) { s.exit(0); });
        ScopedEnv var(ARGS_VAR, before);
        run(options);
        EXPECT_FALSE(COLOR_MATCH.load());
        const char* now = std::getenv(ARGS_VAR);
        EXPECT_EQ(now ? std::optional<std::string>(now) : std::nullopt, before);
    }
    // The flag is global and run() has just turned it off. Later tests expect the default.
    COLOR_MATCH = true;
}

TEST_F(RunFixture, TheConfigurationIsBuiltOnAThreadWithAnEightMebibyteStack) {
    std::size_t stack = 0;
    // Starts as true so that the test fails if the configuration hook is never called.
    bool on_main = true;
    auto main_id = std::this_thread::get_id();
    options.build_context = [&] {
        pthread_attr_t attr;
        // Reads the attributes of the thread that is actually running, so the size checked is the
        // one in force and not merely the one requested.
        pthread_getattr_np(pthread_self(), &attr);
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
        on_main = std::this_thread::get_id() == main_id;
        return build_app_context();
    };
    sh.on_run([](shell::FakeShell& s) { s.exit(0); });
    ASSERT_EQ(run(options), 0);
    EXPECT_FALSE(on_main);
    EXPECT_EQ(stack, CONTEXT_STACK_BYTES);
}

TEST_F(RunFixture, AThreadThatCannotBeCreatedEndsTheStart) {
    // Like pthread_create, the replacement reports its failure through the returned error number
    // and not through errno.
    options.create_thread = [](pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) { return EAGAIN; };
    testing::internal::CaptureStderr();
    int code = run(options);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, EXIT_START_FAILURE);
    // The constant's value is checked too: a failed start must not look like success to whoever
    // launched the program.
    EXPECT_NE(code, 0);
    EXPECT_EQ(err, "unable to create thread with 8MiB stack\n");
    EXPECT_FALSE(sh.built());
}

TEST_F(RunFixture, TheShellsWindowReportsKeepTheSessionsOwnWindows) {
    bool known = false, gone = false;
    json foreground;
    sh.on_run([&](shell::FakeShell& s) {
        // The handle is there before the loop has handled any event, while the foreground state
        // needs the pump that follows.
        known = win::own_window("main") != nullptr;
        s.pump();   // the focus reports arrive from the loop
        foreground = win::on_linux::foreground_state()["own"];
        s.destroy_window("main");
        gone = win::own_window("main") == nullptr;
        s.exit(0);
    });
    ASSERT_EQ(run(options), 0);
    EXPECT_TRUE(known);
    EXPECT_EQ(foreground, "main");
    EXPECT_TRUE(gone);
    // Destroying the window must also clear it as the foreground one, or the layer would go on
    // naming a window that is gone.
    EXPECT_EQ(win::on_linux::foreground_state()["own"], nullptr);
}

TEST_F(RunFixture, AFailingConfigurationEndsWith101AndOneLine) {
    // The message has a line break in it. The report must stay on one line, so "out of\nmemory"
    // has to come out as "out of memory".
    options.build_context = []() -> shell::AppConfig { throw std::runtime_error("out of\nmemory"); };
    testing::internal::CaptureStderr();
    int code = run(options);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 101);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_NE(err.find("configuration"), std::string::npos);
    EXPECT_NE(err.find("out of memory"), std::string::npos);
    EXPECT_FALSE(sh.built());
}

// The shell's own message must be all that reaches stderr, and no window may have been created
// before the failure.
TEST_F(RunFixture, AShellThatCannotBeBuiltEndsWithItsError) {
    sh.fail_build("no display");
    testing::internal::CaptureStderr();
    int code = run(options);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(code, 0);
    EXPECT_EQ(err, "no display\n");
    EXPECT_TRUE(sh.window_labels().empty());
}
