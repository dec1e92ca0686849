// The shell's own operations that pages ask for with window.shell.op(area, op,
// args). It works over the Shell interface only, so the fake shell runs the
// same code in host tests.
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

#include "../shell.h"
#include "shell_config.h"

#include <string>

namespace shell {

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

std::string op_refused_text(const std::string& area, const std::string& op);
std::string op_unavailable_text(const std::string& area, const std::string& op);

// Event names pages may use: 1 to 128 characters among letters, digits and
// "-", "_", ":", "/", ".".
bool valid_event_name(const std::string& name);

// A monitor as the pages see it:
// {name, primary, scaleFactor, position:{x,y}, size:{width,height},
//  workArea:{position:{x,y}, size:{width,height}}} (physical pixels).
json monitor_json(const Monitor& m);

}  // namespace shell
