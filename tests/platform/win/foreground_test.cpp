// The foreground calls of the Linux backend: windows and their processes
// from the fixture, the program's own windows, OpenProcess's rights, the
// image-name buffer's rules, handles, and the control channel's view of it.
#include "control.h"
#include "platform/win/foreground.h"
#include "platform/win/linux/fixture/handlers.h"
#include "platform/win/linux/model/processes.h"
#include "platform/win/text.h"
#include "fixture_env.h"

#include <gtest/gtest.h>

namespace {

// Fixtures and the control channel write window handles as plain numbers, while HWND is a pointer
// type. The result is only compared or passed on, never dereferenced.
win::HWND hwnd(std::uintptr_t v) { return reinterpret_cast<win::HWND>(v); }

// One process for each level of access: 100 has no "access" and opens for both query rights, 200
// only for the limited one, 300 for neither. Window 4102 belongs to process 999, which is not
// listed, so a window can exist whose process cannot be opened. 4097 is left free for the tests
// that need an unknown window.
const json FIXTURE = json::parse(R"({
  "processes": [
    {"pid": 100, "image": "C:\\Program Files\\App\\MonApp.EXE"},
    {"pid": 200, "image": "C:\\Windows\\System32\\Taskmgr.exe", "access": "limited"},
    {"pid": 300, "image": "C:\\Windows\\System32\\csrss.exe", "access": "denied"}
  ],
  "windows": [
    {"hwnd": 4096, "pid": 100, "title": "Mon app"},
    {"hwnd": 4098, "pid": 200},
    {"hwnd": 4100, "pid": 300},
    {"hwnd": 4102, "pid": 999}
  ],
  "foreground": 4096
})");

class LinuxForeground : public testenv::LinuxLayerTest {
protected:
    void SetUp() override {
        // The base class first: it resets the session, which would wipe out a fixture loaded
        // before it.
        LinuxLayerTest::SetUp();
        win::on_linux::load_fixture(FIXTURE);
    }
    void TearDown() override {
        // Own windows survive the loading of a fixture, so "main" is taken out explicitly, lest it
        // reach the next test. This also runs after tests that never registered it or have already
        // removed it.
        win::unregister_own_window("main");
        LinuxLayerTest::TearDown();
    }

    // The image name through a buffer of `units`; none on failure.
    std::optional<std::u16string> image(win::DWORD pid, win::DWORD rights, win::DWORD flags, win::DWORD units,
                                        win::DWORD* error = nullptr) {
        const win::HANDLE h = win::OpenProcess(rights, 0, pid);
        if (!h) {
            if (error) *error = win::GetLastError();
            return std::nullopt;
        }
        // One unit more than the call is told about, so that buf[size] below stays inside the
        // vector even if size came back equal to units. The '#' filling proves that the zero found
        // there was written by the call.
        std::vector<win::WCHAR> buf(units + 1, u'#');
        // Goes in as the buffer's capacity and comes back as the name's length without the closing
        // zero.
        win::DWORD size = units;
        const win::BOOL ok = win::QueryFullProcessImageNameW(h, flags, buf.data(), &size);
        // Read before CloseHandle, which may set an error of its own.
        const win::DWORD err = win::GetLastError();
        EXPECT_TRUE(win::CloseHandle(h));
        if (!ok) {
            if (error) *error = err;
            EXPECT_EQ(size, units) << "a failed query leaves the size";
            return std::nullopt;
        }
        EXPECT_EQ(buf[size], 0) << "terminated by a zero unit";
        return std::u16string(buf.data(), size);
    }
};

TEST_F(LinuxForeground, WindowsBelongToTheirProcesses) {
    EXPECT_EQ(win::GetForegroundWindow(), hwnd(4096));
    // 7 is no process of the fixture, so a value left untouched can be told from one that was
    // written.
    win::DWORD pid = 7;
    EXPECT_NE(win::GetWindowThreadProcessId(hwnd(4096), &pid), 0u);
    EXPECT_EQ(pid, 100u);
    // The process identifier is optional, and the window has a thread even though its process 999
    // is not listed.
    EXPECT_NE(win::GetWindowThreadProcessId(hwnd(4102), nullptr), 0u);
    // No such window: 0, the process identifier left as it was.
    pid = 7;
    EXPECT_EQ(win::GetWindowThreadProcessId(hwnd(4097), &pid), 0u);
    EXPECT_EQ(pid, 7u);
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(win::GetWindowThreadProcessId(nullptr, &pid), 0u);
    EXPECT_EQ(pid, 7u);
}

