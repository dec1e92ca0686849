// The shell's own operations asked by pages (permission set, dispatch, answers
// exactly once), the routing of page messages, and the GTK-free pieces of the shell: accelerator notation,
// the file-serving scope, MIME types and the session start entry.
#include "app_config.h"
#include "platform/fake/fake_shell.h"
#include "platform/shell/shell_ops.h"
#include "platform/shell/accelerators.h"
#include "platform/shell/dir_scope.h"
#include "platform/shell/mime_types.h"
#include "platform/shell/autostart_entry.h"
#include "recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace shell;

namespace {

using shell_tests::Recorder;

// Operations go through dispatch_op as a page's would, against a fake shell whose state and
// records the tests read back. gtest builds a new fixture object for each test, so windows,
// scripted answers and records do not carry over from one to the next.
class ShellOps : public ::testing::Test {
protected:
    void SetUp() override {
        cfg = build_app_context();
        // Four of these windows hold the permission set; "ztint-0" and "identify-1" do not and
        // serve for the refusals. Titles are derived from the labels ("Titre main") and the size
        // is 400 x 300, values that later tests expect back.
        for (const char* label : {"main", "nusk-0", "settings", "alert-3", "ztint-0", "identify-1"}) {
            WindowConfig w;
            w.label = label;
            w.title = std::string("Titre ") + label;
            w.width = 400;
            w.height = 300;
            ASSERT_FALSE(sh.create_window(w));
        }
        sh.pump();
    }

    // Runs one operation from `window` and lets queued main-thread work finish.
    std::shared_ptr<Recorder> op(const std::string& window, const std::string& area, const std::string& name,
                                 json args = json::object()) {
        // The queue has been pumped when this returns, so answers that come from the loop are
        // already recorded. A test that must look between the request and its answer calls
        // dispatch_op itself, as the confirm box does.
        auto rec = std::make_shared<Recorder>();
        dispatch_op(sh, cfg, OpRequest{window, area, name, std::move(args), rec});
        sh.pump();
        return rec;
    }

