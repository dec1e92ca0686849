// The tray icon: a StatusNotifierItem on the session bus (title, tooltip,
// the window icon as pixmaps, a left click as Activate) with its menu
// exported by libdbusmenu-glib, registered with the StatusNotifierWatcher
// whenever one is on the bus. While no watcher has taken it, the same icon is
// offered to the XEmbed system tray of the screen (the _NET_SYSTEM_TRAY_S0
// selection, through GTK's status icon), which embeds it whenever such a tray
// runs: a left click shows the board, a right click pops the same menu up.
// The icon exists without either; without a session bus it cannot be created.
#include "gtk_shell_impl.h"

#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>

#include <unistd.h>

namespace shell::gtk {

namespace {

constexpr const char* ITEM_PATH = "/StatusNotifierItem";
// Used twice, and the two must agree: the item's Menu property announces this path and the
// dbusmenu server exports the menu there.
constexpr const char* MENU_PATH = "/MenuBar";
constexpr const char* ITEM_INTERFACE = "org.kde.StatusNotifierItem";
// Serves both as the bus name to watch and as the interface of the registration call.
constexpr const char* WATCHER_NAME = "org.kde.StatusNotifierWatcher";

// The contract of the exported object. GDBus checks incoming calls against it, so a property added
// here also needs its answer in on_get_property, with the same type. create_tray registers the
// first interface of the node, so the item's has to stay first.
const char* const ITEM_XML = R"XML(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)XML";

// dbusmenu reads "_" as the mark of a mnemonic: doubled, it shows itself.
std::string literal_label(const std::string& text) {
    // "save_as" becomes "save__as", which the menu host draws as "save_as". Only the label is
    // changed; the stored TrayItem keeps the plain text.
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '_') out += '_';
    }
    return out;
}

// The element type is given outright because an array without children has nothing to deduce it
// from.
GVariant* empty_pixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

// The picture in the item's format: 32-bit ARGB pixels in network byte
// order, at a few sizes so that the host can pick the one it draws.
GVariant* pixmaps_of(GdkPixbuf* icon) {
    if (!icon) return empty_pixmaps();
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
    // Each size is a square of four bytes per pixel: 1024 bytes at 16, 16384 at 64, and 32656 for
    // the five together. They are built again at each read of IconPixmap.
    for (int size : {16, 22, 32, 48, 64}) {
        GdkPixbuf* scaled = gdk_pixbuf_scale_simple(icon, size, size, GDK_INTERP_BILINEAR);
        // A size that could not be scaled is left out; the list stays valid, if need be empty.
        if (!scaled) continue;
        const int w = gdk_pixbuf_get_width(scaled), h = gdk_pixbuf_get_height(scaled);
        const int channels = gdk_pixbuf_get_n_channels(scaled), stride = gdk_pixbuf_get_rowstride(scaled);
        const bool alpha = gdk_pixbuf_get_has_alpha(scaled);
        const guchar* px = gdk_pixbuf_read_pixels(scaled);
        std::vector<guchar> argb;
        argb.reserve(static_cast<std::size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Rows are reached through the stride, as they may be padded beyond width times
                // channels. With 4 channels and a stride of 64, the pixel at x 2, y 1 starts at
                // byte 72.
                const guchar* p = px + y * stride + x * channels;
                // Alpha goes first, though GdkPixbuf stores it last. Pushing single bytes gives
                // the network order whatever the processor's own. A picture without alpha has no
                // fourth byte to read, so it counts as opaque.
                argb.push_back(alpha ? p[3] : 255);
                argb.push_back(p[0]);
                argb.push_back(p[1]);
                argb.push_back(p[2]);
            }
        // The bytes are copied into the variant, so the vector may go at the end of the turn. The
        // variant is floating and the builder takes it over.
        GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
        g_variant_builder_add(&list, "(ii@ay)", w, h, bytes);
        g_object_unref(scaled);
    }
    return g_variant_builder_end(&list);
}

}  // namespace

