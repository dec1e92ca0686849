// System services: desktop notifications (libnotify), the URL opener, the
// session start entry (XDG autostart) and global shortcuts (keybinder, X11).
#include "gtk_shell_impl.h"
#include "../shell/accelerators.h"
#include "../shell/autostart_entry.h"

#include "../../base/atomic_file.h"
#include "../../base/os_error.h"

#include <keybinder.h>
#include <libnotify/notify.h>

#include <cerrno>
#include <future>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell::gtk {

namespace {

// A server that reads markup in bodies would take "&" or "<" of a plain
// text for markup (and drop or refuse the notification): escape for it.
std::string body_for_server(const std::string& body) {
    bool markup = false;
    // The list and its strings are ours to free. When the server can't be reached the list is
    // null, the loop finds nothing and the text goes out as it came.
    GList* caps = notify_get_server_caps();
    for (GList* c = caps; c; c = c->next) markup = markup || g_strcmp0(static_cast<const char*>(c->data), "body-markup") == 0;
    g_list_free_full(caps, g_free);
    if (!markup) return body;
    // Escaped only here, once "body-markup" is known: a server without it would show an escaped
    // ampersand as the five characters "&amp;".
    char* escaped = g_markup_escape_text(body.c_str(), -1);
    std::string out = escaped;
    g_free(escaped);
    return out;
}

}  // namespace

bool GtkShell::composited() const { return gdk_screen_is_composited(gdk_screen_get_default()); }

bool GtkShell::notification_server() const {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return false;
    // NameHasOwner only asks the bus and starts nothing, so a notification service that would be
    // launched on demand counts as absent until it runs. The call blocks for up to 2 seconds, and
    // a timeout or error reads as false.
    GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                              "NameHasOwner", g_variant_new("(s)", "org.freedesktop.Notifications"),
                                              G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    g_object_unref(bus);
    if (!r) return false;
    gboolean owned = FALSE;
    g_variant_get(r, "(b)", &owned);
    g_variant_unref(r);
    return owned != FALSE;
}

// Returns nothing on success, else a text for the user. May be called from any thread: the
// libnotify work is done in the lambda, which runs on the main thread.
std::optional<std::string> GtkShell::notify(const std::string& title, const std::string& body) {
    // Texts are captured by value because the lambda can still run after a timed-out caller has
    // returned. It also holds this, so the shell has to outlive a posted call.
    auto show = [this, title, plain = body]() -> std::optional<std::string> {
        const std::string body = body_for_server(plain);
        NotifyNotification* n = notify_notification_new(title.c_str(), body.empty() ? nullptr : body.c_str(), nullptr);
        if (icon_) notify_notification_set_image_from_pixbuf(n, icon_);
        GError* err = nullptr;
        std::optional<std::string> failure;
        if (!notify_notification_show(n, &err)) {
            failure = "notification non affichée : " + std::string(err ? err->message : "serveur de notifications injoignable");
            g_clear_error(&err);
        }
        g_object_unref(n);
        return failure;
    };
    // The main thread must not take the waiting path: it would block the very loop that has to run
    // the task.
    if (on_main()) return show();
    // From another thread: shown by the loop, its outcome awaited here (a
    // loop that no longer runs never answers).
    auto done = std::make_shared<std::promise<std::optional<std::string>>>();
    // The promise is shared with the posted task, so a result that comes after the 30 seconds
    // still has somewhere to go. The caller has then reported a failure, though the notification
    // may yet appear.
    auto outcome = done->get_future();
    run_on_main([show, done] { done->set_value(show()); });
    if (outcome.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
        return std::string("notification non affichée : la boucle du programme ne répond pas");
    return outcome.get();
}

std::optional<std::string> GtkShell::open_url(const std::string& url) {
    std::string uri = url;
    // An absolute path becomes a file URI with its special characters escaped, a blank turning
    // into "%20". Other text, relative paths included, is passed on unchanged.
    if (!url.empty() && url[0] == '/') {
        GError* err = nullptr;
        char* u = g_filename_to_uri(url.c_str(), nullptr, &err);
        if (!u) {
            std::string e = err ? err->message : "adresse invalide";
            g_clear_error(&err);
            return e;
        }
        uri = u;
        g_free(u);
    }
    GError* err = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &err)) {
        std::string e = err ? err->message : "aucun programme pour ouvrir cette adresse";
        g_clear_error(&err);
        return e;
    }
    return std::nullopt;
}

