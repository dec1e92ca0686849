// The application shell: windows with one web page each, the command bridge,
// events to all pages, dialogs, pop-up menus, notifications, the URL opener,
// start with the session, global shortcuts, process control, the tray and the
// updater (updater.h).
//
// Command bodies reach windows only through this interface. Two implementations:
//   gtk/   GTK 3 + WebKitGTK 4.1, the real shell on Linux/X11
//   fake/  a headless shell for host tests (scripted answers, recorded effects)
//
// Threading: every method may be called from the main thread. Methods marked
// [any thread] may be called from any thread; the others must be reached from a
// worker through run_on_main().
#pragma once

#include "../base/command_result.h"
#include "updater.h"

#include <cstdint>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace shell {

// ---------------------------------------------------------------- windows

struct WindowConfig {
    std::string label;          // "main", "nusk-0", "settings", "alert-3", ...
    std::string title;
    std::string url = "index.html";  // page path under the app scheme, with its query
    double width = 800;          // logical pixels
    double height = 600;
    std::optional<double> min_width, min_height;   // logical pixels
    std::optional<int> x, y;     // physical pixels; none = the shell places it
    bool transparent = false;
    bool decorations = true;
    bool resizable = true;
    bool visible = true;
    bool focused = true;
    bool skip_taskbar = false;
    bool always_on_top = false;
    bool always_on_bottom = false;
    bool shadow = true;
    bool file_drops = true;      // native drops reported to the page ("shell-drag-drop")
    bool accepts_focus = true;   // false: neither the window nor its page ever takes the keyboard
};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct Monitor {
    std::string name;
    Rect rect;        // physical pixels
    Rect work_area;   // physical pixels
    double scale = 1.0;
    bool primary = false;
};

// A rectangle of a window's input region, physical pixels relative to the
// client area's top-left corner, with a corner radius (0 = square).
struct RegionRect {
    int x = 0, y = 0, w = 0, h = 0, r = 0;
};

// What happens to a window, reported through the window event handler on the
// main thread. Created comes once a window exists (before it shows) and
// Destroyed once it is gone, so the handler can keep a registry of the
// program's windows; only CloseRequested heeds `prevent`. Changed reports a
// change of what window_flags answers, of the visibility or of the
// minimized and maximized states.
enum class WindowEvent { CloseRequested, Focused, Unfocused, Moved, Resized, Destroyed, Created, Changed };

// How a window is shown besides its geometry.
struct WindowFlags {
    bool decorated = true;
    bool skip_taskbar = false;
    bool always_on_top = false;
    bool always_on_bottom = false;
};

// ---------------------------------------------------------------- bridge

// Answers one page call. The shell guarantees exactly one answer per call:
// the first respond() wins, later ones are ignored. respond() is [any thread];
// the reply itself is always delivered to the page on the main thread.
class Responder {
public:
    virtual ~Responder() = default;
    virtual void respond(CommandResult result) = 0;
};
using ResponderPtr = std::shared_ptr<Responder>;

struct CommandRequest {
    std::string window;   // label of the calling window
    std::string name;     // command name as the page sent it
    json args;            // the argument object (an empty object when none)
    ResponderPtr responder;
};

// ---------------------------------------------------------------- dialogs

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;   // without the dot
};

struct OpenDialogOptions {
    std::string title;
    bool directory = false;
    bool multiple = false;
    std::string default_path;
    std::vector<FileFilter> filters;
};

struct SaveDialogOptions {
    std::string title;
    std::string default_path;   // may be a bare file name
    std::vector<FileFilter> filters;
};

// ---------------------------------------------------------------- pop-up menus

// The picture of an icon item: width x height pixels of 4 bytes (r, g, b,
// alpha), rows from the top.
struct MenuImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

enum class MenuItemKind { Text, Check, Icon, Submenu, Separator };

// One entry of a pop-up menu, as the page described it (checked by
// decode_menu_items in shell_ops.h before any shell sees it).
struct MenuItem {
    MenuItemKind kind = MenuItemKind::Text;
    std::int64_t id = 0;            // text, check, icon: the answer when it is chosen
    std::string text;               // every kind but the separator
    bool enabled = true;            // text, check, icon
    bool checked = false;           // check
    std::string accelerator;        // text, check: the key shown beside the text ("CmdOrCtrl+Z"); empty = none
    MenuImage image;                // icon
    std::vector<MenuItem> items;    // submenu
};

