// Pop-up menus: one GtkMenu at a time, built from the items and popped up at
// the pointer in the calling window. GTK closes a menu ("deactivate") before
// it activates the item clicked, so "dismissed" is answered only from the
// loop after the deactivation, once an activation has had its chance.
#include "gtk_shell_impl.h"
#include "../shell/accelerators.h"

namespace shell::gtk {

// Shows a pop-up menu at the pointer and answers the caller's callback with the chosen id, a
// dismissal or an error. popup_menu builds the widget tree, records it in menu_ and asks GTK to
// show it; the activate and deactivate handlers then end it through end_menu. A serial stamped on
// the menu and its clickable items ties each signal to the menu it came from, so late signals from
// an earlier menu are ignored. Whichever path moves the record out of menu_ first gives the
// answer, and the widget itself is destroyed later from the main loop.
void GtkShell::popup_menu(const std::string& window, const std::vector<MenuItem>& items,
                          std::function<void(MenuOutcome)> done) {
    if (!on_main()) {
        // The lambda owns copies of window and items because the caller's references may be gone
        // when it runs; it is mutable so that done can be moved out again.
        run_on_main([this, window, items, done = std::move(done)]() mutable { popup_menu(window, items, std::move(done)); });
        return;
    }
    // Holds done by reference, so it is usable only until done is moved into the record below.
    auto failed = [&done](std::string text) {
        MenuOutcome out;
        out.error = std::move(text);
        if (done) done(std::move(out));
    };
    // This runs the old menu's callback before the new request is checked, so the old menu is
    // dismissed even if the new one then fails.
    if (menu_) end_menu(std::nullopt);   // the menu still shown is dismissed
    Win* w = find(window);
    if (!w) return failed("fenêtre inconnue : " + window);
    GtkWidget* toplevel = GTK_WIDGET(w->window);
    GdkWindow* gw = gtk_widget_get_window(toplevel);
    if (!gw || !gtk_widget_get_mapped(toplevel) || !gdk_window_is_viewable(gw))
        return failed("menu impossible : la fenêtre " + window + " n'est pas affichée");
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gw));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return failed("menu impossible : aucun pointeur");

    auto st = std::make_unique<ShownMenu>();
    st->serial = ++menu_serial_;
    st->window = window;
    st->items = items;
    st->done = std::move(done);
    GtkWidget* menu = build_menu(st->items, *st);
    // Turns the floating reference into one we own; release_menu_widget drops it.
    g_object_ref_sink(menu);
    st->menu = menu;
    g_object_set_data(G_OBJECT(menu), "ombrelune-serial", GUINT_TO_POINTER(st->serial));
    g_signal_connect(menu, "deactivate", G_CALLBACK(&GtkShell::on_menu_deactivate), this);
    gtk_widget_show_all(menu);

    int x = 0, y = 0;
    gdk_window_get_device_position(gw, pointer, &x, &y, nullptr);
    // A one-pixel anchor with both gravities north-west puts the menu's top-left corner on the
    // pointer: at (120, 80) the rectangle is 120, 80, 1, 1.
    GdkRectangle at{x, y, 1, 1};
    ShownMenu* shown = st.get();
    // Stored before the popup so that signals raised while GTK shows the menu already find its
    // record; shown keeps its address for the comparison afterwards.
    menu_ = std::move(st);
    // The page's request is no input event: GTK is given a press of the
    // pointer where it is, to take its grab with.
    GdkEvent* trigger = gdk_event_new(GDK_BUTTON_PRESS);
    // gdk_event_free drops the event's window reference, so the event needs one of its own.
    trigger->button.window = GDK_WINDOW(g_object_ref(gw));
    trigger->button.send_event = TRUE;
    trigger->button.time = GDK_CURRENT_TIME;
    trigger->button.x = x;
    trigger->button.y = y;
    trigger->button.button = GDK_BUTTON_SECONDARY;
    gdk_event_set_device(trigger, pointer);
    gtk_menu_popup_at_rect(GTK_MENU(menu), gw, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
    gdk_event_free(trigger);
    // GTK gives up silently when it cannot take the pointer and keyboard.
    if (menu_.get() == shown && !gtk_widget_get_visible(menu)) {
        // end_menu is not used here: it would report a plain dismissal, without the error text.
        // Emptying menu_ first also keeps a queued deactivation from answering again.
        auto gone = std::move(menu_);
        auto cb = std::move(gone->done);
        release_menu_widget(gone->menu);
        MenuOutcome out;
        out.error = "menu impossible : le pointeur est retenu par un autre programme";
        if (cb) cb(std::move(out));
    }
}

// Only displays the shortcut beside the label; no key is bound here. Text that is empty, does not
// parse or names an unknown key leaves the item without one.
void GtkShell::set_accel(GtkWidget* item, const std::string& text) {
    if (text.empty()) return;
    auto parsed = parse_accelerator(text);
    if (parsed.index() == 1) return;
    const Accelerator& acc = std::get<0>(parsed);
    const guint key = gdk_keyval_from_name(acc.keysym.c_str());
    if (key == GDK_KEY_VoidSymbol || key == 0) return;
    // Translates our modifier bits to GDK's: ModControl with ModShift gives GDK_CONTROL_MASK |
    // GDK_SHIFT_MASK.
    unsigned mods = 0;
    if (acc.modifiers & ModControl) mods |= GDK_CONTROL_MASK;
    if (acc.modifiers & ModAlt) mods |= GDK_MOD1_MASK;
    if (acc.modifiers & ModShift) mods |= GDK_SHIFT_MASK;
    if (acc.modifiers & ModSuper) mods |= GDK_SUPER_MASK;
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
    if (label && GTK_IS_ACCEL_LABEL(label))
        gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, static_cast<GdkModifierType>(mods));
}

