/*
 * Answers a small set of Win32 GDI calls from a table of objects keyed by invented handles. A
 * capture goes through GetDC, CreateCompatibleDC, CreateCompatibleBitmap and SelectObject, then
 * PrintWindow paints the desktop with cairo into the selected bitmap and GetDIBits copies the
 * pixels out. Colour profiles take a separate path: CreateDCW stores a device name, and
 * GetICMProfileW resolves it from the fixture or from colord. One mutex guards the table and the
 * capture settings, and it is released before sleeping, painting or calling the system bus.
 */
#include "gdi.h"

#include "../text.h"
#include "model/desktop.h"
#include "model/errors.h"
#include "model/regions.h"
#include "model/processes.h"
#include "model/registry.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdk.h>
#include <gio/gio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace win {

namespace {

enum class Kind { ScreenDC, MemoryDC, DisplayDC, Bitmap };

// One entry of the handle table; kind decides which of the other fields mean anything. For memory
// contexts and bitmaps, selected and held_by are two ends of one link, so SelectObject and
// DeleteDC have to update both.
struct Object {
    Kind kind;
    int w = 0, h = 0;
    std::vector<std::uint32_t> pixels;   // bitmaps: 0x00RRGGBB, rows top to bottom
    std::uintptr_t selected = 0;         // memory contexts: the bitmap they hold
    std::uintptr_t held_by = 0;          // bitmaps: the context that holds them
    std::string device;                  // display contexts
};

// The defaults describe the plain run: no delay, DPI switches accepted, colord asked for profiles.
// fixture records that a section was given, which device_profile needs to tell an unlisted device
// from one it may look up.
struct Capture {
    int hold_ms = 0;
    bool dpi_switch = true;
    bool fixture = false;
    json profiles = json::object();
    unsigned prints = 0;
};

// Guards OBJECTS, NEXT_OBJECT and CAPTURE. It is not recursive, so code holding it must not call
// back into the functions below that lock it.
std::mutex GDI_MUTEX;
std::map<std::uintptr_t, Object> OBJECTS;
// Handles go up by 4 and are not handed out again after a deletion, so a stale handle misses in
// the table instead of reaching a newer object. Counting up from here also keeps them clear of
// STOCK_BITMAP, which lies just below.
std::uintptr_t NEXT_OBJECT = 0x7e000000;
Capture CAPTURE;
// The bitmap every fresh memory context holds: 1 × 1, the system's own.
constexpr std::uintptr_t STOCK_BITMAP = 0x7dfffff0;

// Atomic because SetThreadDpiAwarenessContext increments it after GDI_MUTEX has been released.
std::atomic<unsigned> REFUSED_DPI{0};
// Each thread starts at -1 and switches on its own; SetThreadDpiAwarenessContext changes it for
// the calling thread alone.
thread_local std::intptr_t THREAD_DPI = -1;

// Call with GDI_MUTEX held: it advances the counter and changes the map.
std::uintptr_t add_object(Object o) {
    const std::uintptr_t h = NEXT_OBJECT;
    NEXT_OBJECT += 4;
    OBJECTS.emplace(h, std::move(o));
    return h;
}

// Call with GDI_MUTEX held, and keep it while using the pointer, since another thread may erase
// the entry afterwards. A live handle of another kind gives null just like an unknown one, which
// is how callers reject a bitmap passed as a context.
Object* object_locked(const void* handle, Kind kind) {
    auto it = OBJECTS.find(reinterpret_cast<std::uintptr_t>(handle));
    return it != OBJECTS.end() && it->second.kind == kind ? &it->second : nullptr;
}

// ---------------------------------------------------------------- Progman's painting

std::string registry_text(const char* key, const char* name) {
    const auto v = on_linux::registry_get(key, name);
    if (!v) return "";
    return v->data.is_string() ? v->data.get<std::string>() : on_linux::reg_display(*v);
}

// "R G B" with each part 0 to 255; black otherwise.
void background_colour(double rgb[3]) {
    // Black goes in first, so a missing value, a parse failure or a part out of range leaves it
    // standing. "0 128 255" gives 0, about 0.502 and 1.
    rgb[0] = rgb[1] = rgb[2] = 0;
    std::istringstream in(registry_text("HKCU\\Control Panel\\Colors", "Background"));
    int r, g, b;
    if (in >> r >> g >> b && r >= 0 && r <= 255 && g >= 0 && g <= 255 && b >= 0 && b <= 255) {
        rgb[0] = r / 255.0;
        rgb[1] = g / 255.0;
        rgb[2] = b / 255.0;
    }
}

// Draws the picture scaled by s with its top-left corner at (x, y).
void draw_scaled(cairo_t* cr, GdkPixbuf* pix, double x, double y, double sx, double sy) {
    cairo_save(cr);
    // Translating before scaling keeps x and y in surface pixels. The source is set after both,
    // because cairo fixes a pattern to the transformation in force when it is set.
    cairo_translate(cr, x, y);
    cairo_scale(cr, sx, sy);
    gdk_cairo_set_source_pixbuf(cr, pix, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_restore(cr);
}

// The wallpaper over the area (x, y, w, h), placed by its style.
void place_wallpaper(cairo_t* cr, GdkPixbuf* pix, const std::string& style, bool tile, double x, double y, double w,
                     double h) {
    const double pw = gdk_pixbuf_get_width(pix), ph = gdk_pixbuf_get_height(pix);
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    // Tiles at the far edges, and pictures larger than the area, run past it; the clip keeps them
    // off the neighbouring monitors.
    cairo_clip(cr);
    if (tile) {
        for (double ty = y; ty < y + h; ty += ph)
            for (double tx = x; tx < x + w; tx += pw) draw_scaled(cr, pix, tx, ty, 1, 1);
    } else if (style == "2") {
        draw_scaled(cr, pix, x, y, w / pw, h / ph);
    } else if (style == "6" || style == "10" || style == "22") {
        // Fit takes the smaller ratio and leaves margins, the others take the larger and crop. A
        // 4000 × 2000 picture on 1920 × 1080 has ratios 0.48 and 0.54: fit draws 1920 × 960 placed
        // 60 down, fill draws 2160 × 1080 placed 120 to the left of the edge.
        const double s = style == "6" ? std::min(w / pw, h / ph) : std::max(w / pw, h / ph);
        draw_scaled(cr, pix, x + (w - pw * s) / 2, y + (h - ph * s) / 2, s, s);
    } else {
        // Rounding down keeps an unscaled picture on whole pixels, so the bilinear filter does not
        // blur it: a width of 1001 on 1920 leaves 459.5, drawn at 459. A larger picture gets a
        // negative offset and loses both sides to the clip.
        draw_scaled(cr, pix, x + std::floor((w - pw) / 2), y + std::floor((h - ph) / 2), 1, 1);
    }
    cairo_restore(cr);
}

void paint_icon(cairo_t* cr, const on_linux::DesktopIcon& icon) {
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0.95, 0.8, 0.3);
    cairo_rectangle(cr, icon.x + 13, icon.y + 2, 48, 48);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    cairo_move_to(cr, icon.x + 4, icon.y + 66);
    cairo_show_text(cr, icon.label.c_str());
    cairo_restore(cr);
}

// Progman's image, w × h from its top-left corner.
std::vector<std::uint32_t> paint_progman(const on_linux::DesktopPicture& pic, int w, int h) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(surface);
    double bg[3];
    background_colour(bg);
    const std::string path = registry_text("HKCU\\Control Panel\\Desktop", "WallPaper");
    const std::string style = registry_text("HKCU\\Control Panel\\Desktop", "WallpaperStyle");
    const bool tile = registry_text("HKCU\\Control Panel\\Desktop", "TileWallpaper") == "1";
    GdkPixbuf* pix = path.empty() ? nullptr : gdk_pixbuf_new_from_file(path.c_str(), nullptr);
    // A desktop that keeps one picture per monitor (and answers WallPaper,
    // no value of the registry's own standing for it) draws each its own.
    std::map<std::string, std::string> own;
    // The per-monitor pictures count only while the desktop's own path equals the registry's
    // WallPaper; once the two differ, own stays empty and the registry's picture serves.
    if (const auto desk = on_linux::desktop_wallpaper_setting(); desk && desk->path == path) own = desk->monitors;
    for (std::size_t i = 0; i < pic.monitors.size(); ++i) {
        const RECT& m = pic.monitors[i];
        // Monitor rectangles are in desktop coordinates and may be negative, while the surface
        // starts at 0. With a desktop starting at -1920, a monitor at left 0 is painted at x 1920.
        const double x = m.left - pic.rect.left, y = m.top - pic.rect.top;
        const double mw = m.right - m.left, mh = m.bottom - m.top;
        cairo_set_source_rgb(cr, bg[0], bg[1], bg[2]);
        cairo_rectangle(cr, x, y, mw, mh);
        cairo_fill(cr);
        const auto mine = i < pic.monitor_names.size() ? own.find(pic.monitor_names[i]) : own.end();
        if (mine != own.end() && mine->second != path) {
            // A monitor whose own picture is empty or unreadable keeps the background colour just
            // painted; the continue below stops it from falling back to the shared wallpaper.
            GdkPixbuf* its = mine->second.empty() ? nullptr : gdk_pixbuf_new_from_file(mine->second.c_str(), nullptr);
            if (its) {
                // One monitor's own picture has nothing to span, so the span style is drawn as
                // fill within that monitor.
                place_wallpaper(cr, its, style == "22" ? "10" : style, tile, x, y, mw, mh);
                g_object_unref(its);
            }
            continue;
        }
        if (pix && style != "22") place_wallpaper(cr, pix, style, tile, x, y, mw, mh);
    }
    // A spanned wallpaper covers the whole desktop once.
    if (pix && style == "22" && !tile)
        place_wallpaper(cr, pix, style, false, 0, 0, pic.rect.right - pic.rect.left, pic.rect.bottom - pic.rect.top);
    if (pix) g_object_unref(pix);
    // Icons come last so that they lie on top of the wallpaper.
    for (const auto& icon : pic.icons) paint_icon(cr, icon);
    cairo_destroy(cr);
    // Cairo requires the flush before its pixel memory is read directly.
    cairo_surface_flush(surface);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Cairo chooses the stride and may pad rows beyond w * 4 bytes, while out is tightly packed;
    // hence the copy row by row.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int row = 0; row < h; ++row)
        std::memcpy(out.data() + static_cast<std::size_t>(row) * w, data + static_cast<std::size_t>(row) * stride,
                    static_cast<std::size_t>(w) * 4);
    cairo_surface_destroy(surface);
    // Cairo leaves the top byte of RGB24 pixels undefined; clearing it gives the 0x00RRGGBB form
    // that Object::pixels holds.
    for (auto& p : out) p &= 0x00FFFFFF;
    return out;
}

