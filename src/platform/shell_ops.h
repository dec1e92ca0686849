// The shell's own operations that pages ask for with window.shell.op(area, op,
// args), and the small pieces of the shell that need no GTK: the accelerator
// notation of global shortcuts, the scope of the file-serving scheme, the MIME
// types of served files and the session start entry.
//
// Everything here works over the Shell interface only, so the fake shell runs
// the same code in host tests.
//
// Operation areas and names (the identifiers the permission set uses):
//   app           name, version, identifier, shell_version, bundle_type,
//                 supports_multiple_windows, register_listener, remove_listener
//   autostart     enable, disable, is_enabled
//   dialog        message {message, title?, buttons?: "ok" | "okcancel"}
//                   "ok": a notice the page does not wait for, answered null at once;
//                   "okcancel": answered true for OK, false otherwise, when closed
//                 open {title?, directory?, multiple?, defaultPath?, filters?: [{name, extensions}]}
//                   -> null (cancelled) | path | [paths] (multiple)
//                 save {title?, defaultPath?, filters?} -> null | path
//   event         emit {event, payload?}, emit_to {target, event, payload?},
//                 listen {event}, unlisten {event}
//   menu          popup {items: [item...]} -> the id of the item chosen, or null when the
//                   menu was dismissed; answered once the menu has closed. Items:
//                   {type:"text", id, text, enabled?, accelerator?}
//                   {type:"check", id, text, enabled?, checked?, accelerator?}
//                   {type:"icon", id, text, enabled?, image:{width, height, rgba (base64)}}
//                   {type:"submenu", text, items}    {type:"separator"}
//                   Also needs menu.new, and image.new when an icon item is present.
//   notification  notify / show {title, body?}, is_permission_granted (true while a
//                 notification server runs), request_permission / permission_state /
//                 check_permissions ("granted" then, else "denied")
//   opener        open_url {url} (only the configured prefixes), reveal_item_in_dir {path}
//   process       restart
//   updater       check -> {version, body, date} | null (a version above the running
//                   one, remembered), download_and_install {version} -> null: installs
//                   what the last check found, at that version; both run on the
//                   updater's blocking pool (none handed over: not available)
//   window        hide, close, destroy, is_visible, is_focused, is_minimized, is_maximized,
//                 internal_toggle_maximize, inner_size, outer_size, inner_position,
//                 outer_position, scale_factor, title, current_monitor, primary_monitor,
//                 available_monitors, monitor_from_point {x, y}, get_all_windows
//                 (each takes an optional `label`, default: the calling window)
//   webview       get_all_webviews, webview_position, webview_size
// Every other operation of the permission set answers "opération non disponible
// ici : AREA.OP"; an operation outside the set, or asked by a window whose
// label has no set, answers "opération non autorisée : AREA.OP".
#pragma once

#include "shell.h"
#include "shell_config.h"

#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace shell {

// ---------------------------------------------------------------- operations

struct OpRequest {
    std::string window;   // label of the calling window
    std::string area;
    std::string op;
    json args;            // an object (anything else is treated as {})
    ResponderPtr responder;
};

// Checks the permission set, runs the operation and answers through the
// responder exactly once (at once, or later from a dialog's callback).
// Runs on the main thread.
void dispatch_op(Shell& sh, const AppConfig& cfg, OpRequest&& req);

// ---------------------------------------------------------------- page messages

// What the page shim sends (JSON text, so key order is kept):
//   {kind: "invoke", name, args?}      a program command, for the command handler
//   {kind: "op", area, op, args?}      a shell operation, for dispatch_op
//   {kind: "mark", what}               a start-up mark, answered null
// A message from anything but the top frame of a page of the app scheme is
// refused with PAGE_REFUSED_TEXT; one that is no such object, or lacks the
// texts its kind needs, with INVALID_MESSAGE_TEXT. Missing or null args are {}.
extern const char* const PAGE_REFUSED_TEXT;
extern const char* const INVALID_MESSAGE_TEXT;

struct PageMessage {
    std::string window;                 // label of the calling window
    bool from_app_page = false;         // sent by the top frame of a page of the app scheme
    std::optional<std::string> text;    // the text the shim sent; none when it sent no text
    ResponderPtr responder;
};

// Where a routed message goes besides the shell operations: the shell's
// command handler and its start-up marks (either may be empty).
struct PageRoutes {
    CommandHandler commands;
    std::function<void(const std::string& what)> mark;
};

// Routes one page message and sees that it is answered. Runs on the main thread.
void route_page_message(Shell& sh, const AppConfig& cfg, const PageRoutes& routes, PageMessage&& msg);

// Hands a call to the command handler; a name it does not know is answered
// "Command NAME not found". Answers whether the handler knew the name.
bool invoke_command(Shell& sh, const CommandHandler& commands, CommandRequest&& req);

std::string op_refused_text(const std::string& area, const std::string& op);
std::string op_unavailable_text(const std::string& area, const std::string& op);

// Event names pages may use: 1 to 128 characters among letters, digits and
// "-", "_", ":", "/", ".".
bool valid_event_name(const std::string& name);

// A monitor as the pages see it:
// {name, primary, scaleFactor, position:{x,y}, size:{width,height},
//  workArea:{position:{x,y}, size:{width,height}}} (physical pixels).
json monitor_json(const Monitor& m);

// ---------------------------------------------------------------- pop-up menus