// How a pop-up menu ended: the id of the item chosen, none when it was
// dismissed, or the text of the failure when it could not be shown.
struct MenuOutcome {
    std::optional<std::int64_t> chosen;
    std::optional<std::string> error;
};

// ---------------------------------------------------------------- tray

enum class TrayItemKind { Text, Check, Separator };

// One entry of the tray icon's menu. The text is shown literally (no
// mnemonic underline).
struct TrayItem {
    TrayItemKind kind = TrayItemKind::Text;
    std::string id;           // the answer when it is chosen (none for a separator)
    std::string text;
    bool checked = false;     // check items
    bool enabled = true;
};

// What happens to the tray icon itself; the menu's choices come apart.
enum class TrayEventKind { Click, DoubleClick, Enter, Leave };
enum class TrayButton { Left, Right, Middle };
struct TrayEvent {
    TrayEventKind kind = TrayEventKind::Click;
    TrayButton button = TrayButton::Left;
    bool up = true;           // a click: the release of the button (false: its press)
};

// A tray icon as it is created. Its picture is the application's window
// icon. Both handlers run on the main thread.
struct TrayConfig {
    std::string id;
    std::vector<TrayItem> menu;
    std::string tooltip;
    bool menu_on_left_click = false;   // false: a left click is an icon event
    std::function<void(class Shell&, const TrayEvent&)> on_event;
    std::function<void(class Shell&, const std::string& item)> on_menu;
};

// ---------------------------------------------------------------- handlers

using SetupHook = std::function<std::optional<std::string>(class Shell&)>;  // error text ends the process
using WindowEventHandler = std::function<void(class Shell&, const std::string& label, WindowEvent ev, bool& prevent)>;
using CommandHandler = std::function<bool(class Shell&, CommandRequest&&)>;  // false = unknown name
using HotkeyHandler = std::function<void(class Shell&, const std::string& accelerator, bool pressed)>;

// The seven start-up services, in the order they must be registered.
enum class Service { Opener, Dialogs, Notifications, Updater, Process, Autostart, GlobalShortcuts };
const char* service_name(Service s);

// The shell's built-in configuration, handed over by start-up.
struct AppConfig;

// ---------------------------------------------------------------- the shell
//
// The shell is one object playing four roles, each an interface of its own
// so that a piece of the program can say which part it needs: the windows,
// the page bridge, dialogs and menus, and the system services. Shell adds the
// preparation and the loop.

