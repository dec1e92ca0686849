// The photograph of the desktop window: Progman drawn whole into a bitmap of
// its size, read back as 32-bit bottom-up rows and turned into RGB rows top
// to bottom. The thread is per-monitor DPI aware for the time of it, so the
// sizes are physical pixels on every monitor.
#include "wallpaper.h"

#include "../platform/win/gdi.h"
#include "../platform/win/window_tree.h"

namespace wallpaper {

namespace {

constexpr const char* NO_DESKTOP_WINDOW = "Fenêtre du bureau introuvable";
constexpr const char* UNREADABLE_SIZE = "Taille du bureau illisible";
constexpr const char* CAPTURE_FAILED = "La capture du bureau a échoué";
constexpr int MAX_SIDE = 20000;

// Puts the thread's previous awareness back; nothing when the switch failed.
class DpiScope {
public:
    DpiScope() : previous_(win::SetThreadDpiAwarenessContext(win::DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2())) {}
    ~DpiScope() {
        if (previous_) win::SetThreadDpiAwarenessContext(previous_);
    }
    DpiScope(const DpiScope&) = delete;
    DpiScope& operator=(const DpiScope&) = delete;

private:
    win::DPI_AWARENESS_CONTEXT previous_;
};

// The screen's context, a memory context and its bitmap, released in the
// reverse order (the bitmap deselected first) whatever happened.
class Canvas {
public:
    Canvas(int w, int h) {
        screen_ = win::GetDC(nullptr);
        if (!screen_) return;
        memory_ = win::CreateCompatibleDC(screen_);
        if (!memory_) return;
        bitmap_ = win::CreateCompatibleBitmap(screen_, w, h);
        if (!bitmap_) return;
        previous_ = win::SelectObject(memory_, bitmap_);
    }
    ~Canvas() {
        deselect();
        if (bitmap_) win::DeleteObject(bitmap_);
        if (memory_) win::DeleteDC(memory_);
        if (screen_) win::ReleaseDC(nullptr, screen_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool ready() const { return previous_ != nullptr; }
    win::HDC memory() const { return memory_; }
    win::HBITMAP bitmap() const { return bitmap_; }
    // The bitmap leaves the memory context (it must not be selected while its bits are read).
    void deselect() {
        if (previous_) win::SelectObject(memory_, previous_);
        previous_ = nullptr;
    }

private:
    win::HDC screen_ = nullptr;
    win::HDC memory_ = nullptr;
    win::HBITMAP bitmap_ = nullptr;
    win::HGDIOBJ previous_ = nullptr;
};

CaptureResult failure(const char* text) {
    CaptureResult r;
    r.error = text;
    return r;
}

}  // namespace

CaptureResult capture_progman() {
    win::HWND progman = win::FindWindowW(u"Progman", nullptr);
    if (!progman) return failure(NO_DESKTOP_WINDOW);
    DpiScope dpi;
    win::RECT rect;
    if (!win::GetWindowRect(progman, &rect)) return failure(UNREADABLE_SIZE);
    const std::int64_t w = std::int64_t{rect.right} - rect.left, h = std::int64_t{rect.bottom} - rect.top;
    if (w < 1 || h < 1 || w > MAX_SIDE || h > MAX_SIDE) return failure(UNREADABLE_SIZE);
    const int width = static_cast<int>(w), height = static_cast<int>(h);

    std::vector<std::uint8_t> bgrx(static_cast<std::size_t>(width) * height * 4);
    {
        Canvas canvas(width, height);
        if (!canvas.ready() || !win::PrintWindow(progman, canvas.memory(), win::PW_RENDERFULLCONTENT))
            return failure(CAPTURE_FAILED);
        canvas.deselect();
        win::BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(win::BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;   // bottom-up
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = win::BI_RGB;
        const int rows = win::GetDIBits(canvas.memory(), canvas.bitmap(), 0, static_cast<win::UINT>(height),
                                        bgrx.data(), &info, win::DIB_RGB_COLORS);
        if (rows != height) return failure(CAPTURE_FAILED);
    }

    CaptureResult r;
    r.ok = true;
    r.capture.x = rect.left;
    r.capture.y = rect.top;
    r.capture.w = width;
    r.capture.h = height;
    r.capture.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* src = bgrx.data() + static_cast<std::size_t>(height - 1 - row) * width * 4;
        std::uint8_t* dst = r.capture.rgb.data() + static_cast<std::size_t>(row) * width * 3;
        for (int x = 0; x < width; ++x) {
            dst[3 * x] = src[4 * x + 2];
            dst[3 * x + 1] = src[4 * x + 1];
            dst[3 * x + 2] = src[4 * x];
        }
    }
    return r;
}

}  // namespace wallpaper
