// The GTK shell's one class, shared by the files of this folder; each file
// defines the members of one responsibility: gtk_shell.cpp (start-up, loop,
// exit), windows.cpp and geometry.cpp, bridge.cpp (page messages and events),
// schemes.cpp (the app and ombrefile schemes), dialogs.cpp, menus.cpp,
// drops.cpp, services.cpp (notifications, opener, autostart, global
// shortcuts), tray.cpp (the tray icon on the session bus, or in the XEmbed tray), automation.cpp (WebDriver sessions) and control.cpp (the control
// channel's view of menus and dialogs).
#pragma once

#include "gtk_shell.h"

#include "../shell/shell_config.h"
#include "../shell/dir_scope.h"
#include "software_gl.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace shell::gtk {

// The thread that runs GTK, set once when the shell is made.
extern std::thread::id MAIN_THREAD;

// Runs fn on the main thread: at once when already there, else from the loop.
// (g_main_context_invoke alone would run it on a worker that manages to
// acquire the context, before the loop runs or after it ended.)
void invoke_on_main(GSourceFunc fn, gpointer data);

inline constexpr const char* APP_ORIGIN = "app://localhost";
inline constexpr const char* APP_PAGE_PREFIX = "app://localhost/";
inline constexpr const char* DROP_EVENT = "shell-drag-drop";

bool is_app_uri(const char* uri);

// When OMBRELUNE_STARTUP_TRACE names a file, one line per mark is appended:
// "<milliseconds since the process started> <mark>".
class StartupTrace {
public:
    StartupTrace();
    ~StartupTrace();
    bool on() const { return file_ != nullptr; }
    void mark(const std::string& what);

private:
    FILE* file_ = nullptr;
    double start_ms_ = 0;
    std::mutex m_;
};

class GtkShell;
struct TrayIcon;   // tray.cpp

// Zone tint windows ("ztint-" + a number) sit under the board windows.
bool is_tint_window(const std::string& label);

struct Win {
    GtkShell* shell = nullptr;
    std::string label;
    WindowConfig cfg;
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    WebKitUserContentManager* ucm = nullptr;
    // The secret the shim of this window's top frame puts before each message.
    std::string frame_token;
    std::vector<RegionRect> region;
    bool ignore_cursor = false;
    Rect last_inner;
    bool have_geometry = false;                // placed by the window manager
    std::optional<std::pair<int, int>> asked;  // last position asked for, logical
    // A move or resize asked for that the X server has not answered yet: the
    // geometry read back is the one asked for until the next configure event.
    bool geometry_pending = false;
    std::optional<std::pair<int, int>> asked_size;  // last client size asked for, logical
    // Shown again after a hide, or first shown after a move asked while
    // hidden: at the map the window is put back at `asked` if the window
    // manager placed it elsewhere.
    bool place_at_map = false;
    bool shadow = true;                        // a flag only: X11 draws no shadow
    bool minimized = false;
    bool keep_above = false, keep_below = false;   // as last asked (GTK has no getter)
    // Mapped again as a dock to stay over a shown desktop (see geometry.cpp).
    bool docked = false;
    int crashes = 0;
    // Whether the page has drawn a frame since it was loaded, and who waits for it.
    bool painted = false;
    std::vector<std::function<void()>> on_painted;
    // native file drags
    bool dragging = false;
    bool dropping = false;
    bool leave_pending = false;
    int drop_x = 0, drop_y = 0;
};

