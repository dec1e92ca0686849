// The fake shell's own promises, which every host test builds on: one answer
// per call, delivered on the test thread; queued work runs only when pumped;
// closes go through the window-event handler.
#include "platform/fake/fake_shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <thread>

#include <unistd.h>

using shell::FakeShell;
using shell::WindowEvent;

TEST(FakeShell, AnswersFromAnotherThreadAreDeliveredOnlyWhenPumpedAndOnlyOnce) {
    FakeShell sh;
    shell::CommandRequest kept;
    sh.set_command_handler([&](shell::Shell&, shell::CommandRequest&& r) {
        kept = std::move(r);
        return true;
    });
    auto call = sh.call("main", "anything");
    ASSERT_TRUE(call->handled);
    std::thread worker([&] {
        kept.responder->respond(CommandResult::success(json("first")));
        kept.responder->respond(CommandResult::success(json("second")));
    });
    worker.join();
    EXPECT_FALSE(call->answered());   // still queued for the main thread
    EXPECT_TRUE(sh.pump_until([&] { return call->answered(); }));
    EXPECT_EQ(call->respond_calls.load(), 2);
    EXPECT_EQ(call->deliveries.load(), 1);
    EXPECT_FALSE(call->delivered_off_main.load());
    EXPECT_EQ(call->value(), json("first"));
}

TEST(FakeShell, TimersAndTurnsRunAsTheMainLoopRunsThem) {
    using namespace std::chrono_literals;
    std::vector<std::string> ran;
    shell::CommandRequest kept;   // its responder keeps the shell's queue after the shell
    std::weak_ptr<int> waiting;
    {
        FakeShell sh;
        const auto start = std::chrono::steady_clock::now();
        sh.run_on_main_after(120ms, [&] { ran.push_back("late"); });
        sh.run_on_main_after(40ms, [&] { ran.push_back("soon"); });
        ASSERT_TRUE(sh.pump_until([&] { return ran.size() == 2; }));
        EXPECT_GE(std::chrono::steady_clock::now() - start, 120ms);
        EXPECT_EQ(ran, (std::vector<std::string>{"soon", "late"}));

        // A turn runs what was queued when it began; what that queues waits for the next.
        sh.run_on_main([&] {
            ran.push_back("a");
            sh.run_on_main([&] { ran.push_back("b"); });
        });
        EXPECT_EQ(sh.pump_turn(), 1u);
        EXPECT_EQ(ran.back(), "a");
        EXPECT_EQ(sh.pump_turn(), 1u);
        EXPECT_EQ(ran.back(), "b");

        sh.set_command_handler([&](shell::Shell&, shell::CommandRequest&& r) {
            kept = std::move(r);
            return true;
        });
        sh.call("main", "anything");
        auto token = std::make_shared<int>(0);
        waiting = token;
        sh.run_on_main_after(10s, [token] {});
    }
    // A timer still waiting when its shell went was dropped with it: nothing
    // is left to call into the shell that is gone.
    EXPECT_TRUE(waiting.expired());
}

TEST(FakeShell, UnknownNamesAreAnsweredNotFound) {
    FakeShell sh;
    sh.set_command_handler([](shell::Shell&, shell::CommandRequest&&) { return false; });
    auto call = sh.call("main", "Load_Data");
    EXPECT_FALSE(call->handled);
    ASSERT_TRUE(call->answered());
    EXPECT_EQ(call->error(), "Command Load_Data not found");
}

TEST(FakeShell, CloseAsksTheHandlerWhichMayPreventIt) {
    FakeShell sh;
    std::vector<std::pair<std::string, WindowEvent>> seen;
    sh.set_window_event_handler([&](shell::Shell&, const std::string& l, WindowEvent ev, bool& prevent) {
        seen.push_back({l, ev});
        if (ev == WindowEvent::CloseRequested && l == "keep") prevent = true;
    });
    shell::WindowConfig a;
    a.label = "keep";
    shell::WindowConfig b;
    b.label = "gone";
    b.focused = false;
    ASSERT_FALSE(sh.create_window(a));
    ASSERT_FALSE(sh.create_window(b));
    EXPECT_TRUE(sh.create_window(a).has_value());   // labels are unique

    sh.close_window("keep");
    sh.close_window("gone");
    EXPECT_TRUE(sh.has_window("gone"));   // the question is asked from the loop
    sh.pump();
    EXPECT_TRUE(sh.has_window("keep"));
    EXPECT_FALSE(sh.has_window("gone"));
    EXPECT_EQ(sh.window_labels(), std::vector<std::string>{"keep"});
    EXPECT_EQ(sh.destroyed_windows(), std::vector<std::string>{"gone"});
    auto destroyed = std::count(seen.begin(), seen.end(), std::make_pair(std::string("gone"), WindowEvent::Destroyed));
    EXPECT_EQ(destroyed, 1);
}