    FakeShell sh;
    AppConfig cfg;
};

// ---------------------------------------------------------------- permissions

TEST_F(ShellOps, WindowsWithoutTheSetAreRefusedEveryOperation) {
    // Allowed cases must succeed without arguments, so is_visible serves for them. A refusal names
    // the area and operation, as in "opération non autorisée : window.show", and an area that does
    // not exist gets the same text as a known operation outside the set.
    struct Case {
        const char* window;
        const char* area;
        const char* op;
        bool allowed;
    } cases[] = {
        {"main", "window", "is_visible", true},
        {"nusk-0", "window", "is_visible", true},
        {"settings", "window", "is_visible", true},
        {"alert-3", "window", "is_visible", true},
        {"ztint-0", "window", "is_visible", false},
        {"identify-1", "window", "is_visible", false},
        {"ztint-0", "event", "listen", false},
        {"identify-1", "event", "emit", false},
        {"ztint-0", "notification", "is_permission_granted", false},
        // Outside the set for everybody: showing, focusing, placing, sizing,
        // global shortcuts and ending the process.
        {"main", "window", "show", false},
        {"main", "window", "set_focus", false},
        {"main", "window", "set_size", false},
        {"main", "window", "set_position", false},
        {"main", "window", "set_always_on_top", false},
        {"main", "global_shortcut", "register", false},
        {"main", "process", "exit", false},
        {"main", "nothing", "at_all", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.area + "." + c.op);
        auto r = op(c.window, c.area, c.op);
        ASSERT_EQ(r->count(), 1u);
        if (c.allowed) {
            EXPECT_TRUE(r->first().ok) << r->first().error;
        } else {
            EXPECT_FALSE(r->first().ok);
            EXPECT_EQ(r->first().error, std::string("opération non autorisée : ") + c.area + "." + c.op);
        }
    }
}

TEST_F(ShellOps, EveryOperationOfTheSetIsAnsweredExactlyOnce) {
    // Dialogs are cancelled (nothing scripted); destructive operations are
    // aimed at a window of their own so the rest still finds "main".
    WindowConfig victim;
    // An extra window for close, destroy and hide to act on. Once one of them has removed it, the
    // others may fail, which the loop accepts as long as they answer once with a text.
    victim.label = "nusk-9";
    ASSERT_FALSE(sh.create_window(victim));
    std::size_t total = 0;
    for (const auto& [area, ops] : cfg.permissions.areas) {
        for (const auto& name : ops) {
            SCOPED_TRACE(area + "." + name);
            // Operations are sent without arguments, so many may fail for a missing one. What is
            // checked is that there is one answer, that a failure has a text, and that the text is
            // not the permission refusal. A new operation that removes its window belongs in this
            // condition, or later ones would lose "main".
            const bool destructive = area == "window" && (name == "close" || name == "destroy" || name == "hide");
            auto r = op(destructive ? "nusk-9" : "main", area, name);
            EXPECT_EQ(r->count(), 1u);
            if (!r->first().ok) {
                // Failures are French sentences, never the refusal of the set.
                EXPECT_EQ(r->first().error.find("opération non autorisée"), std::string::npos);
                EXPECT_FALSE(r->first().error.empty());
            }
            ++total;
        }
    }
    // The running total must equal what operation_count reports, so the count and the lists just
    // walked cannot drift apart.
    EXPECT_EQ(total, cfg.permissions.operation_count());
}

TEST_F(ShellOps, OperationsWithoutMeaningHereSayItInsteadOfPretending) {
    // The first element spells out std::pair so the element type can be deduced; the others may
    // then be plain braces. These operations get a text of their own, distinct from the refusal
    // for a right that is not granted.
    for (auto [area, name] : {std::pair{"tray", "new"}, {"menu", "append"}, {"image", "from_path"},
                              {"window", "activity_name"}, {"updater", "check"}, {"notification", "list_channels"}}) {
        auto r = op("main", area, name);
        ASSERT_EQ(r->count(), 1u);
        EXPECT_EQ(r->first().error, std::string("opération non disponible ici : ") + area + "." + name);
    }
}

// ---------------------------------------------------------------- page messages

// Every message a page's shim can send, routed as the real shell routes it:
// refused from anything but an app page, "message invalide" when malformed,
// otherwise to the command handler, the shell operations or the marks.
TEST_F(ShellOps, PageMessagesAreRoutedOrRefusedLikeTheRealShell) {
    // page_message takes no configuration, unlike dispatch_op, so the shell receives it here. A
    // false result means that building succeeded.
    ASSERT_FALSE(sh.build(cfg));
    std::vector<std::pair<std::string, json>> commands;
    // Returning false says the command is unknown, and the shell then answers "Command Load_Data
    // not found" itself. Returning true means the handler has taken charge of the answer. The
    // arguments are recorded before the reply so the test can see what reached the handler.
    sh.set_command_handler([&](Shell&, CommandRequest&& r) {
        if (r.name != "echo") return false;
        commands.push_back({r.window, r.args});
        r.responder->respond(CommandResult::success(r.args));
        return true;
    });
    // The keys are in the order b, a on purpose: a parser or copy that sorted them would give a
    // different dump further down.
    const std::string invoke_echo = R"({"kind":"invoke","name":"echo","args":{"b":1,"a":2}})";
    // Nested deep enough to overflow the stack when parsed or copied.
    const std::string deep = R"({"kind":"invoke","name":"echo","args":{"x":)" + std::string(50000, '[') +
                             std::string(50000, ']') + "}}";
    // The message object plus 511 arrays makes 512 levels, the deepest nesting expected to be
    // routed. It is sent on its own after the table, where it must be answered with success.
    const std::string at_bound = R"({"kind":"invoke","name":"echo","args":)" + std::string(511, '[') +
                                 std::string(511, ']') + "}";
    // Both text and error are optional: a missing text stands for a message that carries none, and
    // a missing error means success with `value`. The value defaults to null, which is what a mark
    // is answered with.
    struct Case {
        const char* what;
        bool from_app_page;
        std::optional<std::string> text;
        std::optional<std::string> error;   // none: answered with `value`
        json value = nullptr;
    } cases[] = {
        {"another origin or frame", false, invoke_echo, "accès refusé"},
        {"no text", true, std::nullopt, "message invalide"},
        {"not JSON", true, "{kind: invoke", "message invalide"},
        {"nested 50 000 deep", true, deep, "message invalide"},
        {"nested one past the bound", true, "[" + at_bound + "]", "message invalide"},
        {"not an object", true, R"(["invoke"])", "message invalide"},
        {"no kind", true, R"({"name":"echo"})", "message invalide"},
        {"kind not a text", true, R"({"kind":1})", "message invalide"},
        {"unknown kind", true, R"({"kind":"teleport"})", "message invalide"},
        {"invoke without a name", true, R"({"kind":"invoke","args":{}})", "message invalide"},
        {"invoke with a numeric name", true, R"({"kind":"invoke","name":7})", "message invalide"},
        {"op without its op", true, R"({"kind":"op","area":"window"})", "message invalide"},
        {"op with a numeric area", true, R"({"kind":"op","area":1,"op":"title"})", "message invalide"},
        {"unknown command", true, R"({"kind":"invoke","name":"Load_Data"})", "Command Load_Data not found"},
        {"operation outside the set", true, R"({"kind":"op","area":"window","op":"show"})",
         "opération non autorisée : window.show"},
        {"command, args in their order", true, invoke_echo, std::nullopt, json::parse(R"({"b":1,"a":2})")},
        {"command, null args", true, R"({"kind":"invoke","name":"echo","args":null})", std::nullopt, json::object()},
        {"operation", true, R"({"kind":"op","area":"window","op":"title"})", std::nullopt, "Titre main"},
        {"mark", true, R"({"kind":"mark","what":"first-paint"})", std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto call = sh.page_message("main", c.text, c.from_app_page);
        sh.pump();
        // The answer must be delivered exactly once whether the message was refused, handed to the
        // command handler or run as an operation; the assertion stops before an absent answer is
        // read.
        ASSERT_EQ(call->deliveries.load(), 1);
        if (c.error) {
            EXPECT_FALSE(call->ok());
            EXPECT_EQ(call->error(), *c.error);
        } else {
            EXPECT_TRUE(call->ok()) << call->error();
            EXPECT_EQ(call->value().dump(), c.value.dump());   // dump: key order counts
        }
    }
    // Only the two well-formed echo calls from an app page reached the handler.
    ASSERT_EQ(commands.size(), 2u);
    // At the bound itself, a message is still routed.
    auto bounded = sh.page_message("main", at_bound, true);
    sh.pump();
    EXPECT_TRUE(bounded->ok()) << bounded->error();
    EXPECT_EQ(commands[0].first, "main");
    // The second recorded call is the one sent with "args": null, which reaches the handler as an
    // empty object, so a handler does not have to deal with null there. The message at the bound
    // came later and is a third entry.
    EXPECT_EQ(commands[1].second, json::object());
    EXPECT_EQ(sh.marks(), std::vector<std::string>{"first-paint"});
}

// ---------------------------------------------------------------- window

TEST_F(ShellOps, WindowStateAndGeometryComeFromTheShell) {
    auto size = op("main", "window", "inner_size");
    ASSERT_TRUE(size->first().ok);
    EXPECT_EQ(size->first().value, (json{{"width", 400}, {"height", 300}}));
    // The position is read from the shell instead of being written out, because the window was
    // created without one and the fake picks it.
    auto inner = sh.inner_rect("main");
    ASSERT_TRUE(inner);
    EXPECT_EQ(op("main", "window", "inner_position")->first().value, (json{{"x", inner->x}, {"y", inner->y}}));
    EXPECT_EQ(op("main", "window", "title")->first().value, "Titre main");
    // Another window by its label.
    EXPECT_EQ(op("main", "window", "title", {{"label", "settings"}})->first().value, "Titre settings");
    EXPECT_EQ(op("main", "window", "title", {{"label", "nope"}})->first().error, "fenêtre inconnue : nope");

    EXPECT_EQ(op("main", "window", "is_visible")->first().value, true);
    // After hiding, the window is checked both in the shell itself and through the operation, so
    // an operation that merely answered success without hiding anything would be caught.
    ASSERT_TRUE(op("main", "window", "hide")->first().ok);
    EXPECT_FALSE(sh.is_visible("main"));
    EXPECT_EQ(op("main", "window", "is_visible")->first().value, false);

    EXPECT_EQ(op("main", "window", "scale_factor")->first().value, 1.0);
    // Arrays compare element by element, so the labels must come in the shell's own order as well
    // as being complete.
    auto all = op("main", "window", "get_all_windows")->first().value;
    EXPECT_EQ(all, json(sh.window_labels()));
    // The calling page's own label, whatever label the arguments name.
    EXPECT_EQ(op("nusk-0", "window", "label")->first().value, "nusk-0");
    EXPECT_EQ(op("nusk-0", "window", "label", {{"label", "main"}})->first().value, "nusk-0");
}

TEST_F(ShellOps, MonitorsAreReportedInPhysicalPixels) {
    Monitor a, b;
    a.name = "A";
    a.rect = {0, 0, 1920, 1080};
    a.work_area = {0, 0, 1920, 1040};
    a.primary = false;
    b.name = "B";
    b.rect = {1920, 0, 2560, 1440};
    b.work_area = {1920, 0, 2560, 1400};
    // The scale of 1.5 makes a wrong conversion visible: in logical pixels the width would be 2560
    // / 1.5, about 1707, while the answer must still say 2560 and report the scale beside it.
    b.scale = 1.5;
    b.primary = true;
    sh.set_monitors({a, b});
    auto list = op("main", "window", "available_monitors")->first().value;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1], (json{{"name", "B"},
                             {"primary", true},
                             {"scaleFactor", 1.5},
                             {"position", {{"x", 1920}, {"y", 0}}},
                             {"size", {{"width", 2560}, {"height", 1440}}},
                             {"workArea", {{"position", {{"x", 1920}, {"y", 0}}}, {"size", {{"width", 2560}, {"height", 1400}}}}}}));
    // The primary monitor is the second in the list, so taking the first one would be caught here.
    EXPECT_EQ(op("main", "window", "primary_monitor")->first().value["name"], "B");
    EXPECT_EQ(op("main", "window", "monitor_from_point", {{"x", 2000}, {"y", 10}})->first().value["name"], "B");
    // The last pixel of A: its 1920 x 1080 run from 0 to 1919 and 0 to 1079. B begins at x = 1920,
    // so an edge counted one too far would make the two overlap. A point left of both, x = -5,
    // answers null rather than the nearest monitor.
    EXPECT_EQ(op("main", "window", "monitor_from_point", {{"x", 1919}, {"y", 1079}})->first().value["name"], "A");
    EXPECT_TRUE(op("main", "window", "monitor_from_point", {{"x", -5}, {"y", 10}})->first().value.is_null());
}

