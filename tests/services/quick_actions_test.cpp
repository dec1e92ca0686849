// The quick actions: the exact command line of each, and the failures.
#include "services/quick_actions.h"

#include "platform/win/sim_env.h"

namespace {

using QuickActionTest = testenv::SimTest;

TEST_F(QuickActionTest, EachActionStartsItsProgramWithItsLine) {
    struct Row {
        const char* action;
        const char* program;
        const char* line;
    };
    const Row rows[] = {
        {"lock", "rundll32.exe", "rundll32.exe user32.dll,LockWorkStation"},
        {"sleep", "rundll32.exe", "rundll32.exe powrprof.dll,SetSuspendState 0,1,0"},
        {"snip", "cmd.exe", "cmd.exe /C start \"\" ms-screenclip:"},
        {"mute", "powershell.exe",
         "powershell.exe -NoProfile -NonInteractive -Command \"(New-Object -ComObject WScript.Shell).SendKeys([char]173)\""},
        {"recycle", "powershell.exe",
         "powershell.exe -NoProfile -NonInteractive -Command \"Clear-RecycleBin -Force -ErrorAction SilentlyContinue\""},
        {"desktop", "powershell.exe",
         "powershell.exe -NoProfile -NonInteractive -Command \"(New-Object -ComObject Shell.Application).ToggleDesktop()\""},
        {"taskmgr", "taskmgr.exe", "taskmgr.exe"},
        {"settings", "cmd.exe", "cmd.exe /C start \"\" ms-settings:"},
    };
    std::vector<std::vector<std::string>> opened;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.action);
        win::sim::clear_program_records();
        const auto r = commands::quick_action(row.action);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(r.value.is_null());
        const auto started = win::sim::started_programs();
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].program, row.program);
        EXPECT_EQ(started[0].command_line, row.line);
        EXPECT_EQ(started[0].creation_flags, win::CREATE_NO_WINDOW);
        for (const auto& e : win::sim::effects()) opened.push_back(e.argv);
    }
    // Only the two start commands of cmd open anything, and only through the
    // desktop's opener; the other programs stay on record.
    EXPECT_EQ(opened, (std::vector<std::vector<std::string>>{{"gio", "open", "ms-screenclip:"}, {"gio", "open", "ms-settings:"}}));
}

TEST_F(QuickActionTest, UnknownActionsAndMissingProgramsFail) {
    for (const char* action : {"LOCK", "Lock", "", "lock ", "shutdown"}) {
        SCOPED_TRACE(action);
        const auto r = commands::quick_action(action);
        ASSERT_FALSE(r.ok);
        EXPECT_EQ(r.error, "action inconnue");
    }
    win::sim::remove_program("taskmgr");
    const auto r = commands::quick_action("taskmgr");
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error, "No such file or directory (os error 2)");
    EXPECT_TRUE(win::sim::started_programs().empty());
}

}  // namespace
