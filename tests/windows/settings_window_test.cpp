// The settings window on the fake shell: raised in a fixed order and turned
// to a page when open, created at its address when not, released from
// always-on-top after a moment, and one window however many calls race.
#include "windows/settings_window.h"

#include "platform/fake/fake_shell.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A fake shell that also writes down the window calls on "settings", in order.
class LoggingShell : public shell::FakeShell {
public:
    // One logged call: its text, such as "show settings", and the steady-clock time it came in,
    // which the tests subtract from a start time to measure a delay.
    struct Entry {
        std::string what;
        Clock::time_point at;
    };
    // Each override logs first and forwards after, so a call is on record even when the base shell
    // has no such window to act on. The payload is dumped compactly, which the expected texts
    // below have to match character by character.
    void emit(const std::string& event, const json& payload) override {
        log("emit " + event + " " + payload.dump());
        FakeShell::emit(event, payload);
    }
    void show_window(const std::string& label) override {
        log("show " + label);
        FakeShell::show_window(label);
    }
    void unminimize(const std::string& label) override {
        log("unminimize " + label);
        FakeShell::unminimize(label);
    }
    // The two directions get different words, so that released() can tell letting go from raising
    // by the text alone.
    void set_always_on_top(const std::string& label, bool on) override {
        log(std::string(on ? "above " : "release ") + label);
        FakeShell::set_always_on_top(label, on);
    }
    void focus_window(const std::string& label) override {
        log("focus " + label);
        FakeShell::focus_window(label);
    }
    // Returns a copy made under the lock, because workers may still be appending while the test
    // thread reads.
    std::vector<Entry> entries() const {
        std::lock_guard<std::mutex> g(m_);
        return entries_;
    }
    // Takes the lock through entries() and must not take it itself: m_ is not recursive.
    std::vector<std::string> calls() const {
        std::vector<std::string> out;
        for (const auto& e : entries()) out.push_back(e.what);
        return out;
    }
    // Drops what an earlier opening logged, its release included, so that released() answers for
    // the next opening only.
    void clear() {
        std::lock_guard<std::mutex> g(m_);
        entries_.clear();
    }

private:
    // The clock is read while the lock is held, so the times rise in the order of the entries and
    // back() is the latest.
    void log(std::string what) {
        std::lock_guard<std::mutex> g(m_);
        entries_.push_back({std::move(what), Clock::now()});
    }
    mutable std::mutex m_;
    std::vector<Entry> entries_;
};

// The first delay is for a window that was already open, the second for a new one; the tests below
// hold them to 70 ms and 90 ms. The two differ so that a mix-up can show.
const windows::SettingsRelease QUICK{70ms, 90ms};

// Runs the opener as tasks do, from workers, with the loop pumped here.
std::vector<CommandResult> open_from_workers(shell::FakeShell& sh, std::vector<std::optional<std::string>> tabs,
                                             windows::SettingsRelease release = QUICK,
                                             std::optional<std::string> screen = std::nullopt) {
    // Sized before any worker starts: each one writes only its own slot, so the vector needs no
    // lock.
    std::vector<CommandResult> results(tabs.size());
    std::atomic<std::size_t> done{0};
    std::vector<std::thread> workers;
    // The index is captured by value, since the loop changes it while workers run. The rest is
    // captured by reference and outlives them, because they are joined before the function
    // returns.
    for (std::size_t i = 0; i < tabs.size(); ++i)
        workers.emplace_back([&, i] {
            results[i] = windows::open_settings_window(sh, tabs[i], release, screen);
            // Raised after the result is stored, so a full count means that all the slots are
            // filled.
            ++done;
            // Posted once the count has risen, so the loop still has a task to run after the last
            // worker is done.
            sh.run_on_main([] {});
        });
    // EXPECT and not ASSERT: the function returns a value, and the joins below must run even after
    // a timeout, as destroying a joinable thread ends the process.
    EXPECT_TRUE(sh.pump_until([&] { return done.load() == tabs.size(); }));
    for (auto& w : workers) w.join();
    return results;
}

// Searches the whole log, so a release left from an earlier opening counts too unless clear() came
// in between.
bool released(const LoggingShell& sh) {
    for (const auto& c : sh.calls())
        if (c == "release settings") return true;
    return false;
}

TEST(SettingsWindow, ANewWindowAtItsAddressCentredAndAboveThenReleased) {
    LoggingShell sh;
    // Taken before the opening, so the span measured can only be longer than the delay itself and
    // the lower bound below holds on a slow machine.
    const auto start = Clock::now();
    auto r = open_from_workers(sh, {std::string("a b")});
    ASSERT_TRUE(r[0].ok) << r[0].error;
    auto w = sh.window("settings");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->config.url, "index.html?view=settings&tab=a%20b");
    EXPECT_EQ(w->config.title, "Personnalisation · Ombrelune");
    EXPECT_EQ(w->config.width, 1040);
    EXPECT_EQ(w->config.height, 740);
    EXPECT_EQ(w->config.min_width, 640);
    EXPECT_EQ(w->config.min_height, 480);
    EXPECT_TRUE(w->config.always_on_top);
    EXPECT_TRUE(w->focused);
    // Centred in the default 1920 × 1080 monitor's work area.
    const auto outer = sh.outer_rect("settings");
    ASSERT_TRUE(outer);
    const auto area = sh.monitors()[0].work_area;
    // The halves are integer divisions, so an odd size or remainder may move a centre by one
    // pixel.
    EXPECT_NEAR(outer->x + outer->width / 2, area.x + area.width / 2, 1);
    EXPECT_NEAR(outer->y + outer->height / 2, area.y + area.height / 2, 1);
    EXPECT_TRUE(sh.emitted("settings-tab").empty());   // nothing to turn: the address names the page

    ASSERT_TRUE(sh.pump_until([&] { return released(sh); }));
    EXPECT_FALSE(sh.window("settings")->always_on_top);
    EXPECT_GE(sh.entries().back().at - start, 90ms);
}

