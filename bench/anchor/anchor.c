/* The bare engine the benchmarks hold the program against: one GTK window with
 * one WebKitGTK web view, acceleration policy "never" (what the program picks
 * without a graphics device), and a page that does one thing the program's
 * page does, timed in the page itself. The result, one line of JSON, goes to
 * standard output; the program then quits.
 *
 *   anchor echo N       N tiny messages page -> host, each answered (timed
 *                       in blocks of 20, the page's clock being coarse)
 *   anchor save N       N messages of 1 MiB page -> host, each written to a
 *                       file (write, fsync, rename, fsync of the folder)
 *   anchor event N      N messages of 1 MiB page -> host, each sent back to the
 *                       page as a function argument
 *   anchor box FRAMES   one box with a board compartment's radius and lifted
 *                       shadow, moved a column per animation frame
 *   anchor idle         a bare page that stays open (start-up trace and idle
 *                       CPU); writes "<ms since process start> first-paint"
 *                       to the file named by ANCHOR_TRACE when given
 *
 * Build: cc -O2 anchor.c $(pkg-config --cflags --libs webkit2gtk-4.1) */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static const char* mode = "idle";
static long count = 0;
static char* folder = NULL;   /* where "save" writes */
static double start_ms = 0;   /* process start, ms after boot */
static WebKitWebView* view = NULL;

static double boot_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

/* The process start time after boot (/proc/self/stat, field 22), as the
 * program's own start-up trace counts it. */
static double process_start_ms(void) {
    char buf[4096];
    FILE* f = fopen("/proc/self/stat", "r");
    if (!f) return boot_ms();
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = 0;
    char* p = strrchr(buf, ')');
    for (int field = 2; p && field < 22; field++) p = strchr(p + 1, ' ');
    return p ? strtod(p, NULL) * 1000.0 / (double)sysconf(_SC_CLK_TCK) : boot_ms();
}

/* Writes text to folder/anchor-save.json as a careful save does. */
static int save_text(const char* text, size_t len) {
    char tmp[4096], dst[4096];
    snprintf(tmp, sizeof tmp, "%s/anchor-save.json.tmp", folder);
    snprintf(dst, sizeof dst, "%s/anchor-save.json", folder);
    int fd = open(tmp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    size_t off = 0;
    while (off < len) {
        ssize_t w = write(fd, text + off, len - off);
        if (w < 0) { close(fd); return errno; }
        off += (size_t)w;
    }
    if (fsync(fd) != 0) { close(fd); return errno; }
    close(fd);
    if (rename(tmp, dst) != 0) return errno;
    int dfd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return errno;
    fsync(dfd);
    close(dfd);
    return 0;
}

static void js_done(GObject* src, GAsyncResult* res, gpointer data) {
    (void)data;
    GError* err = NULL;
    JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(src), res, &err);
    if (v) g_object_unref(v);
    if (err) fprintf(stderr, "anchor: %s\n", err->message);
    g_clear_error(&err);
}

static gboolean on_message(WebKitUserContentManager* m, JSCValue* value, WebKitScriptMessageReply* reply, gpointer d) {
    (void)m;
    (void)d;
    char* text = jsc_value_to_string(value);
    JSCContext* ctx = jsc_value_get_context(value);
    if (strncmp(text, "done ", 5) == 0) {
        printf("%s\n", text + 5);
        fflush(stdout);
        g_free(text);
        JSCValue* r = jsc_value_new_null(ctx);
        webkit_script_message_reply_return_value(reply, r);
        g_object_unref(r);
        gtk_main_quit();
        return TRUE;
    }
    if (strncmp(text, "painted", 7) == 0) {
        const char* trace = g_getenv("ANCHOR_TRACE");
        if (trace) {
            FILE* f = fopen(trace, "a");
            if (f) {
                fprintf(f, "%.1f first-paint\n", boot_ms() - start_ms);
                fclose(f);
            }
        }
    } else if (strcmp(mode, "save") == 0) {
        int err = save_text(text, strlen(text));
        if (err) fprintf(stderr, "anchor: save: %s\n", strerror(err));
    } else if (strcmp(mode, "event") == 0) {
        GVariantBuilder b;
        g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&b, "{sv}", "payload", g_variant_new_string(text));
        webkit_web_view_call_async_javascript_function(view, "window.__got(payload);", -1, g_variant_builder_end(&b),
                                                       NULL, NULL, NULL, js_done, NULL);
    }
    g_free(text);
    JSCValue* r = jsc_value_new_null(ctx);
    webkit_script_message_reply_return_value(reply, r);
    g_object_unref(r);
    return TRUE;
}

/* The page of each mode. __N is the count; post(text) sends to the host and
 * resolves on its answer; finish(obj) hands the result to the host. */