class GtkShell final : public Shell {
public:
    GtkShell(int argc, char** argv, std::string exe_path);
    ~GtkShell() override;
    void register_service(Service s) override { services_.push_back(s); }
    void set_setup_hook(SetupHook hook) override { setup_ = std::move(hook); }
    void set_window_event_handler(WindowEventHandler h) override { window_handler_ = std::move(h); }
    void set_command_handler(CommandHandler h) override { command_handler_ = std::move(h); }
    void set_hotkey_handler(HotkeyHandler h) override { hotkey_handler_ = std::move(h); }
    std::vector<Service> services() const override { return services_; }
    std::optional<std::string> build(const AppConfig& config) override;
    int run() override;
    // The engine keeps local storage (and cookies) in its network process and
    // writes them to disk lazily: a value the page set just before the exit may
    // still be waiting there, and it is lost if that process is killed along
    // with ours (a session or a launcher that ends the whole process group).
    // Releasing the web context ends the engine's session, which makes the
    // network process write what it holds and leave; the loop runs until the
    // engine's processes are gone, 2 s at most, so the data is on disk before
    // the program ends or starts again.
    void release_engine();
    // Lowers every tint window kept below to the bottom of the below band. [main thread]
    void keep_tints_under_boards();
    void dock_over_shown_desktop(Win* w, bool again);
    void undock(Win* w);
    // At the map of a window shown again: back to the position asked for. [main thread]
    void place_mapped(Win* w);
    void exit(int code) override;
    void restart() override;
    void run_on_main(std::function<void()> fn) override;
    void run_on_main_after(std::chrono::milliseconds delay, std::function<void()> fn) override;
    std::optional<std::string> create_window(const WindowConfig& cfg) override;
    bool has_window(const std::string& label) const override;
    std::vector<std::string> window_labels() const override;
    void show_window(const std::string& label) override;
    void when_painted(const std::string& label, std::function<void()> done) override;
    void hide_window(const std::string& label) override;
    void focus_window(const std::string& label) override;
    void close_window(const std::string& label) override;
    void destroy_window(const std::string& label) override;
    bool is_visible(const std::string& label) const override;
    bool is_focused(const std::string& label) const override;
    bool is_minimized(const std::string& label) const override;
    bool is_maximized(const std::string& label) const override;
    std::optional<std::string> window_title(const std::string& label) const override;
    WindowFlags window_flags(const std::string& label) const override;
    void unminimize(const std::string& label) override;
    void maximize(const std::string& label) override;
    void unmaximize(const std::string& label) override;
    std::optional<Rect> outer_rect(const std::string& label) const override;
    std::optional<Rect> inner_rect(const std::string& label) const override;
    void set_position(const std::string& label, int x, int y) override;
    // The size of the client area, in physical pixels.
    void set_size(const std::string& label, int width, int height) override;
    void set_always_on_top(const std::string& label, bool on) override;
    void set_always_on_bottom(const std::string& label, bool on) override;
    std::optional<std::string> set_decorations(const std::string& label, bool on) override;
    void set_resizable(const std::string& label, bool on) override;
    void set_skip_taskbar(const std::string& label, bool skip) override;
    void set_shadow(const std::string& label, bool on) override;
    void set_logical_size(const std::string& label, double width, double height) override;
    void center_window(const std::string& label) override;
    void set_ignore_cursor(const std::string& label, bool ignore) override;
    void set_theme_variant(const std::string& label, bool dark) override;
    void set_input_region(const std::string& label, const std::vector<RegionRect>& rects) override;
    double scale_factor(const std::string& label) const override;
    std::vector<Monitor> monitors() const override;
    std::optional<Monitor> current_monitor(const std::string& label) const override;
    void emit(const std::string& event, const json& payload) override;
    void emit_to(const std::string& label, const std::string& event, const json& payload) override;
    void message(const std::string& window, const std::string& title, const std::string& text) override;
    void confirm(const std::string& window, const std::string& title, const std::string& text,
                 std::function<void(bool ok)> done) override;
    void prompt(const std::string& window, const std::string& title, const std::string& text,
                const std::string& initial, std::function<void(std::optional<std::string>)> done);
    void open_dialog(const std::string& window, const OpenDialogOptions& opts,
                     std::function<void(std::optional<std::vector<std::string>>)> done) override;
    void save_dialog(const std::string& window, const SaveDialogOptions& opts,
                     std::function<void(std::optional<std::string>)> done) override;
    void popup_menu(const std::string& window, const std::vector<MenuItem>& items,
                    std::function<void(MenuOutcome)> done) override;
    std::optional<std::string> notify(const std::string& title, const std::string& body) override;
    bool notification_server() const override;
    bool composited() const override;
    std::optional<std::string> open_url(const std::string& url) override;
    bool autostart_enabled() const override;
    std::optional<std::string> set_autostart(bool on) override;
    std::optional<std::string> register_hotkey(const std::string& accelerator) override;
    std::optional<std::string> unregister_hotkey(const std::string& accelerator) override;
    std::vector<std::string> registered_hotkeys() const override;
    std::optional<std::string> create_tray(const TrayConfig& cfg) override;
    bool has_tray(const std::string& id) const override;
    std::optional<std::string> set_tray_menu(const std::string& id, const std::vector<TrayItem>& items) override;
    std::optional<std::string> set_tray_tooltip(const std::string& id, const std::string& text) override;
    bool tray_shown(const std::string& id) const override;
    std::optional<std::string> allow_dir(const std::string& path) override { return scope_.allow(path); }
    // The application's window icon (none when the resource is missing).
    GdkPixbuf* window_icon() const { return icon_; }
    bool is_path_allowed(const std::string& path) const override { return scope_.allows(path); }

private:
    struct HotkeyData {
        GtkShell* shell;
        std::string canonical;
        std::string gtk;
    };

