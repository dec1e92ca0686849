// The list-view control's messages and styles that the desktop's icon list
// answers, with the values the system gives them. Messages that carry a
// pointer (an LVITEMW, a POINT) read it in the list view's own process.
//
// In real/: the system's common-control header defines these names as
// macros, so this header comes before it.
#pragma once

#include "window_tree.h"

namespace win {

constexpr UINT LVM_GETITEMCOUNT = 0x1004;
constexpr UINT LVM_SETITEMPOSITION = 0x100F;   // lParam: (y << 16) | (x & 0xFFFF)
constexpr UINT LVM_GETITEMPOSITION = 0x1010;   // lParam: the POINT to fill; 0 when unreadable
constexpr UINT LVM_GETITEMSPACING = 0x1033;    // reply: width low 16 bits, height the next 16
constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = 0x1036;
constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = 0x1037;
constexpr UINT LVM_GETITEMTEXTW = 0x1073;      // lParam: the LVITEMW whose pszText receives the label

constexpr UINT LVIF_TEXT = 0x0001;
constexpr LONG_PTR LVS_AUTOARRANGE = 0x0100;       // window style
constexpr DWORD LVS_EX_SNAPTOGRID = 0x00080000;    // extended list-view style

}  // namespace win
