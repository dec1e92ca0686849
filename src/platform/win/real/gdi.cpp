// The capture and colour-profile calls are the system's own: the layer's
// declarations take the same arguments, so each call goes straight through.
// The layer's header comes first: the system's headers define the same names
// as macros.
#include "../gdi.h"

#include <cstddef>

namespace {

// Copied before win32.h turns these names into macros; the static_asserts after it check the
// copies.
constexpr win::UINT LAYER_PW_RENDERFULLCONTENT = win::PW_RENDERFULLCONTENT;
constexpr win::DWORD LAYER_BI_RGB = win::BI_RGB;
constexpr win::UINT LAYER_DIB_RGB_COLORS = win::DIB_RGB_COLORS;

}  // namespace

#include "win32.h"

static_assert(LAYER_PW_RENDERFULLCONTENT == 2, "the flag's documented value");
static_assert(LAYER_BI_RGB == BI_RGB && LAYER_DIB_RGB_COLORS == DIB_RGB_COLORS, "the documented values");
// GetDIBits below hands the layer's structure to the system through a cast, with no copying. Size
// and field offsets must therefore be identical, or the system would read and write the wrong
// fields.
static_assert(sizeof(win::BITMAPINFOHEADER) == sizeof(::BITMAPINFOHEADER) &&
                  offsetof(win::BITMAPINFOHEADER, biCompression) == offsetof(::BITMAPINFOHEADER, biCompression) &&
                  offsetof(win::BITMAPINFOHEADER, biClrImportant) == offsetof(::BITMAPINFOHEADER, biClrImportant),
              "the system's layout");
static_assert(sizeof(win::BITMAPINFO) == sizeof(::BITMAPINFO), "the system's layout");

namespace win {

namespace {
::HWND sys(HWND h) { return reinterpret_cast<::HWND>(h); }
::HDC sys(HDC h) { return reinterpret_cast<::HDC>(h); }
// Handles are only relabelled between the layer's types and the system's: ownership does not
// change, and a null handle stays null, so callers can test results as they would the system's
// own.
HDC ours(::HDC h) { return reinterpret_cast<HDC>(h); }
const wchar_t* sys(const WCHAR* s) { return reinterpret_cast<const wchar_t*>(s); }
}  // namespace

DPI_AWARENESS_CONTEXT SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT context) {
    return reinterpret_cast<DPI_AWARENESS_CONTEXT>(
        ::SetThreadDpiAwarenessContext(reinterpret_cast<::DPI_AWARENESS_CONTEXT>(context)));
}

HDC GetDC(HWND window) { return ours(::GetDC(sys(window))); }
int ReleaseDC(HWND window, HDC dc) { return ::ReleaseDC(sys(window), sys(dc)); }
HDC CreateCompatibleDC(HDC dc) { return ours(::CreateCompatibleDC(sys(dc))); }

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    return reinterpret_cast<HBITMAP>(::CreateCompatibleBitmap(sys(dc), width, height));
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    return static_cast<HGDIOBJ>(::SelectObject(sys(dc), static_cast<::HGDIOBJ>(object)));
}

BOOL DeleteDC(HDC dc) { return ::DeleteDC(sys(dc)); }
BOOL PrintWindow(HWND window, HDC dc, UINT flags) { return ::PrintWindow(sys(window), sys(dc), flags); }

int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage) {
    // The system may write into info as well as bits, and through the cast those changes land
    // directly in the caller's structure.
    return ::GetDIBits(sys(dc), reinterpret_cast<::HBITMAP>(bitmap), start, lines, bits,
                       reinterpret_cast<::BITMAPINFO*>(info), usage);
}

HDC CreateDCW(const WCHAR* driver, const WCHAR* device, const WCHAR* port, const void* mode) {
    return ours(::CreateDCW(sys(driver), sys(device), sys(port), static_cast<const ::DEVMODEW*>(mode)));
}

// size goes both ways: the buffer's capacity on entry, the profile name's length on return. It
// passes through a local because the two DWORD types may differ, and a pointer to one cannot stand
// for the other.
BOOL GetICMProfileW(HDC dc, DWORD* size, WCHAR* name) {
    ::DWORD n = size ? *size : 0;
    const ::BOOL ok = ::GetICMProfileW(sys(dc), &n, reinterpret_cast<wchar_t*>(name));
    // Written back on failure too, so a caller whose buffer was missing or too small learns the
    // size it needs.
    if (size) *size = n;
    return ok;
}

}  // namespace win