    // A box or file chooser on screen, as the control channel lists it.
    struct Box {
        std::string kind;     // "message", "confirm", "prompt", "open", "save"
        std::string window, title, text;
        json options;
        bool directory = false, multiple = false;   // open
        GtkWidget* dialog = nullptr;
    };

    // The response a file chooser gets when the control channel answers it
    // with paths. Not one of GTK's accepting responses, which the chooser
    // would first check against its own (still loading) selection.
    static constexpr gint RESPONSE_FROM_CONTROL = 1;

    struct ChooserJob {
        std::function<void(std::optional<std::vector<std::string>>)> done;
        std::optional<std::vector<std::string>> control_paths;
    };
    struct ShownMenu {
        unsigned serial = 0;
        std::string window;
        std::vector<MenuItem> items;
        GtkWidget* menu = nullptr;                      // the top menu; a reference is held
        std::map<std::int64_t, GtkWidget*> by_id;       // every item that answers an id
        std::function<void(MenuOutcome)> done;
    };

    bool on_main() const { return std::this_thread::get_id() == main_thread_; }

    // ---- the loop (gtk_shell.cpp)
    static gboolean on_loop_started(gpointer data);
    static gboolean on_quit(gpointer data);
    // SIGTERM, SIGINT and SIGHUP end the loop like exit(0); the loss of the
    // X display runs the ending hook and ends the process at once.
    void watch_ending_signals();
    void watch_display_loss();
    [[noreturn]] void end_without_display();

    // ---- the wall clock's jumps (clock_watch.cpp): the pages are told when
    // the system time is set or the computer wakes, so that clocks sleeping
    // until their next minute look at the time again.
    void clock_watch_setup();
    static gboolean on_clock_set(gint fd, GIOCondition condition, gpointer data);

    // ---- the carets' rest (caret.cpp)
    // GTK's own entries stop blinking their cursor after gtk-cursor-blink-timeout
    // seconds without input; the pages' carets do the same. Every blink of a
    // caret is a whole rendering update of its page, and a field keeps the
    // focus for hours on a board left open. [main thread]
    void caret_setup();
    void caret_input();
    static gboolean on_caret_rest(gpointer data);

