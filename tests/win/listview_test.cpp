// The desktop's icon list read and changed from another process, against the
// fixture that builds Explorer's window tree.
#include "desktop.h"
#include "fixture_icons.h"

#include "platform/win/real/listview.h"

#include <vector>

namespace {

using namespace win::real;

// What the list view gives back of a label written to it: its text cut to
// the 260-unit buffer, whose last unit is the terminating NUL, and a pair cut
// in half read as the replacement character.
std::string label_as_read(const std::string& label) {
    std::u16string u = win::utf8_to_utf16(label);
    // The cut counts UTF-16 units, not UTF-8 bytes: with 260 units, a label of 300 comes back as
    // 259, and one of exactly 259 stays whole.
    if (u.size() > REMOTE_TEXT_UNITS - 1) u.resize(REMOTE_TEXT_UNITS - 1);
    return win::utf16_to_utf8(u);
}

// The first WorkerW in the system's order that has a SHELLDLL_DefView, found
// by walking the top-level windows (not by FindWindowExW).
struct FirstWorker {
    HWND found = nullptr;
};
BOOL CALLBACK first_worker_with_view(HWND h, LPARAM lp) {
    // EnumWindows hands the FirstWorker back through lp. TRUE moves on to the next top-level
    // window; FALSE ends the walk, so a later match cannot overwrite the first.
    auto* out = reinterpret_cast<FirstWorker*>(lp);
    if (wt::class_of(h) != "WorkerW") return TRUE;
    for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (wt::class_of(c) == "SHELLDLL_DefView") {
            out->found = h;
            return FALSE;
        }
    }
    return TRUE;
}

}  // namespace

WT_TEST(listview_absent_without_a_desktop) {
    // Both calls have to come before the fixture starts, while the session has no desktop list to
    // find.
    LC_EQ(check, find_desktop_listview(), static_cast<HWND>(nullptr));
    LC_EQ(check, toggle_desktop_icons(), std::optional<std::string>(NO_DESKTOP_LISTVIEW));
    wt::DesktopFixture desk("no-listview");
    // With the fixture known to be running, the null below comes from the search and not from a
    // failed start.
    WT_REQUIRE(desk.ready());
    LC_EQ(check, find_desktop_listview(), static_cast<HWND>(nullptr));
}

WT_TEST(listview_found_under_progman) {
    wt::DesktopFixture desk("progman");
    WT_REQUIRE(desk.ready());
    HWND lv = find_desktop_listview();
    WT_REQUIRE(lv != nullptr);
    LC_EQ(check, wt::class_of(lv), std::string("SysListView32"));
    LC_EQ(check, wt::class_of(GetParent(lv)), std::string("SHELLDLL_DefView"));
    LC_EQ(check, wt::class_of(GetParent(GetParent(lv))), std::string("Progman"));
    DWORD pid = 0;
    GetWindowThreadProcessId(lv, &pid);
    // The window belongs to the fixture's process, which makes the reads and writes in these tests
    // cross a process boundary.
    LC_EQ(check, pid, desk.pid());
    LC_TRUE(check, pid != GetCurrentProcessId());
}

WT_TEST(listview_found_under_the_first_workerw_with_a_view) {
    wt::DesktopFixture desk("workerw");
    WT_REQUIRE(desk.ready());
    HWND lv = find_desktop_listview();
    WT_REQUIRE(lv != nullptr);
    FirstWorker first;
    EnumWindows(first_worker_with_view, reinterpret_cast<LPARAM>(&first));
    WT_REQUIRE(first.found != nullptr);
    // Two independent routes must agree: the library's lookup, climbed two parents up from the
    // list view, and the walk over the top-level windows.
    LC_EQ(check, GetParent(GetParent(lv)), first.found);
    LC_TRUE(check, listview_auto_arrange(lv));
    // The label tells which of the two workers with a view it is.
    auto opened = RemoteBuffer::open(lv);
    WT_REQUIRE(std::holds_alternative<RemoteBuffer>(opened));
    const auto& buf = std::get<RemoteBuffer>(opened);
    LC_EQ(check, listview_item_count(lv), 1);
    const auto label = listview_item_text(lv, buf.process(), buf.address(), 0);
    // Either worker can be first in the system's order, so both labels pass; the parent comparison
    // above is what ties the result to the first one.
    LC_TRUE(check, label == std::string(fixture::WORKER_LABELS[1]) || label == std::string(fixture::WORKER_LABELS[2]));
}