// One icon on the bus. Main thread only.
struct TrayIcon {
    // Callbacks of GDBus, dbusmenu and GTK receive the TrayIcon as a bare pointer, and reach the
    // shell through this one. The object must therefore stay at its address while any of them is
    // connected; the shared pointer in trays_ keeps it there.
    GtkShell* shell = nullptr;
    // A copy of what create_tray was given. Its handlers and id stay in use, but its menu and
    // tooltip are only the starting values: later changes go to the fields below.
    TrayConfig cfg;
    // The current items, the source for the GTK popup, tray_json and tray_choose. The dbusmenu
    // tree is built separately from the same items, so both must be replaced together, as
    // set_tray_menu does.
    std::vector<TrayItem> menu;
    std::string tooltip;
    std::string title;
    GDBusConnection* bus = nullptr;
    // The item's own well-known name, which the watcher is given to find it.
    std::string bus_name;
    guint object_id = 0;
    guint watch_id = 0;
    bool registered = false;      // the watcher accepted it
    DbusmenuServer* server = nullptr;
    // Describes the exported object, so it is released only once that object is unregistered, as
    // the failure path of create_tray does.
    GDBusNodeInfo* info = nullptr;
    // The XEmbed fallback: offered (visible) while no watcher has the item.
    GtkStatusIcon* status = nullptr;
    GtkWidget* popup = nullptr;   // the last menu popped up from it
};

namespace {

// The item `item` (of either menu) was chosen: its id goes to the handler
// from the loop, once the menu is done with the event, as the handler may
// replace the menu the item belongs to.
void choose_later(TrayIcon* icon, GObject* item) {
    // The id is attached to the menu item and dies with it, hence the copy below. An item without
    // one, or a tray without a menu handler, is ignored.
    const char* id = static_cast<const char*>(g_object_get_data(item, "ombrelune-id"));
    if (!id || !icon->cfg.on_menu) return;
    std::string chosen = id;
    GtkShell* sh = icon->shell;
    auto handler = icon->cfg.on_menu;
    // The task holds copies of the handler and the id and no pointer to the TrayIcon or the item,
    // so it does not depend on either when it runs.
    sh->run_on_main([sh, handler, chosen] { handler(*sh, chosen); });
}

void on_item_activated(DbusmenuMenuitem* mi, guint, gpointer data) {
    choose_later(static_cast<TrayIcon*>(data), G_OBJECT(mi));
}

// Builds a fresh tree for the dbusmenu server. The caller owns the returned root and drops its
// reference once the server has taken it.
DbusmenuMenuitem* menu_root(TrayIcon* icon, const std::vector<TrayItem>& items) {
    DbusmenuMenuitem* root = dbusmenu_menuitem_new();
    for (const auto& t : items) {
        DbusmenuMenuitem* mi = dbusmenu_menuitem_new();
        // A separator gets neither an id nor a handler, so it can never reach choose_later.
        if (t.kind == TrayItemKind::Separator) {
            dbusmenu_menuitem_property_set(mi, DBUSMENU_MENUITEM_PROP_TYPE, "separator");
        } else {
            dbusmenu_menuitem_property_set(mi, DBUSMENU_MENUITEM_PROP_LABEL, literal_label(t.text).c_str());
            dbusmenu_menuitem_property_set_bool(mi, DBUSMENU_MENUITEM_PROP_ENABLED, t.enabled);
            if (t.kind == TrayItemKind::Check) {
                dbusmenu_menuitem_property_set(mi, DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE, DBUSMENU_MENUITEM_TOGGLE_CHECK);
                dbusmenu_menuitem_property_set_int(mi, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
                                                   t.checked ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED
                                                             : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
            }
            // A copy of the id, freed along with the item, as the vector it comes from may be
            // replaced while the host still shows this menu.
            g_object_set_data_full(G_OBJECT(mi), "ombrelune-id", g_strdup(t.id.c_str()), g_free);
            g_signal_connect(mi, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(on_item_activated), icon);
        }
        dbusmenu_menuitem_child_append(root, mi);
        // The root holds its own reference from the append on; ours is given back.
        g_object_unref(mi);
    }
    return root;
}

// Sent to whoever listens, without arguments. That suits signals such as NewToolTip, after which
// the host reads the property again; NewStatus is declared with a string and cannot go through
// here.
void emit_item_signal(TrayIcon* icon, const char* name) {
    g_dbus_connection_emit_signal(icon->bus, nullptr, ITEM_PATH, ITEM_INTERFACE, name, nullptr, nullptr);
}

// Calls the handler at once, in the caller's stack, unlike choose_later, which goes through the
// loop.
void deliver(TrayIcon* icon, TrayEvent ev) {
    if (icon->cfg.on_event) icon->cfg.on_event(*icon->shell, ev);
}

void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
                    GDBusMethodInvocation* invocation, gpointer data) {
    auto* icon = static_cast<TrayIcon*>(data);
    g_dbus_method_invocation_return_value(invocation, nullptr);
    const std::string m = method;
    // The three clicks are told apart by button alone; the coordinates sent by the host are
    // dropped. Scroll gets its empty reply but makes no event.
    if (m == "Activate") deliver(icon, {TrayEventKind::Click, TrayButton::Left, true});
    else if (m == "SecondaryActivate") deliver(icon, {TrayEventKind::Click, TrayButton::Middle, true});
    else if (m == "ContextMenu") deliver(icon, {TrayEventKind::Click, TrayButton::Right, true});
}

// Answers from the live TrayIcon at each read, so a changed tooltip needs no other step than its
// signal. Each returned variant is floating and GDBus takes it over; a null return has to come
// with the error set.
GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError** error,
                          gpointer data) {
    auto* icon = static_cast<TrayIcon*>(data);
    const std::string p = name;
    if (p == "Category") return g_variant_new_string("ApplicationStatus");
    if (p == "Id") return g_variant_new_string(("ombrelune-" + icon->cfg.id).c_str());
    if (p == "Title") return g_variant_new_string(icon->title.c_str());
    if (p == "Status") return g_variant_new_string("Active");
    if (p == "WindowId") return g_variant_new_int32(0);
    if (p == "IconName" || p == "IconThemePath" || p == "OverlayIconName" || p == "AttentionIconName" ||
        p == "AttentionMovieName")
        return g_variant_new_string("");
    if (p == "IconPixmap") return pixmaps_of(icon->shell->window_icon());
    if (p == "OverlayIconPixmap" || p == "AttentionIconPixmap") return empty_pixmaps();
    // The four parts are icon name, pixmaps, title and descriptive text. The tooltip goes in as
    // the title.
    if (p == "ToolTip")
        return g_variant_new("(s@a(iiay)ss)", "", empty_pixmaps(), icon->tooltip.c_str(), "");
    if (p == "ItemIsMenu") return g_variant_new_boolean(icon->cfg.menu_on_left_click);
    if (p == "Menu") return g_variant_new_object_path(MENU_PATH);
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "propriété inconnue : %s", name);
    return nullptr;
}