TEST_F(LinuxForeground, OpenProcessGrantsWhatTheProcessAllows) {
    using win::PROCESS_QUERY_INFORMATION;
    using win::PROCESS_QUERY_LIMITED_INFORMATION;
    struct Row {
        win::DWORD pid, rights;
        win::DWORD error;   // 0: opened
    };
    // The two errors are kept apart: a process that exists but refuses the right gives
    // ERROR_ACCESS_DENIED, one that does not exist, 999 or 0, gives ERROR_INVALID_PARAMETER. The
    // program's own process opens without being listed in the fixture.
    const Row rows[] = {
        {100, PROCESS_QUERY_LIMITED_INFORMATION, 0},
        {100, PROCESS_QUERY_INFORMATION, 0},
        {200, PROCESS_QUERY_LIMITED_INFORMATION, 0},
        {200, PROCESS_QUERY_INFORMATION, win::ERROR_ACCESS_DENIED},
        {300, PROCESS_QUERY_LIMITED_INFORMATION, win::ERROR_ACCESS_DENIED},
        {999, PROCESS_QUERY_LIMITED_INFORMATION, win::ERROR_INVALID_PARAMETER},
        {0, PROCESS_QUERY_LIMITED_INFORMATION, win::ERROR_INVALID_PARAMETER},
        {win::on_linux::own_process_id(), PROCESS_QUERY_LIMITED_INFORMATION, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("pid " + std::to_string(row.pid) + " rights " + std::to_string(row.rights));
        const win::HANDLE h = win::OpenProcess(row.rights, 0, row.pid);
        EXPECT_EQ(h == nullptr, row.error != 0);
        if (h) EXPECT_TRUE(win::CloseHandle(h));
        else EXPECT_EQ(win::GetLastError(), row.error);
    }
    // Back to zero: the opened handles were closed, and the refused calls left none behind.
    EXPECT_EQ(win::on_linux::open_process_handles(), 0u);
}

TEST_F(LinuxForeground, TheImageNameFollowsTheBufferRules) {
    const std::u16string path = u"C:\\Program Files\\App\\MonApp.EXE";   // 31 units
    ASSERT_EQ(path.size(), 31u);
    win::DWORD err = 0;
    EXPECT_EQ(image(100, win::PROCESS_QUERY_LIMITED_INFORMATION, 0, 520), path);
    // The smallest buffer that works: 31 units for the path and one for the zero. With 31, on the
    // next line, the path itself would fit but its zero would not, and the call fails.
    EXPECT_EQ(image(100, win::PROCESS_QUERY_LIMITED_INFORMATION, 0, 32), path);
    EXPECT_EQ(image(100, win::PROCESS_QUERY_LIMITED_INFORMATION, 0, 31, &err), std::nullopt);
    EXPECT_EQ(err, win::ERROR_INSUFFICIENT_BUFFER);
    // The native form puts the device's name in place of the drive letter, "C:" here, and keeps
    // the rest of the path.
    EXPECT_EQ(image(100, win::PROCESS_QUERY_LIMITED_INFORMATION, win::PROCESS_NAME_NATIVE, 520),
              u"\\Device\\HarddiskVolume3\\Program Files\\App\\MonApp.EXE");
    // A flag other than 0 or PROCESS_NAME_NATIVE is refused, however large the buffer.
    EXPECT_EQ(image(100, win::PROCESS_QUERY_LIMITED_INFORMATION, 2, 520, &err), std::nullopt);
    EXPECT_EQ(err, win::ERROR_INVALID_PARAMETER);
    EXPECT_EQ(image(win::on_linux::own_process_id(), win::PROCESS_QUERY_LIMITED_INFORMATION, 0, 520),
              win::utf8_to_utf16(win::on_linux::OWN_IMAGE));
    // A handle without a query right cannot read the name.
    EXPECT_EQ(image(100, 0x0001 /* PROCESS_TERMINATE */, 0, 520, &err), std::nullopt);
    EXPECT_EQ(err, win::ERROR_ACCESS_DENIED);
}

TEST_F(LinuxForeground, HandlesCloseOnceAndAnOpenHandleOutlivesItsProcess) {
    const win::HANDLE h = win::OpenProcess(win::PROCESS_QUERY_LIMITED_INFORMATION, 0, 100);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(win::on_linux::open_process_handles(), 1u);
    // Loading replaces the whole fixture, so process 100 is gone, yet the query below still gives
    // its path: the open handle does not depend on the process list.
    win::on_linux::load_fixture(json::object());   // the process goes away
    win::WCHAR buf[64];
    win::DWORD size = 64;
    EXPECT_TRUE(win::QueryFullProcessImageNameW(h, 0, buf, &size));
    EXPECT_EQ(std::u16string(buf, size), u"C:\\Program Files\\App\\MonApp.EXE");
    EXPECT_TRUE(win::CloseHandle(h));
    EXPECT_FALSE(win::CloseHandle(h));
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_HANDLE);
    // Set again because the successful query above left the name's length, 31, in it.
    size = 64;
    EXPECT_FALSE(win::QueryFullProcessImageNameW(h, 0, buf, &size));
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_HANDLE);
    EXPECT_EQ(win::on_linux::open_process_handles(), 0u);
}