static const char* COMMON =
    "const post = (t) => window.webkit.messageHandlers.anchor.postMessage(t);"
    "const finish = (o) => post('done ' + JSON.stringify(o));"
    "const big = () => { const s = 'x'.repeat(1 << 20); return s; };";

static const char* SCRIPT_ECHO =
    "(async () => { const ms = []; for (let i = 0; i < __N; i += 20) { const t0 = performance.now();"
    " for (let j = 0; j < 20; j++) await post('{\"cmd\":\"data_path\"}');"
    " ms.push((performance.now() - t0) / 20); } finish({ms}); })();";

static const char* SCRIPT_SAVE =
    "(async () => { const ms = []; for (let i = 0; i < __N; i++) { const s = JSON.stringify({json: big() + i});"
    " const t0 = performance.now(); await post(s); ms.push(performance.now() - t0); } finish({ms}); })();";

static const char* SCRIPT_EVENT =
    "(async () => { const ms = []; for (let i = 0; i < __N; i++) { const s = big() + i;"
    " const got = new Promise((r) => (window.__got = r)); const t0 = performance.now(); post(s);"
    " const back = await got; if (back.length !== s.length) throw new Error('short');"
    " ms.push(performance.now() - t0); } finish({ms}); })();";

/* A board compartment lifted for a drag: its radius and shadow, moved one
 * column (1/24 of the width) per frame back and forth, as the board bench
 * moves its compartment. */
static const char* SCRIPT_BOX =
    "document.body.innerHTML = '<div id=b></div>';"
    "const b = document.getElementById('b');"
    "Object.assign(b.style, {position: 'absolute', top: '40px', left: '0px', width: '25%', height: '200px',"
    " borderRadius: '14px', background: 'rgba(40,44,60,.92)', boxShadow: '0 18px 44px rgba(0,0,0,.45)',"
    " border: '1px solid rgba(255,255,255,.12)'});"
    "const cw = innerWidth / 24; const intervals = []; let last = null, col = 0, dir = 1, i = 0;"
    "const step = (ts) => { if (last !== null) intervals.push(ts - last); last = ts;"
    " if (i++ >= __N) { finish({intervals}); return; }"
    " if (col + dir > 18 || col + dir < 0) dir = -dir; col += dir;"
    " b.style.left = (col * cw) + 'px'; b.style.top = (40 + (col % 3) * 40) + 'px';"
    " requestAnimationFrame(step); };"
    "requestAnimationFrame(() => requestAnimationFrame(step));";

static const char* SCRIPT_IDLE =
    "requestAnimationFrame(() => requestAnimationFrame(() => post('painted')));";

int main(int argc, char** argv) {
    start_ms = process_start_ms();
    gtk_init(&argc, &argv);
    if (argc > 1) mode = argv[1];
    if (argc > 2) count = strtol(argv[2], NULL, 10);
    const char* script = NULL;
    if (strcmp(mode, "echo") == 0) script = SCRIPT_ECHO;
    else if (strcmp(mode, "save") == 0) script = SCRIPT_SAVE;
    else if (strcmp(mode, "event") == 0) script = SCRIPT_EVENT;
    else if (strcmp(mode, "box") == 0) script = SCRIPT_BOX;
    else if (strcmp(mode, "idle") == 0) script = SCRIPT_IDLE;
    else {
        fprintf(stderr, "anchor: unknown mode %s\n", mode);
        return 2;
    }
    if (strcmp(mode, "save") == 0) {
        folder = g_dir_make_tmp("anchor-XXXXXX", NULL);
        if (!folder) return 1;
    }

    WebKitUserContentManager* ucm = webkit_user_content_manager_new();
    g_signal_connect(ucm, "script-message-with-reply-received::anchor", G_CALLBACK(on_message), NULL);
    webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "anchor", NULL);
    view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(ucm));
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

    GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(win), 1280, 800);
    gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(view));
    g_signal_connect(win, "destroy", G_CALLBACK(gtk_main_quit), NULL);

    char* html = g_strdup_printf(
        "<!doctype html><html><head><meta charset=utf-8><style>html,body{margin:0;height:100%%;"
        "background:#1d2230;color:#eee;font:14px sans-serif}</style></head><body>"
        "<script>const __N = %ld;%s%s</script></body></html>",
        count, COMMON, script);
    webkit_web_view_load_html(view, html, "about:blank");
    g_free(html);
    gtk_widget_show_all(win);
    gtk_main();
    if (folder) {
        char path[4096];
        snprintf(path, sizeof path, "%s/anchor-save.json", folder);
        unlink(path);
        rmdir(folder);
        g_free(folder);
    }
    return 0;
}
