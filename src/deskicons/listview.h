// Access to the desktop's icon list, a list view that lives in Explorer's
// process: finding it by class names, a block of memory in that process for
// the messages that carry pointers, and the list-view messages themselves.
//
// The list view reads every pointer it is sent in its own address space, so
// the LVITEMW, the POINT and the label all live in the remote block:
//
//   offset   0: LVITEMW (88 bytes, the 64-bit layout)
//   offset 128: POINT that LVM_GETITEMPOSITION fills
//   offset 256: the label, at most 260 UTF-16 units
#pragma once

#include "../platform/win/handles.h"
#include "../platform/win/list_view.h"
#include "../platform/win/process_memory.h"
#include "../platform/win/window_tree.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace deskicons {

using win::HANDLE;
using win::HWND;

using win::LVIF_TEXT;
using win::LVM_GETEXTENDEDLISTVIEWSTYLE;
using win::LVM_GETITEMCOUNT;
using win::LVM_GETITEMPOSITION;
using win::LVM_GETITEMSPACING;
using win::LVM_GETITEMTEXTW;
using win::LVM_SETEXTENDEDLISTVIEWSTYLE;
using win::LVM_SETITEMPOSITION;
using win::LVS_AUTOARRANGE;
using win::LVS_EX_SNAPTOGRID;

// WM_COMMAND's wParam, sent to the list view's parent: shows the desktop's
// icons when hidden, hides them when shown.
constexpr win::WPARAM TOGGLE_DESKTOP_ICONS = 0x7402;

// PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE.
constexpr win::DWORD EXPLORER_ACCESS = 0x0438;

constexpr win::SIZE_T REMOTE_BUFFER_SIZE = 4096;
constexpr win::SIZE_T REMOTE_ITEM_OFFSET = 0;
constexpr win::SIZE_T REMOTE_POINT_OFFSET = 128;
constexpr win::SIZE_T REMOTE_TEXT_OFFSET = 256;
constexpr int REMOTE_TEXT_UNITS = 260;

// LVITEMW as a 64-bit process lays it out.
struct RemoteLvItem {
    std::uint32_t mask;
    std::int32_t iItem;
    std::int32_t iSubItem;
    std::uint32_t state;
    std::uint32_t stateMask;
    std::uint32_t pad0;
    std::uint64_t pszText;
    std::int32_t cchTextMax;
    std::int32_t iImage;
    std::int64_t lParam;
    std::int32_t iIndent;
    std::int32_t iGroupId;
    std::uint32_t cColumns;
    std::uint32_t pad1;
    std::uint64_t puColumns;
    std::uint64_t piColFmt;
    std::int32_t iGroup;
    std::uint32_t pad2;
};
static_assert(sizeof(RemoteLvItem) == 88);
static_assert(offsetof(RemoteLvItem, iItem) == 4);
static_assert(offsetof(RemoteLvItem, pszText) == 24);
static_assert(offsetof(RemoteLvItem, cchTextMax) == 32);
static_assert(offsetof(RemoteLvItem, lParam) == 40);
static_assert(offsetof(RemoteLvItem, puColumns) == 64);
static_assert(offsetof(RemoteLvItem, iGroup) == 80);

// The failure texts answered to the pages.
extern const char* const NO_DESKTOP_LISTVIEW;   // "Liste d'icônes du bureau introuvable"
extern const char* const NO_DESKTOP_WINDOW;     // "Fenêtre du bureau introuvable"
extern const char* const EXPLORER_REFUSED;      // "Accès à l'Explorateur refusé"

// A NUL-terminated UTF-16 copy of the text (c_str() ends it), for every class
// name and device name passed to the system.
std::u16string to_wide(const std::string& text);

// Progman -> SHELLDLL_DefView; when Progman has none, the first WorkerW in the
// system's order that has a SHELLDLL_DefView; then its SysListView32. None
// when any step finds nothing.
HWND find_desktop_listview();

// WM_COMMAND TOGGLE_DESKTOP_ICONS to the list view's parent. Answers a failure
// text when there is no list view or no parent.
std::optional<std::string> toggle_desktop_icons();

// One block of REMOTE_BUFFER_SIZE bytes committed read-write in the process
// that owns the list view, with the handle that owns it. Released (the block
// freed, then the handle closed) when the object goes, whatever happened.
class RemoteBuffer {
public:
    // Opens the list view's process with `access` (the work needs
    // EXPLORER_ACCESS) and allocates the block; EXPLORER_REFUSED on failure.
    static std::variant<RemoteBuffer, std::string> open(HWND listview, win::DWORD access = EXPLORER_ACCESS);

    RemoteBuffer(RemoteBuffer&& o) noexcept;
    RemoteBuffer& operator=(RemoteBuffer&& o) noexcept;
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;
    ~RemoteBuffer();

    HANDLE process() const { return process_; }
    std::uintptr_t address() const { return reinterpret_cast<std::uintptr_t>(block_); }

private:
    RemoteBuffer(HANDLE process, void* block) : process_(process), block_(block) {}
    void release();
    HANDLE process_ = nullptr;
    void* block_ = nullptr;
};

struct IconPosition {
    int x = 0;
    int y = 0;
    bool operator==(const IconPosition&) const = default;
};

int listview_item_count(HWND listview);

// The item's label through the remote block; none when the block cannot be
// written or read. An empty label, and an index the list view does not have,
// give "".
std::optional<std::string> listview_item_text(HWND listview, HANDLE process, std::uintptr_t remote, int index);

// The item's position through the remote block; none when the list view
// answers 0 or the block cannot be read.
std::optional<IconPosition> listview_item_position(HWND listview, HANDLE process, std::uintptr_t remote, int index);

// LVM_SETITEMPOSITION with (y << 16) | (x & 0xFFFF); the reply is not examined.
// The coordinates a list view item can take (16 signed bits each).
inline constexpr int LISTVIEW_COORD_MIN = -32768;
inline constexpr int LISTVIEW_COORD_MAX = 32767;
// Moves one item; each coordinate is first clamped to the range above.
void listview_set_item_position(HWND listview, int index, int x, int y);

// LVM_GETITEMSPACING for large icons: (cell width, cell height).
std::pair<unsigned, unsigned> listview_item_spacing(HWND listview);

win::DWORD listview_extended_style(HWND listview);
void listview_set_extended_style(HWND listview, win::DWORD mask, win::DWORD style);

// The window style has LVS_AUTOARRANGE.
bool listview_auto_arrange(HWND listview);

}  // namespace deskicons