TEST_F(ShellOps, DestroyAndCloseReachTheShell) {
    ASSERT_TRUE(op("main", "window", "destroy", {{"label", "alert-3"}})->first().ok);
    EXPECT_FALSE(sh.has_window("alert-3"));
    // Close asks the window-event handler, which may keep the window.
    sh.set_window_event_handler([](Shell&, const std::string& label, WindowEvent ev, bool& prevent) {
        // Setting `prevent` keeps the window. The close operation answers success in both cases,
        // since it only asks; whether the window is gone has to be read from the shell, where
        // "settings" remains and "nusk-0" does not.
        if (ev == WindowEvent::CloseRequested && label == "settings") prevent = true;
    });
    ASSERT_TRUE(op("settings", "window", "close")->first().ok);
    sh.pump();
    EXPECT_TRUE(sh.has_window("settings"));
    ASSERT_TRUE(op("nusk-0", "window", "close")->first().ok);
    sh.pump();
    EXPECT_FALSE(sh.has_window("nusk-0"));
}

// ---------------------------------------------------------------- dialogs

TEST_F(ShellOps, NoticeIsAnsweredAtOnceAndConfirmOnlyWhenClosed) {
    // Without `buttons` the message is a plain notice: there is nothing to choose, so the answer
    // is null and does not depend on the box being closed.
    auto notice = op("main", "dialog", "message", {{"message", "Ce groupe existe déjà."}});
    ASSERT_EQ(notice->count(), 1u);
    EXPECT_TRUE(notice->first().ok);
    EXPECT_TRUE(notice->first().value.is_null());

    for (bool answer : {true, false}) {
        sh.script_confirm(answer);
        auto rec = std::make_shared<Recorder>();
        // Dispatched directly because op() pumps before returning, which would close the box and
        // hide the moment when it is open and unanswered.
        dispatch_op(sh, cfg, OpRequest{"main", "dialog", "message", {{"message", "Supprimer ?"}, {"buttons", "okcancel"}}, rec});
        // The box is open: no answer yet.
        EXPECT_EQ(rec->count(), 0u);
        sh.pump();
        ASSERT_EQ(rec->count(), 1u);
        EXPECT_EQ(rec->first().value, answer);
    }
    auto msgs = sh.messages();
    // One notice and two confirms, in the order asked. The two refused requests below come after
    // this copy was taken and are judged by their answers alone.
    ASSERT_EQ(msgs.size(), 3u);
    EXPECT_EQ(msgs[0].kind, "message");
    EXPECT_EQ(msgs[0].text, "Ce groupe existe déjà.");
    EXPECT_EQ(msgs[1].kind, "confirm");
    EXPECT_EQ(msgs[1].window, "main");

    auto bad = op("main", "dialog", "message", {{"message", "x"}, {"buttons", "yesno"}});
    EXPECT_FALSE(bad->first().ok);
    auto missing = op("main", "dialog", "message");
    EXPECT_EQ(missing->first().error, "argument invalide pour dialog.message : `message` doit être un texte");
}

