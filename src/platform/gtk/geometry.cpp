// Where windows are and how large, in physical pixels, their stacking and
// input region, and the monitors.
#include "gtk_shell_impl.h"
#include "../shell/monitor_geometry.h"

#include <X11/Xatom.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace shell::gtk {

std::optional<Rect> GtkShell::outer_rect(const std::string& label) const {
    Win* w = find(label);
    if (!w) return std::nullopt;
    const double s = gtk_widget_get_scale_factor(GTK_WIDGET(w->window));
    GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w->window));
    const bool placed = gw && gtk_widget_get_mapped(GTK_WIDGET(w->window)) && w->have_geometry;
    GdkRectangle r{};
    if (placed && !w->geometry_pending) {
        gdk_window_get_frame_extents(gw, &r);
        return scaled(r, s);
    }
    // Until the server answers: the position and size asked for, the frame
    // as it was last seen.
    int frame_w = 0, frame_h = 0;
    if (placed) {
        GdkRectangle frame{};
        gdk_window_get_frame_extents(gw, &frame);
        int cw = 0, ch = 0;
        gtk_window_get_size(w->window, &cw, &ch);
        frame_w = std::max(0, frame.width - cw);
        frame_h = std::max(0, frame.height - ch);
    }
    unplaced_position(w, r);
    client_size(w, r);
    r.width += frame_w;
    r.height += frame_h;
    return scaled(r, s);
}

std::optional<Rect> GtkShell::inner_rect(const std::string& label) const {
    Win* w = find(label);
    if (!w) return std::nullopt;
    const double s = gtk_widget_get_scale_factor(GTK_WIDGET(w->window));
    GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w->window));
    GdkRectangle r{};
    client_size(w, r);
    // Until the window manager has placed the window, or while a move it
    // has not answered is pending, the position asked for is the best answer.
    const bool placed = gw && gtk_widget_get_mapped(GTK_WIDGET(w->window)) && w->have_geometry;
    if (placed && !(w->geometry_pending && w->asked)) {
        gdk_window_get_origin(gw, &r.x, &r.y);
    } else {
        unplaced_position(w, r);
        if (placed) {
            // The asked position is the frame's: the client area lies inside it.
            GdkRectangle frame{};
            int ox = 0, oy = 0;
            gdk_window_get_frame_extents(gw, &frame);
            gdk_window_get_origin(gw, &ox, &oy);
            r.x += ox - frame.x;
            r.y += oy - frame.y;
        }
    }
    return scaled(r, s);
}

void GtkShell::set_position(const std::string& label, int x, int y) {
    Win* w = find(label);
    if (!w) return;
    const double s = gtk_widget_get_scale_factor(GTK_WIDGET(w->window));
    w->asked = {static_cast<int>(std::lround(x / s)), static_cast<int>(std::lround(y / s))};
    w->geometry_pending = true;
    gtk_window_move(w->window, w->asked->first, w->asked->second);
    if (!gtk_window_get_decorated(w->window)) resize_as_asked(w);
}

// The size of the client area, in physical pixels.
void GtkShell::set_size(const std::string& label, int width, int height) {
    Win* w = find(label);
    if (!w) return;
    const double s = gtk_widget_get_scale_factor(GTK_WIDGET(w->window));
    ask_size(w, width / s, height / s);
}

void GtkShell::set_logical_size(const std::string& label, double width, double height) {
    if (Win* w = find(label)) ask_size(w, width, height);
}

void GtkShell::ask_size(Win* w, double width, double height) {
    w->asked_size = {std::max(1, static_cast<int>(std::lround(width))), std::max(1, static_cast<int>(std::lround(height)))};
    w->geometry_pending = true;
    resize_as_asked(w);
}