    // ---- windows (windows.cpp)
    Win* find(const std::string& label) const;
    bool send_window_event(const std::string& label, WindowEvent ev);
    // Reports a change of the window's flags or states from the loop's own
    // signal handlers and the setters.
    static gboolean on_state_changed(GtkWidget*, GdkEvent*, gpointer data);
    void request_close(Win* w);
    static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data);
    static void on_destroy(GtkWidget*, gpointer data);
    static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer data);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent ev, gpointer data);
    // Marks the window's page painted and answers those who wait for it.
    void painted(const std::string& label);
    static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data);

    // ---- geometry (geometry.cpp)
    static void unplaced_position(const Win* w, GdkRectangle& r);
    // The client size asked for while the server has not answered, else GTK's.
    static void client_size(const Win* w, GdkRectangle& r);
    void ask_size(Win* w, double width, double height);
    // Asks the window manager for the size asked of the window (see geometry.cpp).
    void resize_as_asked(Win* w);
    static Rect scaled(const GdkRectangle& r, double s);
    // X11 GDK has one scale for the whole screen.
    static double global_scale();
    static Monitor to_monitor(GdkMonitor* m, int index);
    // The input region: every rectangle (rounded corners approximated by one
    // strip per pixel row), or nothing at all while the cursor is ignored.
    void apply_input_shape(Win* w);
    // Has the engine compose the page of a transparent window from now on.
    void compose_transparent_page(Win* w);

    // ---- the page bridge (bridge.cpp)
    static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data);
    // Hands an event to the shim's dispatcher of one page; the payload travels
    // as an argument (JSON text), never pasted into the script.
    void send_event(Win* w, const std::string& event, const std::string& payload_text);
    // Runs a script in one page of the app scheme, its answer not waited for.
    void call_in_page(Win* w, const char* body, GVariant* args = nullptr);
    // The page's prompt (alert and confirm are the page script's shell
    // operations): the shell's own box, answered asynchronously.
    static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer data);
    void open_externally_if_allowed(const char* uri);

    // ---- the URI schemes (schemes.cpp)
    static void finish_with(WebKitURISchemeRequest* req, int status, const char* reason, GBytes* body,
                            const std::string& mime, bool cors);
    static void finish_text(WebKitURISchemeRequest* req, int status, const char* reason, const char* text, bool cors);
    // Decoded request path, or nothing when it holds an encoded NUL or is not valid.
    static std::optional<std::string> decoded_path(WebKitURISchemeRequest* req);
    // app://localhost/<path>: the embedded page files.
    static void on_app_request(WebKitURISchemeRequest* req, gpointer data);
    // ombrefile://localhost/<percent-encoded absolute path>: files inside the
    // folders opened by allow_dir, nothing else.
    static void on_file_request(WebKitURISchemeRequest* req, gpointer data);

    // ---- dialogs (dialogs.cpp)
    GtkWindow* parent_of(const std::string& label) const;
    GtkWidget* message_box(const std::string& window, const std::string& title, const std::string& text,
                           GtkMessageType type, GtkButtonsType buttons);
    static void add_filters(GtkFileChooser* ch, const std::vector<FileFilter>& filters);
    void register_box(GtkWidget* dlg, Box box);
    static json filters_json(const std::vector<FileFilter>& filters);
    // The job's answer, once: the paths the control channel gave, the
    // chooser's selection when accepted, none otherwise.
    static void finish_chooser(GObject* obj, GtkFileChooser* ch, gint response);
    void run_chooser(const std::string& window, const std::string& title, GtkFileChooserAction action,
                     const char* accept, Box box, std::function<void(std::optional<std::vector<std::string>>)> done,
                     const std::function<void(GtkFileChooser*)>& prepare);

    // ---- menus (menus.cpp)
    static void set_accel(GtkWidget* item, const std::string& text);
    GtkWidget* build_menu(const std::vector<MenuItem>& items, ShownMenu& st);
    static void on_menu_item_activate(GtkMenuItem* mi, gpointer data);
    static void on_menu_deactivate(GtkMenuShell* shell, gpointer data);
    // Closes the shown menu (when still open) and answers it.
    void end_menu(std::optional<std::int64_t> chosen);
    // The widget is destroyed from the loop: this may run inside one of its
    // own signal emissions.
    static void release_menu_widget(GtkWidget* menu);

    // ---- file drops (drops.cpp)
    static bool is_external_file_drag(GdkDragContext* ctx);
    void send_drop_event(Win* w, const char* type, const std::vector<std::string>& paths, int x, int y);
    static gboolean on_drag_motion(GtkWidget*, GdkDragContext* ctx, gint x, gint y, guint time, gpointer data);
    static void on_drag_leave(GtkWidget* widget, GdkDragContext*, guint, gpointer data);
    static gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* ctx, gint x, gint y, guint time, gpointer data);
    static void on_drag_data_received(GtkWidget* widget, GdkDragContext* ctx, gint, gint, GtkSelectionData* sel, guint,
                                      guint time, gpointer data);

    // ---- system services (services.cpp)
    static void on_hotkey(const char*, void* data);

    // ---- the tray (tray.cpp), as the control channel reads and drives it
    json tray_json(const std::string& id) const;   // null when there is no such icon
    void tray_click(const std::string& id, const TrayEvent& ev);
    void tray_choose(const std::string& id, const std::string& item);

    // ---- automation (automation.cpp)
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data);
    // The session's first browsing context is the main window the program
    // opened itself; further ones are blank windows of their own.
    static WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data);

    // ---- the control channel (control.cpp)
    // Checks paths the control channel gives for a file chooser the way the
    // chooser itself would let a user pick them.
    static void check_chosen_paths(const Box& box, const std::vector<std::string>& paths);
    json answer_box(int id, const json& args);
    // Runs fn on the main thread and waits for its value (or its exception).
    // A loop that does not run (before start, after the end) answers an error.
    json on_main_sync(std::function<json()> fn);
    static std::int64_t id_arg(const json& args);
    static std::vector<Monitor> monitors_arg(const json& args);
    // The menu and dialog handlers of the control channel, listed in control.cpp.
    void register_control_handlers();
    void register_tray_handlers();
    static std::string tray_id_arg(const json& args);
    static void unregister_control_handlers();

    std::vector<std::string> args_;
    std::string exe_path_;   // what a restart starts
    bool automation_ = false;
    // Read once: the graphics devices do not change while the program runs.
    const Compositing compositing_ = compositing("/dev", [](const char* name) { return std::getenv(name); });
    bool display_ok_ = false;
    bool keybinder_ok_ = false;
    std::thread::id main_thread_;
    StartupTrace trace_;

    std::vector<Service> services_;
    SetupHook setup_;
    WindowEventHandler window_handler_;
    CommandHandler command_handler_;
    HotkeyHandler hotkey_handler_;

    std::optional<AppConfig> config_;
    std::string shim_;
    bool built_ = false;
    WebKitWebContext* ctx_ = nullptr;
    GdkPixbuf* icon_ = nullptr;

    GMainLoop* loop_ = nullptr;
    unsigned caret_timeout_s_ = 0;   // 0: the carets never rest (no blinking, or no timeout)
    guint caret_timer_ = 0;
    bool caret_resting_ = false;
    std::atomic<int> exit_code_{0};
    std::atomic<bool> restart_{false};

    mutable std::mutex wins_m_;
    std::map<std::string, std::unique_ptr<Win>> wins_;
    std::vector<std::string> order_;

    mutable std::mutex hotkeys_m_;
    std::map<std::string, HotkeyData*> hotkeys_;

    DirScope scope_;

    std::map<std::string, std::shared_ptr<TrayIcon>> trays_;   // main thread only
    int tray_serial_ = 0;

    bool automation_main_given_ = false;
    int automation_windows_ = 0;

    bool control_on_ = false;                 // OMBRELUNE_CONTROL is set
    std::unique_ptr<ShownMenu> menu_;         // main thread only
    // Monitors set on the control channel in place of the display's (what X
    // cannot give: several monitors on one virtual screen, their own scales
    // and work areas).
    mutable std::mutex monitors_m_;
    std::optional<std::vector<Monitor>> monitor_fixture_;
    unsigned menu_serial_ = 0;
    std::map<int, Box> boxes_;                // main thread only
    int next_box_ = 1;
};

}  // namespace shell::gtk
