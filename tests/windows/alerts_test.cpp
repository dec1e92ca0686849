// Alert windows on the fake shell: the window each show_alert builds, where it
// stands as more are open, and the failure of its creation.
#include "windows/alerts.h"

#include "bridge.h"
#include "platform/fake/fake_shell.h"

#include <gtest/gtest.h>

using shell::Monitor;

namespace {

// The primary monitor stands right of a taller one, so a placement against
// the wrong monitor or the work area shows.
const Monitor LEFT{"DUMMY1", {-1280, -200, 1280, 1400}, {-1280, -200, 1280, 1360}, 1.0, false};
const Monitor PRIMARY{"DUMMY0", {0, 0, 1921, 1081}, {0, 40, 1921, 1001}, 1.0, true};

class Alerts : public ::testing::Test {
protected:
    shell::FakeShell sh;

    void SetUp() override {
        sh.set_monitors({LEFT, PRIMARY});
        sh.set_command_handler(dispatch_command);
        shell::set_app_shell(&sh);
        windows::ALERT_COUNTER.store(0);
    }
    void TearDown() override { shell::set_app_shell(nullptr); }

    shell::FakeCallPtr alert(const std::string& title, const std::string& body) {
        auto c = sh.call("main", "show_alert", {{"title", title}, {"body", body}});
        EXPECT_TRUE(sh.pump_until([&] { return c->answered(); }));
        sh.pump();
        return c;
    }
    std::pair<int, int> at(const std::string& label) const {
        auto r = sh.outer_rect(label);
        return r ? std::make_pair(r->x, r->y) : std::make_pair(-1, -1);
    }
};

TEST_F(Alerts, FirstIsAlertZeroCentredOnThePrimaryScreenShownOnTopWithoutFocus) {
    const auto c = alert("Réunion & co ?", "Dans 5 min · 14:00 · « Moi »");
    ASSERT_TRUE(c->ok()) << c->error();
    EXPECT_TRUE(c->value().is_null());
    const auto w = sh.window("alert-0");
    ASSERT_TRUE(w.has_value());
    const auto& cfg = w->config;
    EXPECT_EQ(cfg.title, "Rappel · Ombrelune");
    EXPECT_EQ(cfg.url,
              "index.html?view=alert&title=R%C3%A9union%20%26%20co%20%3F"
              "&body=Dans%205%20min%20%C2%B7%2014%3A00%20%C2%B7%20%C2%AB%20Moi%20%C2%BB");
    EXPECT_EQ(std::make_pair(cfg.width, cfg.height), std::make_pair(500.0, 250.0));
    EXPECT_FALSE(cfg.resizable);
    EXPECT_FALSE(cfg.visible);         // hidden until it stands in its place
    EXPECT_TRUE(cfg.transparent);
    EXPECT_FALSE(cfg.decorations);
    EXPECT_TRUE(cfg.always_on_top);
    EXPECT_FALSE(cfg.focused);
    EXPECT_TRUE(cfg.skip_taskbar);
    EXPECT_FALSE(cfg.shadow);
    EXPECT_TRUE(w->visible);
    EXPECT_TRUE(w->always_on_top);
    EXPECT_FALSE(w->focused);
    // (1921 - 500) / 2 and (1081 - 250) / 2, rounded toward zero, on the whole monitor.
    EXPECT_EQ(at("alert-0"), std::make_pair(710, 415));
}

TEST_F(Alerts, EachOpenOneMovesTheNextOverACycleOfSix) {
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(alert("t", "b")->ok());
    EXPECT_EQ(at("alert-3"), std::make_pair(710 + 102, 415 + 102));
    EXPECT_EQ(at("alert-5"), std::make_pair(710 + 170, 415 + 170));
    EXPECT_EQ(at("alert-6"), std::make_pair(710, 415));   // the seventh open one is centred again

    // Closed ones stop counting; numbers are never reused.
    sh.destroy_window("alert-0");
    sh.destroy_window("alert-1");
    sh.pump();
    ASSERT_TRUE(alert("t", "b")->ok());
    EXPECT_FALSE(sh.has_window("alert-0"));
    EXPECT_EQ(at("alert-7"), std::make_pair(710 + 170, 415 + 170));
}

TEST_F(Alerts, StaysWhereTheShellPutsItWithoutAPrimaryMonitor) {
    EXPECT_FALSE(windows::alert_position({LEFT}, {0, 0, 500, 250}, 0).has_value());
    EXPECT_EQ(windows::alert_position({LEFT, PRIMARY}, {0, 0, 502, 252}, 13), std::make_pair(709 + 34, 414 + 34));
}

TEST_F(Alerts, ACreationFailureIsTheShellsText) {
    shell::WindowConfig taken;
    taken.label = "alert-0";
    ASSERT_TRUE(sh.create_window(taken) == std::nullopt);
    const auto c = alert("t", "b");
    EXPECT_FALSE(c->ok());
    EXPECT_EQ(c->error(), "a window with the label `alert-0` already exists");
    EXPECT_EQ(windows::ALERT_COUNTER.load(), 1u);
}

}  // namespace
