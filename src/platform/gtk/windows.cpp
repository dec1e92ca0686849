// The shell's windows: one GTK window holding one web view each, their state,
// and the events they report (created, focus, close request, geometry,
// destroyed) through the window event handler.
#include "gtk_shell_impl.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <cmath>

namespace shell::gtk {

std::optional<std::string> GtkShell::create_window(const WindowConfig& cfg) {
    if (!ctx_) return std::string("le shell n'est pas construit");
    if (cfg.label.empty()) return std::string("libellé de fenêtre vide");
    if (has_window(cfg.label)) return "a window with the label `" + cfg.label + "` already exists";
    std::string url;
    if (cfg.url == "about:blank") url = cfg.url;
    else {
        std::string page = cfg.url;
        while (!page.empty() && page[0] == '/') page.erase(0, 1);
        if (page.find("://") != std::string::npos || page.find(':') < page.find_first_of("/?#"))
            return "adresse de page non autorisée : " + cfg.url;
        url = APP_PAGE_PREFIX + page;
    }

    auto win = std::make_unique<Win>();
    Win* w = win.get();
    w->shell = this;
    w->label = cfg.label;
    w->cfg = cfg;

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    w->window = GTK_WINDOW(window);
    gtk_window_set_title(w->window, cfg.title.c_str());
    // The label as the window's role (WM_WINDOW_ROLE): windows sharing a
    // title stay told apart by the window manager and the session.
    gtk_window_set_role(w->window, cfg.label.c_str());
    gtk_window_set_default_size(w->window, static_cast<int>(std::lround(cfg.width)),
                                static_cast<int>(std::lround(cfg.height)));
    if (cfg.min_width || cfg.min_height) {
        GdkGeometry hints{};
        hints.min_width = static_cast<int>(std::lround(cfg.min_width.value_or(0)));
        hints.min_height = static_cast<int>(std::lround(cfg.min_height.value_or(0)));
        gtk_window_set_geometry_hints(w->window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    gtk_window_set_decorated(w->window, cfg.decorations);
    gtk_window_set_resizable(w->window, cfg.resizable);
    gtk_window_set_keep_above(w->window, cfg.always_on_top);
    gtk_window_set_keep_below(w->window, cfg.always_on_bottom);
    w->keep_above = cfg.always_on_top;
    w->keep_below = cfg.always_on_bottom && !cfg.always_on_top;
    gtk_window_set_skip_taskbar_hint(w->window, cfg.skip_taskbar);
    gtk_window_set_skip_pager_hint(w->window, cfg.skip_taskbar);
    gtk_window_set_focus_on_map(w->window, cfg.focused);
    gtk_window_set_accept_focus(w->window, cfg.accepts_focus);
    if (icon_) gtk_window_set_icon(w->window, icon_);
    if (cfg.x && cfg.y) {
        double s = global_scale();
        w->asked = {static_cast<int>(std::lround(*cfg.x / s)), static_cast<int>(std::lround(*cfg.y / s))};
        gtk_window_move(w->window, w->asked->first, w->asked->second);
    }
    if (cfg.transparent) {
        GdkScreen* screen = gtk_widget_get_screen(window);
        if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(window, rgba);
        gtk_widget_set_app_paintable(window, TRUE);
        g_signal_connect(window, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer) -> gboolean {
                             cairo_save(cr);
                             cairo_set_source_rgba(cr, 0, 0, 0, 0);
                             cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
                             cairo_paint(cr);
                             cairo_restore(cr);
                             return FALSE;
                         }), nullptr);
    }

    // One content manager per web view: its messages name the window.
    w->ucm = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(w->ucm, "shell", nullptr);
    g_signal_connect(w->ucm, "script-message-with-reply-received::shell", G_CALLBACK(&GtkShell::on_message), w);
    const gchar* allow[] = {"app://localhost/*", nullptr};
    // Only the top frame gets the shim, and with it this window's secret.
    gchar* token = g_uuid_string_random();
    w->frame_token = token;
    g_free(token);
    std::string shim = shim_;
    if (auto at = shim.find("const FRAME = \"\";"); at != std::string::npos)
        shim.replace(at, std::strlen("const FRAME = \"\";"), "const FRAME = \"" + w->frame_token + "\";");
    WebKitUserScript* script = webkit_user_script_new(shim.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(w->ucm, script);
    webkit_user_script_unref(script);

    const bool devtools = std::getenv("OMBRELUNE_DEVTOOLS") != nullptr;
    const bool console = std::getenv("OMBRELUNE_CONSOLE") != nullptr;
    WebKitSettings* settings = webkit_settings_new_with_settings(
        "enable-developer-extras", devtools, "enable-write-console-messages-to-stdout", console,
        "enable-back-forward-navigation-gestures", FALSE, "allow-file-access-from-file-urls", FALSE,
        "allow-universal-access-from-file-urls", FALSE, "javascript-can-open-windows-automatically", FALSE,
        nullptr);
    // Composing in software OpenGL costs each frame of a busy board about
    // twice what painting it directly does; with no graphics device opaque
    // pages are painted without composited layers (OMBRELUNE_COMPOSITING
    // forces one way or the other, to measure them against each other). A
    // transparent page is always composed (see compose_transparent_page):
    // painted directly, the engine lays each update over its previous picture
    // and what the page no longer draws stays in the window. The frameless
    // transparent windows (tints, identify cards, alerts, screen boards) are
    // composed from the start, "main" once its page turns transparent.
    if (cfg.transparent && !cfg.decorations)
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
    else if (compositing_ == Compositing::never)
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    else if (compositing_ == Compositing::always)
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
    // The short-lived pages (tints, identify cards, alerts) run in the web
    // process of "main", which already holds the page's code: a process of
    // their own would be started and load everything again first, which
    // takes seconds on a busy machine while an identify card lives 2.8 s.
    WebKitWebView* related = nullptr;
    if (cfg.label != "main" && !cfg.decorations)
        if (Win* m = find("main")) related = m->view;
    w->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", ctx_, "user-content-manager", w->ucm,
                                           "settings", settings, "is-controlled-by-automation", automation_,
                                           "related-view", related, nullptr));
    g_object_unref(settings);
    if (cfg.transparent) {
        GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(w->view, &clear);
    }
    if (!cfg.accepts_focus) gtk_widget_set_can_focus(GTK_WIDGET(w->view), FALSE);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(w->view));

    g_signal_connect(w->view, "decide-policy", G_CALLBACK(&GtkShell::on_decide_policy), w);
    g_signal_connect(w->view, "script-dialog", G_CALLBACK(&GtkShell::on_script_dialog), w);
    g_signal_connect(w->view, "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* {
                         return nullptr;   // new windows are refused (links go to the system opener)
                     }), nullptr);
    g_signal_connect(w->view, "load-changed", G_CALLBACK(&GtkShell::on_load_changed), w);
    // The engine asks to close the view (an automation session closing its
    // browsing context): the window goes with it.
    g_signal_connect(w->view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer d) {
                         auto* w = static_cast<Win*>(d);
                         gtk_widget_destroy(GTK_WIDGET(w->window));
                     }), w);
    g_signal_connect(w->view, "web-process-terminated", G_CALLBACK(&GtkShell::on_web_process_terminated), w);
    g_signal_connect(w->view, "drag-motion", G_CALLBACK(&GtkShell::on_drag_motion), w);
    g_signal_connect(w->view, "drag-leave", G_CALLBACK(&GtkShell::on_drag_leave), w);
    g_signal_connect(w->view, "drag-drop", G_CALLBACK(&GtkShell::on_drag_drop), w);
    g_signal_connect(w->view, "drag-data-received", G_CALLBACK(&GtkShell::on_drag_data_received), w);
    // A key or a button in the page wakes the carets (before the engine has the event).
    for (const char* signal : {"key-press-event", "button-press-event"})
        g_signal_connect(w->view, signal, G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer d) -> gboolean {
                             static_cast<Win*>(d)->shell->caret_input();
                             return FALSE;
                         }), w);

    g_signal_connect(window, "delete-event", G_CALLBACK(&GtkShell::on_delete_event), w);
    g_signal_connect(window, "destroy", G_CALLBACK(&GtkShell::on_destroy), w);
    g_signal_connect(window, "focus-in-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer d) -> gboolean {
                         auto* w = static_cast<Win*>(d);
                         // Before the view has the focus, so its caret starts with the user's blink time.
                         w->shell->caret_input();
                         w->shell->send_window_event(w->label, WindowEvent::Focused);
                         return FALSE;
                     }), w);
    g_signal_connect(window, "focus-out-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer d) -> gboolean {
                         auto* w = static_cast<Win*>(d);
                         w->shell->send_window_event(w->label, WindowEvent::Unfocused);
                         return FALSE;
                     }), w);
    g_signal_connect(window, "configure-event", G_CALLBACK(&GtkShell::on_configure), w);
    g_signal_connect(window, "window-state-event", G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* ev, gpointer d) -> gboolean {
                         auto* w = static_cast<Win*>(d);
                         w->minimized = (ev->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
                         w->shell->send_window_event(w->label, WindowEvent::Changed);
                         return FALSE;
                     }), w);
    g_signal_connect(window, "map-event", G_CALLBACK(&GtkShell::on_state_changed), w);
    g_signal_connect(window, "unmap-event", G_CALLBACK(&GtkShell::on_state_changed), w);

    {
        std::lock_guard<std::mutex> lk(wins_m_);
        order_.push_back(cfg.label);
        wins_[cfg.label] = std::move(win);
    }
    // Reported before the window shows, so its focus events find it known.
    send_window_event(cfg.label, WindowEvent::Created);

    gtk_widget_show(GTK_WIDGET(w->view));
    gtk_widget_realize(window);
    apply_input_shape(w);
    if (cfg.visible) gtk_widget_show(window);
    webkit_web_view_load_uri(w->view, url.c_str());
    trace_.mark("window-created:" + cfg.label);
    return std::nullopt;
}

