// Identify cards on the fake shell: one per monitor, 240 × scale physical
// pixels centred on the whole monitor (made there at that size), never
// focused; a second call replaces
// the first's cards, and each call's thread destroys only its own.
#include "windows/identify.h"

#include "platform/fake/fake_shell.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

using namespace std::chrono_literals;

shell::Monitor monitor(int x, int y, int w, int h, double scale, bool primary = false) {
    shell::Monitor m;
    m.rect = {x, y, w, h};
    m.work_area = {x, y, w, h - 40};
    m.scale = scale;
    m.primary = primary;
    return m;
}

// identify_screens runs as a task: from a worker, with the loop pumped here.
void identify(shell::FakeShell& sh, std::chrono::milliseconds lifetime) {
    std::atomic<bool> done{false};
    std::thread task([&] {
        windows::identify_screens(sh, lifetime);
        done = true;
        sh.run_on_main([] {});   // wakes the pump to see it
    });
    EXPECT_TRUE(sh.pump_until([&] { return done.load(); }));
    task.join();
}

TEST(Identify, OneCardPerMonitorCentredOnTheWholeMonitor) {
    shell::FakeShell sh;
    sh.set_monitors({monitor(0, 0, 1920, 1080, 1.5, true), monitor(1920, -100, 1280, 1024, 1.0),
                     monitor(-800, 0, 800, 600, std::nan(""))});
    identify(sh, 200ms);
    const struct {
        const char* label;
        const char* url;
        shell::Rect outer;
        double logical_side;
    } cards[] = {
        {"identify-0", "index.html?identify=1", {780, 360, 360, 360}, 240},
        {"identify-1", "index.html?identify=2", {1920 + 520, -100 + 392, 240, 240}, 240},
        {"identify-2", "index.html?identify=3", {-400, 300, 0, 0}, 0},   // a scale that is no number: side 0
    };
    for (const auto& c : cards) {
        SCOPED_TRACE(c.label);
        auto w = sh.window(c.label);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->config.url, c.url);
        EXPECT_TRUE(w->visible);
        EXPECT_FALSE(w->focused);
        EXPECT_FALSE(w->config.accepts_focus);
        EXPECT_TRUE(w->always_on_top);
        EXPECT_TRUE(w->config.skip_taskbar);
        EXPECT_FALSE(w->config.decorations);
        EXPECT_TRUE(w->config.transparent);
        // Made at its place and size: never mapped at the default size first.
        EXPECT_EQ(w->config.x, c.outer.x);
        EXPECT_EQ(w->config.y, c.outer.y);
        EXPECT_DOUBLE_EQ(w->config.width, c.logical_side);
        EXPECT_DOUBLE_EQ(w->config.height, c.logical_side);
        auto outer = sh.outer_rect(c.label);
        ASSERT_TRUE(outer);
        EXPECT_EQ(outer->x, c.outer.x);
        EXPECT_EQ(outer->y, c.outer.y);
        EXPECT_EQ(outer->width, c.outer.width);
        EXPECT_EQ(outer->height, c.outer.height);
    }
    EXPECT_TRUE(sh.pump_until([&] { return !sh.has_window("identify-0") && !sh.has_window("identify-2"); }));
}

TEST(Identify, ASecondCallReplacesTheCardsAndTheFirstThreadLeavesThemAlone) {
    shell::FakeShell sh;
    identify(sh, 400ms);
    ASSERT_TRUE(sh.has_window("identify-0"));
    std::this_thread::sleep_for(200ms);
    identify(sh, 1500ms);
    // One card, not two; the first one was destroyed to make room.
    EXPECT_EQ(sh.destroyed_windows(), std::vector<std::string>{"identify-0"});
    ASSERT_TRUE(sh.has_window("identify-0"));
    // The first call's timer has passed its time: the second call's card stays.
    std::this_thread::sleep_for(500ms);
    sh.pump();
    EXPECT_TRUE(sh.has_window("identify-0"));
    EXPECT_TRUE(sh.pump_until([&] { return !sh.has_window("identify-0"); }));
    EXPECT_EQ(sh.destroyed_windows().size(), 2u);
}

}  // namespace
