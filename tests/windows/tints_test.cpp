// Zone tints on the fake shell: one window per zone id, moved in place when
// only the geometry changes, replaced when the paint changes, gone when the
// zone is no longer asked for or when the list is empty.
#include "windows/tints.h"

#include "bridge.h"
#include "platform/fake/fake_shell.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace {

using records::ZoneTintSpec;

// The text must be the shortest one for the float, not for the double it widens to: 0.18f widened
// is about 0.180000007, yet "0.18" already reads back as the same float. Whole values carry no
// ".0".
TEST(TintAlphaText, ShortestTextThatReadsBackAsTheSameFloat) {
    const std::pair<float, const char*> cases[] = {
        {0.18f, "0.18"}, {1.0f, "1"}, {0.0f, "0"}, {0.28f, "0.28"}, {0.05f, "0.05"}, {0.6f, "0.6"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(windows::tint_alpha_text(in), out) << out;
}

// Unencoded, the "#" of a colour would start the fragment and cut off the parameters after it. In
// the second colour, "&" and "=" become %26 and %3D, so "red&a=1" stays one value and cannot add
// an alpha of its own.
TEST(TintPageUrl, EncodesTheColourAndWritesAlphaAndRadius) {
    ZoneTintSpec s{"z1", 0, 0, 10, 10, "#3b5bdb", 0.18f, 12};
    EXPECT_EQ(windows::tint_page_url(s), "index.html?view=tint&c=%233b5bdb&a=0.18&r=12");
    s.color = "red&a=1";
    s.alpha = 1.0f;
    s.radius = 0;
    EXPECT_EQ(windows::tint_page_url(s), "index.html?view=tint&c=red%26a%3D1&a=1&r=0");
}

json tint_json(const ZoneTintSpec& s) {
    return {{"id", s.id}, {"x", s.x}, {"y", s.y}, {"w", s.w}, {"h", s.h}, {"color", s.color}, {"alpha", s.alpha}, {"radius", s.radius}};
}

// Drives the tints through the sync_zone_tints command, as a page would. Each test has its own
// shell, but the tint records and the window counter last as long as the process, so tests count
// labels from next_tint_window_number() and not from zero.
class Tints : public ::testing::Test {
protected:
    shell::FakeShell sh;

    void SetUp() override {
        sh.set_command_handler(dispatch_command);
        shell::set_app_shell(&sh);
        sync({});   // records left by another test name windows this shell never had
    }
    // The global pointer refers to the fixture's member, so it is cleared before sh is destroyed.
    void TearDown() override { shell::set_app_shell(nullptr); }

    // Sends the complete list of wanted tints, since a zone missing from it loses its window. The
    // asserts only leave this helper: after a failure here the calling test goes on.
    void sync(const std::vector<ZoneTintSpec>& tints) {
        json list = json::array();
        for (const auto& s : tints) list.push_back(tint_json(s));
        auto c = sh.call("main", "sync_zone_tints", {{"specs", list}});
        ASSERT_TRUE(sh.pump_until([&] { return c->answered(); }));
        ASSERT_TRUE(c->ok()) << c->error();
        EXPECT_TRUE(c->value().is_null());
        // Runs what is still queued after the answer, so the checks that follow see the windows
        // settled.
        sh.pump();
    }
    std::vector<std::string> tints() const {
        std::vector<std::string> out;
        // rfind from position 0 can match only at the start, which makes it a prefix test; windows
        // of other kinds are passed over.
        for (const auto& l : sh.window_labels())
            if (l.rfind("ztint-", 0) == 0) out.push_back(l);
        return out;
    }
    static std::string label(std::uint32_t n) { return "ztint-" + std::to_string(n); }
};

const ZoneTintSpec A{"a", 103, 53, 294, 194, "#3b5bdb", 0.18f, 12};
const ZoneTintSpec B{"b", 500, 86, 200, 161, "#e03131", 0.28f, 12};

TEST_F(Tints, NewWindowIsPlacedClickThroughShownAndKeptBelow) {
    // Reading the number does not use it up, so it is the one the first window made by the next
    // sync will take.
    const auto n = windows::next_tint_window_number();
    sync({A});
    ASSERT_EQ(tints(), std::vector<std::string>{label(n)});
    auto w = sh.window(label(n));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->config.url, "index.html?view=tint&c=%233b5bdb&a=0.18&r=12");
    EXPECT_FALSE(w->config.decorations);
    EXPECT_TRUE(w->config.transparent);
    EXPECT_TRUE(w->config.skip_taskbar);
    EXPECT_FALSE(w->config.shadow);
    EXPECT_FALSE(w->config.resizable);
    EXPECT_FALSE(w->config.focused);
    EXPECT_FALSE(w->config.accepts_focus);
    EXPECT_EQ(w->inner.x, 103);
    EXPECT_EQ(w->inner.y, 53);
    EXPECT_EQ(w->inner.width, 294);
    EXPECT_EQ(w->inner.height, 194);
    EXPECT_TRUE(w->ignore_cursor);
    EXPECT_TRUE(w->visible);
    EXPECT_TRUE(w->always_on_bottom);
    EXPECT_FALSE(w->focused);
}

// The paint, which is colour, alpha and radius, is part of the page's address, so changing it
// takes a new window. Position and size are not, and are changed on the window that is there.
TEST_F(Tints, MoveKeepsTheWindowAndPaintChangeReplacesIt) {
    const auto n = windows::next_tint_window_number();
    sync({A, B});
    ASSERT_EQ(tints(), (std::vector<std::string>{label(n), label(n + 1)}));

    ZoneTintSpec moved = A;
    moved.x = 400;
    moved.h = 90;
    sync({moved, B});
    EXPECT_EQ(tints(), (std::vector<std::string>{label(n), label(n + 1)}));
    EXPECT_EQ(sh.window(label(n))->inner.x, 400);
    EXPECT_EQ(sh.window(label(n))->inner.height, 90);
    // The same labels alone could hide a window destroyed and made again; an empty list of
    // destroyed windows shows that it was only moved.
    EXPECT_TRUE(sh.destroyed_windows().empty());

    // ztint 18 → 28, then a new colour, then a new radius: each a new window.
    ZoneTintSpec stronger = moved;
    stronger.alpha = 0.28f;
    sync({stronger, B});
    // The zone of A gives up n and takes n + 2, because B already holds n + 1 and keeps it, its
    // paint being unchanged.
    EXPECT_EQ(tints(), (std::vector<std::string>{label(n + 1), label(n + 2)}));
    EXPECT_EQ(sh.window(label(n + 2))->config.url, "index.html?view=tint&c=%233b5bdb&a=0.28&r=12");
    ZoneTintSpec recoloured = B;
    recoloured.color = "#E03131";   // other bytes, same colour to the eye
    ZoneTintSpec rounder = stronger;
    rounder.radius = 4;
    sync({rounder, recoloured});
    // Both paints changed, so both windows are replaced, numbered in list order: rounder takes n +
    // 3 and recoloured n + 4.
    EXPECT_EQ(tints(), (std::vector<std::string>{label(n + 3), label(n + 4)}));
    EXPECT_EQ(sh.destroyed_windows(), (std::vector<std::string>{label(n), label(n + 1), label(n + 2)}));
}

// A number is not used again: A had n, and when it returns it gets n + 2, while B stays on n + 1
// throughout.
TEST_F(Tints, MissingZoneGoesAndComesBackUnderANewLabel) {
    const auto n = windows::next_tint_window_number();
    sync({A, B});
    sync({B});   // A rolled up
    EXPECT_EQ(tints(), std::vector<std::string>{label(n + 1)});
    sync({A, B});
    EXPECT_EQ(tints(), (std::vector<std::string>{label(n + 1), label(n + 2)}));
    sync({});
    EXPECT_TRUE(tints().empty());
}

TEST_F(Tints, DuplicateIdCreatesOnceThenOnlyMoves) {
    const auto n = windows::next_tint_window_number();
    ZoneTintSpec again = A;
    again.x = 700;
    again.alpha = 0.5f;   // only the first tint of an id decides the paint
    // The first entry makes the window at x = 103 with alpha 0.18; the second finds the id already
    // there and only moves it to 700.
    sync({A, again});
    ASSERT_EQ(tints(), std::vector<std::string>{label(n)});
    EXPECT_EQ(sh.window(label(n))->inner.x, 700);
    // The "&" on both sides keeps a longer number that merely begins with 0.18 from matching.
    EXPECT_NE(sh.window(label(n))->config.url.find("&a=0.18&"), std::string::npos);
    // The same list again must not replace the window, although its second entry asks for alpha
    // 0.5: the paint is compared for the first entry of the id only.
    sync({A, again});
    EXPECT_EQ(tints(), std::vector<std::string>{label(n)});
}

TEST_F(Tints, WindowDestroyedOutsideIsMadeAgain) {
    const auto n = windows::next_tint_window_number();
    sync({A});
    // The record of A still names this label, so the next sync has to ask the shell whether the
    // window exists instead of relying on the record.
    sh.destroy_window(label(n));
    sync({A});
    EXPECT_EQ(tints(), std::vector<std::string>{label(n + 1)});
}

TEST_F(Tints, WindowThatCannotBeBuiltIsSkippedAndTriedAgainNextTime) {
    const auto n = windows::next_tint_window_number();
    shell::WindowConfig squatter;
    squatter.label = label(n);   // the label the first tint would take
    squatter.url = "about:blank";
    ASSERT_FALSE(sh.create_window(squatter));
    // A fails on the taken label n but uses the number up, so B gets n + 1. One failure neither
    // stops the list nor fails the command, as sync() checks.
    sync({A, B});
    // The window that held the label is neither taken over nor given another page.
    EXPECT_EQ(sh.window(label(n))->config.url, "about:blank");
    ASSERT_TRUE(sh.window(label(n + 1)));
    EXPECT_EQ(sh.window(label(n + 1))->config.url, windows::tint_page_url(B));
    // Nothing was recorded for A, so it is tried again and gets n + 2, while B keeps its window.
    sync({A, B});
    ASSERT_TRUE(sh.window(label(n + 2)));
    EXPECT_EQ(sh.window(label(n + 2))->config.url, windows::tint_page_url(A));
    EXPECT_EQ(sh.window(label(n + 1))->inner.x, B.x);
    EXPECT_TRUE(sh.destroyed_windows().empty());
}

}  // namespace