// Only the presence of a regular file counts (links are followed); what the entry says is not
// read.
bool GtkShell::autostart_enabled() const {
    const auto path = autostart_entry_path();
    struct stat st{};
    return path && ::stat(path->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> GtkShell::set_autostart(bool on) {
    const auto entry = autostart_entry_path();
    if (!entry) return std::string("dossier de configuration introuvable : ni XDG_CONFIG_HOME ni dossier personnel");
    const std::string& path = *entry;
    if (!on) {
        // An entry that is already gone is the wanted state, so switching off twice succeeds.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) return os::error_text(errno);
        return std::nullopt;
    }
    char exe[4096];
    // readlink writes no terminator: one byte of the buffer is kept back for the zero set below,
    // which leaves 4095 for the path.
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return os::error_text(errno);
    exe[n] = 0;
    std::string exe_path(exe);
    // The entry is a text of one key per line, so a line break in the path would end its line
    // early and turn the rest into another line.
    if (exe_path.find_first_of("\n\r") != std::string::npos)
        return std::string("le chemin du programme contient un saut de ligne");
    const std::string name = config_ ? config_->identity.product_name : "Ombrelune";
    return atomic_file::write_file_atomic(path, autostart_entry_text(exe_path, name));
}

std::optional<std::string> GtkShell::register_hotkey(const std::string& accelerator) {
    auto parsed = parse_accelerator(accelerator);
    if (parsed.index() == 1) return std::get<1>(parsed);
    const Accelerator acc = std::get<0>(parsed);
    if (!keybinder_ok_) return std::string("raccourcis globaux indisponibles : il faut une session X11");
    // Hotkeys are keyed by canonical form, so two spellings of one combination meet in the same
    // entry.
    const std::string key = acc.canonical();
    // Held from the duplicate check to the insertion, so two threads cannot both find the key free
    // and bind it.
    std::lock_guard<std::mutex> lk(hotkeys_m_);
    if (hotkeys_.count(key)) return "raccourci déjà enregistré : " + key;
    // keybinder keeps this raw pointer as user data, so the object has to live as long as the
    // binding; hotkeys_ holds it from then on.
    auto* h = new HotkeyData{this, key, acc.gtk()};
    if (!keybinder_bind(h->gtk.c_str(), &GtkShell::on_hotkey, h)) {
        delete h;
        // The X server gives a key combination to one client only: another
        // one grabbed it first, most often the window manager for its own.
        return std::string("un autre programme de la session la tient déjà (souvent le gestionnaire de fenêtres, "
                           "pour un raccourci à lui)");
    }
    hotkeys_[key] = h;
    return std::nullopt;
}

std::optional<std::string> GtkShell::unregister_hotkey(const std::string& accelerator) {
    auto parsed = parse_accelerator(accelerator);
    if (parsed.index() == 1) return std::get<1>(parsed);
    const std::string key = std::get<0>(parsed).canonical();
    std::lock_guard<std::mutex> lk(hotkeys_m_);
    auto it = hotkeys_.find(key);
    if (it == hotkeys_.end()) return "raccourci non enregistré : " + key;
    // Unbound first, with the same string that was bound, so that keybinder no longer holds the
    // pointer when it is deleted.
    keybinder_unbind(it->second->gtk.c_str(), &GtkShell::on_hotkey);
    delete it->second;
    hotkeys_.erase(it);
    return std::nullopt;
}

std::vector<std::string> GtkShell::registered_hotkeys() const {
    std::lock_guard<std::mutex> lk(hotkeys_m_);
    std::vector<std::string> out;
    for (const auto& [k, _] : hotkeys_) out.push_back(k);
    return out;
}

// Runs without hotkeys_m_, so the handler can call registered_hotkeys without waiting on a lock
// its own thread holds.
void GtkShell::on_hotkey(const char*, void* data) {
    auto* h = static_cast<HotkeyData*>(data);
    if (h->shell->hotkey_handler_) h->shell->hotkey_handler_(*h->shell, h->canonical, true);
}

}  // namespace shell::gtk
