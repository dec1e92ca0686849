// Window rectangles and window regions (GetWindowRect, ClientToScreen,
// CreateRectRgn, CreateRoundRectRgn, CombineRgn, DeleteObject, SetWindowRgn,
// GetWindowRgn, PtInRegion), as the system declares them. A window region is
// the part of the window, in coordinates relative to its top-left corner,
// that the system draws and hit-tests; the rest of the window lets the mouse
// through to the windows below.
//
// In real/: the system's headers define the RGN_ and region-type names as
// macros, so this header comes before them.
#pragma once

#include "handles.h"

#include <cstdint>

namespace win {

using LONG = std::int32_t;

struct RECT {
    LONG left = 0, top = 0, right = 0, bottom = 0;
};

struct POINT {
    LONG x = 0, y = 0;
};

struct HRGN__;
using HRGN = HRGN__*;
// Any object of the graphics device interface; a region is one.
using HGDIOBJ = void*;

// CombineRgn modes. The program only ever unites regions (RGN_OR) and copies
// them (RGN_COPY).
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

// What CombineRgn and GetWindowRgn answer: the kind of region made, or the
// failure (the system's ERROR, 0).
constexpr int REGION_ERROR = 0;
constexpr int NULLREGION = 1;      // empty
constexpr int SIMPLEREGION = 2;    // one rectangle
constexpr int COMPLEXREGION = 3;   // anything else

// The window's rectangle in screen coordinates, its frame included. Fails
// (0, ERROR_INVALID_WINDOW_HANDLE) for a handle that names no window.
BOOL GetWindowRect(HWND window, RECT* rect);

// Turns a point of the window's client area into screen coordinates. Fails
// for a handle that names no window.
BOOL ClientToScreen(HWND window, POINT* point);

// A rectangular region: x from left up to right, y from top up to bottom,
// the right and bottom edges left out. Null when the system has no room.
HRGN CreateRectRgn(int left, int top, int right, int bottom);

// A rectangle with rounded corners, each corner an ellipse width × height
// wide. The region covers one pixel less to the right and bottom than
// CreateRectRgn with the same edges; with an ellipse under 2 pixels it is
// the rectangle CreateRectRgn makes.
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);

// destination = source1 <mode> source2 (source2 unused for RGN_COPY); the
// destination may be one of the sources. Answers the kind of the result or
// REGION_ERROR, leaving the destination as it was.
int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode);

// Frees an object made by the calls above; 0 for one that is not (or no
// longer) the program's: a region given to a window belongs to the system.
BOOL DeleteObject(HGDIOBJ object);

// Gives the window a region (null: none, the whole window is hit again);
// redraw asks the system to repaint. On success the system owns the region:
// the program must not use or delete it any more. Answers nonzero on success.
int SetWindowRgn(HWND window, HRGN region, BOOL redraw);

// Copies the window's region into an existing region; answers its kind, or
// REGION_ERROR when the window has no region.
int GetWindowRgn(HWND window, HRGN region);

// Whether the point lies in the region.
BOOL PtInRegion(HRGN region, int x, int y);

}  // namespace win