TEST_F(ShellOps, FileDialogsAnswerPathsOrNull) {
    // The fake answers the next dialog with what was scripted. With `multiple` the page gets a
    // list of paths; without it, further down, a single path comes back as a plain text.
    sh.script_open_dialog(std::vector<std::string>{"/a/one.json", "/a/two.json"});
    auto many = op("main", "dialog", "open",
                   {{"multiple", true}, {"filters", {{{"name", "JSON"}, {"extensions", {".json", "JSON5"}}}}}});
    EXPECT_EQ(many->first().value, (json{"/a/one.json", "/a/two.json"}));
    ASSERT_EQ(sh.open_dialogs_shown().size(), 1u);
    const auto shown = sh.open_dialogs_shown()[0];
    EXPECT_TRUE(shown.multiple);
    ASSERT_EQ(shown.filters.size(), 1u);
    // A leading dot is removed, so ".json" becomes "json", while the case is kept: "JSON5" stays
    // as written.
    EXPECT_EQ(shown.filters[0].extensions, (std::vector<std::string>{"json", "JSON5"}));

    sh.script_open_dialog(std::vector<std::string>{"/a/one.json"});
    EXPECT_EQ(op("main", "dialog", "open")->first().value, "/a/one.json");
    // nullopt scripts a cancelled dialog. As with a dismissed menu, the page gets a successful
    // null, not an error.
    sh.script_open_dialog(std::nullopt);
    EXPECT_TRUE(op("main", "dialog", "open")->first().value.is_null());

    sh.script_save_dialog(std::string("/home/u/nusk-sauvegarde.json"));
    auto saved = op("main", "dialog", "save", {{"defaultPath", "nusk-sauvegarde.json"}});
    EXPECT_EQ(saved->first().value, "/home/u/nusk-sauvegarde.json");
    EXPECT_EQ(sh.save_dialogs_shown().back().default_path, "nusk-sauvegarde.json");
    sh.script_save_dialog(std::nullopt);
    EXPECT_TRUE(op("main", "dialog", "save")->first().value.is_null());

    // Arguments of the wrong type are refused rather than ignored: `filters` must be a list and
    // `multiple` a flag, so the text "yes" does not pass for true.
    EXPECT_FALSE(op("main", "dialog", "open", {{"filters", "json"}})->first().ok);
    EXPECT_FALSE(op("main", "dialog", "open", {{"multiple", "yes"}})->first().ok);
}

// ---------------------------------------------------------------- events, opener, others

TEST_F(ShellOps, EventsGoToTheShellWithTheirPayload) {
    json payload = {{"from", "main:"}, {"data", {{"z", 1}, {"a", 2}}}};
    ASSERT_TRUE(op("main", "event", "emit", {{"event", "toggle-desktop"}, {"payload", payload}})->first().ok);
    // An ordinary event is recorded once with an empty target, which stands for every window,
    // where emit_to records the label it was given. A target that is not open is an error and not
    // a silent loss.
    auto sent = sh.emitted("toggle-desktop");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload.dump(), payload.dump());   // key order kept
    EXPECT_TRUE(sent[0].target.empty());

    ASSERT_TRUE(op("main", "event", "emit_to", {{"target", "nusk-0"}, {"event", "hello"}})->first().ok);
    EXPECT_EQ(sh.emitted("hello").at(0).target, "nusk-0");
    EXPECT_EQ(op("main", "event", "emit_to", {{"target", "ghost"}, {"event", "hello"}})->first().error,
              "fenêtre inconnue : ghost");

    // Event names are restricted: an empty one, or one with a space, a quote or angle brackets, is
    // refused before anything is emitted.
    for (const char* bad : {"", "a b", "x\"y", "<script>"})
        EXPECT_FALSE(op("main", "event", "emit", {{"event", bad}})->first().ok) << bad;
    EXPECT_TRUE(op("main", "event", "listen", {{"event", "toggle-desktop"}})->first().ok);
    EXPECT_FALSE(op("main", "event", "listen", {{"event", 3}})->first().ok);
}

// The document goes to every window but its sender, which would only drop it;
// with no other window nothing is sent at all.
TEST_F(ShellOps, TheDocumentGoesToTheOtherWindowsOnly) {
    json payload = {{"from", "main:"}, {"data", {{"z", 1}, {"a", 2}}}};
    ASSERT_TRUE(op("settings", "event", "emit", {{"event", "nusk-sync"}, {"payload", payload}})->first().ok);
    std::vector<std::string> targets;
    // Unlike other events, this one is recorded once per receiving window, each with its own
    // target and the whole payload. "settings" sent it and is missing from the targets; windows
    // without the permission set still receive it.
    for (const auto& e : sh.emitted("nusk-sync")) {
        EXPECT_EQ(e.payload.dump(), payload.dump());   // key order kept
        targets.push_back(e.target);
    }
    // Sorted because the order of delivery is not part of what is promised, just the set of
    // windows.
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (std::vector<std::string>{"alert-3", "identify-1", "main", "nusk-0", "ztint-0"}));

    // A second shell holding the sender and nothing else. op() works on the fixture's shell, so
    // the request is dispatched by hand. The page is still answered with success although nothing
    // was emitted under any name.
    FakeShell alone;
    WindowConfig w;
    w.label = "main";
    ASSERT_FALSE(alone.create_window(w));
    alone.pump();
    auto rec = std::make_shared<Recorder>();
    dispatch_op(alone, cfg, OpRequest{"main", "event", "emit", {{"event", "nusk-sync"}, {"payload", payload}}, rec});
    alone.pump();
    EXPECT_TRUE(rec->first().ok);
    EXPECT_TRUE(alone.emitted().empty());
}

