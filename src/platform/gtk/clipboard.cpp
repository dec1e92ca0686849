// X11's CLIPBOARD selection as the desktop clipboard of the simulated session.
//
// GTK is used on the main thread only: a read from the clipboard watcher's
// thread posts the request to the main loop and waits for the answer at most
// CLIPBOARD_READ_LIMIT (past it, the clipboard counts as not readable now).
// A content whose owner sets the password managers' hint target
// (x-kde-passwordManagerHint = "secret") is withheld: its text is not read.
#include "gtk_shell.h"

#include "../win/clipboard.h"

#include <gtk/gtk.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace shell {

namespace {

constexpr std::chrono::milliseconds CLIPBOARD_READ_LIMIT{500};
constexpr const char* PASSWORD_HINT_TARGET = "x-kde-passwordManagerHint";

struct PendingRead {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    win::DesktopClipboard::Content content;
};
using PendingPtr = std::shared_ptr<PendingRead>;

GtkClipboard* selection() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }

void finish(PendingPtr* holder) {
    {
        std::lock_guard lock((*holder)->mutex);
        (*holder)->done = true;
    }
    (*holder)->cv.notify_all();
    delete holder;
}

void on_text(GtkClipboard*, const gchar* text, gpointer data) {
    auto* holder = static_cast<PendingPtr*>(data);
    if (text) (*holder)->content.text = std::string(text);
    finish(holder);
}

void on_hint(GtkClipboard* clip, GtkSelectionData* sel, gpointer data) {
    auto* holder = static_cast<PendingPtr*>(data);
    const guchar* bytes = sel ? gtk_selection_data_get_data(sel) : nullptr;
    const gint length = sel ? gtk_selection_data_get_length(sel) : -1;
    if (bytes && length >= 0 && std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length)) == "secret") {
        (*holder)->content.withheld = true;
        finish(holder);
        return;
    }
    gtk_clipboard_request_text(clip, on_text, holder);
}

void on_targets(GtkClipboard* clip, GdkAtom* atoms, gint count, gpointer data) {
    const GdkAtom hint = gdk_atom_intern_static_string(PASSWORD_HINT_TARGET);
    for (gint i = 0; atoms && i < count; ++i) {
        if (atoms[i] == hint) {
            gtk_clipboard_request_contents(clip, hint, on_hint, data);
            return;
        }
    }
    gtk_clipboard_request_text(clip, on_text, data);
}

gboolean start_read(gpointer data) {
    gtk_clipboard_request_targets(selection(), on_targets, data);
    return G_SOURCE_REMOVE;
}

bool on_main_thread() { return g_main_context_is_owner(g_main_context_default()); }

std::optional<win::DesktopClipboard::Content> read_selection() {
    // The main loop cannot wait for itself.
    if (on_main_thread()) return std::nullopt;
    auto pending = std::make_shared<PendingRead>();
    g_main_context_invoke(nullptr, start_read, new PendingPtr(pending));
    std::unique_lock lock(pending->mutex);
    if (!pending->cv.wait_for(lock, CLIPBOARD_READ_LIMIT, [&] { return pending->done; })) return std::nullopt;
    return pending->content;
}

struct PendingWrite {
    std::string text;
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
};

gboolean do_write(gpointer data) {
    auto* holder = static_cast<std::shared_ptr<PendingWrite>*>(data);
    gtk_clipboard_set_text(selection(), (*holder)->text.c_str(), static_cast<gint>((*holder)->text.size()));
    {
        std::lock_guard lock((*holder)->mutex);
        (*holder)->done = true;
    }
    (*holder)->cv.notify_all();
    delete holder;
    return G_SOURCE_REMOVE;
}

std::optional<std::string> write_selection(const std::string& text) {
    if (on_main_thread()) {
        gtk_clipboard_set_text(selection(), text.c_str(), static_cast<gint>(text.size()));
        return std::nullopt;
    }
    auto pending = std::make_shared<PendingWrite>();
    pending->text = text;
    g_main_context_invoke(nullptr, do_write, new std::shared_ptr<PendingWrite>(pending));
    std::unique_lock lock(pending->mutex);
    if (!pending->cv.wait_for(lock, CLIPBOARD_READ_LIMIT, [&] { return pending->done; }))
        return std::string(win::CLIPBOARD_BUSY_TEXT);
    return std::nullopt;
}

}  // namespace

void attach_gtk_clipboard() { win::attach_desktop_clipboard({read_selection, write_selection}); }

}  // namespace shell