// No setter is given, as ITEM_XML declares its properties read-only.
const GDBusInterfaceVTable ITEM_VTABLE = {on_method_call, on_get_property, nullptr, {nullptr}};

// ---------------------------------------------------------------- the XEmbed fallback
//
// GTK's status icon speaks the system-tray protocol: it docks into the
// screen's tray when one holds the selection, and again when one appears.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

void offer_to_xembed_tray(TrayIcon* icon, bool offer) {
    // Visible means offered, not shown: without a tray on the screen the icon stays unseen until
    // one docks it.
    if (icon->status) gtk_status_icon_set_visible(icon->status, offer ? TRUE : FALSE);
}

// True only if the icon exists, is offered and a tray has really docked it.
bool embedded(const TrayIcon* icon) {
    return icon->status && gtk_status_icon_get_visible(icon->status) && gtk_status_icon_is_embedded(icon->status);
}

void on_status_activate(GtkStatusIcon*, gpointer data) {
    deliver(static_cast<TrayIcon*>(data), {TrayEventKind::Click, TrayButton::Left, true});
}

void on_popup_item(GtkMenuItem* mi, gpointer data) { choose_later(static_cast<TrayIcon*>(data), G_OBJECT(mi)); }

// The icon's menu as a GTK menu, texts shown literally.
GtkWidget* popup_menu_of(TrayIcon* icon) {
    GtkWidget* menu = gtk_menu_new();
    // Made from the same items as the dbusmenu tree, but anew for each right click, so it needs no
    // updating when the menu changes.
    for (const auto& t : icon->menu) {
        GtkWidget* mi = nullptr;
        if (t.kind == TrayItemKind::Separator) {
            mi = gtk_separator_menu_item_new();
        } else {
            // These constructors take the text as it is, without mnemonics, so the underscores
            // must not be doubled here as literal_label does.
            mi = t.kind == TrayItemKind::Check ? gtk_check_menu_item_new_with_label(t.text.c_str())
                                               : gtk_menu_item_new_with_label(t.text.c_str());
            // Set before the "activate" handler is connected: changing the state of a check item
            // emits that very signal, and building the menu would otherwise count as a choice.
            if (t.kind == TrayItemKind::Check) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(mi), t.checked);
            gtk_widget_set_sensitive(mi, t.enabled);
            g_object_set_data_full(G_OBJECT(mi), "ombrelune-id", g_strdup(t.id.c_str()), g_free);
            g_signal_connect(mi, "activate", G_CALLBACK(on_popup_item), icon);
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), mi);
    }
    gtk_widget_show_all(menu);
    return menu;
}