bool GtkShell::has_window(const std::string& label) const {
    std::lock_guard<std::mutex> lk(wins_m_);
    return wins_.count(label) > 0;
}

std::vector<std::string> GtkShell::window_labels() const {
    std::lock_guard<std::mutex> lk(wins_m_);
    return order_;
}

// GTK forgets where a window was when it is hidden: shown again, it is
// placed anew by the window manager (centred, or where its placement puts
// it), and a move asked for while hidden is only a hint, which a window
// manager may ignore (openbox does for the screen's origin). So the
// position is asked again before the window is mapped and, if the window
// manager put it elsewhere, once more as soon as it is mapped.
void GtkShell::show_window(const std::string& label) {
    Win* w = find(label);
    if (!w) return;
    GtkWidget* widget = GTK_WIDGET(w->window);
    if (!gtk_widget_get_visible(widget) && w->asked) {
        gtk_window_move(w->window, w->asked->first, w->asked->second);
        w->place_at_map = true;
    }
    gtk_widget_show(widget);
}

// Keeps the frame's place as the position to come back to.
void GtkShell::hide_window(const std::string& label) {
    Win* w = find(label);
    if (!w) return;
    GtkWidget* widget = GTK_WIDGET(w->window);
    GdkWindow* gw = gtk_widget_get_window(widget);
    if (gw && gtk_widget_get_mapped(widget) && w->have_geometry && !w->geometry_pending) {
        GdkRectangle frame{};
        gdk_window_get_frame_extents(gw, &frame);
        w->asked = {frame.x, frame.y};
    }
    gtk_widget_hide(widget);
}

