/*
 * Finds the desktop's icon list and drives it with window messages, going through memory allocated
 * in the process that owns the list view when a message carries a pointer. A caller finds the list
 * view, opens a RemoteBuffer on it, then hands that buffer's process handle and address to the
 * label and position readers. SendMessageW returns once the list view has handled the message, so
 * a reply is already in the block when ReadProcessMemory copies it back. Both readers share one
 * block, so two calls on the same block must not overlap.
 */
#include "listview.h"

#include "../platform/win/foreground.h"
#include "../platform/win/regions.h"
#include "../platform/win/text.h"

#include <algorithm>
#include <cstring>

namespace deskicons {

// Ties the header's number to the system's flags: a wrong bit stops the build instead of asking
// OpenProcess for other rights.
static_assert(EXPLORER_ACCESS == (win::PROCESS_QUERY_INFORMATION | win::PROCESS_VM_OPERATION |
                                  win::PROCESS_VM_READ | win::PROCESS_VM_WRITE));
// Together these three keep the parts of the block apart: the item ends at 88, before 128; the
// point's 8 bytes end at 136, before 256; the label's 260 * 2 = 520 bytes end at 776, within 4096.
static_assert(REMOTE_ITEM_OFFSET + sizeof(RemoteLvItem) <= REMOTE_POINT_OFFSET);
static_assert(REMOTE_POINT_OFFSET + sizeof(win::POINT) <= REMOTE_TEXT_OFFSET);
static_assert(REMOTE_TEXT_OFFSET + REMOTE_TEXT_UNITS * 2 <= REMOTE_BUFFER_SIZE);

const char* const NO_DESKTOP_LISTVIEW = "Liste d'icônes du bureau introuvable";
const char* const NO_DESKTOP_WINDOW = "Fenêtre du bureau introuvable";
const char* const EXPLORER_REFUSED = "Accès à l'Explorateur refusé";

std::u16string to_wide(const std::string& text) { return win::utf8_to_utf16(text); }

HWND find_desktop_listview() {
    HWND view = nullptr;
    if (HWND progman = win::FindWindowW(to_wide("Progman").c_str(), nullptr))
        view = win::FindWindowExW(progman, nullptr, to_wide("SHELLDLL_DefView").c_str(), nullptr);
    // Passing the last worker back makes FindWindowExW go on from that window; the first nullptr
    // starts at the top, and a null answer ends the search.
    if (!view) {
        HWND worker = nullptr;
        while ((worker = win::FindWindowExW(nullptr, worker, to_wide("WorkerW").c_str(), nullptr))) {
            view = win::FindWindowExW(worker, nullptr, to_wide("SHELLDLL_DefView").c_str(), nullptr);
            if (view) break;
        }
    }
    if (!view) return nullptr;
    return win::FindWindowExW(view, nullptr, to_wide("SysListView32").c_str(), nullptr);
}

std::optional<std::string> toggle_desktop_icons() {
    HWND listview = find_desktop_listview();
    if (!listview) return std::string(NO_DESKTOP_LISTVIEW);
    HWND parent = win::GetParent(listview);
    if (!parent) return std::string(NO_DESKTOP_WINDOW);
    // The reply is not looked at, so nullopt means the command was sent, not that the icons
    // changed. It flips the present state: a caller that wants them shown must check first.
    win::SendMessageW(parent, win::WM_COMMAND, TOGGLE_DESKTOP_ICONS, 0);
    return std::nullopt;
}

std::variant<RemoteBuffer, std::string> RemoteBuffer::open(HWND listview, win::DWORD access) {
    win::DWORD pid = 0;
    if (!win::GetWindowThreadProcessId(listview, &pid) || !pid) return std::string(EXPLORER_REFUSED);
    HANDLE process = win::OpenProcess(access, 0, pid);
    if (!process) return std::string(EXPLORER_REFUSED);
    void* block = win::VirtualAllocEx(process, nullptr, REMOTE_BUFFER_SIZE, win::MEM_RESERVE | win::MEM_COMMIT,
                                      win::PAGE_READWRITE);
    // No RemoteBuffer exists yet to own the handle, so this path has to close it itself.
    if (!block) {
        win::CloseHandle(process);
        return std::string(EXPLORER_REFUSED);
    }
    return RemoteBuffer(process, block);
}

// Emptying the source leaves its destructor nothing to do; otherwise the block would be freed and
// the handle closed twice.
RemoteBuffer::RemoteBuffer(RemoteBuffer&& o) noexcept : process_(o.process_), block_(o.block_) {
    o.process_ = nullptr;
    o.block_ = nullptr;
}

RemoteBuffer& RemoteBuffer::operator=(RemoteBuffer&& o) noexcept {
    // Without this test a self-move would release the very block it is meant to keep.
    if (this != &o) {
        release();
        process_ = o.process_;
        block_ = o.block_;
        o.process_ = nullptr;
        o.block_ = nullptr;
    }
    return *this;
}

RemoteBuffer::~RemoteBuffer() { release(); }

void RemoteBuffer::release() {
    // The block goes first because VirtualFreeEx needs the handle still open. MEM_RELEASE takes a
    // size of 0 and frees the whole reservation.
    if (block_) win::VirtualFreeEx(process_, block_, 0, win::MEM_RELEASE);
    if (process_) win::CloseHandle(process_);
    block_ = nullptr;
    process_ = nullptr;
}

int listview_item_count(HWND listview) {
    return static_cast<int>(win::SendMessageW(listview, LVM_GETITEMCOUNT, 0, 0));
}

std::optional<std::string> listview_item_text(HWND listview, HANDLE process, std::uintptr_t remote, int index) {
    // The item and, behind it, an empty label: the list view writes nothing
    // for an index it does not have, and the block is reused from item to
    // item, so without the cleared label such an item would read as the
    // label of the item read before it.
    unsigned char head[REMOTE_TEXT_OFFSET + 2] = {};
    RemoteLvItem item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    // An address in the list view's process, not in this one. The length below counts the closing
    // NUL, so at most 259 units of label come back.
    item.pszText = remote + REMOTE_TEXT_OFFSET;
    item.cchTextMax = REMOTE_TEXT_UNITS;
    std::memcpy(head + REMOTE_ITEM_OFFSET, &item, sizeof item);
    win::SIZE_T done = 0;
    if (!win::WriteProcessMemory(process, reinterpret_cast<void*>(remote), head, sizeof head, &done) ||
        done != sizeof head)
        return std::nullopt;
    win::SendMessageW(listview, LVM_GETITEMTEXTW, static_cast<win::WPARAM>(index), static_cast<win::LPARAM>(remote));
    char16_t units[REMOTE_TEXT_UNITS] = {};
    if (!win::ReadProcessMemory(process, reinterpret_cast<const void*>(remote + REMOTE_TEXT_OFFSET), units,
                                sizeof units, &done) ||
        done != sizeof units)
        return std::nullopt;
    // Stops at the first NUL, or at 260 units if there is none. What follows the NUL may be left
    // over from a longer label read earlier.
    std::size_t n = 0;
    while (n < static_cast<std::size_t>(REMOTE_TEXT_UNITS) && units[n] != 0) ++n;
    return win::utf16_to_utf8(std::u16string_view(units, n));
}

std::optional<IconPosition> listview_item_position(HWND listview, HANDLE process, std::uintptr_t remote, int index) {
    if (!win::SendMessageW(listview, LVM_GETITEMPOSITION, static_cast<win::WPARAM>(index),
                           static_cast<win::LPARAM>(remote + REMOTE_POINT_OFFSET)))
        return std::nullopt;
    std::int32_t pt[2] = {};
    win::SIZE_T done = 0;
    if (!win::ReadProcessMemory(process, reinterpret_cast<const void*>(remote + REMOTE_POINT_OFFSET), pt, sizeof pt,
                                &done) ||
        done != sizeof pt)
        return std::nullopt;
    return IconPosition{pt[0], pt[1]};
}

void listview_set_item_position(HWND listview, int index, int x, int y) {
    // The message carries each coordinate in 16 signed bits: a value beyond
    // them is held at the list view's edge instead of wrapping round to the
    // other side (x -100000 would land at 31072).
    x = std::clamp(x, LISTVIEW_COORD_MIN, LISTVIEW_COORD_MAX);
    y = std::clamp(y, LISTVIEW_COORD_MIN, LISTVIEW_COORD_MAX);
    // The mask keeps a negative x from spilling its sign bits into y's half: x -5 and y 100 give
    // 0x0064FFFB.
    const std::uint32_t packed = (static_cast<std::uint32_t>(y) << 16) | (static_cast<std::uint32_t>(x) & 0xFFFFu);
    win::SendMessageW(listview, LVM_SETITEMPOSITION, static_cast<win::WPARAM>(index), static_cast<win::LPARAM>(packed));
}

std::pair<unsigned, unsigned> listview_item_spacing(HWND listview) {
    // Width is in the low half and height in the high one: 0x00640050 reads as 80 by 100.
    const auto reply = static_cast<std::uint32_t>(win::SendMessageW(listview, LVM_GETITEMSPACING, 0, 0));
    return {reply & 0xFFFFu, (reply >> 16) & 0xFFFFu};
}

win::DWORD listview_extended_style(HWND listview) {
    return static_cast<win::DWORD>(win::SendMessageW(listview, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
}

void listview_set_extended_style(HWND listview, win::DWORD mask, win::DWORD style) {
    // The mask picks the bits to change and the style gives their new values: LVS_EX_SNAPTOGRID
    // with style 0 turns off that flag alone.
    win::SendMessageW(listview, LVM_SETEXTENDEDLISTVIEWSTYLE, mask, static_cast<win::LPARAM>(style));
}

bool listview_auto_arrange(HWND listview) {
    return (win::GetWindowLongPtrW(listview, win::GWL_STYLE) & LVS_AUTOARRANGE) != 0;
}

}  // namespace deskicons