// ---------------------------------------------------------------- colour profiles

// One property of a colord object, through the system bus; null when unknown.
GVariant* colord_property(GDBusConnection* bus, const gchar* path, const char* iface, const char* name) {
    // The call waits at most 500 ms and does not start colord when it is not running. The value
    // returned is a new reference that the caller must unref.
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.ColorManager", path,
                                                  "org.freedesktop.DBus.Properties", "Get",
                                                  g_variant_new("(ss)", iface, name), G_VARIANT_TYPE("(v)"),
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, 500, nullptr, nullptr);
    if (!reply) return nullptr;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    return value;
}

// The profile colord gives the output named device; none when colord or the
// output is unknown to it.
std::optional<std::string> colord_profile(const std::string& device) {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
    if (!bus) return std::nullopt;
    std::optional<std::string> out;
    GVariant* found = g_dbus_connection_call_sync(
        bus, "org.freedesktop.ColorManager", "/org/freedesktop/ColorManager", "org.freedesktop.ColorManager",
        "FindDeviceByProperty", g_variant_new("(ss)", "XRANDR_name", device.c_str()), G_VARIANT_TYPE("(o)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, 500, nullptr, nullptr);
    if (found) {
        const gchar* dev_path = nullptr;
        // The & in the format borrows the string from found instead of copying it, so found must
        // outlive dev_path. profile_path borrows from list in the same way.
        g_variant_get(found, "(&o)", &dev_path);
        GVariant* list = colord_property(bus, dev_path, "org.freedesktop.ColorManager.Device", "Profiles");
        // Get wraps its answer in a variant of any type, so the type is checked before a child is
        // read. An empty list means no profile; otherwise the first entry is the one used.
        if (list && g_variant_is_of_type(list, G_VARIANT_TYPE("ao")) && g_variant_n_children(list) > 0) {
            const gchar* profile_path = nullptr;
            g_variant_get_child(list, 0, "&o", &profile_path);
            GVariant* name = colord_property(bus, profile_path, "org.freedesktop.ColorManager.Profile", "Filename");
            if (name && g_variant_is_of_type(name, G_VARIANT_TYPE_STRING) && *g_variant_get_string(name, nullptr))
                out = g_variant_get_string(name, nullptr);
            if (name) g_variant_unref(name);
        }
        if (list) g_variant_unref(list);
        g_variant_unref(found);
    }
    g_object_unref(bus);
    return out;
}

// A path listed in the fixture wins. A device listed as null, or not listed while a fixture is
// loaded, has no profile, and only the plain run reaches colord. The entry is copied out so that
// the bus calls happen without GDI_MUTEX.
std::optional<std::string> device_profile(const std::string& device) {
    json entry;
    bool fixture = false;
    {
        std::lock_guard lock(GDI_MUTEX);
        fixture = CAPTURE.fixture;
        if (CAPTURE.profiles.contains(device)) entry = CAPTURE.profiles[device];
        else if (fixture) return std::nullopt;
    }
    if (entry.is_string()) return entry.get<std::string>();
    if (!entry.is_null() || fixture) return std::nullopt;
    return colord_profile(device);
}

}  // namespace

// ---------------------------------------------------------------- the calls

DPI_AWARENESS_CONTEXT SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT context) {
    const auto v = reinterpret_cast<std::intptr_t>(context);
    bool allowed;
    {
        std::lock_guard lock(GDI_MUTEX);
        allowed = CAPTURE.dpi_switch;
    }
    // The accepted pseudo-handles are -1 to -5. Null is 0 and lands here, counted as refused; a
    // refusal caused by dpi_switch being false is not counted.
    if (v > -1 || v < -5) {
        ++REFUSED_DPI;
        on_linux::set_last_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!allowed) {
        on_linux::set_last_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::intptr_t before = THREAD_DPI;
    THREAD_DPI = v;
    return dpi_context(before);
}

HDC GetDC(HWND window) {
    if (window) return nullptr;   // only the screen's context is modelled
    std::lock_guard lock(GDI_MUTEX);
    return reinterpret_cast<HDC>(add_object(Object{Kind::ScreenDC}));
}

// Takes back what GetDC gave and nothing else: memory and display contexts return 0 here and go
// through DeleteDC.
int ReleaseDC(HWND window, HDC dc) {
    std::lock_guard lock(GDI_MUTEX);
    if (window || !object_locked(dc, Kind::ScreenDC)) return 0;
    OBJECTS.erase(reinterpret_cast<std::uintptr_t>(dc));
    return 1;
}

HDC CreateCompatibleDC(HDC dc) {
    std::lock_guard lock(GDI_MUTEX);
    if (dc && !OBJECTS.count(reinterpret_cast<std::uintptr_t>(dc))) return nullptr;
    Object o{Kind::MemoryDC};
    // The stock bitmap has no entry in OBJECTS; its handle merely stands as the previous object
    // that the first SelectObject returns.
    o.selected = STOCK_BITMAP;
    return reinterpret_cast<HDC>(add_object(std::move(o)));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    std::lock_guard lock(GDI_MUTEX);
    if (!OBJECTS.count(reinterpret_cast<std::uintptr_t>(dc)) || width < 1 || height < 1) return nullptr;
    Object o{Kind::Bitmap};
    o.w = width;
    o.h = height;
    // Zeroed pixels make a new bitmap black.
    o.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    return reinterpret_cast<HBITMAP>(add_object(std::move(o)));
}

// Returns the bitmap held before, so the caller can put it back. If GetDC, CreateCompatibleDC and
// CreateCompatibleBitmap give 0x7e000000, 0x7e000004 and 0x7e000008, selecting the last returns
// 0x7dfffff0; selecting that again frees the bitmap for DeleteObject.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    std::lock_guard lock(GDI_MUTEX);
    Object* d = object_locked(dc, Kind::MemoryDC);
    if (!d) return nullptr;
    const auto h = reinterpret_cast<std::uintptr_t>(object);
    if (h != STOCK_BITMAP) {
        Object* b = object_locked(object, Kind::Bitmap);
        // A bitmap sits in one context at a time. Refusing here, before anything changes, leaves
        // the context with what it held.
        if (!b || (b->held_by && b->held_by != reinterpret_cast<std::uintptr_t>(dc))) return nullptr;
        b->held_by = reinterpret_cast<std::uintptr_t>(dc);
    }
    const std::uintptr_t before = d->selected;
    // Selecting the bitmap already held must not clear the held_by just set, hence the comparison
    // with h.
    if (before != h && before != STOCK_BITMAP)
        if (auto it = OBJECTS.find(before); it != OBJECTS.end()) it->second.held_by = 0;
    d->selected = h;
    return reinterpret_cast<HGDIOBJ>(before);
}