TEST_F(ShellOps, TheOpenerTakesOnlyTheConfiguredSchemes) {
    struct Case {
        const char* url;
        bool opened;
    } cases[] = {
        {"https://example.org/a?b=1&c=2", true},
        {"http://example.org", true},
        {"mailto:someone@example.org", true},
        {"tel:+33123456789", true},
        {"ftp://example.org/file", false},
        {"file:///etc/passwd", false},
        {"/etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https://example.org/\nrm -rf", false},
        {" https://example.org", false},
    };
    // Counts the accepted addresses so far. Comparing it with the shell's record after each case
    // proves that a refused address was not opened as well as answered with an error.
    std::size_t expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto r = op("main", "opener", "open_url", {{"url", c.url}});
        ASSERT_EQ(r->count(), 1u);
        EXPECT_EQ(r->first().ok, c.opened) << r->first().error;
        if (c.opened) {
            ++expected;
            EXPECT_EQ(sh.opened_urls().back(), c.url);
        } else {
            EXPECT_EQ(r->first().error, std::string("adresse non autorisée : ") + c.url);
        }
        EXPECT_EQ(sh.opened_urls().size(), expected);
    }
    // Once an address is accepted, a failure to open it is the shell's own, and its text reaches
    // the page unchanged.
    sh.fail_open_url("aucun programme");
    EXPECT_EQ(op("main", "opener", "open_url", {{"url", "https://x.org"}})->first().error, "aucun programme");
}

TEST_F(ShellOps, NotificationsAppAndAutostart) {
    EXPECT_EQ(op("alert-3", "notification", "is_permission_granted")->first().value, true);
    EXPECT_EQ(op("main", "notification", "request_permission")->first().value, "granted");
    // Without a notification server the permission is refused, whichever way it is asked.
    sh.set_notification_server(false);
    EXPECT_EQ(op("main", "notification", "is_permission_granted")->first().value, false);
    for (const char* ask : {"request_permission", "permission_state", "check_permissions"})
        EXPECT_EQ(op("main", "notification", ask)->first().value, "denied") << ask;
    sh.set_notification_server(true);
    ASSERT_TRUE(op("main", "notification", "notify", {{"title", "Rappel"}, {"body", "Réunion"}})->first().ok);
    ASSERT_EQ(sh.notifications().size(), 1u);
    EXPECT_EQ(sh.notifications()[0].title, "Rappel");
    EXPECT_EQ(sh.notifications()[0].body, "Réunion");
    // A notification without a title is refused; the body may be left out, as the scripted
    // failures below do.
    EXPECT_FALSE(op("main", "notification", "notify")->first().ok);
    // A notification the server refuses is answered as a failure, with its text.
    sh.fail_notifications("notification non affichée : refusée");
    for (const char* name : {"notify", "show"}) {
        // first() returns a copy, so the result stays valid after the recorder, which nothing else
        // holds here, is gone.
        const auto refused = op("main", "notification", name, {{"title", "Rappel"}})->first();
        EXPECT_FALSE(refused.ok) << name;
        EXPECT_EQ(refused.error, "notification non affichée : refusée") << name;
    }
    // Still the single notification from before: the two refused by the server are not counted as
    // shown.
    EXPECT_EQ(sh.notifications().size(), 1u);
    sh.fail_notifications(std::nullopt);

    EXPECT_EQ(op("main", "app", "name")->first().value, "Ombrelune");
    // The version is written out, so raising it in the configuration means changing this line as
    // well.
    EXPECT_EQ(op("main", "app", "version")->first().value, "0.5.9");
    EXPECT_EQ(op("main", "app", "identifier")->first().value, "fr.ostrel-qen.ombrelune");

    EXPECT_EQ(op("main", "autostart", "is_enabled")->first().value, false);
    ASSERT_TRUE(op("main", "autostart", "enable")->first().ok);
    EXPECT_EQ(op("main", "autostart", "is_enabled")->first().value, true);
    ASSERT_TRUE(op("main", "autostart", "disable")->first().ok);
    EXPECT_EQ(op("main", "autostart", "is_enabled")->first().value, false);
    // The system's own text for a failed write is passed on as it is, untranslated, so the page
    // can show the real reason.
    sh.fail_autostart("Permission denied (os error 13)");
    EXPECT_EQ(op("main", "autostart", "enable")->first().error, "Permission denied (os error 13)");
}

TEST_F(ShellOps, RestartAnswersThenRestarts) {
    // The page must get its one successful answer even though the process is about to be replaced;
    // without it the caller would be left waiting.
    auto r = op("settings", "process", "restart");
    ASSERT_EQ(r->count(), 1u);
    EXPECT_TRUE(r->first().ok);
    EXPECT_TRUE(sh.restarted());
}

// ---------------------------------------------------------------- accelerators