void on_status_popup(GtkStatusIcon*, guint, guint, gpointer data) {
    auto* icon = static_cast<TrayIcon*>(data);
    // The event goes out before the menu is built, so a handler that calls set_tray_menu on it
    // sees its new items in this same popup.
    deliver(icon, {TrayEventKind::Click, TrayButton::Right, true});
    // The previous popup is kept until the next one is asked for, then destroyed here; nothing
    // else in this function's path owns it.
    if (icon->popup) gtk_widget_destroy(icon->popup);
    icon->popup = popup_menu_of(icon);
    gtk_menu_popup_at_pointer(GTK_MENU(icon->popup), nullptr);
}

// Makes the fallback icon, with a stock icon name when the shell has no picture. It must exist
// before the watcher is watched, since the watch callbacks show and hide it.
void create_status_icon(TrayIcon* icon, GdkPixbuf* picture, const std::string& title) {
    icon->status = picture ? gtk_status_icon_new_from_pixbuf(picture)
                           : gtk_status_icon_new_from_icon_name("application-x-executable");
    // Hidden until it is known that no watcher takes the item.
    gtk_status_icon_set_visible(icon->status, FALSE);
    gtk_status_icon_set_name(icon->status, ("ombrelune-" + icon->cfg.id).c_str());
    // Told apart from the board's window, which bears the product's name alone.
    gtk_status_icon_set_title(icon->status, (title + " (zone de notification)").c_str());
    gtk_status_icon_set_tooltip_text(icon->status, icon->tooltip.c_str());
    g_signal_connect(icon->status, "activate", G_CALLBACK(on_status_activate), icon);
    g_signal_connect(icon->status, "popup-menu", G_CALLBACK(on_status_popup), icon);
}

G_GNUC_END_IGNORE_DEPRECATIONS

void on_registered(GObject* source, GAsyncResult* res, gpointer data) {
    // A reply of any content means acceptance; an error, or no answer within the 5 seconds, leaves
    // the item to the XEmbed tray.
    auto* icon = static_cast<TrayIcon*>(data);
    GError* err = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, &err);
    if (reply) {
        icon->registered = true;
        offer_to_xembed_tray(icon, false);   // one icon, where the desktop shows it
        g_variant_unref(reply);
    } else {
        std::fprintf(stderr, "icône de notification non inscrite : %s\n", err ? err->message : "?");
        g_clear_error(&err);
        offer_to_xembed_tray(icon, true);
    }
}