// Regions are the regions model's (model/regions.h); anything else is a
// bitmap of the desktop photograph, or nothing: 0 for an unknown handle or a
// bitmap still selected into a context.
BOOL DeleteObject(HGDIOBJ object) {
    if (on_linux::delete_region(object)) return 1;
    std::lock_guard lock(GDI_MUTEX);
    Object* b = object_locked(object, Kind::Bitmap);
    if (!b || b->held_by) return 0;
    OBJECTS.erase(reinterpret_cast<std::uintptr_t>(object));
    return 1;
}

// A bitmap still selected is let go, not deleted: it stays in the table until DeleteObject is
// called on it.
BOOL DeleteDC(HDC dc) {
    std::lock_guard lock(GDI_MUTEX);
    auto it = OBJECTS.find(reinterpret_cast<std::uintptr_t>(dc));
    if (it == OBJECTS.end() || (it->second.kind != Kind::MemoryDC && it->second.kind != Kind::DisplayDC)) return 0;
    if (it->second.selected && it->second.selected != STOCK_BITMAP)
        if (auto b = OBJECTS.find(it->second.selected); b != OBJECTS.end()) b->second.held_by = 0;
    OBJECTS.erase(it);
    return 1;
}

BOOL PrintWindow(HWND window, HDC dc, UINT /*flags*/) {
    const on_linux::DesktopPicture pic = on_linux::desktop_picture(window);
    int hold = 0;
    {
        std::lock_guard lock(GDI_MUTEX);
        hold = CAPTURE.hold_ms;
        // Counted before the checks, so prints includes calls that are then refused.
        ++CAPTURE.prints;
        if (!pic.progman || on_linux::capture_step_fails(on_linux::CaptureStep::Print) || !object_locked(dc, Kind::MemoryDC)) return 0;
    }
    if (hold > 0) std::this_thread::sleep_for(std::chrono::milliseconds(hold));
    const int w = pic.rect.right - pic.rect.left, h = pic.rect.bottom - pic.rect.top;
    if (w < 1 || h < 1 || w > 20000 || h > 20000) return 0;
    std::vector<std::uint32_t> image = paint_progman(pic, w, h);
    std::lock_guard lock(GDI_MUTEX);
    // The lock was open during the wait and the painting, so the context may have been deleted or
    // given another bitmap; both are looked up afresh.
    Object* d = object_locked(dc, Kind::MemoryDC);
    if (!d) return 0;
    auto it = OBJECTS.find(d->selected);
    if (it == OBJECTS.end()) return 1;   // the stock bitmap: nothing to draw on
    Object& b = it->second;
    // Copies the overlap of image and bitmap, each with its own row width. A 1920 × 1080 image
    // into an 800 × 600 bitmap copies 600 rows of 3200 bytes; a larger bitmap keeps its old pixels
    // outside the image.
    for (int row = 0; row < std::min(h, b.h); ++row)
        std::memcpy(b.pixels.data() + static_cast<std::size_t>(row) * b.w,
                    image.data() + static_cast<std::size_t>(row) * w, static_cast<std::size_t>(std::min(w, b.w)) * 4);
    return 1;
}