TEST_F(LinuxForeground, OwnWindowsBelongToTheProgramAndOutliveFixtures) {
    const win::HWND main = win::register_own_window("main");
    // Registering a label a second time gives back the same window, not a new one.
    EXPECT_EQ(win::register_own_window("main"), main);
    // Own windows are numbered from this base upwards, which keeps them apart from the small
    // handles used in the fixture.
    EXPECT_GE(reinterpret_cast<std::uintptr_t>(main), win::on_linux::OWN_WINDOW_BASE);
    win::DWORD pid = 0;
    win::GetWindowThreadProcessId(main, &pid);
    EXPECT_EQ(pid, win::on_linux::own_process_id());
    win::own_window_focus("main", true);
    EXPECT_EQ(win::GetForegroundWindow(), main);
    // A fixture brings its own foreground, which takes the place of the focus just given to
    // "main".
    win::on_linux::load_fixture(FIXTURE);
    EXPECT_EQ(win::GetForegroundWindow(), hwnd(4096));   // the fixture's foreground
    EXPECT_EQ(win::own_window("main"), main);       // the window itself stays
    EXPECT_TRUE(win::on_linux::set_foreground_window(main));
    win::own_window_focus("main", false);
    // Losing the focus while in front leaves no foreground window at all; the fixture's 4096 does
    // not come back.
    EXPECT_EQ(win::GetForegroundWindow(), nullptr);
    EXPECT_FALSE(win::on_linux::set_foreground_window(hwnd(12345)));
    win::unregister_own_window("main");
    EXPECT_EQ(win::own_window("main"), nullptr);
    EXPECT_EQ(win::GetWindowThreadProcessId(main, &pid), 0u);
}

