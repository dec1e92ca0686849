// The clipboard history on the Linux backend: the watcher's step, the
// access component's retry, the three commands and the watcher's start.
#include "services/clipboard.h"

#include "platform/win/clipboard.h"
#include "platform/win/linux/model/clipboard.h"
#include "platform/win/fixture_env.h"
#include "platform/win/text.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using win::on_linux::ClipboardModel;

std::vector<std::string> history() {
    std::vector<std::string> texts;
    for (const auto& e : commands::clipboard_history().value) texts.push_back(e.at("text").get<std::string>());
    return texts;
}
// Each entry's cut flag, newest first.
std::vector<bool> cuts() {
    std::vector<bool> out;
    for (const auto& e : commands::clipboard_history().value) out.push_back(e.at("cut").get<bool>());
    return out;
}

class ClipboardTest : public testenv::LinuxLayerTest {
protected:
    void SetUp() override {
        LinuxLayerTest::SetUp();
        commands::clipboard_reset_for_tests();
        // The watcher thread is never started here: each case runs the step itself.
        commands::set_clipboard_thread_starter([this](std::function<void()>) {
            ++starts;
            return true;
        });
    }
    void TearDown() override {
        commands::set_clipboard_thread_starter({});
        commands::clipboard_reset_for_tests();
        win::on_linux::set_clipboard_occupied(0);
        LinuxLayerTest::TearDown();
    }
    std::atomic<int> starts{0};
};

ClipboardModel units(std::u16string u) { return {ClipboardModel::Format::Unicode, std::move(u), {}}; }

ClipboardModel marked(const std::string& text, const std::string& marker, std::optional<std::uint32_t> value) {
    ClipboardModel m = units(win::utf8_to_utf16(text));
    m.markers[marker] = value;
    return m;
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST_F(ClipboardTest, WatcherStepKeepsNewTextsFirstAndLeavesOutTheRest) {
    const std::string smile = "\xF0\x9F\x98\x80";
    struct Step {
        const char* label;
        std::optional<ClipboardModel> content;   // none: clipboard_clear before the read
        std::vector<std::string> expected;
    };
    std::vector<Step> steps = {
        {"A", units(u"A"), {"A"}},
        {"B", units(u"B"), {"B", "A"}},
        {"A again moves to the front", units(u"A"), {"A", "B"}},
        {"a blank text", units(u" \t\r\n"), {"A", "B"}},
        {"no text at all", ClipboardModel{}, {"A", "B"}},
        {"another format", ClipboardModel{ClipboardModel::Format::Other, {}, {}}, {"A", "B"}},
        {"A after a blank equals the last accepted", units(u"A"), {"A", "B"}},
        {"a clear", std::nullopt, {}},
        {"the same text after a clear stays out", units(u"A"), {}},
        {"entries are kept untrimmed", units(u"  deux\nlignes  "), {"  deux\nlignes  "}},
        {"ends at the first NUL", units(std::u16string(u"ab\0cd", 5)), {"ab", "  deux\nlignes  "}},
        {"a lone surrogate is no text", units(std::u16string(u"x") + char16_t(0xD83D) + u"y"), {"ab", "  deux\nlignes  "}},
        {"excluded from monitors", marked("secret1", win::CLIPBOARD_EXCLUDE_FORMAT, std::nullopt), {"ab", "  deux\nlignes  "}},
        {"viewer ignore", marked("secret2", win::CLIPBOARD_VIEWER_IGNORE_FORMAT, std::nullopt), {"ab", "  deux\nlignes  "}},
        {"history refused", marked("secret3", win::CLIPBOARD_HISTORY_FORMAT, 0), {"ab", "  deux\nlignes  "}},
        {"history allowed", marked("ok", win::CLIPBOARD_HISTORY_FORMAT, 1), {"ok", "ab", "  deux\nlignes  "}},
    };
    std::string last;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.label);
        if (step.content) win::on_linux::set_clipboard_model(*step.content);
        else commands::clipboard_clear();
        if (step.content) commands::clipboard_watch_step(last);
        EXPECT_EQ(history(), step.expected);
    }

    // 5000 emoji (four bytes each) are cut to 2000 code points; a text that
    // differs only after them is the same entry.
    commands::clipboard_clear();
    win::on_linux::set_clipboard_text(repeat(smile, 5000));
    commands::clipboard_watch_step(last);
    win::on_linux::set_clipboard_text(repeat(smile, 2000) + "z");
    commands::clipboard_watch_step(last);
    EXPECT_EQ(history(), std::vector<std::string>{repeat(smile, 2000)});
    EXPECT_EQ(cuts(), std::vector<bool>{true}) << "the entry says it was cut";
    // Exactly 2000 code points is whole; one more is cut.
    commands::clipboard_clear();
    for (const auto& text : {repeat("a", 2000), repeat("b", 2001), repeat("c", 1999)}) {
        win::on_linux::set_clipboard_text(text);
        commands::clipboard_watch_step(last);
    }
    EXPECT_EQ(cuts(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(commands::clipboard_history().value.at(0).dump(), "{\"text\":\"" + repeat("c", 1999) + "\",\"cut\":false}");
}

TEST_F(ClipboardTest, TheThirtyFirstTextPushesTheOldestOut) {
    std::string last;
    for (int i = 1; i <= 31; ++i) {
        win::on_linux::set_clipboard_text("texte " + std::to_string(i));
        commands::clipboard_watch_step(last);
    }
    const auto h = history();
    ASSERT_EQ(h.size(), 30u);
    EXPECT_EQ(h.front(), "texte 31");
    EXPECT_EQ(h.back(), "texte 2");
}

TEST_F(ClipboardTest, OpenIsRetriedSixTimes) {
    win::on_linux::set_clipboard_text("occup\xC3\xA9");
    win::on_linux::set_clipboard_occupied(5);
    EXPECT_EQ(win::read_clipboard_text(), std::optional<std::string>("occup\xC3\xA9"));
    win::on_linux::set_clipboard_occupied(6);
    EXPECT_EQ(win::read_clipboard_text(), std::nullopt);
    win::on_linux::set_clipboard_occupied(6);
    const auto r = commands::clipboard_set("x");
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error, win::CLIPBOARD_BUSY_TEXT);
    EXPECT_EQ(win::on_linux::clipboard_model().units, win::utf8_to_utf16("occup\xC3\xA9"));
}