// Window managers keep an old convention: an undecorated window exactly as
// large as its monitor is a full-screen window whenever it has the focus,
// and rises above every other window, panels included, whatever its
// _NET_WM_STATE says (openbox, measured: a click in such a board kept below
// put it over a terminal and the panel; one pixel shorter, it stayed under
// both, focused and taking keys). Such a window is therefore given one row
// less than its monitor, at the bottom edge, where a panel usually lies
// over it anyway; a window of any other size is left as asked.
void GtkShell::resize_as_asked(Win* w) {
    int width = 0, height = 0;
    if (w->asked_size) {
        width = w->asked_size->first;
        height = w->asked_size->second;
    } else {
        gtk_window_get_size(w->window, &width, &height);
    }
    if (!gtk_window_get_decorated(w->window) && height > 1) {
        GdkRectangle r{};
        unplaced_position(w, r);
        GdkDisplay* d = gdk_display_get_default();
        for (int i = 0, n = d ? gdk_display_get_n_monitors(d) : 0; i < n; ++i) {
            GdkRectangle m{};
            gdk_monitor_get_geometry(gdk_display_get_monitor(d, i), &m);
            if (m.x == r.x && m.y == r.y && m.width == width && m.height == height) {
                --height;
                break;
            }
        }
    }
    gtk_window_resize(w->window, width, height);
}

void GtkShell::client_size(const Win* w, GdkRectangle& r) {
    if (w->geometry_pending && w->asked_size) {
        r.width = w->asked_size->first;
        r.height = w->asked_size->second;
    } else {
        gtk_window_get_size(w->window, &r.width, &r.height);
    }
}

// GTK cannot refuse: the window manager draws the frame or not.
std::optional<std::string> GtkShell::set_decorations(const std::string& label, bool on) {
    Win* w = find(label);
    if (!w) return "fenêtre inconnue : " + label;
    gtk_window_set_decorated(w->window, on);
    if (w->asked_size) resize_as_asked(w);
    send_window_event(label, WindowEvent::Changed);
    return std::nullopt;
}

void GtkShell::set_resizable(const std::string& label, bool on) {
    if (Win* w = find(label)) gtk_window_set_resizable(w->window, on);
}

void GtkShell::set_skip_taskbar(const std::string& label, bool skip) {
    Win* w = find(label);
    if (!w) return;
    gtk_window_set_skip_taskbar_hint(w->window, skip);
    gtk_window_set_skip_pager_hint(w->window, skip);
    send_window_event(label, WindowEvent::Changed);
}

void GtkShell::set_shadow(const std::string& label, bool on) {
    if (Win* w = find(label)) w->shadow = on;
}

// On the work area of the window's monitor, by its outer size.
void GtkShell::center_window(const std::string& label) {
    auto m = current_monitor(label);
    auto outer = outer_rect(label);
    if (!m || !outer) return;
    const Rect& a = m->work_area;
    set_position(label, a.x + (a.width - outer->width) / 2, a.y + (a.height - outer->height) / 2);
}

namespace {

// Whether the window manager shows the desktop (_NET_SHOWING_DESKTOP on the root).
bool showing_desktop(GdkWindow* gw) {
    GdkDisplay* display = gdk_window_get_display(gw);
    if (!GDK_IS_X11_DISPLAY(display)) return false;
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(x, GDK_ROOT_WINDOW(), XInternAtom(x, "_NET_SHOWING_DESKTOP", False), 0, 1,
                                          False, XA_CARDINAL, &type, &format, &n, &after, &data);
    const bool on = status == Success && data && format == 32 && n == 1 && *reinterpret_cast<unsigned long*>(data) != 0;
    if (data) XFree(data);
    return on;
}

// Whether the X server shows the window: the window manager unmaps a window
// it hides (openbox hides every ordinary window while it shows the desktop).
bool viewable(GdkWindow* gw) {
    GdkDisplay* display = gdk_window_get_display(gw);
    if (!GDK_IS_X11_DISPLAY(display)) return true;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(GDK_DISPLAY_XDISPLAY(display), GDK_WINDOW_XID(gw), &a)) return true;
    return a.map_state == IsViewable;
}

}  // namespace

