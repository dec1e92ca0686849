// Alert windows on the fake shell: the window each show_alert builds, where it
// stands as more are open, and the failure of its creation.
#include "windows/alerts.h"

#include "bridge.h"
#include "platform/fake/fake_shell.h"

#include <gtest/gtest.h>

#include <algorithm>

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
        windows::forget_gathered_alerts();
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
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(alert("t", "b")->ok());
    EXPECT_EQ(at("alert-1"), std::make_pair(710 + 34, 415 + 34));
    EXPECT_EQ(at("alert-3"), std::make_pair(710 + 102, 415 + 102));
    // The cycle comes back to the centre at its seventh step.
    EXPECT_EQ(windows::alert_position({PRIMARY}, {0, 0, 500, 250}, 5), std::make_pair(710 + 170, 415 + 170));
    EXPECT_EQ(windows::alert_position({PRIMARY}, {0, 0, 500, 250}, 6), std::make_pair(710, 415));

    // Closed ones stop counting; numbers are never reused.
    sh.destroy_window("alert-0");
    sh.destroy_window("alert-1");
    sh.pump();
    ASSERT_TRUE(alert("t", "b")->ok());
    EXPECT_FALSE(sh.has_window("alert-0"));
    EXPECT_EQ(at("alert-4"), std::make_pair(710 + 68, 415 + 68));
}

std::vector<std::string> alert_labels(const shell::FakeShell& sh) {
    std::vector<std::string> out;
    for (const auto& label : sh.window_labels())
        if (label.rfind("alert-", 0) == 0) out.push_back(label);
    return out;
}

