// Builds the desktop's window tree as Explorer does, for the tests of the
// list-view access from another process:
//
//   desktop_fixture.exe LAYOUT READY_EVENT QUIT_EVENT
//
//   progman       Progman -> SHELLDLL_DefView -> SysListView32 with the icons
//                 of fixture::desktop_icons()
//   workerw       Progman without a view, then three WorkerW windows: the
//                 first without a view, the next two each with a view and a
//                 list view (auto-arranged) holding one icon
//   no-listview   Progman -> SHELLDLL_DefView, no list view
//
// The list view lays its items out again on its first paint, so the icons
// are placed after it. The fixture sets READY_EVENT when its windows are
// ready and ends when QUIT_EVENT is set. SHELLDLL_DefView answers WM_COMMAND
// 0x7402 as Explorer does: it hides the list view when shown, shows it when
// hidden.
#include "fixture_icons.h"

// The layer's headers before the system's: they define the same names as macros.
#include "deskicons/listview.h"
#include "platform/win/real/win32.h"


#include <string>
#include <vector>

namespace {

using win::real::wide;

// Messages the fixture sends to its own list views.
constexpr UINT LVM_INSERTITEMW = 0x104D;
constexpr UINT LVM_SETICONSPACING = 0x1035;
constexpr DWORD LVS_ICON = 0x0000;

LRESULT CALLBACK view_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND && wp == deskicons::TOGGLE_DESKTOP_ICONS) {
        if (HWND lv = FindWindowExW(hwnd, nullptr, L"SysListView32", nullptr))
            ShowWindow(lv, IsWindowVisible(lv) ? SW_HIDE : SW_SHOW);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void register_class(const wchar_t* name, WNDPROC proc) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = name;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassW(&wc);
}

HWND top_level(const wchar_t* cls, const wchar_t* title) {
    HWND h = CreateWindowExW(0, cls, title, WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    UpdateWindow(h);
    return h;
}

HWND child(HWND parent, const wchar_t* cls, DWORD style) {
    HWND h = CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 1024, 768, parent, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    UpdateWindow(h);
    return h;
}

// The fixture's own LVITEMW (its own process, so a local one).
void insert_item(HWND lv, int index, const std::string& label) {
    std::wstring text = wide(label);
    deskicons::RemoteLvItem item{};
    item.mask = deskicons::LVIF_TEXT;
    item.iItem = index;
    item.pszText = reinterpret_cast<std::uint64_t>(text.data());
    SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

HWND list_view(HWND view, DWORD style, const std::vector<fixture::Icon>& icons) {
    HWND lv = child(view, L"SysListView32", LVS_ICON | style);
    SendMessageW(lv, LVM_SETICONSPACING, 0, MAKELPARAM(fixture::CELL_W, fixture::CELL_H));
    for (std::size_t i = 0; i < icons.size(); ++i) insert_item(lv, static_cast<int>(i), icons[i].label);
    return lv;
}

void pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

void place_after_first_paint(HWND lv, const std::vector<fixture::Icon>& icons) {
    InvalidateRect(lv, nullptr, TRUE);
    UpdateWindow(lv);
    pump();
    for (std::size_t i = 0; i < icons.size(); ++i)
        SendMessageW(lv, deskicons::LVM_SETITEMPOSITION, i,
                     static_cast<LPARAM>((static_cast<std::uint32_t>(icons[i].y) << 16) |
                                         (static_cast<std::uint32_t>(icons[i].x) & 0xFFFFu)));
    pump();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) return 64;
    const std::wstring layout = argv[1];
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
    HANDLE quit = OpenEventW(SYNCHRONIZE, FALSE, argv[3]);
    if (!ready || !quit) return 65;
    // The common controls register their window classes when they load.
    if (!LoadLibraryW(L"comctl32.dll")) return 66;
    register_class(L"Progman", DefWindowProcW);
    register_class(L"WorkerW", DefWindowProcW);
    register_class(L"SHELLDLL_DefView", view_proc);

    if (layout == L"progman") {
        HWND progman = top_level(L"Progman", L"Program Manager");
        HWND view = child(progman, L"SHELLDLL_DefView", 0);
        HWND lv = list_view(view, 0, fixture::desktop_icons());
        place_after_first_paint(lv, fixture::desktop_icons());
    } else if (layout == L"workerw") {
        top_level(L"Progman", L"Program Manager");
        for (const char* label : fixture::WORKER_LABELS) {
            HWND worker = top_level(L"WorkerW", L"");
            if (!*label) continue;
            HWND view = child(worker, L"SHELLDLL_DefView", 0);
            const std::vector<fixture::Icon> one = {{label, 20, 10}};
            HWND lv = list_view(view, static_cast<DWORD>(deskicons::LVS_AUTOARRANGE), one);
            place_after_first_paint(lv, one);
        }
    } else if (layout == L"no-listview") {
        HWND progman = top_level(L"Progman", L"Program Manager");
        child(progman, L"SHELLDLL_DefView", 0);
    } else {
        return 64;
    }
    pump();
    SetEvent(ready);

    while (true) {
        const DWORD r = MsgWaitForMultipleObjects(1, &quit, FALSE, INFINITE, QS_ALLINPUT);
        if (r == WAIT_OBJECT_0) break;
        pump();
    }
    return 0;
}