TEST(Accelerators, ParseIntoOneCanonicalFormAndTheGtkNotation) {
    // `canonical` is the form that makes two spellings comparable: modifiers take a fixed order
    // and full names, so "shift+CTRL+space" becomes "Control+Shift+Space". The GTK form uses its
    // own key names, with letters in lower case: "Ctrl+Alt+KeyD" gives "<Control><Alt>d". In
    // "Ctrl++" the last sign is the key itself, Plus.
    struct Case {
        const char* text;
        const char* canonical;
        const char* gtk;
    } cases[] = {
        {"Ctrl+Shift+Space", "Control+Shift+Space", "<Control><Shift>space"},
        {"Control+Shift+Space", "Control+Shift+Space", "<Control><Shift>space"},
        {"shift+CTRL+space", "Control+Shift+Space", "<Control><Shift>space"},
        {"Ctrl+Alt+D", "Control+Alt+D", "<Control><Alt>d"},
        {"Ctrl+Alt+KeyD", "Control+Alt+D", "<Control><Alt>d"},
        {"Alt+F5", "Alt+F5", "<Alt>F5"},
        {"Ctrl+7", "Control+7", "<Control>7"},
        {"Ctrl+Digit7", "Control+7", "<Control>7"},
        {"Shift+ArrowUp", "Shift+ArrowUp", "<Shift>Up"},
        {"CommandOrControl+K", "Control+K", "<Control>k"},
        {"Super+Enter", "Super+Enter", "<Super>Return"},
        {"Ctrl+Numpad5", "Control+Numpad5", "<Control>KP_5"},
        {"Ctrl+PageDown", "Control+PageDown", "<Control>Page_Down"},
        {"Alt+Minus", "Alt+Minus", "<Alt>minus"},
        {"Ctrl+F24", "Control+F24", "<Control>F24"},
        {"Ctrl++", "Control+Plus", "<Control>plus"},
        {"Option+MediaPlayPause", "Alt+MediaPlayPause", "<Alt>XF86AudioPlay"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = parse_accelerator(c.text);
        ASSERT_EQ(r.index(), 0u) << std::get<1>(r);
        EXPECT_EQ(std::get<0>(r).canonical(), c.canonical);
        EXPECT_EQ(std::get<0>(r).gtk(), c.gtk);
    }
    // Equality looks at the parsed combination, not at the text it came from, so order, case and
    // alias make no difference, while one modifier fewer does.
    EXPECT_TRUE(std::get<0>(parse_accelerator("Ctrl+Shift+Space")) == std::get<0>(parse_accelerator("shift+control+SPACE")));
    EXPECT_FALSE(std::get<0>(parse_accelerator("Ctrl+Shift+Space")) == std::get<0>(parse_accelerator("Ctrl+Space")));
}

TEST(Accelerators, MalformedCombinationsAreRefusedWithAFrenchText) {
    // Function keys end at F24, accepted in the table above, so F0 and F25 are unknown keys.
    // "Ctrl++Space" has an empty part between the signs and is not read as the Plus key. Two keys
    // and a key placed before a modifier are different mistakes with different texts.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "raccourci vide"},
        {"   ", "raccourci vide"},
        {"Ctrl+Shift", "touche manquante dans « Ctrl+Shift »"},
        {"Ctrl+", "touche manquante dans « Ctrl+ »"},
        {"Ctrl++Space", "touche manquante dans « Ctrl++Space »"},
        {"Ctrl+Foo", "touche inconnue « Foo »"},
        {"Ctrl+F25", "touche inconnue « F25 »"},
        {"Ctrl+F0", "touche inconnue « F0 »"},
        {"A+B", "un raccourci n'a qu'une touche : « A+B »"},
        {"Space+Ctrl", "la touche doit venir en dernier dans « Space+Ctrl »"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = parse_accelerator(c.text);
        ASSERT_EQ(r.index(), 1u);
        EXPECT_EQ(std::get<1>(r), c.error);
    }
}

// ---------------------------------------------------------------- file scope

class Scope : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test programs running at the same time apart. A folder
        // left by an earlier run under the same id is removed first, or creating the links below
        // would fail.
        root = fs::temp_directory_path() / ("ombrelune-scope-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "Photos" / "sub");
        fs::create_directories(root / "Photos2");
        fs::create_directories(root / "[a]*");
        fs::create_directories(root / "[a]b");
        for (auto p : {"Photos/a.jpg", "Photos/sub/b.png", "Photos2/c.jpg", "secret.txt", "[a]*/x.png", "[a]b/y.png"})
            std::ofstream(root / p) << "x";
        // Two links with opposite roles: one lies inside Photos but leads to a file outside, the
        // other lies outside but leads to Photos. They show that the real location decides, not
        // the path as written.
        fs::create_symlink(root / "secret.txt", root / "Photos" / "escape.txt");
        fs::create_directory_symlink(root / "Photos", root / "link-to-photos");
        // The temporary directory may itself be reached through a link. The scope answers real
        // paths, so the root is made real too; otherwise comparisons with p() could fail on such
        // systems. This has to come after the folders exist, since canonical needs an existing
        // path.
        root = fs::canonical(root);
    }
    // remove_all deletes links without following them, so the link to Photos does no harm here.
    void TearDown() override { fs::remove_all(root); }
    std::string p(const std::string& rel) const { return (root / rel).string(); }
    fs::path root;
};