// The reports a registry of the program's windows relies on: every window is
// announced when made and when gone, and focus moves are reported as they
// happen (from the loop, like a window manager's).
TEST(FakeShell, WindowsAreReportedFromCreationToDestruction) {
    FakeShell sh;
    std::vector<std::pair<std::string, WindowEvent>> seen;
    sh.set_window_event_handler([&](shell::Shell& s, const std::string& l, WindowEvent ev, bool&) {
        if (ev == WindowEvent::Created) {
            EXPECT_TRUE(s.has_window(l));
        }
        seen.push_back({l, ev});
    });
    shell::WindowConfig a;
    a.label = "a";
    shell::WindowConfig b;
    b.label = "b";
    shell::WindowConfig hidden;
    hidden.label = "hidden";
    hidden.visible = false;
    ASSERT_FALSE(sh.create_window(a));
    ASSERT_FALSE(sh.create_window(b));
    ASSERT_FALSE(sh.create_window(hidden));
    sh.pump();
    sh.destroy_window("b");
    using E = std::vector<std::pair<std::string, WindowEvent>>;
    EXPECT_EQ(seen, (E{{"a", WindowEvent::Created},
                       {"b", WindowEvent::Created},
                       {"hidden", WindowEvent::Created},
                       {"a", WindowEvent::Focused},
                       {"a", WindowEvent::Unfocused},
                       {"b", WindowEvent::Focused},
                       {"b", WindowEvent::Destroyed}}));
}

TEST(FakeShell, GeometryFollowsTheMonitorScaleAndFrame) {
    FakeShell sh;
    shell::Monitor left{"L", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true};
    shell::Monitor right{"R", {1920, 0, 2560, 1440}, {1920, 0, 2560, 1400}, 1.5, false};
    sh.set_monitors({left, right});
    sh.set_frame(30, 1);
    shell::WindowConfig w;
    w.label = "main";
    w.width = 960;
    w.height = 640;
    w.min_width = 560;
    w.min_height = 400;
    w.x = 2000;
    w.y = 100;
    ASSERT_FALSE(sh.create_window(w));
    auto inner = *sh.inner_rect("main");
    auto outer = *sh.outer_rect("main");
    EXPECT_EQ(outer.x, 2000);
    EXPECT_EQ(inner.x, 2001);
    EXPECT_EQ(inner.y, 130);
    EXPECT_EQ(inner.width, 1440);   // 960 logical at scale 1.5
    EXPECT_EQ(outer.height, 960 + 31);
    EXPECT_EQ(sh.current_monitor("main")->name, "R");
    EXPECT_DOUBLE_EQ(sh.scale_factor("main"), 1.5);
    sh.set_size("main", 10, 10);   // the minimum size holds
    EXPECT_EQ(sh.inner_rect("main")->width, 840);
    EXPECT_EQ(sh.inner_rect("main")->height, 600);
    sh.maximize("main");
    EXPECT_TRUE(sh.is_maximized("main"));
    EXPECT_EQ(sh.outer_rect("main")->x, 1920);
    sh.unmaximize("main");
    EXPECT_EQ(sh.inner_rect("main")->width, 840);
}

TEST(FakeShell, ScriptedDialogsAnswerFromTheLoopInOrder) {
    FakeShell sh;
    sh.script_confirm(true);
    std::vector<bool> answers;
    sh.confirm("main", "t", "a", [&](bool ok) { answers.push_back(ok); });
    sh.confirm("main", "t", "b", [&](bool ok) { answers.push_back(ok); });
    EXPECT_TRUE(answers.empty());
    sh.pump();
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));   // none scripted: cancelled
    ASSERT_EQ(sh.messages().size(), 2u);
    EXPECT_EQ(sh.messages()[1].text, "b");
}

TEST(FakeShell, AllowedFoldersMatchWholeComponents) {
    FakeShell sh;
    auto base = std::filesystem::temp_directory_path() / ("fake-shell-allow-" + std::to_string(::getpid()));
    std::filesystem::create_directories(base / "Photos");
    std::filesystem::create_directories(base / "Photos2");
    ASSERT_FALSE(sh.allow_dir((base / "Photos").string()));
    EXPECT_TRUE(sh.is_path_allowed((base / "Photos" / "a.jpg").string()));
    EXPECT_TRUE(sh.is_path_allowed((base / "Photos").string()));
    EXPECT_FALSE(sh.is_path_allowed((base / "Photos2" / "a.jpg").string()));
    EXPECT_FALSE(sh.is_path_allowed((base / "Photos" / ".." / "Photos2" / "a.jpg").string()));
    // A folder that does not exist yet is accepted, as by the real shell; a
    // relative path never is.
    EXPECT_FALSE(sh.allow_dir((base / "missing").string()).has_value());
    EXPECT_TRUE(sh.allow_dir("relatif/Photos").has_value());
    std::filesystem::remove_all(base);
}

TEST(FakeShell, HotkeysReachTheHandlerOnlyWhileRegistered) {
    FakeShell sh;
    std::vector<std::string> pressed;
    sh.set_hotkey_handler([&](shell::Shell&, const std::string& a, bool) { pressed.push_back(a); });
    ASSERT_FALSE(sh.register_hotkey("Control+Shift+Space"));
    EXPECT_TRUE(sh.register_hotkey("Control+Shift+Space").has_value());
    sh.press_hotkey("Control+Shift+Space");
    sh.press_hotkey("Alt+X");
    ASSERT_FALSE(sh.unregister_hotkey("Control+Shift+Space"));
    sh.press_hotkey("Control+Shift+Space");
    EXPECT_EQ(pressed, std::vector<std::string>{"Control+Shift+Space"});
}