// The windows, each holding one page, and the monitors.
class ShellWindows {
public:
    virtual ~ShellWindows() = default;
    virtual std::optional<std::string> create_window(const WindowConfig& cfg) = 0;
    virtual bool has_window(const std::string& label) const = 0;
    virtual std::vector<std::string> window_labels() const = 0;
    virtual void show_window(const std::string& label) = 0;
    // Calls `done` on the main loop once the window's page has drawn its
    // first frame on screen (at once when it has, or when there is no such
    // window). A shell that cannot tell calls it at once.
    virtual void when_painted(const std::string& label, std::function<void()> done) {
        (void)label;
        done();
    }
    virtual void hide_window(const std::string& label) = 0;
    virtual void focus_window(const std::string& label) = 0;
    virtual void close_window(const std::string& label) = 0;     // asks; the handler may prevent
    virtual void destroy_window(const std::string& label) = 0;   // no question
    virtual bool is_visible(const std::string& label) const = 0;
    virtual bool is_focused(const std::string& label) const = 0;
    virtual bool is_minimized(const std::string& label) const = 0;
    virtual bool is_maximized(const std::string& label) const = 0;
    virtual std::optional<std::string> window_title(const std::string& label) const = 0;
    // The defaults for a window that does not exist.
    virtual WindowFlags window_flags(const std::string& label) const {
        (void)label;
        return {};
    }
    virtual void unminimize(const std::string& label) = 0;
    virtual void maximize(const std::string& label) = 0;
    virtual void unmaximize(const std::string& label) = 0;
    virtual std::optional<Rect> outer_rect(const std::string& label) const = 0;   // physical
    virtual std::optional<Rect> inner_rect(const std::string& label) const = 0;   // physical
    virtual void set_position(const std::string& label, int x, int y) = 0;       // physical
    virtual void set_size(const std::string& label, int w, int h) = 0;           // physical
    virtual void set_always_on_top(const std::string& label, bool on) = 0;
    virtual void set_always_on_bottom(const std::string& label, bool on) = 0;
    // The window manager's frame and title bar; the text of the failure when
    // they could not be changed.
    virtual std::optional<std::string> set_decorations(const std::string& label, bool on) = 0;
    virtual void set_resizable(const std::string& label, bool on) = 0;
    // Left out of the taskbar (and the pager) or listed again.
    virtual void set_skip_taskbar(const std::string& label, bool skip) = 0;
    // The drop shadow of a frameless window. Kept as a flag: X11 draws none.
    virtual void set_shadow(const std::string& label, bool on) = 0;
    // The client area's size in logical pixels.
    virtual void set_logical_size(const std::string& label, double width, double height) = 0;
    // Centres the window on its monitor by the shell's own means.
    virtual void center_window(const std::string& label) = 0;
    virtual void set_ignore_cursor(const std::string& label, bool ignore) = 0;
    // The theme variant the window manager is asked to draw the window's
    // frame in: dark or light. Shells without one ignore it.
    virtual void set_theme_variant(const std::string& label, bool dark) {
        (void)label;
        (void)dark;
    }
    // Input region of a window; an empty list makes the whole window take clicks.
    virtual void set_input_region(const std::string& label, const std::vector<RegionRect>& rects) = 0;
    virtual double scale_factor(const std::string& label) const = 0;
    virtual std::vector<Monitor> monitors() const = 0;
    virtual std::optional<Monitor> current_monitor(const std::string& label) const = 0;
};

// What reaches the pages besides their calls' answers: events, and the
// folders the file-serving scheme opens to them.
class PageBridge {
public:
    virtual ~PageBridge() = default;
    // Events to every page (payload is any JSON value). [any thread]
    virtual void emit(const std::string& event, const json& payload) = 0;
    // The same, to the page of one window only. [any thread]
    virtual void emit_to(const std::string& label, const std::string& event, const json& payload) = 0;

    // Folders whose files pages may load through the file-serving scheme.
    // Matches canonical paths on whole path components. [any thread]
    virtual std::optional<std::string> allow_dir(const std::string& path) = 0;
    virtual bool is_path_allowed(const std::string& path) const = 0;
};

// Message boxes, file dialogs and pop-up menus.
class DialogsAndMenus {
public:
    virtual ~DialogsAndMenus() = default;
    // Message boxes and file dialogs. Callbacks run on the main thread.
    virtual void message(const std::string& window, const std::string& title, const std::string& text) = 0;
    virtual void confirm(const std::string& window, const std::string& title, const std::string& text,
                         std::function<void(bool ok)> done) = 0;
    virtual void open_dialog(const std::string& window, const OpenDialogOptions& opts,
                             std::function<void(std::optional<std::vector<std::string>>)> done) = 0;
    virtual void save_dialog(const std::string& window, const SaveDialogOptions& opts,
                             std::function<void(std::optional<std::string>)> done) = 0;

    // Pops a menu up at the pointer in that window; `done` runs once, on the
    // main thread, after the menu has closed (or at once when it cannot be
    // shown). A menu still shown when another pops up is dismissed first.
    virtual void popup_menu(const std::string& window, const std::vector<MenuItem>& items,
                            std::function<void(MenuOutcome)> done) = 0;
};

// The services of the desktop session.
class SystemServices {
public:
    virtual ~SystemServices() = default;
    // Shows a desktop notification; the text of the failure when the
    // notification server refused it or could not be reached. [any thread]
    virtual std::optional<std::string> notify(const std::string& title, const std::string& body) = 0;
    // Whether a notification server is there to show them now. [any thread]
    virtual bool notification_server() const = 0;
    // Whether a compositing manager runs on the screen now (its _NET_WM_CM_S
    // selection has an owner): without one, a window's transparent pixels
    // show black instead of what lies under them. Each change is told to
    // every page as "compositor-changed" {composited}. [main thread]
    virtual bool composited() const = 0;

