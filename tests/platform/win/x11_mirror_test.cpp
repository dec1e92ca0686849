// The X11 session read from the window manager's properties: recorded
// property sets (as xprop shows them) turned into the session's windows and
// foreground, then handed to the Linux backend, where the foreground
// calls, active_app and the desktop peek watcher answer for them.
#include "board/active_app.h"
#include "platform/fake/fake_shell.h"
#include "platform/win/foreground.h"
#include "platform/win/linux/ewmh.h"
#include "platform/win/linux/model/processes.h"
#include "platform/win/linux/fixture/session.h"
#include "platform/win/window_list.h"
#include "windows/desktop.h"
#include "windows/peek.h"

#include <gtest/gtest.h>

namespace {

using win::on_linux::ewmh::Front;

// Writes an X11 session as JSON property sets, turns them into a Snapshot and has read_session
// make a Session of it, with a Context that answers questions about processes. The first tests
// look at that Session directly; the Mirrored ones hand it to mirror_x11_session and ask the win::
// calls, active_app and peek_tick what they see. A change to the recorded properties has no effect
// until a new snapshot is read and mirrored. The backend's session and the peek flags are global,
// so the tests put them back when they end.
constexpr std::uint32_t ROOT = 0x1e1;
constexpr std::uint32_t CHECK = 0x400001;   // openbox's check window
constexpr std::uint32_t XTERM = 0x1400022;
constexpr std::uint32_t EDITOR = 0x1600004;
constexpr std::uint32_t DESKTOP = 0x1a00003;   // a file manager's desktop window
constexpr std::uint32_t OURS = 0x2200003;
// A process number for the tests that stay within read_session; those that go through the backend
// use the number of the running process instead.
constexpr win::DWORD OWN_PID = 777;

// A property written as xprop prints it: [type, value], the value a number
// list, an atom-name list (type ATOM) or a text (8-bit types; "\0" kept).
win::on_linux::ewmh::Properties props(const json& j) {
    win::on_linux::ewmh::Properties out;
    for (const auto& [name, v] : j.items()) {
        win::on_linux::ewmh::Property p;
        p.type = v[0].get<std::string>();
        // The kind of JSON value decides first: a text goes to bytes whatever the type says, then
        // the type ATOM picks the names, and the rest has to be a list of 32-bit numbers. A
        // std::string keeps NULs, which WM_CLASS needs as separators.
        if (v[1].is_string()) p.bytes = v[1].get<std::string>();
        else if (p.type == "ATOM") p.names = v[1].get<std::vector<std::string>>();
        else p.numbers = v[1].get<std::vector<std::uint32_t>>();
        out[name] = p;
    }
    return out;
}

// The ordinary window the state tests start from. Each call builds a new object, so a test may
// erase or replace properties without touching another's.
json xterm_props() {
    // A braced list whose elements are all pairs led by a string becomes a JSON object, other
    // lists become arrays; so the outer level is keyed by property name and each [type, value]
    // stays an array. WM_CLASS has two parts, each ended by a NUL, the instance "xterm" and the
    // class "XTerm": 6 and 6 bytes make the 12 given.
    return {{"_NET_WM_PID", {"CARDINAL", {4321}}},
            {"WM_CLIENT_MACHINE", {"STRING", "poste"}},
            {"WM_CLASS", {"STRING", std::string("xterm\0XTerm\0", 12)}},
            {"_NET_WM_NAME", {"UTF8_STRING", "root@poste: ~/Été"}},
            {"WM_NAME", {"STRING", "root@poste: ~"}},
            {"_NET_WM_STATE", {"ATOM", json::array()}},
            {"_NET_WM_WINDOW_TYPE", {"ATOM", {"_NET_WM_WINDOW_TYPE_NORMAL"}}},
            {"_NET_WM_DESKTOP", {"CARDINAL", {0}}},
            {"_NET_FRAME_EXTENTS", {"CARDINAL", {1, 1, 21, 3}}}};
}

// openbox with an xterm over a mousepad-like editor, a desktop window and one of ours.
struct Recorded {
    // The stacking list runs from bottom to top, so the xterm, last in it, is the uppermost
    // window. The showing flag is 0 and the current workspace is 0, which the xterm's own
    // _NET_WM_DESKTOP matches.
    json root = {{"_NET_SUPPORTING_WM_CHECK", {"WINDOW", {CHECK}}},
                 {"_NET_ACTIVE_WINDOW", {"WINDOW", {XTERM}}},
                 {"_NET_CLIENT_LIST_STACKING", {"WINDOW", {DESKTOP, OURS, EDITOR, XTERM}}},
                 {"_NET_SHOWING_DESKTOP", {"CARDINAL", {0}}},
                 {"_NET_CURRENT_DESKTOP", {"CARDINAL", {0}}}};
    // The check window names itself, just as the root names it; both halves are needed for a
    // window manager to count as running. The editor sets no state, type, workspace or client
    // machine and still has to be read as an ordinary window.
    std::map<std::uint32_t, json> windows = {
        {CHECK, {{"_NET_SUPPORTING_WM_CHECK", {"WINDOW", {CHECK}}}}},
        {XTERM, xterm_props()},
        {EDITOR,
         {{"_NET_WM_PID", {"CARDINAL", {5000}}},
          {"WM_CLASS", {"STRING", std::string("mousepad\0Mousepad\0", 18)}},
          {"WM_NAME", {"STRING", "notes.txt - \xE9" "diteur"}},   // Latin-1, no _NET_WM_NAME
          {"_NET_FRAME_EXTENTS", {"CARDINAL", {0, 0, 0, 0}}}}},
        {DESKTOP,
         {{"_NET_WM_PID", {"CARDINAL", {6000}}},
          {"WM_CLASS", {"STRING", std::string("pcmanfm\0Pcmanfm\0", 17)}},
          {"_NET_WM_WINDOW_TYPE", {"ATOM", {"_NET_WM_WINDOW_TYPE_DESKTOP"}}}}},
        {OURS, {{"_NET_WM_PID", {"CARDINAL", {OWN_PID}}}, {"WM_CLASS", {"STRING", std::string("ombrelune\0Ombrelune\0", 20)}}}},
    };

