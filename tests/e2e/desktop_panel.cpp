// The panel of the end-to-end desktop session: a dock window along the
// bottom of the primary monitor that reserves its strip of the work area, as
// a desktop's panel does, so that tests can see what stays over it. Prints
// "ready <X window id>" once the window is mapped; runs until it is killed.
//   desktop_panel [HEIGHT]
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

int HEIGHT = 32;

void reserve_strip(GtkWidget* window) {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle m{};
    gdk_monitor_get_geometry(monitor, &m);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    const int screen_h = gdk_screen_get_height(gdk_screen_get_default());
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_window_move(GTK_WINDOW(window), m.x, m.y + m.height - HEIGHT);
    gtk_window_resize(GTK_WINDOW(window), m.width, HEIGHT);
    // _NET_WM_STRUT_PARTIAL: left, right, top, bottom, then the start and end
    // of each strip; the bottom strip spans this monitor's columns.
    long strut[12] = {0, 0, 0, screen_h - (m.y + m.height) + HEIGHT, 0, 0, 0, 0, 0, 0, m.x, m.x + m.width - 1};
    GdkWindow* gw = gtk_widget_get_window(window);
    const GdkAtom cardinal = gdk_atom_intern_static_string("CARDINAL");
    gdk_property_change(gw, gdk_atom_intern_static_string("_NET_WM_STRUT_PARTIAL"), cardinal, 32,
                        GDK_PROP_MODE_REPLACE, reinterpret_cast<const guchar*>(strut), 12);
    gdk_property_change(gw, gdk_atom_intern_static_string("_NET_WM_STRUT"), cardinal, 32, GDK_PROP_MODE_REPLACE,
                        reinterpret_cast<const guchar*>(strut), 4);
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc > 1) HEIGHT = std::max(8, std::atoi(argv[1]));
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "panneau");
    gtk_window_set_role(GTK_WINDOW(window), "e2e-panel");
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DOCK);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_stick(GTK_WINDOW(window));
    // A plain, opaque strip: its pixels are what a test finds over a window below it.
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, "window { background: #202428; }", -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    gtk_widget_realize(window);
    reserve_strip(window);
    g_signal_connect(window, "map-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer) -> gboolean {
                         std::printf("ready 0x%lx\n", GDK_WINDOW_XID(gtk_widget_get_window(w)));
                         std::fflush(stdout);
                         return FALSE;
                     }), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