int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage) {
    std::lock_guard lock(GDI_MUTEX);
    if (on_linux::capture_step_fails(on_linux::CaptureStep::DIBits)) return 0;
    if (!OBJECTS.count(reinterpret_cast<std::uintptr_t>(dc)) || !info || usage != DIB_RGB_COLORS) return 0;
    const Object* b = object_locked(bitmap, Kind::Bitmap);
    // Accepts one layout: 32 bits, uncompressed, with exactly the bitmap's size. The sign of
    // biHeight only chooses the row order.
    const BITMAPINFOHEADER& hd = info->bmiHeader;
    if (!b || hd.biSize != sizeof(BITMAPINFOHEADER) || hd.biPlanes != 1 || hd.biBitCount != 32 ||
        hd.biCompression != BI_RGB || hd.biWidth != b->w || hd.biHeight == 0 || std::abs(hd.biHeight) != b->h)
        return 0;
    // Without a buffer nothing is copied and the height is returned.
    if (!bits) return b->h;
    const bool bottom_up = hd.biHeight > 0;
    const UINT end = std::min<UINT>(start + lines, static_cast<UINT>(b->h));
    auto* out = static_cast<std::uint8_t*>(bits);
    int copied = 0;
    for (UINT dib_row = start; dib_row < end; ++dib_row, ++copied) {
        // A positive biHeight counts rows from the bottom: in a bitmap 3 rows high, DIB row 0 is
        // source row 2. The buffer begins at row start, so it needs room only for the rows
        // requested.
        const int src_row = bottom_up ? b->h - 1 - static_cast<int>(dib_row) : static_cast<int>(dib_row);
        const std::uint32_t* src = b->pixels.data() + static_cast<std::size_t>(src_row) * b->w;
        std::uint8_t* dst = out + static_cast<std::size_t>(dib_row - start) * b->w * 4;
        for (int x = 0; x < b->w; ++x) {
            // Bytes go out as blue, green, red, zero: 0x00336699 becomes 99 66 33 00.
            dst[4 * x] = static_cast<std::uint8_t>(src[x] & 0xFF);
            dst[4 * x + 1] = static_cast<std::uint8_t>((src[x] >> 8) & 0xFF);
            dst[4 * x + 2] = static_cast<std::uint8_t>((src[x] >> 16) & 0xFF);
            dst[4 * x + 3] = 0;
        }
    }
    return copied;
}