namespace {

TEST_F(Tints, AListOfMoreZonesThanTheBoundIsRefusedWholeAndChangesNothing) {
    sync({A});
    const auto shown = tints();
    const auto n = windows::next_tint_window_number();
    std::vector<ZoneTintSpec> many;
    // The "<=" makes one zone more than the limit, each with its own id: 33 for a limit of 32.
    for (std::size_t i = 0; i <= windows::TINT_WINDOW_LIMIT; ++i) {
        ZoneTintSpec s = B;
        s.id = "z" + std::to_string(i);
        many.push_back(s);
    }
    // Sent by hand because sync() asserts success and this call must be refused.
    json list = json::array();
    for (const auto& s : many) list.push_back(tint_json(s));
    auto c = sh.call("main", "sync_zone_tints", {{"specs", list}});
    ASSERT_TRUE(sh.pump_until([&] { return c->answered(); }));
    EXPECT_EQ(c->error(), "Trop de zones teintées : 33 demandées, au plus 32 à la fois.");
    sh.pump();
    EXPECT_EQ(tints(), shown);
    // The counter has not moved either, so the list was refused before any window was tried.
    EXPECT_EQ(windows::next_tint_window_number(), n);

    // As many as the bound, one id named twice: taken.
    many.pop_back();
    // The list is again 33 entries long but names 32 different ids: the limit counts zones, not
    // entries.
    many.push_back(many.front());
    sync(many);
    EXPECT_EQ(tints().size(), windows::TINT_WINDOW_LIMIT);
}

}  // namespace