// Called for a watcher already running as well as for one that starts later, so the item registers
// again after the desktop's panel restarts. The call is asynchronous: the fallback keeps its state
// until on_registered has the answer.
void on_watcher_appeared(GDBusConnection* bus, const gchar*, const gchar*, gpointer data) {
    auto* icon = static_cast<TrayIcon*>(data);
    g_dbus_connection_call(bus, WATCHER_NAME, "/StatusNotifierWatcher", WATCHER_NAME, "RegisterStatusNotifierItem",
                           g_variant_new("(s)", icon->bus_name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
                           nullptr, on_registered, icon);
}

// GDBus also calls this when the name has no owner as the watch begins, which is how the hidden
// fallback first gets offered on a desktop without a watcher.
void on_watcher_vanished(GDBusConnection*, const gchar*, gpointer data) {
    auto* icon = static_cast<TrayIcon*>(data);
    icon->registered = false;
    offer_to_xembed_tray(icon, true);
}

// Takes the pointer by reference so that it is null again afterwards, as GLib requires of an error
// variable before its next use. The fallback serves when a step failed without giving an error.
std::string take_error(GError*& err, const char* fallback) {
    std::string e = err ? err->message : fallback;
    g_clear_error(&err);
    return e;
}

}  // namespace

// Builds the item in an order that matters: object, bus name, status icon and menu, and the watch
// last, so that whatever a watcher asks for is already there when it hears of the item. Returns
// nothing on success, else a text; the tray enters trays_ only once all steps have passed.
std::optional<std::string> GtkShell::create_tray(const TrayConfig& cfg) {
    if (trays_.count(cfg.id)) return "icône de notification déjà créée : " + cfg.id;
    GError* err = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &err);
    if (!bus) return "bus de session indisponible : " + take_error(err, "?");
    auto icon = std::make_shared<TrayIcon>();
    icon->shell = this;
    icon->cfg = cfg;
    icon->menu = cfg.menu;
    icon->tooltip = cfg.tooltip;
    icon->title = config_ && !config_->identity.product_name.empty() ? config_->identity.product_name : "Ombrelune";
    icon->bus = bus;
    // The process number and a serial keep names apart: process 4321 with serial 2 gives
    // "org.kde.StatusNotifierItem-4321-2". The serial moves on even if a later step fails.
    icon->bus_name = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-" + std::to_string(++tray_serial_);

    icon->info = g_dbus_node_info_new_for_xml(ITEM_XML, &err);
    if (!icon->info) return take_error(err, "description de l'icône invalide");
    icon->object_id = g_dbus_connection_register_object(bus, ITEM_PATH, icon->info->interfaces[0], &ITEM_VTABLE,
                                                        icon.get(), nullptr, &err);
    if (!icon->object_id) {
        g_dbus_node_info_unref(icon->info);
        return "icône de notification impossible : " + take_error(err, "?");
    }
    // The object is exported before the name is claimed, so whoever finds the name finds the item
    // behind it.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", icon->bus_name.c_str(), 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &err);
    guint owned = 0;
    if (reply) {
        g_variant_get(reply, "(u)", &owned);
        g_variant_unref(reply);
    }
    // 1 is the bus's answer for "now the primary owner". Any other answer comes without a GError,
    // and the message then ends with the refused name; a failed call leaves 0 and its own error
    // text.
    if (owned != 1) {
        g_dbus_connection_unregister_object(bus, icon->object_id);
        g_dbus_node_info_unref(icon->info);
        return "nom de bus refusé pour l'icône de notification : " + take_error(err, icon->bus_name.c_str());
    }
    create_status_icon(icon.get(), window_icon(), icon->title);
    icon->server = dbusmenu_server_new(MENU_PATH);
    DbusmenuMenuitem* root = menu_root(icon.get(), icon->menu);
    dbusmenu_server_set_root(icon->server, root);
    g_object_unref(root);
    // The callbacks come from the main loop, not from inside this call, so the tray is already in
    // trays_ when the first one runs.
    icon->watch_id = g_bus_watch_name_on_connection(bus, WATCHER_NAME, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                    on_watcher_appeared, on_watcher_vanished, icon.get(), nullptr);
    trays_[cfg.id] = std::move(icon);
    return std::nullopt;
}

bool GtkShell::has_tray(const std::string& id) const { return trays_.count(id) > 0; }