// Calls itself for submenus, passing the same record, so items at every depth share one serial and
// one by_id map. The returned menu is still floating: a parent item takes it over, or popup_menu
// sinks it.
GtkWidget* GtkShell::build_menu(const std::vector<MenuItem>& items, ShownMenu& st) {
    GtkWidget* menu = gtk_menu_new();
    for (const auto& it : items) {
        GtkWidget* mi = nullptr;
        switch (it.kind) {
            case MenuItemKind::Separator:
                mi = gtk_separator_menu_item_new();
                break;
            case MenuItemKind::Submenu:
                mi = gtk_menu_item_new_with_label(it.text.c_str());
                gtk_menu_item_set_submenu(GTK_MENU_ITEM(mi), build_menu(it.items, st));
                break;
            case MenuItemKind::Text:
                mi = gtk_menu_item_new_with_label(it.text.c_str());
                set_accel(mi, it.accelerator);
                break;
            case MenuItemKind::Check:
                mi = gtk_check_menu_item_new_with_label(it.text.c_str());
                // Set before the handler is connected: setting the state activates the item.
                gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(mi), it.checked);
                set_accel(mi, it.accelerator);
                break;
            case MenuItemKind::Icon: {
                mi = gtk_menu_item_new();
                GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
                GBytes* bytes = g_bytes_new(it.image.rgba.data(), it.image.rgba.size());
                // Rows are tightly packed 8-bit RGBA, hence the stride of width * 4: a 16 by 16
                // icon has 64-byte rows and 1024 bytes in all. The pixbuf keeps its own reference
                // to the bytes.
                GdkPixbuf* pb = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, it.image.width,
                                                          it.image.height, it.image.width * 4);
                g_bytes_unref(bytes);
                GtkWidget* image = gtk_image_new_from_pixbuf(pb);
                g_object_unref(pb);
                GtkWidget* label = gtk_label_new(it.text.c_str());
                gtk_label_set_xalign(GTK_LABEL(label), 0);
                gtk_box_pack_start(GTK_BOX(box), image, FALSE, FALSE, 0);
                gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
                gtk_container_add(GTK_CONTAINER(mi), box);
                break;
            }
        }
        if (it.kind == MenuItemKind::Text || it.kind == MenuItemKind::Check || it.kind == MenuItemKind::Icon) {
            gtk_widget_set_sensitive(mi, it.enabled);
            // The id is 64 bits wide and may not fit in a pointer, so it is boxed on the heap and
            // deleted along with the item's data.
            g_object_set_data_full(G_OBJECT(mi), "ombrelune-id", new std::int64_t(it.id),
                                   +[](gpointer p) { delete static_cast<std::int64_t*>(p); });
            g_object_set_data(G_OBJECT(mi), "ombrelune-serial", GUINT_TO_POINTER(st.serial));
            g_signal_connect(mi, "activate", G_CALLBACK(&GtkShell::on_menu_item_activate), this);
            // If two items share an id, the map keeps the later one; a click still answers with
            // the id stored on the item itself.
            st.by_id[it.id] = mi;
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), mi);
    }
    return menu;
}

void GtkShell::on_menu_item_activate(GtkMenuItem* mi, gpointer data) {
    auto* self = static_cast<GtkShell*>(data);
    const unsigned serial = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(mi), "ombrelune-serial"));
    auto* id = static_cast<std::int64_t*>(g_object_get_data(G_OBJECT(mi), "ombrelune-id"));
    // An item left over from an earlier menu carries another serial and must not answer for the
    // current one.
    if (!id || !self->menu_ || self->menu_->serial != serial) return;
    self->end_menu(*id);
}

void GtkShell::on_menu_deactivate(GtkMenuShell* shell, gpointer data) {
    auto* self = static_cast<GtkShell*>(data);
    const unsigned serial = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(shell), "ombrelune-serial"));
    // The idle call carries the serial, not the menu pointer, which may be dead by then. If menu 4
    // closes and menu 5 is up when this runs, 4 differs from 5 and menu 5 stays. After a click,
    // menu_ has already been emptied.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        +[](gpointer d) -> gboolean {
            auto* p = static_cast<std::pair<GtkShell*, unsigned>*>(d);
            GtkShell* s = p->first;
            if (s->menu_ && s->menu_->serial == p->second) s->end_menu(std::nullopt);
            return G_SOURCE_REMOVE;
        },
        new std::pair<GtkShell*, unsigned>(self, serial),
        +[](gpointer d) { delete static_cast<std::pair<GtkShell*, unsigned>*>(d); });
}

// Closes the shown menu (when still open) and answers it.
void GtkShell::end_menu(std::optional<std::int64_t> chosen) {
    if (!menu_) return;
    // Emptied before anything else runs: the deactivation below then finds no menu to end, and
    // done may open a new one.
    auto st = std::move(menu_);
    if (gtk_widget_get_visible(st->menu)) gtk_menu_shell_deactivate(GTK_MENU_SHELL(st->menu));
    release_menu_widget(st->menu);
    auto done = std::move(st->done);
    MenuOutcome out;
    out.chosen = chosen;
    if (done) done(std::move(out));
}

// The widget is destroyed from the loop: this may run inside one of its
// own signal emissions.
void GtkShell::release_menu_widget(GtkWidget* menu) {
    // Destroying detaches the widget from GTK; the source's cleanup then drops the reference taken
    // in popup_menu.
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        +[](gpointer d) -> gboolean {
            gtk_widget_destroy(GTK_WIDGET(d));
            return G_SOURCE_REMOVE;
        },
        menu, +[](gpointer d) { g_object_unref(d); });
}

}  // namespace shell::gtk
