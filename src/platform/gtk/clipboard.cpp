// X11's CLIPBOARD selection as the desktop clipboard of the Linux backend.
//
// Reads happen on the calling thread (the clipboard watcher's), through a
// connection of their own to the X server, never through GTK: the main loop
// does no part of them, whatever the size of the text. Only the first
// DESKTOP_CLIPBOARD_READ_BYTES of the text are kept; a longer one sent in
// pieces (INCR) is received to its end and the rest thrown away, within
// SELECTION_READ_LIMIT. The X server tells the connection each time the
// selection gets a new owner (XFixes), so an unchanged clipboard is answered
// from the last read without asking its owner again.
// A content whose owner sets the password managers' hint target
// (x-kde-passwordManagerHint = "secret") is withheld: its text is not read.
// Writes go through GTK on the main thread, which then serves the text.
#include "gtk_shell.h"

#include "../win/clipboard.h"
#include "../win/text.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <gtk/gtk.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

namespace shell {

namespace {

constexpr std::chrono::milliseconds CLIPBOARD_WRITE_LIMIT{2000};
constexpr std::chrono::milliseconds SELECTION_READ_LIMIT{2000};
constexpr const char* PASSWORD_HINT_TARGET = "x-kde-passwordManagerHint";

using Clock = std::chrono::steady_clock;

// The reader's own connection, window and atoms; used under READER_LOCK.
struct Reader {
    Display* display = nullptr;
    Window window = 0;
    int xfixes_event = 0;
    Atom clipboard = 0, targets = 0, utf8 = 0, plain_utf8 = 0, incr = 0, property = 0, hint = 0;
    bool changed = true;                                   // a new owner since the last read
    std::optional<win::DesktopClipboard::Content> last;    // what that read gave
};
std::mutex READER_LOCK;
Reader READER;

Window make_window(Display* d) {
    XSetWindowAttributes attrs{};
    attrs.event_mask = PropertyChangeMask;
    return XCreateWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                         CWEventMask, &attrs);
}

bool connect(Reader& r) {
    if (r.display) return true;
    r.display = XOpenDisplay(nullptr);
    if (!r.display) return false;
    r.window = make_window(r.display);
    r.clipboard = XInternAtom(r.display, "CLIPBOARD", False);
    r.targets = XInternAtom(r.display, "TARGETS", False);
    r.utf8 = XInternAtom(r.display, "UTF8_STRING", False);
    r.plain_utf8 = XInternAtom(r.display, "text/plain;charset=utf-8", False);
    r.incr = XInternAtom(r.display, "INCR", False);
    r.property = XInternAtom(r.display, "OMBRELUNE_SELECTION", False);
    r.hint = XInternAtom(r.display, PASSWORD_HINT_TARGET, False);
    int error_base = 0;
    if (XFixesQueryExtension(r.display, &r.xfixes_event, &error_base))
        XFixesSelectSelectionInput(r.display, r.window, r.clipboard, XFixesSetSelectionOwnerNotifyMask);
    else
        r.xfixes_event = -1;   // without it, every read asks the owner again
    return true;
}

// The next event for the reader's window, waiting at most until `deadline`.
bool next_event(Reader& r, XEvent& ev, Clock::time_point deadline) {
    for (;;) {
        if (XPending(r.display) > 0) {
            XNextEvent(r.display, &ev);
            if (r.xfixes_event >= 0 && ev.type == r.xfixes_event + XFixesSelectionNotify) {
                r.changed = true;
                continue;
            }
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd fd{ConnectionNumber(r.display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left));
    }
}

struct Piece {
    Atom type = None;
    std::size_t bytes = 0;   // its whole size, kept or not
};

// Takes the property off the window (deleting it, which asks an owner sending
// in pieces for the next one) and appends to `out` what of it fits in `room`.
Piece take_property(Reader& r, std::string& out, std::size_t room) {
    Piece piece;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const long words = static_cast<long>((room + 3) / 4);
    const int status = XGetWindowProperty(r.display, r.window, r.property, 0, std::max(words, 1L), False,
                                          AnyPropertyType, &piece.type, &format, &items, &after, &data);
    if (status == Success && data) {
        // Xlib hands 32-bit items over as longs.
        const std::size_t got = items * (format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8));
        piece.bytes = got + after;
        if (piece.type != r.incr) out.append(reinterpret_cast<const char*>(data), std::min(got, room));
    }
    if (data) XFree(data);
    XDeleteProperty(r.display, r.window, r.property);
    XFlush(r.display);
    return piece;
}

// Gives the reader a fresh window, so that no late piece of an unfinished
// transfer lands in the next read.
void renew_window(Reader& r) {
    XDestroyWindow(r.display, r.window);
    r.window = make_window(r.display);
    if (r.xfixes_event >= 0) XFixesSelectSelectionInput(r.display, r.window, r.clipboard, XFixesSetSelectionOwnerNotifyMask);
}

// The owner's conversion of the selection to `target`: none when it has none
// or does not answer in time; at most `room` bytes of it (a transfer cut by
// the deadline gives what came).
std::optional<std::string> convert(Reader& r, Atom target, std::size_t room, Clock::time_point deadline) {
    XConvertSelection(r.display, r.clipboard, target, r.property, r.window, CurrentTime);
    XFlush(r.display);
    XEvent ev;
    for (;;) {
        if (!next_event(r, ev, deadline)) {
            renew_window(r);
            return std::nullopt;
        }
        if (ev.type == SelectionNotify && ev.xselection.requestor == r.window) break;
    }
    if (ev.xselection.property == None) return std::nullopt;
    std::string out;
    if (take_property(r, out, room).type != r.incr) return out;
    // In pieces: each one comes once the last is taken off the window; an
    // empty piece ends the text.
    for (;;) {
        if (!next_event(r, ev, deadline)) {
            renew_window(r);
            return out;
        }
        if (ev.type != PropertyNotify || ev.xproperty.window != r.window || ev.xproperty.atom != r.property ||
            ev.xproperty.state != PropertyNewValue)
            continue;
        if (take_property(r, out, room - std::min(room, out.size())).bytes == 0) return out;
    }
}

// The text without a code point cut at its end by the read's room.
std::string whole_code_points(std::string text) {
    std::size_t start = text.size();
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80 && text.size() - start < 3) --start;
    if (start == 0) return text;
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (text.size() - (start - 1) < need) text.resize(start - 1);
    return text;
}

