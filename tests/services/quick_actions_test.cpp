// The quick actions: the exact command line of each, what the desktop's own
// programs do in their stead (the first one installed, found on PATH), and
// the failures.
#include "services/quick_actions.h"

#include "platform/win/fixture_env.h"

#include <sys/stat.h>

#include <chrono>
#include <thread>

namespace {

using QuickActionTest = testenv::LinuxLayerTest;

// A PATH of one folder holding small programs that write their name and
// arguments, one line per start, to `log`.
struct RecordingPath {
    // Members are initialised in the order they are declared, and the two below are built from
    // dir, so it must stay first.
    testenv::TempDir dir;
    std::string log = dir.str() + "/starts.log";
    testenv::ScopedEnv path{"PATH", dir.str() + "/bin"};

    // PATH already names the bin folder when this body creates it. Programs of the machine running
    // the tests are not found there, so the result depends on this list alone.
    explicit RecordingPath(std::initializer_list<const char*> programs) {
        std::filesystem::create_directories(dir.path / "bin");
        for (const char* p : programs) {
            const auto file = dir.path / "bin" / p;
            // The script keeps only the last part of its own path, so /tmp/x/bin/wpctl logs as
            // "wpctl". It needs nothing from PATH: the shell is given by its full path and echo is
            // built into it.
            testenv::write_file(file, "#!/bin/sh\necho \"${0##*/} $*\" >> '" + log + "'\n");
            ::chmod(file.c_str(), 0755);
        }
    }
    // Effects hold the full path of the program found, not its bare name, so expected lines are
    // built with this.
    std::string bin(const char* program) const { return (dir.path / "bin" / program).string(); }
};

TEST_F(QuickActionTest, EachActionStartsItsProgramWithItsLine) {
    struct Row {
        const char* action;
        const char* program;
        const char* line;
        std::vector<std::string> stands_for;   // the desktop's program and its arguments
    };
    // One program for each action below is installed at once, so a row also shows that the action
    // picks its own among the others.
    const RecordingPath path({"loginctl", "systemctl", "gnome-screenshot", "wpctl", "gio", "gnome-system-monitor",
                              "gnome-control-center"});
    const Row rows[] = {
        {"lock", "rundll32.exe", "rundll32.exe user32.dll,LockWorkStation", {path.bin("loginctl"), "lock-session"}},
        {"sleep", "rundll32.exe", "rundll32.exe powrprof.dll,SetSuspendState 0,1,0", {path.bin("systemctl"), "suspend"}},
        {"snip", "cmd.exe", "cmd.exe /C start \"\" ms-screenclip:", {path.bin("gnome-screenshot"), "-a"}},
        {"mute", "powershell.exe",
         "powershell.exe -NoProfile -NonInteractive -Command \"(New-Object -ComObject WScript.Shell).SendKeys([char]173)\"",
         {path.bin("wpctl"), "set-mute", "@DEFAULT_AUDIO_SINK@", "toggle"}},
        {"recycle", "powershell.exe",
         "powershell.exe -NoProfile -NonInteractive -Command \"Clear-RecycleBin -Force -ErrorAction SilentlyContinue\"",
         {path.bin("gio"), "trash", "--empty"}},
        {"taskmgr", "taskmgr.exe", "taskmgr.exe", {path.bin("gnome-system-monitor")}},
        {"settings", "cmd.exe", "cmd.exe /C start \"\" ms-settings:", {path.bin("gnome-control-center")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.action);
        // The records add up from call to call; without this the counts of one below would include
        // earlier rows.
        win::on_linux::clear_program_records();
        const auto r = commands::quick_action(row.action);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(r.value.is_null());
        // Two records are compared for each action: the Windows program and line that were asked
        // for, and the effect, the desktop program that takes its place.
        const auto started = win::on_linux::started_programs();
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].program, row.program);
        EXPECT_EQ(started[0].command_line, row.line);
        EXPECT_EQ(started[0].creation_flags, win::CREATE_NO_WINDOW);
        const auto effects = win::on_linux::effects();
        ASSERT_EQ(effects.size(), 1u);
        EXPECT_EQ(effects[0].kind, "action");
        EXPECT_EQ(effects[0].argv, row.stands_for);
    }
    // The desktop action keeps its PowerShell line; without a window manager
    // (no X11 session is followed here) it says so.
    win::on_linux::clear_program_records();
    // No installed program stands for this action. Its Windows line is still recorded, but the
    // call fails and no effect follows.
    const auto r = commands::quick_action("desktop");
    EXPECT_EQ(win::on_linux::started_programs().at(0).command_line,
              "powershell.exe -NoProfile -NonInteractive -Command \"(New-Object -ComObject Shell.Application).ToggleDesktop()\"");
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Aucun gestionnaire de fenêtres ne sait afficher le bureau ici (_NET_SHOWING_DESKTOP).");
    EXPECT_TRUE(win::on_linux::effects().empty());
}