// A window asked in front while the window manager shows the desktop, and
// hidden by it: window managers hide every ordinary window then, whatever
// its stacking (openbox unmaps them, ABOVE or not), and leave docks alone.
// A board window ("main", "nusk-…") is mapped again as a dock, kept above,
// until it leaves the front.
// The window manager may set the root's flag before it hides the windows:
// a window still shown is looked at once more a moment later.
void GtkShell::dock_over_shown_desktop(Win* w, bool again) {
    GtkWidget* widget = GTK_WIDGET(w->window);
    GdkWindow* gw = gtk_widget_get_window(widget);
    const bool board = w->label == "main" || w->label.rfind("nusk-", 0) == 0;
    if (!board || w->docked || !w->keep_above || !gw || !gtk_widget_get_visible(widget) || !showing_desktop(gw)) return;
    if (viewable(gw)) {
        if (!again) return;
        struct Later {
            GtkShell* shell;
            std::string label;
        };
        g_timeout_add_full(
            G_PRIORITY_DEFAULT, 400,
            [](gpointer data) -> gboolean {
                auto* later = static_cast<Later*>(data);
                if (Win* w = later->shell->find(later->label)) later->shell->dock_over_shown_desktop(w, false);
                return G_SOURCE_REMOVE;
            },
            new Later{this, w->label}, [](gpointer data) { delete static_cast<Later*>(data); });
        return;
    }
    gtk_widget_hide(widget);
    gtk_window_set_type_hint(w->window, GDK_WINDOW_TYPE_HINT_DOCK);
    gtk_widget_show(widget);
    w->docked = true;
}

// Back to an ordinary window once the board leaves the front.
void GtkShell::undock(Win* w) {
    if (!w->docked) return;
    w->docked = false;
    GtkWidget* widget = GTK_WIDGET(w->window);
    const bool shown = gtk_widget_get_visible(widget);
    if (shown) gtk_widget_hide(widget);
    gtk_window_set_type_hint(w->window, GDK_WINDOW_TYPE_HINT_NORMAL);
    if (shown) gtk_widget_show(widget);
}

void GtkShell::set_always_on_top(const std::string& label, bool on) {
    Win* w = find(label);
    if (!w) return;
    gtk_window_set_keep_above(w->window, on);
    w->keep_above = on;
    if (on) w->keep_below = false;
    if (on) dock_over_shown_desktop(w, true);
    else undock(w);
    send_window_event(label, WindowEvent::Changed);
}

void GtkShell::set_always_on_bottom(const std::string& label, bool on) {
    Win* w = find(label);
    if (!w) return;
    if (on) undock(w);
    gtk_window_set_keep_below(w->window, on);
    w->keep_below = on;
    if (on) w->keep_above = false;
    if (on) keep_tints_under_boards();
    send_window_event(label, WindowEvent::Changed);
}

bool is_tint_window(const std::string& label) { return label.rfind("ztint-", 0) == 0; }

// In the bottom band the zone tints lie under the board windows: a window
// entering the window manager's below layer lands on top of it, so every
// tint kept below is lowered to the bottom of that layer again.
void GtkShell::keep_tints_under_boards() {
    std::vector<GdkWindow*> tints;
    {
        std::lock_guard<std::mutex> lk(wins_m_);
        for (const auto& [label, w] : wins_)
            if (is_tint_window(label) && w->keep_below)
                if (GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w->window))) tints.push_back(g);
    }
    for (GdkWindow* g : tints) gdk_window_lower(g);
}

WindowFlags GtkShell::window_flags(const std::string& label) const {
    Win* w = find(label);
    if (!w) return {};
    return WindowFlags{gtk_window_get_decorated(w->window) != FALSE,
                       gtk_window_get_skip_taskbar_hint(w->window) != FALSE, w->keep_above, w->keep_below};
}