std::optional<win::DesktopClipboard::Content> read_now(Reader& r) {
    const auto deadline = Clock::now() + SELECTION_READ_LIMIT;
    win::DesktopClipboard::Content content;
    if (XGetSelectionOwner(r.display, r.clipboard) == None) return content;
    // An owner that lists no targets is asked for UTF-8 text all the same; one
    // that lists them is asked for text only when it offers text: an image's
    // bytes read as text made garbage entries ("\x89PNG", "\xFF\xD8\xFF\xE0").
    const auto targets = convert(r, r.targets, 4096 * sizeof(Atom), deadline);
    Atom text_target = targets ? None : r.utf8;
    for (std::size_t i = 0; targets && i + sizeof(Atom) <= targets->size(); i += sizeof(Atom)) {
        Atom a;
        std::memcpy(&a, targets->data() + i, sizeof a);
        if (a == r.hint) {
            const auto hint = convert(r, r.hint, 16, deadline);
            if (hint && *hint == "secret") {
                content.withheld = true;
                return content;
            }
        }
        if (a == r.utf8 || (a == r.plain_utf8 && text_target != r.utf8)) text_target = a;
        else if (a == XA_STRING && text_target == None) text_target = a;
    }
    if (text_target == None) return content;
    auto text = convert(r, text_target, win::DESKTOP_CLIPBOARD_READ_BYTES, deadline);
    if (!text) return content;
    if (text_target == XA_STRING) {
        // Latin-1, each byte one code point.
        std::string wide;
        for (unsigned char c : *text) {
            if (c < 0x80) wide += static_cast<char>(c);
            else { wide += static_cast<char>(0xC0 | (c >> 6)); wide += static_cast<char>(0x80 | (c & 0x3F)); }
        }
        content.text = std::move(wide);
        return content;
    }
    *text = whole_code_points(std::move(*text));
    if (win::is_valid_utf8(*text)) content.text = std::move(*text);   // else no text after all
    return content;
}

std::optional<win::DesktopClipboard::Content> read_selection() {
    std::lock_guard lock(READER_LOCK);
    Reader& r = READER;
    if (!connect(r)) return std::nullopt;
    // Take in the owner changes told so far.
    XEvent ev;
    while (XPending(r.display) > 0) {
        XNextEvent(r.display, &ev);
        if (r.xfixes_event >= 0 && ev.type == r.xfixes_event + XFixesSelectionNotify) r.changed = true;
    }
    if (!r.changed && r.last && r.xfixes_event >= 0) return r.last;
    r.changed = false;
    r.last = read_now(r);
    // A read that failed is tried again next time.
    if (!r.last) r.changed = true;
    return r.last;
}

GtkClipboard* selection() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }

bool on_main_thread() { return g_main_context_is_owner(g_main_context_default()); }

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
    if (!pending->cv.wait_for(lock, CLIPBOARD_WRITE_LIMIT, [&] { return pending->done; }))
        return std::string(win::CLIPBOARD_BUSY_TEXT);
    return std::nullopt;
}

}  // namespace

void attach_gtk_clipboard() { win::attach_desktop_clipboard({read_selection, write_selection}); }

}  // namespace shell