TEST_F(QuickActionTest, TheFirstInstalledProgramStandsForTheWindowsOne) {
    struct Row {
        const char* action;
        std::initializer_list<const char*> installed;
        std::vector<std::string> args;   // after the program found; empty: none found
        // Null when no candidate is installed; the call must then fail with the sentence below,
        // which is null in the other rows.
        const char* found;
        const char* sentence;
    };
    // Where two programs are installed, the expected one comes first in the order of preference,
    // whatever else is there. The arguments belong to the program found: muting is "set-sink-mute
    // @DEFAULT_SINK@ toggle" for pactl but "-q set Master toggle" for amixer.
    const Row rows[] = {
        {"lock", {"loginctl", "xdg-screensaver"}, {"lock-session"}, "loginctl", nullptr},
        {"lock", {"xdg-screensaver"}, {"lock"}, "xdg-screensaver", nullptr},
        {"lock", {}, {}, nullptr, "Aucun programme pour verrouiller la session n'est installé (loginctl, xdg-screensaver)."},
        {"sleep", {}, {}, nullptr, "Aucun programme pour mettre l'ordinateur en veille n'est installé (systemctl)."},
        {"mute", {"pactl", "amixer"}, {"set-sink-mute", "@DEFAULT_SINK@", "toggle"}, "pactl", nullptr},
        {"mute", {"amixer"}, {"-q", "set", "Master", "toggle"}, "amixer", nullptr},
        {"mute", {}, {}, nullptr, "Aucun programme pour couper le son n'est installé (wpctl, pactl, amixer)."},
        {"recycle", {}, {}, nullptr, "Aucun programme pour vider la corbeille n'est installé (gio)."},
        {"taskmgr", {"lxtask", "plasma-systemmonitor"}, {}, "lxtask", nullptr},
        {"settings", {"systemsettings", "cinnamon-settings"}, {}, "systemsettings", nullptr},
        {"settings", {}, {}, nullptr,
         "Aucun programme pour ouvrir les paramètres du bureau n'est installé (gnome-control-center, "
         "xfce4-settings-manager, systemsettings, mate-control-center, cinnamon-settings, lxqt-config-center)."},
        {"snip", {"spectacle", "flameshot"}, {"-r"}, "spectacle", nullptr},
        {"snip", {"flameshot"}, {"gui"}, "flameshot", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.action) + (row.found ? std::string(" -> ") + row.found : std::string(" -> none")));
        win::on_linux::clear_program_records();
        // Built anew for each row, so that PATH offers just that row's programs; with an empty
        // list the folder exists but holds nothing.
        const RecordingPath path(row.installed);
        const auto r = commands::quick_action(row.action);
        const auto effects = win::on_linux::effects();
        // A failure must also leave no effect: nothing was started before the sentence was given.
        if (!row.found) {
            ASSERT_FALSE(r.ok);
            EXPECT_EQ(r.error, row.sentence);
            EXPECT_TRUE(effects.empty());
            continue;
        }
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(effects.size(), 1u) << "one program started, never the next ones";
        // The expected line is the full path of the program found, then its arguments; for lxtask,
        // which takes none, it is the path alone.
        std::vector<std::string> argv{path.bin(row.found)};
        argv.insert(argv.end(), row.args.begin(), row.args.end());
        EXPECT_EQ(effects[0].argv, argv);
    }
}