void GtkShell::place_mapped(Win* w) {
    if (!w->place_at_map) return;
    w->place_at_map = false;
    GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w->window));
    if (!gw || !w->asked) return;
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gw, &frame);
    if (frame.x == w->asked->first && frame.y == w->asked->second) return;
    w->geometry_pending = true;
    gtk_window_move(w->window, w->asked->first, w->asked->second);
}

void GtkShell::focus_window(const std::string& label) {
    Win* w = find(label);
    if (!w) return;
    GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w->window));
    guint32 t = (gw && GDK_IS_X11_WINDOW(gw)) ? gdk_x11_get_server_time(gw) : GDK_CURRENT_TIME;
    gtk_window_present_with_time(w->window, t);
}

void GtkShell::close_window(const std::string& label) {
    if (Win* w = find(label)) request_close(w);
}

void GtkShell::destroy_window(const std::string& label) {
    if (Win* w = find(label)) gtk_widget_destroy(GTK_WIDGET(w->window));
}

bool GtkShell::is_visible(const std::string& label) const {
    Win* w = find(label);
    return w && gtk_widget_get_visible(GTK_WIDGET(w->window));
}

// The focus as the user sees it: the window manager's active window. A key
// grab (a global shortcut being pressed) takes the keyboard focus from the
// window for the length of the press, and GTK reports that as a loss of
// focus; the window manager keeps the window active. Without a window
// manager that names its active window, GTK's view is all there is.
bool GtkShell::is_focused(const std::string& label) const {
    Win* w = find(label);
    if (!w) return false;
    GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w->window));
    if (gw && GDK_IS_X11_WINDOW(gw) && gtk_widget_get_mapped(GTK_WIDGET(w->window))) {
        GdkScreen* screen = gdk_window_get_screen(gw);
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        if (gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_ACTIVE_WINDOW"))) {
            GdkWindow* active = gdk_screen_get_active_window(screen);
            const bool mine = active == gw;
            if (active) g_object_unref(active);
            return mine;
        }
        G_GNUC_END_IGNORE_DEPRECATIONS
    }
    return gtk_window_is_active(w->window);
}

