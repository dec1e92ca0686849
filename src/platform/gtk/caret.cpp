// The carets' rest. The engine blinks a focused field's caret at GTK's
// gtk-cursor-blink-time, but has no counterpart of gtk-cursor-blink-timeout:
// its caret blinks for as long as the field has the focus, and each blink is
// a whole rendering update of the page. After the timeout without a key,
// button or focus in any window, the blink time becomes the longest GTK
// allows, so the engine leaves the caret as it stands; every page then
// redraws its caret shown (the shim's __restCaret), and the next input gives
// the blink time back.
#include "gtk_shell_impl.h"

namespace shell::gtk {

void GtkShell::caret_setup() {
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return;
    gboolean blink = FALSE;
    gint timeout = 0;
    g_object_get(settings, "gtk-cursor-blink", &blink, "gtk-cursor-blink-timeout", &timeout, nullptr);
    // No blinking, or blinking without end as asked (the largest timeout).
    if (!blink || timeout <= 0 || timeout == G_MAXINT) return;
    caret_timeout_s_ = static_cast<unsigned>(timeout);
    caret_input();
}

void GtkShell::caret_input() {
    if (!caret_timeout_s_) return;
    if (caret_resting_) {
        caret_resting_ = false;
        // Back to the user's (or the desktop's) own blink time.
        gtk_settings_reset_property(gtk_settings_get_default(), "gtk-cursor-blink-time");
    }
    if (caret_timer_) g_source_remove(caret_timer_);
    caret_timer_ = g_timeout_add_seconds(caret_timeout_s_, &GtkShell::on_caret_rest, this);
}

gboolean GtkShell::on_caret_rest(gpointer data) {
    auto* self = static_cast<GtkShell*>(data);
    self->caret_timer_ = 0;
    self->caret_resting_ = true;
    // A caret in its dark half when the engine reads the new time would stay
    // hidden: the pages redraw theirs just after, shown, with the new time.
    g_object_set(gtk_settings_get_default(), "gtk-cursor-blink-time", G_MAXINT, nullptr);
    for (const auto& label : self->window_labels())
        if (Win* w = self->find(label))
            self->call_in_page(w, "const s = window.shell; if (s && typeof s.__restCaret === 'function') s.__restCaret();");
    return G_SOURCE_REMOVE;
}

}  // namespace shell::gtk