    // Opens an address or path with the system's default handler.
    virtual std::optional<std::string> open_url(const std::string& url) = 0;

    // Start with the session (the entry launches the program with "--hidden").
    virtual bool autostart_enabled() const = 0;
    virtual std::optional<std::string> set_autostart(bool on) = 0;

    // Global shortcuts in the accelerator notation "Control+Shift+Space".
    virtual std::optional<std::string> register_hotkey(const std::string& accelerator) = 0;
    virtual std::optional<std::string> unregister_hotkey(const std::string& accelerator) = 0;
    virtual std::vector<std::string> registered_hotkeys() const = 0;

    // The tray icon: created once per id (a second one with the same id is
    // refused); the text of the failure when the system offers no tray
    // service. A menu or tooltip given later replaces the icon's whole.
    virtual std::optional<std::string> create_tray(const TrayConfig& cfg) = 0;
    virtual bool has_tray(const std::string& id) const = 0;
    virtual std::optional<std::string> set_tray_menu(const std::string& id, const std::vector<TrayItem>& items) = 0;
    virtual std::optional<std::string> set_tray_tooltip(const std::string& id, const std::string& text) = 0;
    // Whether a tray of the desktop shows the icon now (a StatusNotifier
    // host took it, or an XEmbed system tray embedded it); false when the
    // icon exists for nobody, or does not exist. [main thread]
    virtual bool tray_shown(const std::string& id) const = 0;
};

class Shell : public ShellWindows, public PageBridge, public DialogsAndMenus, public SystemServices {
public:
    ~Shell() override = default;

    // Preparation (before run()).
    virtual void register_service(Service s) = 0;
    virtual void set_setup_hook(SetupHook hook) = 0;
    virtual void set_window_event_handler(WindowEventHandler h) = 0;
    virtual void set_command_handler(CommandHandler h) = 0;
    virtual void set_hotkey_handler(HotkeyHandler h) = 0;
    virtual std::vector<Service> services() const = 0;

    // Builds the shell from the configuration; an error text means failure.
    virtual std::optional<std::string> build(const AppConfig& config) = 0;
    // Runs the event loop until exit() is called; returns the exit code.
    virtual int run() = 0;
    virtual void exit(int code) = 0;          // [any thread]
    virtual void restart() = 0;               // [any thread] start a new process, then exit(0)

    // Run fn on the main thread, soon. [any thread]
    virtual void run_on_main(std::function<void()> fn) = 0;
    // Run fn on the main thread once `delay` has passed: a timer of the main
    // loop, so it dies with the shell and never calls into one that is gone
    // (a sleeping thread holding the shell would). [any thread]
    virtual void run_on_main_after(std::chrono::milliseconds delay, std::function<void()> fn) = 0;

    // What the program does last, however it ends: after exit() or restart(),
    // on a signal that ends it (SIGTERM, SIGINT, SIGHUP: a log-out, Ctrl+C, a
    // closed terminal), when the display goes away. Called once, on the main
    // thread, before the windows close. (Before run().)
    void set_ending_hook(std::function<void()> hook) { ending_hook_ = std::move(hook); }

    // The updater behind the pages' "updater" operations, which run it on
    // `blocking`; start-up hands it over before run(). Without one those
    // operations answer that they are not available.
    void set_updater(std::shared_ptr<updater::Updater> u, updater::BlockingRunner blocking) {
        updater_ = std::move(u);
        updater_blocking_ = std::move(blocking);
    }
    const std::shared_ptr<updater::Updater>& updater() const { return updater_; }
    const updater::BlockingRunner& updater_blocking() const { return updater_blocking_; }

protected:
    // Runs the ending hook the first time only.
    void run_ending_hook() {
        if (ending_ran_ || !ending_hook_) return;
        ending_ran_ = true;
        ending_hook_();
    }

private:
    std::function<void()> ending_hook_;
    bool ending_ran_ = false;
    std::shared_ptr<updater::Updater> updater_;
    updater::BlockingRunner updater_blocking_;
};

// The process-wide shell, set once by start-up before any command runs.
Shell& app_shell();
void set_app_shell(Shell* s);

}  // namespace shell