void GtkShell::set_theme_variant(const std::string& label, bool dark) {
    // The pop-ups GTK draws for the pages (the list of a <select>, the
    // native menus, the message boxes) in the same variant: a light list
    // over a dark page is what the page's color-scheme cannot reach. Every
    // window has the palette's variant, so the setting is the process's.
    if (GtkSettings* gs = gtk_settings_get_default()) {
        gboolean now = FALSE;
        g_object_get(gs, "gtk-application-prefer-dark-theme", &now, nullptr);
        if ((now != FALSE) != dark) g_object_set(gs, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
    }
    Win* w = find(label);
    if (!w) return;
    // The window's _GTK_THEME_VARIANT, read by window managers that draw the
    // frame in the client's variant.
    GtkWidget* widget = GTK_WIDGET(w->window);
    gtk_widget_realize(widget);
    GdkWindow* gdk = gtk_widget_get_window(widget);
    if (gdk && GDK_IS_X11_WINDOW(gdk)) gdk_x11_window_set_theme_variant(gdk, const_cast<char*>(dark ? "dark" : "light"));
}

void GtkShell::set_ignore_cursor(const std::string& label, bool ignore) {
    Win* w = find(label);
    if (!w) return;
    w->ignore_cursor = ignore;
    apply_input_shape(w);
}

void GtkShell::set_input_region(const std::string& label, const std::vector<RegionRect>& rects) {
    Win* w = find(label);
    if (!w) return;
    w->region = rects;
    apply_input_shape(w);
    // A page asks for click-through only while it is transparent.
    if (!rects.empty()) compose_transparent_page(w);
}

// Painted without composited layers, the engine lays each update of the page
// over the view's previous picture: where the page became transparent (a
// closed dialog and its dimming, the old place of a dragged compartment, a
// hidden bar) the old pixels stay, opaque, in the window's own buffer. A
// transparent page is therefore composed, which draws every frame whole;
// the window keeps that for the rest of its life (the page may turn
// transparent again, and switching costs a full redraw each time).
void GtkShell::compose_transparent_page(Win* w) {
    if (!w->cfg.transparent) return;
    WebKitSettings* settings = webkit_web_view_get_settings(w->view);
    if (webkit_settings_get_hardware_acceleration_policy(settings) != WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS)
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
}

double GtkShell::scale_factor(const std::string& label) const {
    Win* w = find(label);
    return w ? gtk_widget_get_scale_factor(GTK_WIDGET(w->window)) : global_scale();
}

std::vector<Monitor> GtkShell::monitors() const {
    {
        std::lock_guard<std::mutex> lk(monitors_m_);
        if (monitor_fixture_) return *monitor_fixture_;
    }
    std::vector<Monitor> out;
    GdkDisplay* d = gdk_display_get_default();
    if (!d) return out;
    const int n = gdk_display_get_n_monitors(d);
    bool any_primary = false;
    for (int i = 0; i < n; ++i) {
        GdkMonitor* m = gdk_display_get_monitor(d, i);
        out.push_back(to_monitor(m, i));
        any_primary = any_primary || out.back().primary;
    }
    // X servers without RandR primary output (Xvfb) flag none: the first
    // monitor then counts as the primary one.
    if (!any_primary && !out.empty()) out.front().primary = true;
    return out;
}

std::optional<Monitor> GtkShell::current_monitor(const std::string& label) const {
    Win* w = find(label);
    if (!w) return std::nullopt;
    std::optional<std::vector<Monitor>> fixture;
    {
        std::lock_guard<std::mutex> lk(monitors_m_);
        fixture = monitor_fixture_;
    }
    if (fixture) {
        if (fixture->empty()) return std::nullopt;
        return monitor_for_rect(*fixture, outer_rect(label).value_or(Rect{}));
    }
    GdkDisplay* d = gdk_display_get_default();
    GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w->window));
    GdkMonitor* m = gw ? gdk_display_get_monitor_at_window(d, gw) : nullptr;
    if (!m) {
        int x = 0, y = 0;
        gtk_window_get_position(w->window, &x, &y);
        m = gdk_display_get_monitor_at_point(d, x, y);
    }
    if (!m) return std::nullopt;
    auto all = monitors();
    for (int i = 0; i < gdk_display_get_n_monitors(d); ++i)
        if (gdk_display_get_monitor(d, i) == m && i < static_cast<int>(all.size())) return all[i];
    return std::nullopt;
}