TEST_F(LinuxForeground, AMalformedFixtureIsRefusedWhole) {
    const std::string own = std::to_string(win::on_linux::own_process_id());
    // Each text breaks one rule: a list given as an object, a pid that is zero, negative or
    // repeated, an image missing or not a string, an unknown access word, a window without a pid,
    // a handle repeated or too high, and a foreground that is not a number or names no listed
    // window.
    const char* bad[] = {
        R"({"processes": {"pid": 1}})",
        R"({"processes": [{"pid": 0, "image": "C:\\a.exe"}]})",
        R"({"processes": [{"pid": -4, "image": "C:\\a.exe"}]})",
        R"({"processes": [{"pid": 1, "image": 5}]})",
        R"({"processes": [{"pid": 1}]})",
        R"({"processes": [{"pid": 1, "image": "a"}, {"pid": 1, "image": "b"}]})",
        R"({"processes": [{"pid": 1, "image": "a", "access": "some"}]})",
        R"({"windows": [{"hwnd": 10}]})",
        R"({"windows": [{"hwnd": 10, "pid": 1}, {"hwnd": 10, "pid": 2}]})",
        R"({"windows": [{"hwnd": 1073741824, "pid": 1}]})",
        R"({"windows": [{"hwnd": 10, "pid": 1}], "foreground": 12})",
        R"({"foreground": "10"})",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(win::on_linux::load_fixture(json::parse(text)), std::runtime_error);
        // SetUp had put 4096 in front, so a null here shows that a refused fixture also takes away
        // the one loaded before it.
        EXPECT_EQ(win::GetForegroundWindow(), nullptr);   // the plain session, not half a fixture
    }
    // Apart from the list because the program's own pid is only known at run time. A fixture may
    // not describe that process itself.
    EXPECT_THROW(
        win::on_linux::load_fixture(json::parse(R"({"processes": [{"pid": )" + own + R"(, "image": "C:\\x.exe"}]})")),
        std::runtime_error);
}

TEST_F(LinuxForeground, TheControlChannelReadsAndSetsTheForeground) {
    // Needed before the first ask: it registers the foreground commands the channel is to answer.
    win::on_linux::register_window_handlers();
    // Goes through the channel as a client would, one line of JSON in and one out, so parsing and
    // the reply's form are tested as well.
    auto ask = [](const std::string& cmd, const json& args) {
        return json::parse(control::handle_line(json{{"id", 1}, {"cmd", cmd}, {"args", args}}.dump()));
    };
    auto a = ask("foreground.read", json::object());
    ASSERT_TRUE(a["ok"]) << a.dump();
    EXPECT_EQ(a["result"], json::parse(R"({"window": 4096, "pid": 100,
                                           "image": "C:\\Program Files\\App\\MonApp.EXE", "own": null})"));

    // An image alone is enough, even one no listed process has: the reply names the window now in
    // front, and GetForegroundWindow must agree with it.
    a = ask("foreground.set", {{"image", "C:\\Jeux\\Jeu.exe"}});
    ASSERT_TRUE(a["ok"]) << a.dump();
    EXPECT_EQ(a["result"]["image"], "C:\\Jeux\\Jeu.exe");
    EXPECT_EQ(win::GetForegroundWindow(), hwnd(a["result"]["window"].get<std::uintptr_t>()));

    // The label can only be chosen once its window is registered; an unknown label is among the
    // refused requests below.
    win::register_own_window("main");
    a = ask("foreground.set", {{"label", "main"}});
    ASSERT_TRUE(a["ok"]) << a.dump();
    EXPECT_EQ(a["result"]["own"], "main");
    EXPECT_EQ(a["result"]["image"], win::on_linux::OWN_IMAGE);
    EXPECT_EQ(a["result"]["pid"], win::on_linux::own_process_id());

    a = ask("foreground.set", {{"window", 4098}});
    EXPECT_EQ(a["result"]["pid"], 200);
    // An explicit null clears the foreground and succeeds, whereas arguments without any of the
    // keys, the last case below, are an error.
    a = ask("foreground.set", {{"window", nullptr}});
    EXPECT_EQ(a["result"], json::parse(R"({"window": null, "pid": null, "image": null, "own": null})"));

    for (const json& args : {json{{"window", 4097}}, json{{"label", "nusk-9"}}, json{{"image", 3}},
                             json{{"image", "C:\\x.exe"}, {"access", "partial"}}, json::object()}) {
        a = ask("foreground.set", args);
        EXPECT_FALSE(a["ok"]) << args.dump();
        EXPECT_TRUE(a["error"].is_string());
    }
    // Still null from the clearing above: none of the refused requests changed the foreground, not
    // even the one whose image was valid and only its access word wrong.
    EXPECT_EQ(win::GetForegroundWindow(), nullptr);
}

}  // namespace