// Submenus may nest this deep below the menu itself.
constexpr int MAX_MENU_DEPTH = 8;
// Icon pictures are 1 to this many pixels wide and high.
constexpr int MAX_MENU_IMAGE_SIDE = 256;

// Checks and decodes the page's item list (the `items` of menu.popup): an
// unknown or missing type, a missing text, an id that is not a whole number
// (or not unique in the menu), a flag or accelerator of the wrong form, a
// picture whose size and bytes disagree or whose bytes are not base64, and
// submenus nested deeper than MAX_MENU_DEPTH are refused with a French
// sentence naming the item ("élément 2.3": the third entry of the second
// one's submenu).
std::variant<std::vector<MenuItem>, std::string> decode_menu_items(const json& items);

// The items in the page's notation again (pictures as base64).
json menu_items_json(const std::vector<MenuItem>& items);

// The item with that id anywhere in the tree, or null.
const MenuItem* find_menu_item(const std::vector<MenuItem>& items, std::int64_t id);

// ---------------------------------------------------------------- accelerators

enum AccelModifier : unsigned {
    ModControl = 1, ModAlt = 2, ModShift = 4, ModSuper = 8,
};

// A parsed global shortcut. Two accelerators are the same shortcut when their
// modifiers and key are equal, whatever the spelling they were written in.
struct Accelerator {
    unsigned modifiers = 0;
    std::string key;       // canonical key name: "A", "7", "F5", "Space", "ArrowUp", ...
    std::string keysym;    // X keysym name: "a", "7", "F5", "space", "Up", ...

    // "Control+Alt+Shift+Super+KEY" with the modifiers present, in that order.
    std::string canonical() const;
    // GTK accelerator text: "<Control><Alt><Shift><Super>keysym".
    std::string gtk() const;
    bool operator==(const Accelerator& o) const { return modifiers == o.modifiers && key == o.key; }
};

// Parses "Control+Shift+Space" notation: tokens separated by "+", modifier
// names (Ctrl, Control, Alt, Option, Shift, Super, Cmd, Command, Meta, Win,
// CommandOrControl, CmdOrCtrl, CmdOrControl, CommandOrCtrl) and one key name
// last, letter case ignored. The error is a French sentence.
std::variant<Accelerator, std::string> parse_accelerator(const std::string& text);

// Why a parsed combination cannot be a global hotkey, or none: grabbed for
// the whole session, a key without Ctrl, Alt or the logo key (Shift alone
// included) would be taken from every program's typing. F1 to F24 may stand
// alone. The text is a French sentence naming `text`.
std::optional<std::string> global_hotkey_problem(const Accelerator& acc, const std::string& text);

// ---------------------------------------------------------------- file scope

// Folders whose files the file-serving scheme may serve. Each folder is kept
// as given (its characters literal: "[" or "*" are no wildcards; "." and ".."
// resolved by name) and, when it exists, under its canonical form too; the
// folder need not exist. A requested path is judged by its canonical form
// (links followed; by name when it does not exist) and is inside when it
// equals a folder or continues it after a "/" (whole path components:
// "/x/Photos" never opens "/x/Photos2"), so a link inside an allowed folder
// that points outside it is refused. [any thread]
class DirScope {
public:
    // Adds a folder (an absolute path); refuses only an empty, relative or
    // NUL-holding path.
    std::optional<std::string> allow(const std::string& path);
    bool allows(const std::string& path) const;
    // The canonical form of `path` when it lies inside the scope.
    std::optional<std::string> resolve_inside(const std::string& path) const;

    // A file of the scope opened for reading. The file is opened first and
    // what was opened is judged (the descriptor's real path), never the name
    // again, so swapping a folder for a link while it is served cannot
    // escape the scope.
    struct OpenedFile {
        enum class Status { Opened, Refused, Missing, NotRegular } status = Status::Missing;
        int fd = -1;              // owned by the caller when Opened
        std::string real_path;    // where the opened file really is
        std::uint64_t size = 0;
    };
    OpenedFile open_inside(const std::string& path) const;
    std::vector<std::string> folders() const;

    // Pure whole-component test on canonical paths.
    static bool inside(const std::string& folder, const std::string& path);

private:
    mutable std::mutex m_;
    std::vector<std::string> folders_;
};

// "/a/./b/../c//d" -> "/a/c/d", by name only (no link is followed).
std::string lexically_normal_path(const std::string& path);

// Canonical absolute path (symbolic links resolved), or the system's error text.
std::variant<std::string, std::string> canonical_path(const std::string& path);

// ---------------------------------------------------------------- misc

// MIME type of a served file by its extension (letter case ignored);
// "application/octet-stream" when unknown.
std::string mime_type_for(const std::string& path);

// The monitor a window's rectangle is on: the one holding its centre, else
// the one it overlaps most, else the primary one (else the first; an empty
// record without monitors).
Monitor monitor_for_rect(const std::vector<Monitor>& monitors, const Rect& r);

// The session start entry: the folder is $XDG_CONFIG_HOME (or ~/.config)
// + "/autostart", the file "ombrelune.desktop"; none without a home folder.
std::optional<std::string> autostart_entry_path();
// The entry's text: Exec runs `exe` with the one argument "--hidden", the
// path quoted and escaped as desktop entries require.
std::string autostart_entry_text(const std::string& exe, const std::string& name);

}  // namespace shell
