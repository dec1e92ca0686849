// The rectangle and region calls are the system's own: the layer's
// declarations take the same arguments, so each call goes straight through.
// The layer's headers come first: the system's headers define the same names
// as macros.
#include "../regions.h"

#include <cstddef>

namespace {

// These copies are taken before win32.h is included. After it, RGN_AND and the other names are
// macros, and win::RGN_AND would be expanded into something that does not compile.
constexpr int LAYER_RGN_AND = win::RGN_AND;
constexpr int LAYER_RGN_OR = win::RGN_OR;
constexpr int LAYER_RGN_XOR = win::RGN_XOR;
constexpr int LAYER_RGN_DIFF = win::RGN_DIFF;
constexpr int LAYER_RGN_COPY = win::RGN_COPY;
constexpr int LAYER_ERROR = win::REGION_ERROR;
constexpr int LAYER_NULLREGION = win::NULLREGION;
constexpr int LAYER_SIMPLEREGION = win::SIMPLEREGION;
constexpr int LAYER_COMPLEXREGION = win::COMPLEXREGION;

}  // namespace

#include "win32.h"

// CombineRgn hands its mode to the system as a plain number, so a value that differed would
// silently combine regions in another way. The build stops here instead.
static_assert(LAYER_RGN_AND == RGN_AND && LAYER_RGN_OR == RGN_OR && LAYER_RGN_XOR == RGN_XOR &&
                  LAYER_RGN_DIFF == RGN_DIFF && LAYER_RGN_COPY == RGN_COPY,
              "the modes' documented values");
// The same holds in the other direction: region kinds come back from the system unconverted and
// callers compare them with the layer's constants.
static_assert(LAYER_ERROR == ERROR && LAYER_NULLREGION == NULLREGION && LAYER_SIMPLEREGION == SIMPLEREGION &&
                  LAYER_COMPLEXREGION == COMPLEXREGION,
              "the region kinds' documented values");
// GetWindowRect and ClientToScreen let the system write straight into the layer's records through
// a pointer cast, which works only while size and member offsets agree.
static_assert(sizeof(win::RECT) == sizeof(::RECT) && sizeof(win::POINT) == sizeof(::POINT), "the system's layouts");
static_assert(offsetof(::RECT, bottom) == offsetof(win::RECT, bottom) && offsetof(::POINT, y) == offsetof(win::POINT, y),
              "the system's layouts");

namespace win {

namespace {

::HWND sys(HWND w) { return reinterpret_cast<::HWND>(w); }
::HRGN sys(HRGN r) { return reinterpret_cast<::HRGN>(r); }
// A null handle stays null through the cast, so a failed creation still reaches the caller as
// null.
HRGN layer(::HRGN r) { return reinterpret_cast<HRGN>(r); }

}  // namespace

BOOL GetWindowRect(HWND window, RECT* rect) { return ::GetWindowRect(sys(window), reinterpret_cast<::RECT*>(rect)); }

// The point is both input and output: with a client area starting at (100, 50) on the screen, (10,
// 5) becomes (110, 55).
BOOL ClientToScreen(HWND window, POINT* point) {
    return ::ClientToScreen(sys(window), reinterpret_cast<::POINT*>(point));
}

// The caller owns the new region and releases it with DeleteObject, unless SetWindowRgn takes it
// over.
HRGN CreateRectRgn(int left, int top, int right, int bottom) { return layer(::CreateRectRgn(left, top, right, bottom)); }

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
    return layer(::CreateRoundRectRgn(left, top, right, bottom, width, height));
}

// The destination must already be a region, since its content is replaced and no handle is
// created.
int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode) {
    return ::CombineRgn(sys(destination), sys(source1), sys(source2), mode);
}

BOOL DeleteObject(HGDIOBJ object) { return ::DeleteObject(static_cast<::HGDIOBJ>(object)); }

// Once this succeeds the system owns the region, and the caller must neither use nor delete the
// handle again.
int SetWindowRgn(HWND window, HRGN region, BOOL redraw) { return ::SetWindowRgn(sys(window), sys(region), redraw); }

// Copies the window's region into one the caller created and still owns.
int GetWindowRgn(HWND window, HRGN region) { return ::GetWindowRgn(sys(window), sys(region)); }

BOOL PtInRegion(HRGN region, int x, int y) { return ::PtInRegion(sys(region), x, y); }

}  // namespace win