bool GtkShell::is_minimized(const std::string& label) const {
    Win* w = find(label);
    if (!w) return false;
    GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w->window));
    if (gw) return (gdk_window_get_state(gw) & GDK_WINDOW_STATE_ICONIFIED) != 0;
    return w->minimized;
}

bool GtkShell::is_maximized(const std::string& label) const {
    Win* w = find(label);
    return w && gtk_window_is_maximized(w->window);
}

std::optional<std::string> GtkShell::window_title(const std::string& label) const {
    Win* w = find(label);
    if (!w) return std::nullopt;
    const char* t = gtk_window_get_title(w->window);
    return std::string(t ? t : "");
}

void GtkShell::unminimize(const std::string& label) {
    if (Win* w = find(label)) gtk_window_deiconify(w->window);
}

void GtkShell::maximize(const std::string& label) {
    if (Win* w = find(label)) gtk_window_maximize(w->window);
}

void GtkShell::unmaximize(const std::string& label) {
    if (Win* w = find(label)) gtk_window_unmaximize(w->window);
}

Win* GtkShell::find(const std::string& label) const {
    std::lock_guard<std::mutex> lk(wins_m_);
    auto it = wins_.find(label);
    return it == wins_.end() ? nullptr : it->second.get();
}

gboolean GtkShell::on_state_changed(GtkWidget*, GdkEvent* ev, gpointer data) {
    auto* w = static_cast<Win*>(data);
    if (ev && ev->type == GDK_MAP) {
        w->shell->place_mapped(w);
        // A window manager reads an input shape set before it took the
        // window only as a change: given again, it reaches the frame too.
        if (w->ignore_cursor || !w->region.empty()) w->shell->apply_input_shape(w);
        // A tint mapped after it was set below may have been stacked over the boards.
        if (w->keep_below && is_tint_window(w->label)) w->shell->keep_tints_under_boards();
    }
    w->shell->send_window_event(w->label, WindowEvent::Changed);
    return FALSE;
}

bool GtkShell::send_window_event(const std::string& label, WindowEvent ev) {
    bool prevent = false;
    if (window_handler_) window_handler_(*this, label, ev, prevent);
    return prevent;
}

void GtkShell::request_close(Win* w) {
    std::string label = w->label;
    if (send_window_event(label, WindowEvent::CloseRequested)) return;
    if (Win* still = find(label)) gtk_widget_destroy(GTK_WIDGET(still->window));
}

gboolean GtkShell::on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
    auto* w = static_cast<Win*>(data);
    GtkShell* self = w->shell;
    std::string label = w->label;
    if (self->send_window_event(label, WindowEvent::CloseRequested)) return TRUE;
    return FALSE;   // GTK destroys the window
}