WT_TEST(remote_buffer_reads_every_label_and_position) {
    wt::DesktopFixture desk("progman");
    WT_REQUIRE(desk.ready());
    HWND lv = find_desktop_listview();
    WT_REQUIRE(lv != nullptr);
    auto opened = RemoteBuffer::open(lv);
    // open() answers either a buffer or an error text, and std::get would throw on the wrong one.
    // buf refers into opened, which therefore has to outlive it.
    WT_REQUIRE(std::holds_alternative<RemoteBuffer>(opened));
    const auto& buf = std::get<RemoteBuffer>(opened);
    LC_TRUE(check, buf.address() != 0);
    const auto& icons = fixture::desktop_icons();
    LC_EQ(check, listview_item_count(lv), static_cast<int>(icons.size()));
    for (std::size_t i = 0; i < icons.size(); ++i) {
        check.row("item " + std::to_string(i));
        const int index = static_cast<int>(i);
        LC_EQ(check, listview_item_text(lv, buf.process(), buf.address(), index),
              std::optional<std::string>(label_as_read(icons[i].label)));
        const auto pos = listview_item_position(lv, buf.process(), buf.address(), index);
        LC_TRUE(check, pos.has_value());
        // A missing position has already failed the check above; the guard avoids reading an empty
        // optional and lets the remaining items run.
        if (pos) {
            LC_EQ(check, pos->x, icons[i].x);
            LC_EQ(check, pos->y, icons[i].y);
        }
    }
    check.row("past the last item");
    // Read right after a label: an index the list view does not have must not
    // come back with the previous item's label.
    const int past = static_cast<int>(icons.size()) + 3;
    LC_EQ(check, listview_item_text(lv, buf.process(), buf.address(), 0), std::optional<std::string>("Corbeille"));
    // An index past the end gives an empty text, while its position gives no value. A text with no
    // value means something else: the memory could not be read, as in the test without VM_READ.
    LC_EQ(check, listview_item_text(lv, buf.process(), buf.address(), past), std::optional<std::string>(""));
    LC_TRUE(check, !listview_item_position(lv, buf.process(), buf.address(), past).has_value());
    LC_TRUE(check, !listview_item_position(lv, buf.process(), buf.address(), -1).has_value());
}

WT_TEST(remote_buffer_moves_icons) {
    wt::DesktopFixture desk("progman");
    WT_REQUIRE(desk.ready());
    HWND lv = find_desktop_listview();
    WT_REQUIRE(lv != nullptr);
    auto opened = RemoteBuffer::open(lv);
    WT_REQUIRE(std::holds_alternative<RemoteBuffer>(opened));
    const auto& buf = std::get<RemoteBuffer>(opened);
    struct Row {
        int index, x, y;
    };
    // Covers negative coordinates on each axis, the origin, and 32767, the largest signed 16-bit
    // value. Item 1 appears twice, so its second move has to replace 500,300.
    const Row rows[] = {{1, 500, 300}, {2, -10, 40}, {3, 40, -20}, {4, 0, 0}, {1, 32767, 7}};
    for (const auto& r : rows) {
        check.row(std::to_string(r.index) + " to " + std::to_string(r.x) + "," + std::to_string(r.y));
        listview_set_item_position(lv, r.index, r.x, r.y);
        LC_EQ(check, listview_item_position(lv, buf.process(), buf.address(), r.index),
              std::optional<IconPosition>(IconPosition{r.x, r.y}));
    }
    check.row("others untouched");
    const auto& icons = fixture::desktop_icons();
    // Item 0 is in none of the rows, so it must still be where the fixture put it.
    LC_EQ(check, listview_item_position(lv, buf.process(), buf.address(), 0),
          std::optional<IconPosition>(IconPosition{icons[0].x, icons[0].y}));
}

WT_TEST(listview_spacing_and_styles) {
    wt::DesktopFixture desk("progman");
    WT_REQUIRE(desk.ready());
    HWND lv = find_desktop_listview();
    WT_REQUIRE(lv != nullptr);
    // The extra parentheses keep the comma inside pair<unsigned, unsigned> from splitting the
    // macro's argument.
    LC_EQ(check, listview_item_spacing(lv),
          (std::pair<unsigned, unsigned>(fixture::CELL_W, fixture::CELL_H)));
    LC_TRUE(check, !listview_auto_arrange(lv));
    const DWORD before = listview_extended_style(lv);
    // The bit has to start clear, or setting it below would prove nothing.
    LC_EQ(check, before & LVS_EX_SNAPTOGRID, 0u);
    // The second argument selects the bits to change and the third gives their new values. The
    // same mask with 0 then clears this one bit, and the comparisons with before show that the
    // other styles survive both calls.
    listview_set_extended_style(lv, LVS_EX_SNAPTOGRID, LVS_EX_SNAPTOGRID);
    LC_EQ(check, listview_extended_style(lv), before | LVS_EX_SNAPTOGRID);
    listview_set_extended_style(lv, LVS_EX_SNAPTOGRID, 0);
    LC_EQ(check, listview_extended_style(lv), before);
}

