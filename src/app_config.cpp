/*
 * Builds the shell's start-up configuration from literals and two build-time macros, reading no
 * file or environment variable at run time. build_app_context() is the entry point: it fills in
 * the identity, takes the window from main_window() and the permitted page operations from
 * page_permissions(), then adds the update, link and resource settings. The two helpers share one
 * string, the window label "main", which has to match in both for the permissions to name that
 * window. A build that leaves either macro undefined stops at an #error.
 */
#include "app_config.h"

#ifndef OMBRELUNE_UPDATE_ENDPOINT
#error "OMBRELUNE_UPDATE_ENDPOINT is set by the build (CMake cache variable)"
#endif
#ifndef OMBRELUNE_UPDATE_PUBKEY
#error "OMBRELUNE_UPDATE_PUBKEY is set by the build (CMake cache variable)"
#endif

namespace {

// The operations the pages of the ordinary windows may ask of the shell, by
// area. The area keys are the identifiers the shell's operation dispatch uses
// (platform/shell_ops.h). Showing, focusing, moving, sizing and stacking
// windows, global shortcuts and ending the process are deliberately absent:
// those belong to the host's own commands.
shell::PermissionSet page_permissions() {
    shell::PermissionSet p;
    // "main" is the label main_window() sets; the starred entries are patterns for labels with a
    // varying ending. A window with a new label needs a match here to be named by this set.
    p.label_patterns = {"main", "nusk-*", "settings", "alert-*"};
    // Names are listed per area, so the same one may recur: is_enabled stands under autostart,
    // menu and window separately. They are plain strings, and a misspelt one still compiles.
    p.areas = {
        {"app", {"bundle_type", "identifier", "name", "shell_version", "register_listener", "remove_listener",
                 "supports_multiple_windows", "version"}},
        {"autostart", {"disable", "enable", "is_enabled"}},
        {"dialog", {"message", "open", "save"}},
        {"event", {"emit", "emit_to", "listen", "unlisten"}},
        {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
        {"menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
                  "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
                  "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
                  "set_checked", "set_enabled", "set_icon", "set_text", "text"}},
        {"notification", {"batch", "cancel", "check_permissions", "create_channel", "delete_channel",
                          "get_active", "get_pending", "is_permission_granted", "list_channels", "notify",
                          "permission_state", "register_action_types", "register_listener", "remove_active",
                          "remove_listener", "request_permission", "show"}},
        {"opener", {"open_url", "reveal_item_in_dir"}},
        {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                  "resolve_directory"}},
        {"process", {"restart"}},
        {"resources", {"close"}},
        {"tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
                  "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
                  "set_title", "set_tooltip", "set_visible"}},
        {"updater", {"check", "download", "download_and_install", "install"}},
        {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
        {"window", {"activity_name", "available_monitors", "close", "current_monitor", "cursor_position",
                    "destroy", "get_all_windows", "hide", "inner_position", "inner_size",
                    "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated", "is_enabled",
                    "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable",
                    "is_minimized", "is_resizable", "is_visible", "label", "monitor_from_point", "outer_position",
                    "outer_size", "primary_monitor", "scale_factor", "scene_identifier", "theme", "title"}},
    };
    return p;
}

// The start size, 960 by 640, has to stay at or above the minimum, 560 by 400, when either pair
// changes.
shell::WindowConfig main_window() {
    shell::WindowConfig w;
    w.label = "main";
    w.title = "Ombrelune";
    w.url = "index.html";
    w.width = 960;
    w.height = 640;
    w.min_width = 560;
    w.min_height = 400;
    w.transparent = true;
    w.decorations = true;
    w.shadow = true;
    w.resizable = true;
    w.visible = true;
    w.focused = true;
    w.skip_taskbar = false;
    w.always_on_top = false;
    w.always_on_bottom = false;
    w.file_drops = true;
    return w;
}

}  // namespace

// Each call fills a fresh value and touches no shared state, so it needs no lock on the thread
// that runs it.
shell::AppConfig build_app_context() {
    shell::AppConfig c;
    c.identity.product_name = "Ombrelune";
    c.identity.version = "0.5.9";
    c.identity.identifier = "fr.ostrel-qen.ombrelune";
    c.identity.package_name = "ombrelune";
    c.identity.description =
        "Un deuxième bureau pour Windows : compartiments, zones qui rangent les icônes du bureau, widgets.";
    c.identity.company = "ostrel-qen";
    c.windows.push_back(main_window());
    c.permissions = page_permissions();
    // The macro has to expand to a quoted string or another value the list accepts.
    c.updater.endpoints = {OMBRELUNE_UPDATE_ENDPOINT};
    c.updater.public_key = OMBRELUNE_UPDATE_PUBKEY;
    c.updater.windows_install_mode = "passive";
    // Each scheme includes its delimiter: mailto: and tel: take no slashes, the web ones do.
    c.open_url_schemes = {"mailto:", "tel:", "http://", "https://"};
    // This path lies under the prefix set on the next line, so the two change together.
    c.icon_resource = "/app/icon.png";
    c.resource_prefix = "/app";
    return c;
}