void GtkShell::on_destroy(GtkWidget*, gpointer data) {
    auto* w = static_cast<Win*>(data);
    GtkShell* self = w->shell;
    std::string label = w->label;
    // A menu shown over the window closes with it, answered "dismissed".
    if (self->menu_ && self->menu_->window == label) self->end_menu(std::nullopt);
    // The window's children outlive this signal for a moment: none of
    // their handlers may reach the record freed below.
    g_signal_handlers_disconnect_by_data(w->ucm, w);
    g_signal_handlers_disconnect_by_data(w->view, w);
    g_signal_handlers_disconnect_by_data(w->window, w);
    webkit_user_content_manager_unregister_script_message_handler(w->ucm, "shell");
    g_object_unref(w->ucm);
    std::unique_ptr<Win> gone;
    {
        std::lock_guard<std::mutex> lk(self->wins_m_);
        auto it = self->wins_.find(label);
        if (it != self->wins_.end()) {
            gone = std::move(it->second);
            self->wins_.erase(it);
        }
        self->order_.erase(std::remove(self->order_.begin(), self->order_.end(), label), self->order_.end());
    }
    self->send_window_event(label, WindowEvent::Destroyed);
    if (gone)
        for (auto& done : gone->on_painted) done();
    // `gone` is freed here; its signal handlers died with the widgets.
}

gboolean GtkShell::on_configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
    auto* w = static_cast<Win*>(data);
    GtkShell* self = w->shell;
    // The server has answered: from now on the geometry is read back from it.
    w->geometry_pending = false;
    const bool had = w->have_geometry;
    w->have_geometry = true;   // the window manager has placed it
    auto r = self->inner_rect(w->label);
    w->have_geometry = had;
    if (!r) return FALSE;
    const bool moved = !w->have_geometry || r->x != w->last_inner.x || r->y != w->last_inner.y;
    const bool resized = !w->have_geometry || r->width != w->last_inner.width || r->height != w->last_inner.height;
    w->last_inner = *r;
    w->have_geometry = true;
    std::string label = w->label;
    if (moved) self->send_window_event(label, WindowEvent::Moved);
    if (resized && self->find(label)) self->send_window_event(label, WindowEvent::Resized);
    return FALSE;
}

void GtkShell::on_load_changed(WebKitWebView* view, WebKitLoadEvent ev, gpointer data) {
    auto* w = static_cast<Win*>(data);
    if (ev == WEBKIT_LOAD_STARTED) w->painted = false;
    if (ev != WEBKIT_LOAD_FINISHED) return;
    w->shell->trace_.mark("page-loaded:" + w->label);
    if (w->painted) return;
    // The page has run its scripts: the second animation frame from now
    // comes after the first one that shows them was drawn.
    struct Ask {
        GtkShell* shell;
        std::string label;
        WebKitWebView* view;   // only compared: a window made again under the label has another
    };
    webkit_web_view_call_async_javascript_function(
        view, "return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))));", -1,
        nullptr, nullptr, nullptr, nullptr,
        +[](GObject* src, GAsyncResult* res, gpointer d) {
            std::unique_ptr<Ask> ask(static_cast<Ask*>(d));
            GError* err = nullptr;
            JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(src), res, &err);
            if (v) g_object_unref(v);
            g_clear_error(&err);
            if (Win* now = ask->shell->find(ask->label); now && now->view == ask->view) ask->shell->painted(ask->label);
        },
        new Ask{w->shell, w->label, view});
}

void GtkShell::painted(const std::string& label) {
    Win* w = find(label);
    if (!w) return;
    w->painted = true;
    auto waiting = std::move(w->on_painted);
    w->on_painted.clear();
    for (auto& done : waiting) done();
}

void GtkShell::when_painted(const std::string& label, std::function<void()> done) {
    Win* w = find(label);
    if (!w || w->painted) {
        done();
        return;
    }
    w->on_painted.push_back(std::move(done));
}

void GtkShell::on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto* w = static_cast<Win*>(data);
    std::fprintf(stderr, "le processus web de la fenêtre %s s'est arrêté (%s)\n", w->label.c_str(),
                 reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "mémoire" : "plantage");
    // A page that keeps crashing is left blank rather than restarted forever.
    if (++w->crashes <= 3 && reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API) webkit_web_view_reload(view);
}

}  // namespace shell::gtk