namespace {

// The work area equals the whole rectangle, so the expected clips hold whichever of the two is
// used.
shell::Monitor monitor(int x, int y, int w, int h) {
    shell::Monitor m;
    m.rect = {x, y, w, h};
    m.work_area = m.rect;
    return m;
}

// A tint goes to the one screen that holds its largest part and is cut to it. At 1800 with a width
// of 600 it has 120 pixels on the first screen and 480 on the second, so it becomes x = 1920,
// width 480. From (3, 3), a 16384 square is cut to 1920 - 3 = 1917 by 1080 - 3 = 1077.
TEST(TintOnScreen, ClipsToTheMonitorItCoversMostAndDropsOneOnNoScreen) {
    const std::vector<shell::Monitor> two = {monitor(0, 0, 1920, 1080), monitor(1920, 0, 1280, 1024)};
    struct Case {
        const char* what;
        std::int32_t x, y;
        // Unsigned, so x + w can exceed 32 bits: 2147483000 + 4294967295 is 6442450295. A wrapped
        // sum could give a false overlap, where the case expects none.
        std::uint32_t w, h;
        std::optional<std::array<int, 4>> shown;
    };
    const Case cases[] = {
        {"inside the first screen", 103, 53, 294, 194, std::array<int, 4>{103, 53, 294, 194}},
        {"a stored measure of 16384² at the corner", 3, 3, 16384, 16384, std::array<int, 4>{3, 3, 1917, 1077}},
        {"40000² from the origin, the larger part on the first", 0, 0, 40000, 40000, std::array<int, 4>{0, 0, 1920, 1080}},
        {"across the seam, more on the second", 1800, 100, 600, 100, std::array<int, 4>{1920, 100, 480, 100}},
        {"left of every screen", -5000, 10, 300, 200, std::nullopt},
        {"below every screen", 10, 5000, 300, 200, std::nullopt},
        {"x + w past 2³¹", 2147483000, 0, 4294967295u, 10, std::nullopt},
        {"no width", 10, 10, 0, 200, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = windows::tint_on_screen({"z", c.x, c.y, c.w, c.h, "#3b5bdb", 0.2f, 12}, two);
        // An assert, because the comparison below dereferences c.shown, which is known to hold a
        // value only when both sides agree.
        ASSERT_EQ(got.has_value(), c.shown.has_value()) << c.what;
        if (!got) continue;
        EXPECT_EQ((std::array<int, 4>{got->x, got->y, static_cast<int>(got->w), static_cast<int>(got->h)}), *c.shown) << c.what;
        EXPECT_EQ(got->color, "#3b5bdb") << c.what;
    }
    // With no monitor there is nothing to cover, so even an ordinary tint is not shown.
    EXPECT_FALSE(windows::tint_on_screen(A, {}));
}

TEST_F(Tints, AHugeTintIsBuiltAtItsScreensSizeAndOneOffScreenTakesItsWindowAway) {
    const auto n = windows::next_tint_window_number();
    ZoneTintSpec huge = A;
    huge.w = huge.h = 40000;
    sync({huge, B});
    ASSERT_EQ(tints(), (std::vector<std::string>{label(n), label(n + 1)}));
    const auto w = sh.window(label(n));
    // The configuration itself holds the clipped size, 1920 - 103 = 1817 by 1080 - 53 = 1027, so
    // the window is not first built at 40000 and then shrunk.
    EXPECT_EQ(w->config.width, 1920 - A.x);
    EXPECT_EQ(w->config.height, 1080 - A.y);
    EXPECT_EQ((std::array<int, 4>{w->inner.x, w->inner.y, w->inner.width, w->inner.height}), (std::array<int, 4>{A.x, A.y, 1920 - A.x, 1080 - A.y}));

    // The same zone measured off every screen: not drawn, its window goes.
    ZoneTintSpec away = A;
    // Still in the list, but past the right edge of the screen, so it is treated like a zone that
    // is no longer asked for.
    away.x = 30000;
    sync({away, B});
    EXPECT_EQ(tints(), std::vector<std::string>{label(n + 1)});
    EXPECT_EQ(sh.destroyed_windows(), std::vector<std::string>{label(n)});
}

}  // namespace
