// The desktop photograph and the displays' colour profiles: the thread's DPI
// awareness (SetThreadDpiAwarenessContext), device contexts and bitmaps
// (GetDC, ReleaseDC, CreateCompatibleDC, CreateCompatibleBitmap, SelectObject,
// DeleteDC, DeleteObject of regions.h), copying a window's image into a bitmap
// (PrintWindow), reading a bitmap's pixels (GetDIBits), a display's device
// context (CreateDCW) and its colour profile (GetICMProfileW), as the system
// declares them.
//
// In real/: the system's headers define BI_RGB and DIB_RGB_COLORS as macros,
// so this header comes before them.
#pragma once

#include "regions.h"

#include <cstdint>

namespace win {

struct HDC__;
struct HBITMAP__;
struct DPI_AWARENESS_CONTEXT__;
using HDC = HDC__*;
using HBITMAP = HBITMAP__*;
using DPI_AWARENESS_CONTEXT = DPI_AWARENESS_CONTEXT__*;
using WORD = std::uint16_t;

// The awareness contexts are the system's fixed pseudo-handles.
inline DPI_AWARENESS_CONTEXT dpi_context(std::intptr_t v) { return reinterpret_cast<DPI_AWARENESS_CONTEXT>(v); }
inline DPI_AWARENESS_CONTEXT DPI_AWARENESS_CONTEXT_UNAWARE() { return dpi_context(-1); }
inline DPI_AWARENESS_CONTEXT DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2() { return dpi_context(-4); }

// PrintWindow's flag: the window's whole content, as composed on the screen.
constexpr UINT PW_RENDERFULLCONTENT = 2;
constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;

struct BITMAPINFOHEADER {
    DWORD biSize = 0;
    LONG biWidth = 0;
    LONG biHeight = 0;   // positive: the rows bottom-up
    WORD biPlanes = 0;
    WORD biBitCount = 0;
    DWORD biCompression = 0;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    std::uint8_t rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

// Switches the calling thread's DPI awareness; answers the previous context,
// or null when the context is not valid (the thread's stays as it was).
DPI_AWARENESS_CONTEXT SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT context);

// The device context of the window's client area; null window: the whole
// screen. Released with ReleaseDC.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

// A memory device context like dc (null: like the screen). Freed with DeleteDC.
HDC CreateCompatibleDC(HDC dc);
// A bitmap of width × height in dc's format. Freed with DeleteObject, once no
// device context holds it.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Selects the object into the context; answers the one it replaced, null on failure.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteDC(HDC dc);

// Draws the window's image into the bitmap selected in dc, the window's
// top-left corner at the bitmap's origin. Answers nonzero on success.
BOOL PrintWindow(HWND window, HDC dc, UINT flags);

// Copies `lines` rows of the bitmap from row `start` into bits in the format
// info's header asks; answers the rows copied, 0 on failure.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);

// A device context for a driver and device ("DISPLAY" and a monitor's device
// name). Freed with DeleteDC; null when there is no such device.
HDC CreateDCW(const WCHAR* driver, const WCHAR* device, const WCHAR* port, const void* mode);

// The colour profile of the device context's display: with name null, sets
// *size to the characters needed (the NUL included); else copies the path
// into name when *size is enough. FALSE when the display has none.
BOOL GetICMProfileW(HDC dc, DWORD* size, WCHAR* name);

}  // namespace win