WT_TEST(remote_buffer_refused_without_memory_rights) {
    wt::DesktopFixture desk("progman");
    WT_REQUIRE(desk.ready());
    HWND lv = find_desktop_listview();
    WT_REQUIRE(lv != nullptr);
    struct Row {
        const char* label;
        DWORD access;
    };
    // Allocating in another process needs PROCESS_VM_OPERATION. Neither row has it, so open() must
    // answer EXPLORER_REFUSED instead of a buffer.
    const Row refused[] = {
        {"query only", PROCESS_QUERY_LIMITED_INFORMATION},
        {"no VM_OPERATION", EXPLORER_ACCESS & ~static_cast<DWORD>(PROCESS_VM_OPERATION)},
    };
    for (const auto& r : refused) {
        check.row(r.label);
        auto opened = RemoteBuffer::open(lv, r.access);
        LC_TRUE(check, std::holds_alternative<std::string>(opened));
        // get_if gives null when a buffer was opened after all; the check above has then recorded
        // the failure and the loop goes on.
        if (auto* err = std::get_if<std::string>(&opened)) LC_EQ(check, *err, std::string(EXPLORER_REFUSED));
    }
    // A block allocated with a handle that may not read or write the memory:
    // the label and position cannot be read.
    check.row("no VM_READ / VM_WRITE");
    // PROCESS_VM_OPERATION is enough to allocate, so open() succeeds here and the missing rights
    // show up later, as results without a value.
    auto opened = RemoteBuffer::open(lv, PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION);
    WT_REQUIRE(std::holds_alternative<RemoteBuffer>(opened));
    const auto& buf = std::get<RemoteBuffer>(opened);
    LC_EQ(check, listview_item_text(lv, buf.process(), buf.address(), 0), std::optional<std::string>());
    LC_EQ(check, listview_item_position(lv, buf.process(), buf.address(), 0), std::optional<IconPosition>());
    check.row("window of no process");
    LC_TRUE(check, std::holds_alternative<std::string>(RemoteBuffer::open(nullptr)));
}

WT_TEST(remote_buffer_released_and_independent) {
    wt::DesktopFixture desk("progman");
    WT_REQUIRE(desk.ready());
    HWND lv = find_desktop_listview();
    WT_REQUIRE(lv != nullptr);
    // A separate handle, so the process's memory can still be queried after both buffers have
    // closed theirs. VirtualQueryEx needs the query right.
    HANDLE watcher = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, desk.pid());
    WT_REQUIRE(watcher != nullptr);
    std::uintptr_t first_addr = 0;
    HANDLE first_handle = nullptr;
    {
        auto a = RemoteBuffer::open(lv);
        auto b = RemoteBuffer::open(lv);
        WT_REQUIRE(std::holds_alternative<RemoteBuffer>(a) && std::holds_alternative<RemoteBuffer>(b));
        const auto& ba = std::get<RemoteBuffer>(a);
        const auto& bb = std::get<RemoteBuffer>(b);
        // Two calls at once, each with its own block.
        LC_TRUE(check, ba.address() != bb.address());
        // Each buffer reads a different item, so a mix-up between the blocks would show as the
        // wrong label. The labels are compared uncut, which holds while they fit in the text
        // buffer.
        LC_EQ(check, listview_item_text(lv, ba.process(), ba.address(), 1),
              std::optional<std::string>(fixture::desktop_icons()[1].label));
        LC_EQ(check, listview_item_text(lv, bb.process(), bb.address(), 2),
              std::optional<std::string>(fixture::desktop_icons()[2].label));
        MEMORY_BASIC_INFORMATION mbi{};
        LC_TRUE(check, VirtualQueryEx(watcher, reinterpret_cast<void*>(ba.address()), &mbi, sizeof mbi) != 0);
        LC_EQ(check, mbi.State, static_cast<DWORD>(MEM_COMMIT));
        LC_EQ(check, mbi.Protect, static_cast<DWORD>(PAGE_READWRITE));
        // Windows hands out memory in whole pages, so the region can be larger than the size asked
        // for.
        LC_TRUE(check, mbi.RegionSize >= REMOTE_BUFFER_SIZE);
        // Plain copies of the address and handle value, because ba is gone once this scope ends.
        first_addr = ba.address();
        first_handle = ba.process();
    }
    // Gone with the objects: the block freed in the list view's process, the handle closed.
    MEMORY_BASIC_INFORMATION mbi{};
    LC_TRUE(check, VirtualQueryEx(watcher, reinterpret_cast<void*>(first_addr), &mbi, sizeof mbi) != 0);
    // The query also succeeds on free memory, so the state is what tells a released block from a
    // live one.
    LC_EQ(check, mbi.State, static_cast<DWORD>(MEM_FREE));
    DWORD flags = 0;
    // Fails for a closed handle. Windows reuses handle values, so open no new handle between the
    // end of the scope and this call.
    LC_TRUE(check, !GetHandleInformation(first_handle, &flags));
    CloseHandle(watcher);
}

WT_TEST(toggle_desktop_icons_hides_and_shows) {
    wt::DesktopFixture desk("progman");
    WT_REQUIRE(desk.ready());
    HWND lv = find_desktop_listview();
    WT_REQUIRE(lv != nullptr);
    LC_TRUE(check, IsWindowVisible(lv));
    // An empty optional means success; a text would be the error, as when there is no list view.
    // The toggle flips the current state, so the order of these steps matters: visible, hidden,
    // visible again.
    LC_EQ(check, toggle_desktop_icons(), std::optional<std::string>());
    // IsWindowVisible also answers false when a parent window is hidden, so this checks whether
    // the icons show, not which window was hidden.
    LC_TRUE(check, !IsWindowVisible(lv));
    LC_EQ(check, toggle_desktop_icons(), std::optional<std::string>());
    LC_TRUE(check, IsWindowVisible(lv));
}