// The device name is stored without checking that such an output exists; an unknown one shows up
// later as a missing profile in GetICMProfileW.
HDC CreateDCW(const WCHAR* driver, const WCHAR* device, const WCHAR* /*port*/, const void* /*mode*/) {
    if (!driver || !device || utf16_to_utf8(driver) != "DISPLAY") return nullptr;
    const std::string name = utf16_to_utf8(device);
    if (name.empty()) return nullptr;
    std::lock_guard lock(GDI_MUTEX);
    Object o{Kind::DisplayDC};
    o.device = name;
    return reinterpret_cast<HDC>(add_object(std::move(o)));
}

// Usually called twice: with a null name to learn the size, then with a buffer. Sizes are in
// characters and include the terminator, so "/a.icc" needs 7. A buffer too short gets the needed
// size and ERROR_INSUFFICIENT_BUFFER; no profile gives size 0 and failure.
BOOL GetICMProfileW(HDC dc, DWORD* size, WCHAR* name) {
    std::string device;
    {
        std::lock_guard lock(GDI_MUTEX);
        const Object* d = object_locked(dc, Kind::DisplayDC);
        if (!d || !size) return 0;
        device = d->device;
    }
    const auto profile = device_profile(device);
    if (!profile) {
        *size = 0;
        return 0;
    }
    const std::u16string wide = utf8_to_utf16(*profile);
    const DWORD need = static_cast<DWORD>(wide.size() + 1);
    if (!name) {
        *size = need;
        return 1;
    }
    if (*size < need) {
        *size = need;
        on_linux::set_last_error(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(name, wide.c_str(), need * sizeof(WCHAR));
    return 1;
}

namespace on_linux {

// The stock bitmap is not counted, having no entry in the table.
unsigned live_gdi_objects() {
    std::lock_guard lock(GDI_MUTEX);
    return static_cast<unsigned>(OBJECTS.size());
}

DPI_AWARENESS_CONTEXT thread_dpi_context() { return dpi_context(THREAD_DPI); }
unsigned refused_dpi_switches() { return REFUSED_DPI.load(); }

json capture_state() {
    std::lock_guard lock(GDI_MUTEX);
    return {{"live_objects", OBJECTS.size()}, {"prints", CAPTURE.prints}};
}

// The section is checked in full into local values first, so a throw leaves the running settings
// and faults as they were. Loading restarts the print count but leaves live objects alone.
void capture_load(const json& section) {
    Capture c;
    std::set<std::string> fail;
    if (!section.is_null()) {
        if (!section.is_object()) throw std::runtime_error("capture: an object is expected");
        c.fixture = true;
        const json fails = section.value("fail", json::array());
        if (!fails.is_array()) throw std::runtime_error("capture: fail must be a list");
        for (const auto& f : fails) {
            if (!f.is_string() || (f != "rect" && f != "print" && f != "dibits"))
                throw std::runtime_error("capture: fail lists rect, print or dibits");
            fail.insert(f.get<std::string>());
        }
        const json hold = section.value("hold_ms", json(0));
        // The range is tested as 64 bits, before the value is narrowed to int.
        if (!hold.is_number_integer() || hold.get<std::int64_t>() < 0 || hold.get<std::int64_t>() > 600000)
            throw std::runtime_error("capture: hold_ms must be a whole number from 0 to 600000");
        c.hold_ms = hold.get<int>();
        const json dpi = section.value("dpi_switch", json(true));
        if (!dpi.is_boolean()) throw std::runtime_error("capture: dpi_switch must be true or false");
        c.dpi_switch = dpi.get<bool>();
        c.profiles = section.value("profiles", json::object());
        if (!c.profiles.is_object()) throw std::runtime_error("capture: profiles must be an object");
        for (const auto& [k, v] : c.profiles.items())
            if (!v.is_string() && !v.is_null()) throw std::runtime_error("capture: a profile is a path or null");
    }
    {
        std::lock_guard lock(GDI_MUTEX);
        c.prints = 0;
        CAPTURE = std::move(c);
    }
    set_capture_faults(std::move(fail));
}

}  // namespace on_linux

}  // namespace win