TEST_F(QuickActionTest, TheProgramRunsOnItsOwnWithItsArguments) {
    // Both can mute, but only the preferred wpctl may write to the log.
    const RecordingPath path({"wpctl", "pactl"});
    // With an empty recorder the program is run instead of just being noted, so the log file
    // becomes the evidence.
    win::on_linux::set_effect_recorder({});   // really started
    const auto r = commands::quick_action("mute");
    ASSERT_TRUE(r.ok) << r.error;
    // The command answered before the program wrote anything; wait for it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (testenv::read_file(path.log).empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The whole log is compared, so the arguments must arrive separate and complete, and a line
    // from pactl would fail the test.
    EXPECT_EQ(testenv::read_file(path.log), "wpctl set-mute @DEFAULT_AUDIO_SINK@ toggle\n");
}

TEST_F(QuickActionTest, ALockTheSessionRefusesIsSaidAndTheNextProgramTried) {
    // Real runs of small lock programs that end in failure or in success.
    struct Row {
        const char* label;
        const char* loginctl;          // its script's body; null: not installed
        const char* xdg_screensaver;
        // What the command answers as a whole: one program that locks is enough, even after
        // another has refused.
        bool ok;
        const char* sentence;
        const char* starts;            // the log of the programs run, in order
    };
    // A refusal is any end other than exit code 0. In the second row the script kills its own
    // shell, so it ends by a signal and has no exit code, which must count as a failure too. The
    // sentence names only the programs that were really tried.
    const Row rows[] = {
        {"both refuse", "exit 1", "exit 3", false,
         "La session n'a pas pu être verrouillée (loginctl, xdg-screensaver ont échoué).",
         "loginctl lock-session\nxdg-screensaver lock\n"},
        {"the only one installed refuses", nullptr, "kill -9 $$", false,
         "La session n'a pas pu être verrouillée (xdg-screensaver a échoué).", "xdg-screensaver lock\n"},
        {"the first refuses, the second locks", "exit 1", "exit 0", true, nullptr,
         "loginctl lock-session\nxdg-screensaver lock\n"},
        {"the first locks: the second is never run", "exit 0", "exit 0", true, nullptr, "loginctl lock-session\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        testenv::TempDir dir;
        const auto bin = dir.path / "bin";
        std::filesystem::create_directories(bin);
        const std::string log = dir.str() + "/starts.log";
        // The script logs its start before it runs the body, so a program that then fails still
        // appears in the log.
        for (const auto& [name, body] : {std::pair{"loginctl", row.loginctl}, std::pair{"xdg-screensaver", row.xdg_screensaver}}) {
            if (!body) continue;
            testenv::write_file(bin / name, std::string("#!/bin/sh\necho \"${0##*/} $*\" >> '") + log + "'\n" + body + "\n");
            ::chmod((bin / name).c_str(), 0755);
        }
        testenv::ScopedEnv path("PATH", bin.string());
        // Unlike muting, locking must wait for each program to end, because its result decides the
        // answer and whether the next is tried. The log is therefore complete when the call
        // returns and can be read without polling.
        win::on_linux::set_effect_sink({});   // really run
        const auto r = commands::quick_action("lock");
        EXPECT_EQ(r.ok, row.ok) << r.error;
        if (row.sentence) {
            EXPECT_EQ(r.error, row.sentence);
        }
        EXPECT_EQ(testenv::read_file(log), row.starts);
    }
}

TEST_F(QuickActionTest, UnknownActionsAndMissingProgramsFail) {
    // Names are matched exactly: another case, a trailing space or an empty name is an unknown
    // action, not a near match.
    for (const char* action : {"LOCK", "Lock", "", "lock ", "shutdown"}) {
        SCOPED_TRACE(action);
        const auto r = commands::quick_action(action);
        ASSERT_FALSE(r.ok);
        EXPECT_EQ(r.error, "action inconnue");
    }
    // Takes away the Windows program this time, not the desktop's: the start itself fails and the
    // system's error is passed on.
    win::on_linux::remove_program("taskmgr");
    const auto r = commands::quick_action("taskmgr");
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error, "No such file or directory (os error 2)");
    // Nothing clears the records in this test, so this covers the unknown actions above as well as
    // the missing program.
    EXPECT_TRUE(win::on_linux::started_programs().empty());
}

}  // namespace