TEST_F(Scope, MatchesWholePathComponentsOfRealLocations) {
    DirScope scope;
    ASSERT_FALSE(scope.allow(p("Photos")));
    // The path is resolved before it is compared: "Photos/./sub/../a.jpg" ends inside and is
    // allowed, "Photos/../secret.txt" ends outside and is not. A relative or empty path is refused
    // outright instead of being taken from the current directory.
    struct Case {
        std::string path;
        bool allowed;
    } cases[] = {
        {p("Photos"), true},
        {p("Photos/a.jpg"), true},
        {p("Photos/sub/b.png"), true},
        {p("Photos/./sub/../a.jpg"), true},
        {p("Photos2/c.jpg"), false},          // a sibling sharing the prefix
        {p("Photos/../secret.txt"), false},
        {p("Photos/escape.txt"), false},      // a link leading outside
        {p("secret.txt"), false},
        {p("link-to-photos/a.jpg"), true},    // another spelling of an allowed place
        {"relative/a.jpg", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(scope.allows(c.path), c.allowed) << c.path;
    // What comes back is the real path under Photos, not the spelling through the link that was
    // asked for.
    EXPECT_EQ(scope.resolve_inside(p("link-to-photos/a.jpg")), p("Photos/a.jpg"));
}

TEST_F(Scope, FoldersAreTakenLiterallyAndNeedNotExist) {
    DirScope scope;
    ASSERT_FALSE(scope.allow(p("[a]*")));
    EXPECT_TRUE(scope.allows(p("[a]*/x.png")));
    EXPECT_FALSE(scope.allows(p("[a]b/y.png")));   // no wildcard meaning

    // Allowing a folder neither needs it nor creates it, and the permission takes effect once it
    // appears, without a second call to allow().
    ASSERT_FALSE(scope.allow(p("later")));          // does not exist yet
    EXPECT_FALSE(fs::exists(root / "later"));
    fs::create_directories(root / "later");
    std::ofstream(root / "later" / "n.png") << "x";
    EXPECT_TRUE(scope.allows(p("later/n.png")));

    // A folder allowed through a link covers the files under their real path.
    DirScope linked;
    ASSERT_FALSE(linked.allow(p("link-to-photos")));
    EXPECT_TRUE(linked.allows(p("Photos/a.jpg")));
    EXPECT_FALSE(linked.allows(p("Photos2/c.jpg")));

    // allow() returns a text when it refuses and nothing when it accepts, which is why the
    // successful calls above are written with ASSERT_FALSE.
    EXPECT_EQ(scope.allow(""), std::optional<std::string>("chemin vide"));
    EXPECT_EQ(scope.allow("photos"), std::optional<std::string>("chemin relatif refusé : photos"));
}

// What opening through the scope answers, for each kind of path the
// file-serving scheme meets.
TEST_F(Scope, OpensOnlyRegularFilesThatReallyLieInside) {
    DirScope scope;
    ASSERT_FALSE(scope.allow(p("Photos")));
    // A pipe that nobody writes to: a plain blocking open for reading would wait here for good and
    // hang the test, so the case checks the way the file is opened as well as the status.
    ASSERT_EQ(::mkfifo(p("Photos/pipe").c_str(), 0600), 0);
    using Status = DirScope::OpenedFile::Status;
    // An absent file inside the scope is Missing, but one outside is Refused, so the answer does
    // not tell whether something outside exists. In the case with a null byte the length is given
    // explicitly, since the string would otherwise end before it; such a path is refused and not
    // shortened to a.jpg.
    struct Case {
        std::string path;
        Status status;
    } cases[] = {
        {p("Photos/a.jpg"), Status::Opened},
        {p("link-to-photos/a.jpg"), Status::Opened},
        {p("Photos/escape.txt"), Status::Refused},     // a link leading outside
        {p("Photos/../secret.txt"), Status::Refused},
        {p("Photos2/c.jpg"), Status::Refused},
        {p("Photos/absent.jpg"), Status::Missing},
        {p("Photos2/absent.jpg"), Status::Refused},
        {p("Photos/sub"), Status::NotRegular},
        {p("Photos/pipe"), Status::NotRegular},        // opened without waiting for a writer
        {p("Photos/a.jpg") + std::string("\0x", 2), Status::Refused},
        {"relative/a.jpg", Status::Refused},
    };
    for (const auto& c : cases) {
        auto opened = scope.open_inside(c.path);
        EXPECT_EQ(opened.status, c.status) << c.path;
        // A descriptor is handed out exactly when the status is Opened, and from then on it
        // belongs to the caller, who has to close it.
        EXPECT_EQ(opened.fd >= 0, c.status == Status::Opened) << c.path;
        if (opened.fd >= 0) {
            // Both cases that open lead to the same file, one of them through the link, so the
            // real path is the same for both. The size of 1 is the single "x" written by SetUp.
            EXPECT_EQ(opened.real_path, p("Photos/a.jpg"));
            EXPECT_EQ(opened.size, 1u);
            ::close(opened.fd);
        }
    }
}

// A folder of the scope swapped for a link to a folder outside, again and
// again while the same file is opened: what is served never comes from outside.
TEST_F(Scope, ASwappedLinkNeverServesAFileOutside) {
    // The file outside bears the same name as the one inside, so "Photos/sub/b.png" leads to
    // either, depending on what `sub` is at that instant. The different contents tell which one
    // was served.
    fs::create_directories(root / "outside");
    std::ofstream(root / "outside" / "b.png") << "OUTSIDE";
    { std::ofstream(root / "Photos" / "sub" / "b.png", std::ios::trunc) << "inside"; }
    DirScope scope;
    ASSERT_FALSE(scope.allow(p("Photos")));
    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        const std::string sub = p("Photos/sub"), kept = p("Photos/sub.kept"), outside = p("outside");
        while (!stop) {
            // One round moves the real folder aside, puts a link to the outside folder in its
            // place, removes the link and moves the folder back. `stop` is read between rounds, so
            // a round once begun runs to its end. If the first rename fails, the round is given up
            // and not counted.
            if (::rename(sub.c_str(), kept.c_str()) != 0) continue;
            ::symlink(outside.c_str(), sub.c_str());
            ::unlink(sub.c_str());
            ::rename(kept.c_str(), sub.c_str());
            ++swaps;
        }
    });
    // No assertion that leaves the test may stand between here and join(): destroying a thread
    // that is still joinable ends the whole program, and the thread uses the local atomics by
    // reference.
    int served = 0, outside_served = 0;
    for (int i = 0; i < 20000; ++i) {
        auto opened = scope.open_inside(p("Photos/sub/b.png"));
        // Other statuses are normal here, as the folder may be absent or a link at that moment.
        // They come without a descriptor, so there is nothing to close.
        if (opened.status != DirScope::OpenedFile::Status::Opened) continue;
        char buf[16] = {};
        // The content is read through the descriptor just received, not by opening the path again,
        // because the path may already lead elsewhere. One byte of the buffer is left unused, and
        // "OUTSIDE" with its 7 bytes fits easily.
        const ssize_t n = ::read(opened.fd, buf, sizeof buf - 1);
        ::close(opened.fd);
        ++served;
        if (n > 0 && std::string(buf, static_cast<std::size_t>(n)) == "OUTSIDE") ++outside_served;
    }
    stop = true;
    swapper.join();
    // These two checks keep the test from passing for nothing: the folder must really have been
    // swapped many times, and some files must really have been served, before a count of zero from
    // outside means anything.
    EXPECT_GT(swaps.load(), 100);
    EXPECT_GT(served, 0);
    EXPECT_EQ(outside_served, 0);
}

