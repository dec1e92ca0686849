// The desktop photograph through the real calls: a Progman of this process
// painting four coloured quarters is printed whole into a bitmap, read back
// bottom-up and turned into RGB rows top to bottom. (Wine's GDI handles are
// the process's own, so a window of another process prints nothing into
// ours; the DPI switch, display profiles, the encoder's settings and
// full-content capture cannot be seen under Wine: the model's tests hold them.)
#include "runner.h"

#include "wallpaper/wallpaper.h"

// The layer's headers before the system's: they define the same names as macros.
#include "platform/win/real/win32.h"

#include <string>

namespace {

void paint_quarters(HDC dc) {
    const COLORREF colours[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
    for (int q = 0; q < 4; ++q) {
        const RECT r{(q % 2) * 512, (q / 2) * 384, (q % 2) * 512 + 512, (q / 2) * 384 + 384};
        HBRUSH b = CreateSolidBrush(colours[q]);
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
}

LRESULT CALLBACK painting_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        paint_quarters(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    if (msg == WM_PRINTCLIENT) {
        paint_quarters(reinterpret_cast<HDC>(wp));
        return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// A top-level "Progman" of 1024 × 768 at the origin, gone with the object.
class PaintingProgman {
public:
    PaintingProgman() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = painting_proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"Progman";
        RegisterClassW(&wc);
        hwnd_ = CreateWindowExW(0, L"Progman", L"Program Manager", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
        UpdateWindow(hwnd_);
    }
    ~PaintingProgman() {
        if (hwnd_) DestroyWindow(hwnd_);
        UnregisterClassW(L"Progman", GetModuleHandleW(nullptr));
    }
    PaintingProgman(const PaintingProgman&) = delete;
    PaintingProgman& operator=(const PaintingProgman&) = delete;
    bool ready() const { return hwnd_ != nullptr; }

private:
    HWND hwnd_ = nullptr;
};

// The pixel as "R,G,B".
std::string at(const wallpaper::DesktopCapture& c, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * c.w + x) * 3;
    return std::to_string(c.rgb[i]) + "," + std::to_string(c.rgb[i + 1]) + "," + std::to_string(c.rgb[i + 2]);
}

}  // namespace

WT_TEST(capture_of_a_painting_progman) {
    PaintingProgman progman;
    WT_REQUIRE(progman.ready());
    const auto r = wallpaper::capture_progman();
    WT_REQUIRE(r.ok);
    LC_EQ(check, r.capture.x, 0);
    LC_EQ(check, r.capture.y, 0);
    LC_EQ(check, r.capture.w, 1024);
    LC_EQ(check, r.capture.h, 768);
    LC_EQ(check, r.capture.rgb.size(), std::size_t{1024} * 768 * 3);
    // The top row first and each pixel red, green, blue.
    LC_EQ(check, at(r.capture, 10, 10), std::string("255,0,0"));
    LC_EQ(check, at(r.capture, 1000, 10), std::string("0,255,0"));
    LC_EQ(check, at(r.capture, 10, 700), std::string("0,0,255"));
    LC_EQ(check, at(r.capture, 1000, 767), std::string("255,255,255"));
}

WT_TEST(capture_without_progman) {
    const auto r = wallpaper::capture_progman();
    LC_TRUE(check, !r.ok);
    LC_EQ(check, r.error, std::string("Fenêtre du bureau introuvable"));
}