    // Converts the current JSON into a new snapshot, leaving the recorded sets alone, so a test
    // can go on changing them and take another one.
    win::on_linux::ewmh::Snapshot snapshot() const {
        win::on_linux::ewmh::Snapshot s;
        s.root = ROOT;
        s.root_props = props(root);
        for (const auto& [id, p] : windows) {
            win::on_linux::ewmh::XWindow w;
            w.props = props(p);
            // Every window but the check window counts as mapped; a test that wants another one
            // hidden changes the snapshot afterwards.
            w.viewable = id != CHECK;
            // These are client areas without the frame. The others share one rectangle, whose
            // centre is (1000, 400).
            w.area = id == XTERM ? win::RECT{101, 221, 585, 537} : win::RECT{700, 100, 1300, 700};
            s.windows[id] = w;
        }
        return s;
    }
};

// Answers for process numbers that need not exist on the machine: 4321 and 5000 have an executable
// and any other has none. The host name equals the xterm's WM_CLIENT_MACHINE, without which its
// process number would be disregarded.
win::on_linux::ewmh::Context context() {
    win::on_linux::ewmh::Context c;
    c.own_pid = OWN_PID;
    c.host_name = "poste";
    c.image_of = [](win::DWORD pid) -> std::optional<std::string> {
        if (pid == 4321) return std::string("/usr/bin/xterm");
        if (pid == 5000) return std::string("/usr/bin/mousepad");
        return std::nullopt;
    };
    return c;
}

// The pointer goes into the session's own vector, so it is good only while that session lives and
// is not assigned anew. Null means the reading left the window out.
const win::on_linux::ewmh::Window* find(const win::on_linux::ewmh::Session& s, std::uint32_t id) {
    for (const auto& w : s.windows)
        if (w.id == id) return &w;
    return nullptr;
}

TEST(X11Session, ReadsTheWindowManagersProperties) {
    const auto s = win::on_linux::ewmh::read_session(Recorded().snapshot(), context());
    // Stops here if no manager was recognised, as the list of windows would then be empty.
    ASSERT_TRUE(s.managed);
    EXPECT_EQ(s.front, Front::Other);
    EXPECT_EQ(s.front_window, XTERM);
    // Top of the stack first; neither the desktop's window nor ours.
    ASSERT_EQ(s.windows.size(), 2u);
    EXPECT_EQ(s.windows[0].id, XTERM);
    EXPECT_EQ(s.windows[1].id, EDITOR);
    const auto& x = s.windows[0];
    EXPECT_EQ(x.pid, 4321u);
    EXPECT_EQ(x.image, "/usr/bin/xterm");
    // The second part of WM_CLASS, not the instance name "xterm" that precedes it.
    EXPECT_EQ(x.cls, "XTerm");
    EXPECT_EQ(x.title, "root@poste: ~/Été") << "_NET_WM_NAME before WM_NAME";
    // The client area grown by the frame: left 1, right 1, top 21, bottom 3.
    EXPECT_EQ(x.outer.left, 100);
    // The top border is 21 high, so the client's 221 becomes 200; at the bottom 537 and 3 make
    // 540.
    EXPECT_EQ(x.outer.top, 200);
    EXPECT_EQ(x.outer.right, 586);
    EXPECT_EQ(x.outer.bottom, 540);
    EXPECT_TRUE(x.visible);
    EXPECT_FALSE(x.minimized || x.tool || x.cloaked);
    EXPECT_EQ(s.windows[1].title, "notes.txt - éditeur") << "WM_NAME read as Latin-1";
}

// Shows which sign wins when several are there. With the showing flag set the desktop is in front
// although the active window is still the xterm, but one of our own windows stays in front even
// then.
TEST(X11Session, TellsWhoIsInFront) {
    struct Case {
        const char* what;
        std::function<void(Recorded&)> change;
        Front front;
    };
    // In the last case the root still names the check window while the window itself is gone. The
    // property alone is thus no proof of a running manager, and the answer is Unknown, not
    // Desktop.
    const Case cases[] = {
        {"another program's window", [](Recorded&) {}, Front::Other},
        {"the desktop's window", [](Recorded& r) { r.root["_NET_ACTIVE_WINDOW"] = {"WINDOW", {DESKTOP}}; }, Front::Desktop},
        {"showing the desktop", [](Recorded& r) { r.root["_NET_SHOWING_DESKTOP"] = {"CARDINAL", {1}}; }, Front::Desktop},
        {"no active window", [](Recorded& r) { r.root["_NET_ACTIVE_WINDOW"] = {"WINDOW", {0}}; }, Front::Desktop},
        {"no active window property", [](Recorded& r) { r.root.erase("_NET_ACTIVE_WINDOW"); }, Front::Desktop},
        {"the root", [](Recorded& r) { r.root["_NET_ACTIVE_WINDOW"] = {"WINDOW", {ROOT}}; }, Front::Desktop},
        {"one of ours", [](Recorded& r) { r.root["_NET_ACTIVE_WINDOW"] = {"WINDOW", {OURS}}; }, Front::Own},
        {"ours while the desktop shows", [](Recorded& r) {
             r.root["_NET_ACTIVE_WINDOW"] = {"WINDOW", {OURS}};
             r.root["_NET_SHOWING_DESKTOP"] = {"CARDINAL", {1}};
         }, Front::Own},
        {"no window manager", [](Recorded& r) { r.root.erase("_NET_SUPPORTING_WM_CHECK"); }, Front::Unknown},
        {"a check window left by a manager that ended", [](Recorded& r) { r.windows.erase(CHECK); }, Front::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new recording for each case, so that changes do not add up from one to the next.
        Recorded r;
        c.change(r);
        const auto s = win::on_linux::ewmh::read_session(r.snapshot(), context());
        EXPECT_EQ(s.front, c.front);
        EXPECT_EQ(s.managed, c.front != Front::Unknown);
        if (c.front == Front::Unknown) {
            // The stacking list is still on the root in these cases; without a manager it is not
            // used.
            EXPECT_TRUE(s.windows.empty());
        }
    }
}

// Each case changes the xterm alone, by its properties, by whether it is mapped, or by both, and
// then looks at what the reading made of it. The window has to stay in the list in every one of
// these states.
TEST(X11Session, ReadsEachWindowsState) {
    struct Case {
        const char* what;
        json change;   // merged into the xterm's properties
        bool viewable;
        std::function<void(const win::on_linux::ewmh::Window&)> check;
    };
    // Being unmapped does not settle the matter: with the hidden state the window is minimized and
    // visible, on another workspace it is cloaked and visible, and with neither sign it is simply
    // not visible. The 2 expected in cloaked is Windows' value for "by the shell"; that the
    // workspace is also number 2 is chance. 0xFFFFFFFF stands for all workspaces, so it must not
    // be compared with the current one as if it were a number.
    const Case cases[] = {
        {"minimized: hidden, still visible as on Windows", {{"_NET_WM_STATE", {"ATOM", {"_NET_WM_STATE_HIDDEN"}}}}, false,
         [](const auto& w) { EXPECT_TRUE(w.minimized && w.visible); }},
        {"unmapped without being minimized", json::object(), false, [](const auto& w) { EXPECT_FALSE(w.visible || w.minimized); }},
        {"on another workspace: cloaked by the shell", {{"_NET_WM_DESKTOP", {"CARDINAL", {2}}}}, false,
         [](const auto& w) { EXPECT_TRUE(w.cloaked == 2 && w.visible); }},
        {"on every workspace", {{"_NET_WM_DESKTOP", {"CARDINAL", {0xFFFFFFFFu}}}}, true, [](const auto& w) { EXPECT_EQ(w.cloaked, 0u); }},
        {"out of the taskbar: a tool window", {{"_NET_WM_STATE", {"ATOM", {"_NET_WM_STATE_SKIP_TASKBAR"}}}}, true,
         [](const auto& w) { EXPECT_TRUE(w.tool); }},
        {"a panel: a tool window", {{"_NET_WM_WINDOW_TYPE", {"ATOM", {"_NET_WM_WINDOW_TYPE_DOCK"}}}}, true,
         [](const auto& w) { EXPECT_TRUE(w.tool); }},
        {"without _NET_WM_PID nor a local connection: no process", {{"_NET_WM_PID", nullptr}}, true,
         [](const auto& w) { EXPECT_TRUE(w.pid == 0 && !w.image); }},
        {"a process of another machine", {{"WM_CLIENT_MACHINE", {"STRING", "serveur"}}}, true,
         [](const auto& w) { EXPECT_TRUE(w.pid == 0 && !w.image); }},
        {"without WM_CLASS's class part", {{"WM_CLASS", {"STRING", std::string("xterm\0", 6)}}}, true,
         [](const auto& w) { EXPECT_EQ(w.cls, "xterm"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Recorded r;
        json p = xterm_props();
        for (const auto& [k, v] : c.change.items()) {
            // A null in the change takes the property away; any other value replaces it whole.
            if (v.is_null()) p.erase(k);
            else p[k] = v;
        }
        r.windows[XTERM] = p;
        auto snap = r.snapshot();
        // Set on the snapshot, because the recorded properties say nothing about being mapped and
        // snapshot() marks the xterm as viewable.
        snap.windows[XTERM].viewable = c.viewable;
        const auto s = win::on_linux::ewmh::read_session(snap, context());
        const auto* w = find(s, XTERM);
        ASSERT_NE(w, nullptr);
        c.check(*w);
        EXPECT_EQ(s.front, Front::Other) << "a window without a process is another program's all the same";
    }
}

TEST(X11Session, WithoutNetWmPidTheServersClientProcessCounts) {
    // xmessage (an Xt program) sets no _NET_WM_PID; the X server knows the
    // process of its local connection. _NET_WM_PID, when set, wins.
    Recorded r;
    r.windows[XTERM].erase("_NET_WM_PID");
    auto snap = r.snapshot();
    // The server's knowledge is a field of the snapshot's window, not a property, so it is given
    // separately from the recorded sets.
    snap.windows[XTERM].client_pid = 5000;
    auto s = win::on_linux::ewmh::read_session(snap, context());
    EXPECT_EQ(find(s, XTERM)->pid, 5000u);
    EXPECT_EQ(find(s, XTERM)->image, "/usr/bin/mousepad");
    // Starts again from the full recording, with _NET_WM_PID at 4321, and adds a differing client
    // process: the property's number has to come out.
    snap = Recorded().snapshot();
    snap.windows[XTERM].client_pid = 5000;
    s = win::on_linux::ewmh::read_session(snap, context());
    EXPECT_EQ(find(s, XTERM)->pid, 4321u);
}

// Asks the running system instead of the context's made-up table.
TEST(X11Session, ProcImageNamesThisProcesssExecutable) {
    const auto image = win::on_linux::ewmh::proc_image(static_cast<win::DWORD>(::getpid()));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->front(), '/');
    // Ties the test to the name of its executable: it fails when the binary's path does not
    // contain "host_tests".
    EXPECT_NE(image->find("host_tests"), std::string::npos) << *image;
    // A number far above the process numbers Linux gives out, so no process can have it.
    EXPECT_FALSE(win::on_linux::ewmh::proc_image(0x7FFFFFF0));
}

// ---------------------------------------------------------------- in the Linux backend

win::HWND handle(std::uint32_t xid) { return reinterpret_cast<win::HWND>(win::on_linux::X11_WINDOW_BASE + xid); }

// Runs the recorded session through the backend. A test changes rec, calls publish() and then asks
// the win:: calls; until publish() they still answer for the previous reading.
class Mirrored : public ::testing::Test {
protected:
    Recorded rec;
    void SetUp() override {
        // The "progman" layout gives the model a desktop window that FindWindowW can find, and the
        // empty list keeps icons out of it.
        win::on_linux::load_fixture({{"desktop", {{"layout", "progman"}, {"items", json::array()}}}});
    }
    // The backend outlives the single test, so the mirrored windows, the record of "main" and the
    // loaded fixture are all taken back here; what stayed would show up in the next test.
    void TearDown() override {
        win::on_linux::mirror_x11_session({});
        win::unregister_own_window("main");
        win::on_linux::reset();
    }
    void publish() {
        auto c = context();
        // The backend knows its own windows by the real process number, so both the context and
        // the window OURS get it in place of 777. The change is made on a copy, and rec keeps the
        // recorded number.
        c.own_pid = win::on_linux::own_process_id();
        auto r = rec;
        r.windows[OURS]["_NET_WM_PID"] = {"CARDINAL", {c.own_pid}};
        win::on_linux::mirror_x11_session(win::on_linux::ewmh::read_session(r.snapshot(), c));
    }
    // Collects the handles in the order EnumWindows reports them, uppermost first. The vector
    // travels through the LPARAM because a callback with captures could not be passed as a
    // function pointer; returning 1 asks for the next window.
    std::vector<win::HWND> enumerated() {
        std::vector<win::HWND> out;
        win::EnumWindows([](win::HWND w, win::LPARAM p) -> win::BOOL {
            reinterpret_cast<std::vector<win::HWND>*>(p)->push_back(w);
            return 1;
        }, reinterpret_cast<win::LPARAM>(&out));
        return out;
    }
};

TEST_F(Mirrored, TheForegroundProgramIsTheRealOne) {
    publish();
    EXPECT_EQ(win::GetForegroundWindow(), handle(XTERM));
    // The name is the last part of the executable's path, "/usr/bin/xterm" giving "xterm", and
    // comes neither from the title nor from the class.
    EXPECT_EQ(commands::active_app().value, "xterm");
    std::u16string cls(64, u'\0');
    // The call returns the number of units written without the closing zero, so resizing to it
    // leaves just the name.
    cls.resize(static_cast<std::size_t>(win::GetClassNameW(handle(XTERM), cls.data(), 64)));
    EXPECT_EQ(cls, u"XTerm");
    win::RECT r{};
    ASSERT_TRUE(win::GetWindowRect(handle(XTERM), &r));
    EXPECT_EQ(r.top, 200);
    // In the stack among the other windows, top first, before the desktop's.
    const auto all = enumerated();
    // The position in the list, 0 being the top; a handle that is not in it gives the list's size.
    const auto at = [&](win::HWND h) { return std::find(all.begin(), all.end(), h) - all.begin(); };
    EXPECT_LT(at(handle(XTERM)), at(handle(EDITOR)));
    EXPECT_LT(at(handle(EDITOR)), at(win::FindWindowW(u"Progman", nullptr)));
    EXPECT_EQ(std::count(all.begin(), all.end(), handle(OURS)), 0) << "our own windows keep their records";

    // A program without _NET_WM_PID in front: no application, as any failure.
    rec.windows[EDITOR].erase("_NET_WM_PID");
    rec.root["_NET_ACTIVE_WINDOW"] = {"WINDOW", {EDITOR}};
    publish();
    EXPECT_EQ(win::GetForegroundWindow(), handle(EDITOR));
    // The window is still the foreground, only its process is unknown; the two questions are
    // answered independently.
    EXPECT_TRUE(commands::active_app().value.is_null());

    // The program's own window: its record, and "ombrelune.exe".
    win::own_window_focus("main", true);
    rec.root["_NET_ACTIVE_WINDOW"] = {"WINDOW", {OURS}};
    publish();
    // The answer is the handle registered for "main", not one made from the X11 number of OURS.
    EXPECT_EQ(win::GetForegroundWindow(), win::own_window("main"));
    EXPECT_EQ(commands::active_app().value, "ombrelune.exe");
}

// A new reading moves the foreground only if its own front differs from that of the reading
// before. Otherwise each change of a title would undo what the control channel had set.
TEST_F(Mirrored, FollowsTheRealForegroundOnlyWhenItChanges) {
    publish();
    // The control channel puts the desktop in front: a new reading with the
    // same real foreground (a title changed) keeps it.
    ASSERT_TRUE(win::on_linux::set_foreground_window(win::FindWindowW(u"Progman", nullptr)));
    rec.windows[XTERM]["_NET_WM_NAME"] = {"UTF8_STRING", "vim"};
    publish();
    // Both readings had the xterm in front, so the desktop chosen in between stays.
    EXPECT_EQ(win::GetForegroundWindow(), win::FindWindowW(u"Progman", nullptr));
    // The real desktop in front, then the editor: the session follows.
    rec.root["_NET_SHOWING_DESKTOP"] = {"CARDINAL", {1}};
    publish();
    EXPECT_EQ(win::GetForegroundWindow(), win::FindWindowW(u"Progman", nullptr));
    // The showing flag has to go back as well: while it is 1 the desktop counts as in front
    // whatever the active window is.
    rec.root["_NET_SHOWING_DESKTOP"] = {"CARDINAL", {0}};
    rec.root["_NET_ACTIVE_WINDOW"] = {"WINDOW", {EDITOR}};
    publish();
    EXPECT_EQ(win::GetForegroundWindow(), handle(EDITOR));
    // The window manager ends: its windows go, the session's model stays.
    rec.root.erase("_NET_SUPPORTING_WM_CHECK");
    publish();
    // With no manager nobody is known to be in front, which is a null handle and not the desktop's
    // window.
    EXPECT_EQ(win::GetForegroundWindow(), nullptr);
    EXPECT_EQ(enumerated(), std::vector<win::HWND>{win::FindWindowW(u"Progman", nullptr)});
}

// Calls peek_tick by hand after each reading, so every step of the watcher is seen on its own and
// no timing is involved.
TEST_F(Mirrored, ThePeekWatcherRaisesTheBoardForTheRealDesktop) {
    shell::FakeShell sh;
    // Runs the work at once on the calling thread, so the window's state can be checked as soon as
    // peek_tick returns.
    const windows::MainRunner direct = [](const std::function<void()>& fn) { fn(); };
    // The work area is 40 pixels shorter than the screen, and the board is given exactly that
    // area, 1920 by 1040.
    sh.set_monitors({{"DUMMY0", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true}});
    shell::WindowConfig c;
    c.label = "main";
    ASSERT_FALSE(sh.create_window(c));
    sh.set_position("main", 0, 0);
    sh.set_size("main", 1920, 1040);
    sh.set_always_on_bottom("main", true);
    windows::DESKTOP_MODE.store(true);
    // The flag is global and remembers earlier ticks, so it is set to a known value before the
    // first one.
    windows::PEEK_RAISED.store(false);
    // Raised means both changes: on top and no longer held at the bottom.
    const auto raised = [&] { return sh.window("main")->always_on_top && !sh.window("main")->always_on_bottom; };

    // The desktop shown: the xterm is unmapped, the editor minimized, nothing covers the board.
    rec.root["_NET_SHOWING_DESKTOP"] = {"CARDINAL", {1}};
    rec.windows[EDITOR]["_NET_WM_STATE"] = {"ATOM", {"_NET_WM_STATE_HIDDEN"}};
    // Whether a window is mapped exists only in the snapshot, so this helper sets it there before
    // the reading, which publish() has no way to do.
    auto snap_change = [&](bool xterm_viewable) {
        auto cx = context();
        cx.own_pid = win::on_linux::own_process_id();
        auto s = rec.snapshot();
        s.windows[XTERM].viewable = xterm_viewable;
        s.windows[EDITOR].viewable = false;
        win::on_linux::mirror_x11_session(win::on_linux::ewmh::read_session(s, cx));
    };
    snap_change(false);
    windows::peek_tick(sh, direct);
    EXPECT_TRUE(raised());
    // The xterm activated again: the board goes back to the bottom.
    rec.root["_NET_SHOWING_DESKTOP"] = {"CARDINAL", {0}};
    snap_change(true);
    // The change back is made by the tick; mirroring alone does not move the board.
    windows::peek_tick(sh, direct);
    EXPECT_FALSE(raised());
    // The bare desktop clicked while the editor's centre is over the board: it stays below.
    rec.windows[EDITOR].erase("_NET_WM_STATE");
    // The recorded snapshot has the editor mapped again, and its centre (1000, 400) lies within
    // the board's 1920 by 1040.
    rec.root["_NET_ACTIVE_WINDOW"] = {"WINDOW", {DESKTOP}};
    {
        auto cx = context();
        cx.own_pid = win::on_linux::own_process_id();
        win::on_linux::mirror_x11_session(win::on_linux::ewmh::read_session(rec.snapshot(), cx));
    }
    windows::peek_tick(sh, direct);
    EXPECT_FALSE(raised());
    // The flag is set although the board was left at the bottom, so it must not be read as "the
    // board is on top".
    EXPECT_TRUE(windows::PEEK_RAISED.load());
    // TearDown does not touch this global, so the test switches it off itself.
    windows::DESKTOP_MODE.store(false);
}

}  // namespace