// The comparison behind the scope, on plain texts. A folder is inside itself, and what follows the
// prefix must begin a new component, so "/x/Photos2" is out. "/" needs care because it already
// ends in the separator that is otherwise expected after the prefix.
TEST(ScopeInside, ComparesWholeComponents) {
    EXPECT_TRUE(DirScope::inside("/x/Photos", "/x/Photos"));
    EXPECT_TRUE(DirScope::inside("/x/Photos", "/x/Photos/a"));
    EXPECT_FALSE(DirScope::inside("/x/Photos", "/x/Photos2"));
    EXPECT_FALSE(DirScope::inside("/x/Photos", "/x/Photo"));
    EXPECT_TRUE(DirScope::inside("/", "/anything"));
    // "." and doubled slashes vanish, "b/.." cancels out and the closing slash is dropped, leaving
    // "/a/c/d". At the root, ".." has nowhere to go and the result stays "/".
    EXPECT_EQ(lexically_normal_path("/a/./b/../c//d/"), "/a/c/d");
    EXPECT_EQ(lexically_normal_path("/../.."), "/");
}

// ---------------------------------------------------------------- misc

TEST(MimeTypes, ByExtensionWhateverTheCase) {
    // The extension is looked for in the last component alone, so the dot in "/dir.d/file" does
    // not count. No extension and an unknown one both give application/octet-stream.
    struct Case {
        const char* path;
        const char* mime;
    } cases[] = {
        {"/index.html", "text/html"},        {"/app.js", "text/javascript"}, {"/app.css", "text/css"},
        {"/fonts/dm.woff2", "font/woff2"},  {"/icon.svg", "image/svg+xml"}, {"/x/PHOTO.JPG", "image/jpeg"},
        {"/a.webp", "image/webp"},          {"/noext", "application/octet-stream"},
        {"/dir.d/file", "application/octet-stream"}, {"/a.unknown", "application/octet-stream"},
    };
    for (const auto& c : cases) EXPECT_EQ(mime_type_for(c.path), c.mime) << c.path;
}

// Puts one environment variable back as it was when the scope ends, even if an assertion leaves
// the test early. The environment belongs to the whole process, so a changed HOME would otherwise
// reach the tests that run later.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : name_(name) {
        // The value is copied into a string because the pointer from getenv may no longer be good
        // after setenv or unsetenv.
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~EnvGuard() {
        // A variable that was absent is removed again rather than set to an empty text, which
        // programs can tell apart.
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Just the pointer is kept, so the name must outlive the guard; the string literals used here
    // do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Autostart, EntryPathFollowsXdgConfigHome) {
    // Both guards are made before the first setenv, so they save the original values.
    EnvGuard g1("XDG_CONFIG_HOME"), g2("HOME");
    ::setenv("HOME", "/home/u", 1);
    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(autostart_entry_path(), "/cfg/autostart/ombrelune.desktop");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);   // not absolute: ignored
    EXPECT_EQ(autostart_entry_path(), "/home/u/.config/autostart/ombrelune.desktop");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(autostart_entry_path(), "/home/u/.config/autostart/ombrelune.desktop");
}

TEST(Autostart, ExecQuotesTheProgramAndPassesHidden) {
    // Two layers of escaping apply. Inside the quotes a double quote, dollar, backquote or
    // backslash gets a backslash, and then backslashes are doubled for the entry file itself. A
    // quote thus ends up behind two backslashes, and a single backslash becomes four. A percent
    // sign would start a field code and is doubled instead.
    struct Case {
        const char* exe;
        const char* exec_line;
    } cases[] = {
        {"/usr/bin/ombrelune", R"(Exec="/usr/bin/ombrelune" --hidden)"},
        {"/opt/mon app/ombrelune", R"(Exec="/opt/mon app/ombrelune" --hidden)"},
        {"/opt/a\"b$c`d/ombrelune", R"(Exec="/opt/a\\"b\\$c\\`d/ombrelune" --hidden)"},
        {"/opt/back\\slash/ombrelune", R"(Exec="/opt/back\\\\slash/ombrelune" --hidden)"},
        {"/opt/100%/ombrelune", R"(Exec="/opt/100%%/ombrelune" --hidden)"},
    };
    for (const auto& c : cases) {
        std::string text = autostart_entry_text(c.exe, "Ombrelune");
        // The newlines on both sides require a whole line: an Exec line with anything before or
        // after the expected text would not match.
        EXPECT_NE(text.find(std::string("\n") + c.exec_line + "\n"), std::string::npos) << text;
        // rfind with position 0 can match at the very start and nowhere else, so this checks that
        // the text begins with these lines in this order.
        EXPECT_EQ(text.rfind("[Desktop Entry]\nType=Application\nName=Ombrelune\n", 0), 0u) << text;
    }
}

}  // namespace