TEST_F(ClipboardTest, SetReplacesTheClipboardAndLeavesTheHistory) {
    const std::string text = "ligne 1\r\nligne 2\t\xC3\xA9t\xC3\xA9 \xF0\x9F\x8C\x99";
    const auto r = commands::clipboard_set(text);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.value.is_null());
    EXPECT_TRUE(history().empty());
    EXPECT_EQ(win::read_clipboard_text(), std::optional<std::string>(text));
    std::string last;
    commands::clipboard_watch_step(last);
    EXPECT_EQ(history(), std::vector<std::string>{text});
}

TEST_F(ClipboardTest, EarlyCallsStartOneWatcherAndAFailedStartIsTriedAgain) {
    std::vector<std::thread> callers;
    for (int i = 0; i < 8; ++i) callers.emplace_back([] { commands::clipboard_history(); });
    for (auto& t : callers) t.join();
    EXPECT_EQ(starts.load(), 1);

    commands::clipboard_reset_for_tests();
    int attempts = 0;
    commands::set_clipboard_thread_starter([&](std::function<void()>) { return ++attempts > 1; });
    const auto first = commands::clipboard_history();
    EXPECT_TRUE(first.ok && first.value == json::array());
    commands::clipboard_history();
    commands::clipboard_history();
    EXPECT_EQ(attempts, 2);
}

}  // namespace

namespace {

// The desktop's clipboard held by a slow owner: our watcher waits for its
// text while the page writes a new one.
TEST_F(ClipboardTest, AWriteGoesThroughWhileOurWatcherWaitsOnASlowOwner) {
    std::mutex m;
    std::condition_variable cv;
    bool reading = false, release = false;
    std::string written;
    win::attach_desktop_clipboard({[&]() -> std::optional<win::DesktopClipboard::Content> {
                                       std::unique_lock lock(m);
                                       reading = true;
                                       cv.notify_all();
                                       cv.wait(lock, [&] { return release; });
                                       return win::DesktopClipboard::Content{false, std::string("ancien")};
                                   },
                                   [&](const std::string& text) -> std::optional<std::string> {
                                       written = text;
                                       return std::nullopt;
                                   }});
    win::on_linux::clipboard_load(json());   // no modelled clipboard: the desktop's
    std::string last;
    std::thread watcher([&] { commands::clipboard_watch_step(last); });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return reading; });
    }
    const auto r = commands::clipboard_set("nouveau");
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    watcher.join();
    win::attach_desktop_clipboard({});
    win::on_linux::clipboard_load(json());
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(written, "nouveau");
    EXPECT_EQ(history(), std::vector<std::string>{"ancien"});
}

}  // namespace