// Replaces the whole menu. The items given are exported first and then stored, so that the host,
// the popup, tray_json and tray_choose agree from here on.
std::optional<std::string> GtkShell::set_tray_menu(const std::string& id, const std::vector<TrayItem>& items) {
    auto it = trays_.find(id);
    if (it == trays_.end()) return "icône de notification inconnue : " + id;
    TrayIcon* icon = it->second.get();
    DbusmenuMenuitem* root = menu_root(icon, items);
    dbusmenu_server_set_root(icon->server, root);
    g_object_unref(root);
    icon->menu = items;
    return std::nullopt;
}

std::optional<std::string> GtkShell::set_tray_tooltip(const std::string& id, const std::string& text) {
    auto it = trays_.find(id);
    if (it == trays_.end()) return "icône de notification inconnue : " + id;
    // Stored before the signal goes out, as the host answers NewToolTip by reading the property
    // back. The status icon keeps its own copy of the text and is updated separately.
    it->second->tooltip = text;
    emit_item_signal(it->second.get(), "NewToolTip");
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (it->second->status) gtk_status_icon_set_tooltip_text(it->second->status, text.c_str());
    G_GNUC_END_IGNORE_DEPRECATIONS
    return std::nullopt;
}

bool GtkShell::tray_shown(const std::string& id) const {
    auto it = trays_.find(id);
    // Either display is enough: accepted by a watcher, or docked in an XEmbed tray. Merely being
    // offered to the latter does not count.
    return it != trays_.end() && (it->second->registered || embedded(it->second.get()));
}

// The tray's state as data, or a JSON null for an unknown id. "shown" follows the same rule as
// tray_shown, while "registered" and "xembed" tell which of the two displays is behind it.
json GtkShell::tray_json(const std::string& id) const {
    auto it = trays_.find(id);
    if (it == trays_.end()) return nullptr;
    const TrayIcon& icon = *it->second;
    json items = json::array();
    for (const auto& t : icon.menu) {
        json j = json::object();
        j["kind"] = t.kind == TrayItemKind::Separator ? "separator" : t.kind == TrayItemKind::Check ? "check" : "text";
        // A separator carries its kind alone, and only a check item has "checked", so readers must
        // not expect these keys on each item.
        if (t.kind != TrayItemKind::Separator) {
            j["id"] = t.id;
            j["text"] = t.text;
            j["enabled"] = t.enabled;
            if (t.kind == TrayItemKind::Check) j["checked"] = t.checked;
        }
        items.push_back(std::move(j));
    }
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    const bool offered = icon.status && gtk_status_icon_get_visible(icon.status);
    G_GNUC_END_IGNORE_DEPRECATIONS
    return json{{"id", id},
                {"title", icon.title},
                {"tooltip", icon.tooltip},
                {"items", items},
                {"service", icon.bus_name},
                {"registered", icon.registered},
                {"xembed", {{"offered", offered}, {"embedded", embedded(&icon)}}},
                {"shown", icon.registered || embedded(&icon)}};
}

// Hands an event to the same handler as a real click, before returning. An unknown id throws here,
// where the setters above return a text.
void GtkShell::tray_click(const std::string& id, const TrayEvent& ev) {
    auto it = trays_.find(id);
    if (it == trays_.end()) throw std::runtime_error("no tray icon " + id);
    deliver(it->second.get(), ev);
}

void GtkShell::tray_choose(const std::string& id, const std::string& item) {
    auto it = trays_.find(id);
    if (it == trays_.end()) throw std::runtime_error("no tray icon " + id);
    const auto& menu = it->second->menu;
    // Accepts only what a user could pick: a disabled item or a separator is refused even if its
    // id matches.
    const bool offered = std::any_of(menu.begin(), menu.end(), [&](const TrayItem& t) {
        return t.kind != TrayItemKind::Separator && t.enabled && t.id == item;
    });
    if (!offered) throw std::runtime_error("the tray menu has no enabled item " + item);
    // Called directly rather than through the loop as in choose_later, since no menu is in the
    // middle of an event here; the handler has finished when this returns.
    if (it->second->cfg.on_menu) it->second->cfg.on_menu(*this, item);
}

}  // namespace shell::gtk