TEST_F(Alerts, AKindGivenReachesTheCardsAddressAndHeadsTheGatheredCard) {
    struct Row {
        const char* label;
        json args;
        const char* url;
    };
    const Row rows[] = {
        {"the timer's", {{"title", "Minuteur terminé"}, {"body", "5 min"}, {"kind", "minuteur"}},
         "index.html?view=alert&title=Minuteur%20termin%C3%A9&body=5%20min&kind=minuteur"},
        {"no kind: a reminder", {{"title", "t"}, {"body", "b"}}, "index.html?view=alert&title=t&body=b"},
        {"a null kind: none", {{"title", "t"}, {"body", "b"}, {"kind", nullptr}}, "index.html?view=alert&title=t&body=b"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const auto before = alert_labels(sh).size();
        const auto c = sh.call("main", "show_alert", row.args);
        ASSERT_TRUE(sh.pump_until([&] { return c->answered(); }));
        ASSERT_TRUE(c->ok()) << c->error();
        const auto labels = alert_labels(sh);
        ASSERT_EQ(labels.size(), before + 1);
        EXPECT_EQ(sh.window(labels.back())->config.url, row.url);
    }
    const auto bad = sh.call("main", "show_alert", {{"title", "t"}, {"body", "b"}, {"kind", 3}});
    ASSERT_TRUE(sh.pump_until([&] { return bad->answered(); }));
    EXPECT_FALSE(bad->ok());
    // The gathered card is headed as the first alert it holds.
    const auto card = windows::gathered_alert_config(9, {{"Séance terminée", "3 séries", "minuteur"}, {"r", "b"}}, 2);
    EXPECT_EQ(card.url.rfind("index.html?view=alert&title=S%C3%A9ance%20termin%C3%A9e&body=3%20s%C3%A9ries&kind=minuteur&more=1&list=", 0), 0u)
        << card.url;
}

TEST_F(Alerts, NoMoreThanFiveStandTheLastGatheringAllThatFollowUntilClosed) {
    for (int i = 0; i < 60; ++i) {
        const auto c = alert("t" + std::to_string(i), "b" + std::to_string(i));
        ASSERT_TRUE(c->ok()) << c->error();
        ASSERT_LE(alert_labels(sh).size(), windows::ALERT_WINDOW_LIMIT) << "after alert " << i;
    }
    const auto labels = alert_labels(sh);
    ASSERT_EQ(labels.size(), 5u);
    for (const char* own : {"alert-0", "alert-1", "alert-2", "alert-3"}) EXPECT_TRUE(sh.has_window(own)) << own;
    // The fifth window gathers the fifth alert and the 55 after it; the first
    // 50 of them are kept whole, the others only counted.
    const std::string card = labels.back();
    const auto w = sh.window(card);
    ASSERT_TRUE(w.has_value());
    const std::string& url = w->config.url;
    EXPECT_EQ(url.rfind("index.html?view=alert&title=t4&body=b4&more=55&list=", 0), 0u) << url;
    const std::string list = url.substr(url.find("&list=") + 6);
    EXPECT_NE(list.find("%5B%22t5%22%2C%22b5%22%5D"), std::string::npos);
    EXPECT_NE(list.find("%22t53%22"), std::string::npos);
    EXPECT_EQ(list.find("%22t54%22"), std::string::npos);
    EXPECT_TRUE(w->visible);
    EXPECT_TRUE(w->always_on_top);
    EXPECT_EQ(at(card), std::make_pair(710 + 136, 415 + 136));

    // An own window closed while the card stands: the next one still joins the card.
    sh.destroy_window("alert-0");
    sh.pump();
    ASSERT_TRUE(alert("t60", "b60")->ok());
    const auto joined = alert_labels(sh);
    ASSERT_EQ(joined.size(), 4u);
    EXPECT_NE(sh.window(joined.back())->config.url.find("&more=56&"), std::string::npos);

    // The card closed by the user: what it held was seen; the next alert has its own window.
    sh.destroy_window(joined.back());
    sh.pump();
    ASSERT_TRUE(alert("seul", "b")->ok());
    const auto after = alert_labels(sh);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(sh.window(after.back())->config.url, "index.html?view=alert&title=seul&body=b");
}

TEST_F(Alerts, ABurstRebuildsTheGatheredCardOnceNotOncePerAlert) {
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(alert("t", "b")->ok());
    const std::uint32_t before = windows::ALERT_COUNTER.load();
    // Twenty calls at once. The task pool has at least two workers, so the
    // main loop's first turn gathers at least two alerts.
    std::vector<shell::FakeCallPtr> calls;
    for (int i = 0; i < 20; ++i) calls.push_back(sh.call("main", "show_alert", {{"title", "x"}, {"body", "y"}}));
    ASSERT_TRUE(sh.wait_queued(2));
    const auto all_answered = [&] {
        return std::all_of(calls.begin(), calls.end(), [](const auto& c) { return c->answered(); });
    };
    // Turn by turn, as the main loop runs them: the alerts a turn gathers wait
    // for one rebuild in a later turn, so no turn rebuilds the card twice,
    // however the calls spread over the turns.
    for (int turn = 0; !all_answered() || sh.queued() > 0; ++turn) {
        ASSERT_TRUE(sh.queued() > 0 || sh.wait_queued(1)) << "turn " << turn;
        const std::uint32_t at_start = windows::ALERT_COUNTER.load();
        sh.pump_turn();
        ASSERT_LE(windows::ALERT_COUNTER.load() - at_start, 1u) << "turn " << turn;
    }
    // The first turn's alerts shared one rebuild: fewer rebuilds than alerts.
    EXPECT_LT(windows::ALERT_COUNTER.load() - before, 20u);
    const auto labels = alert_labels(sh);
    ASSERT_EQ(labels.size(), 5u);
    EXPECT_NE(sh.window(labels.back())->config.url.find("&more=19&"), std::string::npos);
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

TEST_F(Alerts, CloseAlertClosesTheNewestOpenOneAndSaysWhenNoneIs) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(alert("t", "b")->ok());
    sh.destroy_window("alert-2");  // closed by the user
    auto close = [&] {
        auto c = sh.call("main", "close_alert", json::object());
        EXPECT_TRUE(sh.pump_until([&] { return c->answered(); }));
        return c->ok() ? c->value() : json(c->error());
    };
    EXPECT_EQ(close(), json(true));
    EXPECT_FALSE(sh.has_window("alert-1"));
    EXPECT_TRUE(sh.has_window("alert-0"));
    EXPECT_EQ(close(), json(true));
    EXPECT_EQ(close(), json(false));
}