void GtkShell::unplaced_position(const Win* w, GdkRectangle& r) {
    if (w->asked) {
        r.x = w->asked->first;
        r.y = w->asked->second;
    } else {
        gtk_window_get_position(w->window, &r.x, &r.y);
    }
}

Rect GtkShell::scaled(const GdkRectangle& r, double s) {
    return Rect{static_cast<int>(std::lround(r.x * s)), static_cast<int>(std::lround(r.y * s)),
                static_cast<int>(std::lround(r.width * s)), static_cast<int>(std::lround(r.height * s))};
}

// X11 GDK has one scale for the whole screen.
double GtkShell::global_scale() {
    GdkDisplay* d = gdk_display_get_default();
    if (!d || gdk_display_get_n_monitors(d) == 0) return 1.0;
    return gdk_monitor_get_scale_factor(gdk_display_get_monitor(d, 0));
}

Monitor GtkShell::to_monitor(GdkMonitor* m, int index) {
    Monitor out;
    const char* model = gdk_monitor_get_model(m);
    out.name = (model && *model) ? model : "moniteur-" + std::to_string(index + 1);
    out.scale = gdk_monitor_get_scale_factor(m);
    GdkRectangle g{}, wa{};
    gdk_monitor_get_geometry(m, &g);
    gdk_monitor_get_workarea(m, &wa);
    out.rect = scaled(g, out.scale);
    out.work_area = scaled(wa, out.scale);
    out.primary = gdk_monitor_is_primary(m);
    return out;
}

// The input region: every rectangle (rounded corners approximated by one
// strip per pixel row), or nothing at all while the cursor is ignored.
void GtkShell::apply_input_shape(Win* w) {
    GtkWidget* widget = GTK_WIDGET(w->window);
    if (w->ignore_cursor) {
        cairo_region_t* empty = cairo_region_create();
        gtk_widget_input_shape_combine_region(widget, empty);
        cairo_region_destroy(empty);
        return;
    }
    if (w->region.empty()) {
        gtk_widget_input_shape_combine_region(widget, nullptr);
        return;
    }
    const double s = gtk_widget_get_scale_factor(widget);
    // Gathered first and made one region at once: adding the rectangles one
    // by one would merge each into the whole shape built so far.
    std::vector<cairo_rectangle_int_t> parts;
    parts.reserve(w->region.size());
    for (const auto& r : w->region) {
        if (r.w <= 0 || r.h <= 0) continue;
        const double x = r.x / s, y = r.y / s, wd = r.w / s, ht = r.h / s;
        const double rad = std::min({std::max(0, r.r) / s, wd / 2, ht / 2});
        const int radius_rows = static_cast<int>(std::ceil(rad));
        auto add = [&](double x0, double y0, double x1, double y1) {
            cairo_rectangle_int_t rc{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
                                     static_cast<int>(std::ceil(x1) - std::floor(x0)),
                                     static_cast<int>(std::ceil(y1) - std::floor(y0))};
            if (rc.width > 0 && rc.height > 0) parts.push_back(rc);
        };
        if (radius_rows == 0) {
            add(x, y, x + wd, y + ht);
            continue;
        }
        add(x, y + radius_rows, x + wd, y + ht - radius_rows);
        for (int row = 0; row < radius_rows; ++row) {
            const double dy = rad - (row + 0.5);
            const double inset = rad - std::sqrt(std::max(0.0, rad * rad - dy * dy));
            add(x + inset, y + row, x + wd - inset, y + row + 1);
            add(x + inset, y + ht - row - 1, x + wd - inset, y + ht - row);
        }
    }
    cairo_region_t* region = cairo_region_create_rectangles(parts.data(), static_cast<int>(parts.size()));
    gtk_widget_input_shape_combine_region(widget, region);
    cairo_region_destroy(region);
}

}  // namespace shell::gtk
