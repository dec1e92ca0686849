// The desktop's icon list, read and changed from another process, on both
// implementations of the layer: the Explorer model and, under Wine, the
// fixture program that builds Explorer's window tree (tests/wine/). Both lay
// the desktop out from win/fixture_icons.h.
#pragma once

#include "platform/win/layer_cases/session.h"

#include "deskicons/desktop_icons.h"
#include "deskicons/listview.h"
#include "platform/win/window_list.h"
#include "wine/fixture_icons.h"

#include <algorithm>
#include <cstdint>
#include <variant>
#include <vector>

namespace command_cases::detail {

using layer_cases::Check;
using layer_cases::Session;
namespace di = deskicons;

// What the list view gives back of a label written to it: its text cut to
// the 260-unit buffer, whose last unit is the terminating NUL, and a pair cut
// in half read as the replacement character.
inline std::string label_as_read(const std::string& label) {
    std::u16string u = win::utf8_to_utf16(label);
    // One unit is kept for the NUL, so a 300-unit label keeps its first 259. If unit 259 is the
    // first half of a pair, it stays there alone and the conversion below replaces it.
    if (u.size() > di::REMOTE_TEXT_UNITS - 1) u.resize(di::REMOTE_TEXT_UNITS - 1);
    return win::utf16_to_utf8(u);
}

// True also when the system cannot count, so the result alone does not prove that nothing is left.
// The check itself records the failure or the skip, which is why callers here can ignore the
// return value.
inline bool nothing_left_open(Session& s, Check& c) {
    const auto live = s.live_blocks_and_handles();
    if (!live) {
        c.skip("this system does not count the blocks and handles left");
        return true;
    }
    LC_EQ(c, *live, 0u);
    return *live == 0;
}

// Each call to the session's desktop changes the layout, so the list view is looked up again after
// it and no handle is carried from one row to the next.
inline void desktop_list_view_in_each_layout(Session& s, Check& c) {
    c.row("no desktop");
    LC_TRUE(c, s.desktop("none"));
    LC_EQ(c, di::find_desktop_listview(), static_cast<win::HWND>(nullptr));
    LC_EQ(c, di::toggle_desktop_icons(), std::optional<std::string>(di::NO_DESKTOP_LISTVIEW));

    c.row("a view without a list view");
    LC_TRUE(c, s.desktop("no-listview"));
    LC_EQ(c, di::find_desktop_listview(), static_cast<win::HWND>(nullptr));

    c.row("under Progman");
    LC_TRUE(c, s.desktop("progman"));
    win::HWND lv = di::find_desktop_listview();
    LC_TRUE(c, lv != nullptr);
    if (!lv) return;
    const win::HWND progman = win::FindWindowW(di::to_wide("Progman").c_str(), nullptr);
    // Two steps up: the list view's parent is the view, and the view's parent is the Progman
    // window.
    LC_EQ(c, win::GetParent(win::GetParent(lv)), progman);
    win::DWORD pid = 0;
    LC_TRUE(c, win::GetWindowThreadProcessId(lv, &pid) != 0);
    // The window must belong to another process. Otherwise a plain local pointer would work in its
    // messages and the remote block would prove nothing.
    LC_TRUE(c, pid != 0 && pid != win::GetCurrentProcessId());

    c.row("under a WorkerW with a view, past one without");
    LC_TRUE(c, s.desktop("workerw"));
    lv = di::find_desktop_listview();
    LC_TRUE(c, lv != nullptr);
    if (!lv) return;
    // The system's order of the WorkerW windows is not their creation order:
    // the holder is the first of them, in that order, that has a view.
    const win::HWND holder = win::GetParent(win::GetParent(lv));
    win::HWND first_with_view = nullptr;
    int workers = 0;
    // With a null parent the search covers top-level windows, and passing the last one found
    // resumes after it. The loop ends on null, having visited the windows in the same order the
    // system gives to any other search.
    for (win::HWND w = nullptr; (w = win::FindWindowExW(nullptr, w, di::to_wide("WorkerW").c_str(), nullptr));) {
        ++workers;
        if (!first_with_view && win::FindWindowExW(w, nullptr, di::to_wide("SHELLDLL_DefView").c_str(), nullptr))
            first_with_view = w;
    }
    // With a single WorkerW there would be none to pass over, and the row would not test what it
    // says.
    LC_TRUE(c, workers >= 2);
    LC_EQ(c, holder, first_with_view);
    LC_TRUE(c, di::listview_auto_arrange(lv));
    auto opened = di::RemoteBuffer::open(lv);
    LC_TRUE(c, std::holds_alternative<di::RemoteBuffer>(opened));
    if (auto* buf = std::get_if<di::RemoteBuffer>(&opened)) {
        const auto label = di::listview_item_text(lv, buf->process(), buf->address(), 0);
        // Which holder comes first is up to the system, so either label is accepted. A failed read
        // is an empty optional and equals neither.
        LC_TRUE(c, label == std::string(fixture::WORKER_LABELS[1]) || label == std::string(fixture::WORKER_LABELS[2]));
    }
}

// The vector's address travels through the LPARAM, so the vector must outlive the enumeration.
// Returning nonzero asks for the next window.
inline win::BOOL collect_top_level(win::HWND window, win::LPARAM list) {
    reinterpret_cast<std::vector<win::HWND>*>(list)->push_back(window);
    return 1;
}

inline win::BOOL stop_at_first(win::HWND, win::LPARAM calls) {
    ++*reinterpret_cast<int*>(calls);
    return 0;
}

// The desktop's window among the top-level windows, as the desktop watcher reads it.
inline void desktop_windows_in_the_top_level_list(Session& s, Check& c) {
    c.row("Progman among the top-level windows, its view not");
    LC_TRUE(c, s.desktop("progman"));
    const win::HWND progman = win::FindWindowW(di::to_wide("Progman").c_str(), nullptr);
    LC_TRUE(c, progman != nullptr);
    if (!progman) return;
    const win::HWND view = win::FindWindowExW(progman, nullptr, di::to_wide("SHELLDLL_DefView").c_str(), nullptr);
    std::vector<win::HWND> all;
    LC_TRUE(c, win::EnumWindows(collect_top_level, reinterpret_cast<win::LPARAM>(&all)) != 0);
    LC_TRUE(c, std::find(all.begin(), all.end(), progman) != all.end());
    // The view is a child window, which the enumeration does not list. The null test comes first
    // because a view that was not found would also be absent from the list.
    LC_TRUE(c, view != nullptr && std::find(all.begin(), all.end(), view) == all.end());

    c.row("its class, whole and cut to the buffer");
    win::WCHAR buf[64] = {};
    LC_EQ(c, win::GetClassNameW(progman, buf, 64), 7);
    LC_EQ(c, win::utf16_to_utf8(buf), std::string("Progman"));
    // A buffer of 4 holds 3 characters and the NUL, and the count returned leaves out the NUL. The
    // rest of the earlier name still lies after that NUL, so the conversion has to stop there to
    // give "Pro".
    LC_EQ(c, win::GetClassNameW(progman, buf, 4), 3);
    LC_EQ(c, win::utf16_to_utf8(buf), std::string("Pro"));

    c.row("its title's length; shown, not minimized");
    LC_EQ(c, win::GetWindowTextLengthW(progman), 15);
    LC_EQ(c, win::IsIconic(progman), 0);
    LC_TRUE(c, win::IsWindowVisible(progman) != 0);

    c.row("the enumeration stops when the callback says so");
    int calls = 0;
    // Zero is the expected result here: the enumeration returns it when the callback stops it, not
    // only when it fails.
    LC_EQ(c, win::EnumWindows(stop_at_first, reinterpret_cast<win::LPARAM>(&calls)), 0);
    LC_EQ(c, calls, 1);
}

inline void desktop_labels_and_places_through_the_remote_block(Session& s, Check& c) {
    LC_TRUE(c, s.desktop("progman"));
    const win::HWND lv = di::find_desktop_listview();
    LC_TRUE(c, lv != nullptr);
    if (!lv) return;
    auto opened = di::RemoteBuffer::open(lv);
    LC_TRUE(c, std::holds_alternative<di::RemoteBuffer>(opened));
    // This pointer looks into the variant above, so it is valid only while that variant lives. One
    // block serves every read below, which means each answer overwrites the one before.
    auto* buf = std::get_if<di::RemoteBuffer>(&opened);
    if (!buf) return;
    const auto& icons = fixture::desktop_icons();
    LC_EQ(c, di::listview_item_count(lv), static_cast<int>(icons.size()));
    // Every label: long ones cut, a pair cut in half, an empty one.
    for (std::size_t i = 0; i < icons.size(); ++i) {
        c.row("item " + std::to_string(i));
        const int index = static_cast<int>(i);
        LC_EQ(c, di::listview_item_text(lv, buf->process(), buf->address(), index),
              std::optional<std::string>(label_as_read(icons[i].label)));
        LC_EQ(c, di::listview_item_position(lv, buf->process(), buf->address(), index),
              std::optional<di::IconPosition>(di::IconPosition{icons[i].x, icons[i].y}));
    }
    c.row("past the last item, right after a label");
    // Valid indexes end at the size minus one: with 10 icons the last is 9 and this asks for 13.
    const int past = static_cast<int>(icons.size()) + 3;
    // This read fills the block with a known label. If the next one returned "Corbeille" again, it
    // would be handing out leftovers instead of an answer for its own index.
    LC_EQ(c, di::listview_item_text(lv, buf->process(), buf->address(), 0), std::optional<std::string>("Corbeille"));
    // The two readers report a missing item differently: the text is present but empty, while the
    // position is an empty optional.
    LC_EQ(c, di::listview_item_text(lv, buf->process(), buf->address(), past), std::optional<std::string>(""));
    LC_TRUE(c, !di::listview_item_position(lv, buf->process(), buf->address(), past).has_value());
    LC_TRUE(c, !di::listview_item_position(lv, buf->process(), buf->address(), -1).has_value());
}

inline void desktop_icons_move_spacing_and_styles(Session& s, Check& c) {
    LC_TRUE(c, s.desktop("progman"));
    const win::HWND lv = di::find_desktop_listview();
    LC_TRUE(c, lv != nullptr);
    if (!lv) return;
    {
        auto opened = di::RemoteBuffer::open(lv);
        auto* buf = std::get_if<di::RemoteBuffer>(&opened);
        LC_TRUE(c, buf != nullptr);
        if (!buf) return;
        struct Row {
            int index, x, y;
            int at_x, at_y;   // where it lands: beyond 16 bits, at the edge, never wrapped round
        };
        // Each axis is held to the range -32768 to 32767 on its own, so -100000,40 lands at
        // -32768,40. Keeping only the low 16 bits would have turned -100000 into 31072. Icons are
        // moved more than once, so each row is read back before the next runs.
        const Row rows[] = {{1, 500, 300, 500, 300},         {2, -10, 40, -10, 40},
                            {3, 40, -20, 40, -20},           {4, 0, 0, 0, 0},
                            {1, 32767, 7, 32767, 7},         {2, -100000, 40, -32768, 40},
                            {3, 40, 100000, 40, 32767},      {4, 32768, -32769, 32767, -32768},
                            {4, INT32_MIN, INT32_MAX, -32768, 32767}};
        for (const auto& r : rows) {
            c.row(std::to_string(r.index) + " to " + std::to_string(r.x) + "," + std::to_string(r.y));
            di::listview_set_item_position(lv, r.index, r.x, r.y);
            LC_EQ(c, di::listview_item_position(lv, buf->process(), buf->address(), r.index),
                  std::optional<di::IconPosition>(di::IconPosition{r.at_x, r.at_y}));
        }
        c.row("others untouched");
        const auto& icons = fixture::desktop_icons();
        // No row above moves item 0, so it must still be where the fixture put it.
        LC_EQ(c, di::listview_item_position(lv, buf->process(), buf->address(), 0),
              std::optional<di::IconPosition>(di::IconPosition{icons[0].x, icons[0].y}));
    }
    c.row("spacing and styles");
    LC_EQ(c, di::listview_item_spacing(lv), (std::pair<unsigned, unsigned>(fixture::CELL_W, fixture::CELL_H)));
    // Auto-arrange has to be off in this layout, or the exact landing places checked above could
    // not hold.
    LC_TRUE(c, !di::listview_auto_arrange(lv));
    const win::DWORD before = di::listview_extended_style(lv);
    // The bit must start clear: clearing it at the end gives back the earlier style only if it was
    // not set before.
    LC_EQ(c, before & di::LVS_EX_SNAPTOGRID, 0u);
    // The first flag argument is the mask of bits to change, the second their new values. Bits
    // outside the mask keep their state, as the next check confirms.
    di::listview_set_extended_style(lv, di::LVS_EX_SNAPTOGRID, di::LVS_EX_SNAPTOGRID);
    LC_EQ(c, di::listview_extended_style(lv), before | di::LVS_EX_SNAPTOGRID);

    c.row("a move on a snapping grid lands on the nearest cell");
    if (s.name() != "linux") {
        c.skip("Wine's list view keeps the style but does not snap");
    } else {
        auto opened = di::RemoteBuffer::open(lv);
        if (auto* buf = std::get_if<di::RemoteBuffer>(&opened)) {
            // Under half a cell off lands on the same cell; a whole cell off, on the next one.
            const auto at = [&](int x, int y) {
                di::listview_set_item_position(lv, 2, x, y);
                return di::listview_item_position(lv, buf->process(), buf->address(), 2);
            };
            // Nothing assumes that 300,300 is itself a cell. Wherever the icon lands becomes the
            // reference for the two moves that follow.
            const auto cell = at(300, 300);
            LC_TRUE(c, cell.has_value());
            if (cell) {
                // If a cell were 80 wide, this would be 35 to the right, still nearer to this cell
                // than to the next, 45 away. The move after it would be 85, only 5 past the next
                // cell.
                LC_EQ(c, at(cell->x + fixture::CELL_W / 2 - 5, cell->y - fixture::CELL_H / 2 + 5), cell);
                LC_EQ(c, at(cell->x + fixture::CELL_W + 5, cell->y),
                      std::optional<di::IconPosition>(di::IconPosition{cell->x + fixture::CELL_W, cell->y}));
            }
        }
    }
    // The same mask with a zero value clears the bit, so the style returns to what it was before
    // the snapping rows.
    di::listview_set_extended_style(lv, di::LVS_EX_SNAPTOGRID, 0);
    LC_EQ(c, di::listview_extended_style(lv), before);

    c.row("an auto-arranged desktop puts a moved icon back on the grid");
    LC_TRUE(c, s.desktop("workerw"));
    const win::HWND packed = di::find_desktop_listview();
    if (s.name() != "linux") {
        c.skip("Wine's list view keeps the style but does not re-pack");
    } else if (packed) {
        auto opened = di::RemoteBuffer::open(packed);
        if (auto* buf = std::get_if<di::RemoteBuffer>(&opened)) {
            const auto start = di::listview_item_position(packed, buf->process(), buf->address(), 0);
            di::listview_set_item_position(packed, 0, 700, 500);
            const auto after = di::listview_item_position(packed, buf->process(), buf->address(), 0);
            // Only leaving 700,500 is required; the cell the icon is packed into is not checked.
            LC_TRUE(c, after.has_value() && !(*after == di::IconPosition{700, 500}));
            LC_TRUE(c, start.has_value());
        }
    }
}

inline void desktop_remote_block_needs_the_memory_rights(Session& s, Check& c) {
    LC_TRUE(c, s.desktop("progman"));
    const win::HWND lv = di::find_desktop_listview();
    LC_TRUE(c, lv != nullptr);
    if (!lv) return;
    struct Row {
        const char* label;
        win::DWORD access;
    };
    // Allocating memory in another process needs PROCESS_VM_OPERATION, and neither row has it. The
    // second takes the normal access and removes just that bit, which shows that this right alone
    // decides.
    const Row refused[] = {
        {"query only", win::PROCESS_QUERY_LIMITED_INFORMATION},
        {"no VM_OPERATION", di::EXPLORER_ACCESS & ~win::PROCESS_VM_OPERATION},
    };
    for (const auto& r : refused) {
        c.row(r.label);
        auto opened = di::RemoteBuffer::open(lv, r.access);
        // The word "opened" stands in for an error text when the call succeeds, so an unexpected
        // success fails the comparison and shows plainly in the report.
        LC_EQ(c, std::get_if<std::string>(&opened) ? *std::get_if<std::string>(&opened) : std::string("opened"),
              std::string(di::EXPLORER_REFUSED));
    }
    c.row("no VM_READ / VM_WRITE: the block is there, nothing can be read");
    {
        // These rights are enough to allocate the block but not to copy into or out of it. Opening
        // therefore succeeds and the failure appears in the readers, as an empty optional rather
        // than the empty text of a missing item.
        auto opened = di::RemoteBuffer::open(lv, win::PROCESS_QUERY_INFORMATION | win::PROCESS_VM_OPERATION);
        auto* buf = std::get_if<di::RemoteBuffer>(&opened);
        LC_TRUE(c, buf != nullptr);
        if (buf) {
            LC_EQ(c, di::listview_item_text(lv, buf->process(), buf->address(), 0), std::optional<std::string>());
            LC_EQ(c, di::listview_item_position(lv, buf->process(), buf->address(), 0), std::optional<di::IconPosition>());
        }
    }
    c.row("a window of no process");
    LC_TRUE(c, std::holds_alternative<std::string>(di::RemoteBuffer::open(nullptr)));
    c.row("nothing left open");
    // This must come after the scope above has closed, since a live block would be counted. It
    // also covers the refused attempts, which must not leave a process handle behind.
    nothing_left_open(s, c);
}

inline void desktop_remote_blocks_are_released_and_independent(Session& s, Check& c) {
    LC_TRUE(c, s.desktop("progman"));
    const win::HWND lv = di::find_desktop_listview();
    LC_TRUE(c, lv != nullptr);
    if (!lv) return;
    // Plain copies that outlive the buffer, kept only to ask the session what became of them. They
    // must not be used for reading once the scope ends.
    std::uintptr_t first_addr = 0;
    win::HANDLE first_handle = nullptr;
    {
        auto a = di::RemoteBuffer::open(lv);
        auto b = di::RemoteBuffer::open(lv);
        auto* ba = std::get_if<di::RemoteBuffer>(&a);
        auto* bb = std::get_if<di::RemoteBuffer>(&b);
        LC_TRUE(c, ba && bb);
        if (!ba || !bb) return;
        // Two calls at once, each with its own block.
        LC_TRUE(c, ba->address() != bb->address());
        LC_EQ(c, di::listview_item_text(lv, ba->process(), ba->address(), 1),
              std::optional<std::string>(fixture::desktop_icons()[1].label));
        LC_EQ(c, di::listview_item_text(lv, bb->process(), bb->address(), 2),
              std::optional<std::string>(fixture::desktop_icons()[2].label));
        // Checked while the buffer is alive, so that the opposite answer after the scope shows
        // that destroying it made the difference.
        LC_TRUE(c, !s.remote_block_freed(ba->address()));
        first_addr = ba->address();
        first_handle = ba->process();
    }
    LC_TRUE(c, s.remote_block_freed(first_addr));
    LC_TRUE(c, s.handle_closed(first_handle));
    c.row("the commands leave nothing open");
    LC_TRUE(c, di::desktop_icons_blocking().ok);
    // Only success is checked for these three commands, not their output. What matters is the
    // count taken after them.
    LC_TRUE(c, di::desktop_icons_place_blocking({{"Doublon", 30, 30}}).ok);
    LC_TRUE(c, di::desktop_icons_selftest_blocking().ok);
    nothing_left_open(s, c);
}

inline void desktop_icons_toggle_hides_and_shows(Session& s, Check& c) {
    LC_TRUE(c, s.desktop("progman"));
    const win::HWND lv = di::find_desktop_listview();
    LC_TRUE(c, lv != nullptr);
    if (!lv) return;
    LC_TRUE(c, win::IsWindowVisible(lv) != 0);
    // An empty optional means success; a text would be the error, as on a system with no desktop.
    // Hiding does not destroy the window, so the same handle serves for both toggles, and the
    // second leaves the desktop shown as it began.
    LC_EQ(c, di::toggle_desktop_icons(), std::optional<std::string>());
    LC_TRUE(c, win::IsWindowVisible(lv) == 0);
    LC_EQ(c, di::toggle_desktop_icons(), std::optional<std::string>());
    LC_TRUE(c, win::IsWindowVisible(lv) != 0);
}

}  // namespace command_cases::detail