// A missing page leaves tab out, while an empty one is kept as "&tab=". An empty screen is left
// out just like a missing one.
TEST(SettingsWindow, AddressWithAndWithoutAPage) {
    EXPECT_EQ(windows::settings_address(std::nullopt), "index.html?view=settings");
    EXPECT_EQ(windows::settings_address(std::string()), "index.html?view=settings&tab=");
    EXPECT_EQ(windows::settings_address(std::string("zones")), "index.html?view=settings&tab=zones");
    EXPECT_EQ(windows::settings_address(std::nullopt, std::string("pos:1920,0")), "index.html?view=settings&for=pos%3A1920%2C0");
    EXPECT_EQ(windows::settings_address(std::string("fond"), std::string()), "index.html?view=settings&tab=fond");
}

TEST(SettingsWindow, AnOpenWindowIsTurnedThenRaisedInOrderAndReleasedLater) {
    const struct {
        const char* name;
        std::optional<std::string> tab;
        std::optional<std::string> screen;   // the screen whose board asks
        // What must be sent before the window is raised. The screen is sent in all cases, as ""
        // when none asks, while the page is sent only when one is given.
        std::vector<std::string> first;
    } cases[] = {
        {"with a page", std::string("zones"), std::nullopt,
         {"emit settings-tab {\"tab\":\"zones\"}", "emit settings-screen {\"screen\":\"\"}"}},
        {"with an empty page", std::string(), std::nullopt,
         {"emit settings-tab {\"tab\":\"\"}", "emit settings-screen {\"screen\":\"\"}"}},
        {"without a page", std::nullopt, std::nullopt, {"emit settings-screen {\"screen\":\"\"}"}},
        {"from another screen's board", std::nullopt, std::string("pos:1920,0"),
         {"emit settings-screen {\"screen\":\"pos:1920,0\"}"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoggingShell sh;
        ASSERT_TRUE(open_from_workers(sh, {std::nullopt})[0].ok);
        // The first opening's own release has to be over before the log is cleared, or it would
        // land among the calls of the second.
        ASSERT_TRUE(sh.pump_until([&] { return released(sh); }));
        // Gives unminimize something to undo, which the minimized check below relies on.
        sh.user_minimize("settings");
        sh.clear();

        const auto start = Clock::now();
        ASSERT_TRUE(open_from_workers(sh, {c.tab}, QUICK, c.screen)[0].ok);
        auto expected = c.first;
        for (const char* call : {"show settings", "unminimize settings", "above settings", "focus settings"})
            expected.push_back(call);
        // The whole list is compared, so an extra call or another order fails. The release is not
        // in it yet, being due 70 ms or more after the start.
        EXPECT_EQ(sh.calls(), expected);
        EXPECT_FALSE(sh.window("settings")->minimized);
        EXPECT_TRUE(sh.window("settings")->always_on_top);

        ASSERT_TRUE(sh.pump_until([&] { return released(sh); }));
        EXPECT_GE(sh.entries().back().at - start, 70ms);
        EXPECT_FALSE(sh.window("settings")->always_on_top);
    }
}

// Four workers find no window and may all try to create it under the one label. Those that come
// second must still answer with success, not with a creation error.
TEST(SettingsWindow, CallsAtOnceMakeOneWindowAndAllSucceed) {
    LoggingShell sh;
    auto results = open_from_workers(sh, {std::nullopt, std::nullopt, std::string("theme"), std::nullopt});
    for (const auto& r : results) EXPECT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(sh.window("settings"));
}

TEST(SettingsWindow, AWindowClosedDuringTheDelayIsLeftAlone) {
    LoggingShell sh;
    // Both delays are 200 ms, which leaves time to destroy the window before its release is due.
    ASSERT_TRUE(open_from_workers(sh, {std::nullopt}, {200ms, 200ms})[0].ok);
    sh.destroy_window("settings");
    // Sleeps past the 200 ms without pumping, then pumps once, so that a release queued meanwhile
    // would run and be logged.
    std::this_thread::sleep_for(300ms);
    sh.pump();
    EXPECT_FALSE(sh.window("settings"));
    EXPECT_FALSE(released(sh));
}

TEST(SettingsWindow, ACreationFailureIsAnswered) {
    // The shell refuses the creation: its text is the answer.
    struct Refusing : LoggingShell {
        // The returned text is the failure; an empty optional would mean that the window was made.
        std::optional<std::string> create_window(const shell::WindowConfig&) override { return "pas de fenêtre"; }
    } refusing;
    auto r = open_from_workers(refusing, {std::nullopt});
    EXPECT_FALSE(r[0].ok);
    EXPECT_EQ(r[0].error, "pas de fenêtre");
}

}  // namespace
