// Native file drops, caught before the web view sees them, so the page gets
// the full paths (as the shell's drop event) and the web view never navigates
// to a dropped file.
#include "gtk_shell_impl.h"

#include <cmath>
#include <cstring>

namespace shell::gtk {

// Turns GTK's drag signals on a window into "enter", "over", "leave" and "drop" events for its
// page. Motion claims a drag that offers files and sets dragging; each later handler acts only if
// an earlier one marked the Win, so an unclaimed drag falls through to the other handlers. A drop
// takes two steps: on_drag_drop requests the URI list, then on_drag_data_received reads it, ends
// the drag and sends the paths.
bool GtkShell::is_external_file_drag(GdkDragContext* ctx) {
    if (gtk_drag_get_source_widget(ctx)) return false;   // a drag inside our own pages
    bool uris = false, browser = false;
    for (GList* l = gdk_drag_context_list_targets(ctx); l; l = l->next) {
        gchar* name = gdk_atom_name(GDK_POINTER_TO_ATOM(l->data));
        if (std::strcmp(name, "text/uri-list") == 0) uris = true;
        // Links dragged from a web browser stay the page's own drops.
        if (std::strcmp(name, "text/x-moz-url") == 0 || std::strcmp(name, "_NETSCAPE_URL") == 0) browser = true;
        g_free(name);
    }
    return uris && !browser;
}

// x and y come in GTK's logical pixels and go out in physical ones: at scale factor 2, (15, 40) is
// sent as (30, 80).
void GtkShell::send_drop_event(Win* w, const char* type, const std::vector<std::string>& paths, int x, int y) {
    const double s = gtk_widget_get_scale_factor(GTK_WIDGET(w->window));
    json payload = json::object();
    payload["type"] = type;
    payload["paths"] = paths;
    payload["position"] = json{{"x", static_cast<int>(std::lround(x * s))}, {"y", static_cast<int>(std::lround(y * s))}};
    emit_to(w->label, DROP_EVENT, payload);
}

gboolean GtkShell::on_drag_motion(GtkWidget*, GdkDragContext* ctx, gint x, gint y, guint time, gpointer data) {
    auto* w = static_cast<Win*>(data);
    if (!w->cfg.file_drops || !is_external_file_drag(ctx)) return FALSE;
    gdk_drag_status(ctx, GDK_ACTION_COPY, time);
    const bool first = !w->dragging;
    w->dragging = true;
    // A motion that arrives before the idle callback of on_drag_leave has run cancels that leave,
    // so the page sees one continuous drag.
    w->leave_pending = false;
    w->drop_x = x;
    w->drop_y = y;
    w->shell->send_drop_event(w, first ? "enter" : "over", {}, x, y);
    return TRUE;
}

void GtkShell::on_drag_leave(GtkWidget* widget, GdkDragContext*, guint, gpointer data) {
    auto* w = static_cast<Win*>(data);
    if (!w->dragging) return;
    g_signal_stop_emission_by_name(widget, "drag-leave");
    // GTK sends a leave right before a drop too: decide once both are in.
    w->leave_pending = true;
    GtkShell* self = w->shell;
    // At idle priority, a drop that directly follows the leave is handled first: it clears
    // leave_pending and the callback sends nothing. The label is carried instead of the Win
    // pointer because the window may be gone by then.
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        +[](gpointer d) -> gboolean {
            auto* pair = static_cast<std::pair<GtkShell*, std::string>*>(d);
            if (Win* w = pair->first->find(pair->second)) {
                if (w->leave_pending && !w->dropping) {
                    w->leave_pending = false;
                    w->dragging = false;
                    pair->first->send_drop_event(w, "leave", {}, w->drop_x, w->drop_y);
                }
            }
            return G_SOURCE_REMOVE;
        },
        new std::pair<GtkShell*, std::string>(self, w->label),
        +[](gpointer d) { delete static_cast<std::pair<GtkShell*, std::string>*>(d); });
}

gboolean GtkShell::on_drag_drop(GtkWidget* widget, GdkDragContext* ctx, gint x, gint y, guint time, gpointer data) {
    auto* w = static_cast<Win*>(data);
    if (!w->dragging) return FALSE;
    w->leave_pending = false;
    w->dropping = true;
    w->drop_x = x;
    w->drop_y = y;
    // The answer comes through drag-data-received, whose handler ignores it unless dropping is
    // already set.
    gtk_drag_get_data(widget, ctx, gdk_atom_intern_static_string("text/uri-list"), time);
    return TRUE;
}

void GtkShell::on_drag_data_received(GtkWidget* widget, GdkDragContext* ctx, gint, gint, GtkSelectionData* sel, guint,
                                     guint time, gpointer data) {
    auto* w = static_cast<Win*>(data);
    if (!w->dropping) return;
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    w->dropping = false;
    w->dragging = false;
    std::vector<std::string> paths;
    if (gchar** uris = gtk_selection_data_get_uris(sel)) {
        for (gchar** u = uris; *u; ++u) {
            gchar* host = nullptr;
            gchar* file = g_filename_from_uri(*u, &host, nullptr);
            // Local files only; remote and non-file addresses are left out.
            if (file && (!host || std::strcmp(host, "localhost") == 0)) paths.push_back(file);
            g_free(file);
            g_free(host);
        }
        g_strfreev(uris);
    }
    // With no local path in the list the source is told the drop failed; the last FALSE tells it
    // not to delete its data. The page still gets "drop", with empty paths, at the position
    // on_drag_drop stored.
    gtk_drag_finish(ctx, !paths.empty(), FALSE, time);
    w->shell->send_drop_event(w, "drop", paths, w->drop_x, w->drop_y);
}

}  // namespace shell::gtk
