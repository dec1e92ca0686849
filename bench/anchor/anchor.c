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
 *   anchor gauges N     N gauges of a system compartment (7 px tracks, the
 *                       fill's .5 s width transition), every fill changed
 *                       every 2 s; stays open
 *   anchor fade S       the pictures named by ANCHOR_PICTURES (paths joined
 *                       by ':') cross-fading over 1.1 s, one every S seconds,
 *                       in a box of ANCHOR_BOX (WxH, default 400x300) px, as
 *                       a slideshow compartment does; stays open
 *   anchor animations S what a full board animates at rest, together: a
 *                       clock's seconds (its text changed every second), the
 *                       gauges of "gauges" (ANCHOR_GAUGES of them, default 3)
 *                       and the cross-fade of "fade" every S seconds; stays open
 *
 * Environment: ANCHOR_SIZE=WxH, the window's size (1280x800); ANCHOR_TRANSPARENT=1,
 * a transparent window and page as the program's desktop boards (RGBA
 * visual, cleared to alpha 0 at every draw, no page background).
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

/* The system compartment's gauges: a track of 7 px with a 1 px border and a
 * 3 px radius, its fill as wide as the figure with a .5 s width transition,
 * each fill set anew every 2 s (the compartment's poll). */
static const char* SCRIPT_GAUGES =
    "const st = document.createElement('style');"
    "st.textContent = '.g{width:300px;margin:8px 12px}.t{height:7px;border-radius:3px;background:#2a3042;"
    "border:1px solid #3a4258;overflow:hidden}.t>div{height:100%;background:#4c6ef5;transition:width .5s ease}';"
    "document.head.appendChild(st);"
    "const fills = []; for (let i = 0; i < __N; i++) { const g = document.createElement('div'); g.className = 'g';"
    " g.innerHTML = '<div class=t><div></div></div>'; document.body.appendChild(g); fills.push(g.firstChild.firstChild); }"
    "const set = () => { for (const f of fills) f.style.width = (5 + Math.random() * 90).toFixed(1) + '%'; };"
    "set(); setInterval(set, 2000);"
    "requestAnimationFrame(() => requestAnimationFrame(() => post('painted')));";

/* The slideshow's cross-fade: the previous picture fades out and the next
 * one in over 1.1 s (ease, both), every __N seconds; __PICS are the files. */
static const char* SCRIPT_FADE =
    "const st = document.createElement('style');"
    "st.textContent = '#f{position:absolute;left:12px;top:12px;width:' + __BOX[0] + 'px;height:' + __BOX[1] + 'px;"
    "overflow:hidden;border-radius:14px}.i{position:absolute;inset:0;width:100%;height:100%;object-fit:cover}"
    ".i.in{animation:slin 1.1s ease both}.i.out{animation:slout 1.1s ease both}"
    "@keyframes slin{from{opacity:0}to{opacity:1}}@keyframes slout{from{opacity:1}to{opacity:0}}';"
    "document.head.appendChild(st);"
    "const f = document.createElement('div'); f.id = 'f'; document.body.appendChild(f);"
    "let cur = 0;"
    "const img = (i, cls) => { const e = document.createElement('img'); e.className = 'i ' + cls;"
    " e.src = 'file://' + encodeURI(__PICS[i]); return e; };"
    "f.appendChild(img(0, 'in'));"
    "if (__PICS.length > 1) setInterval(() => { const prev = cur; cur = (cur + 1) % __PICS.length;"
    " f.replaceChildren(img(prev, 'out'), img(cur, 'in')); }, __N * 1000);"
    "requestAnimationFrame(() => requestAnimationFrame(() => post('painted')));";

/* A clock that shows its seconds: its text set anew at each second. */
static const char* SCRIPT_SECONDS =
    "const c = document.createElement('div'); c.style.cssText = 'position:absolute;right:24px;top:12px;font:600 42px sans-serif';"
    "document.body.appendChild(c);"
    "const tick = () => { c.textContent = new Date().toLocaleTimeString('fr-FR');"
    " setTimeout(tick, 1000 - (Date.now() % 1000)); }; tick();";

static const char* SCRIPT_IDLE =
    "requestAnimationFrame(() => requestAnimationFrame(() => post('painted')));";

/* A transparent window's background: cleared to alpha 0 before the view draws. */
static gboolean clear_draw(GtkWidget* w, cairo_t* cr, gpointer d) {
    (void)w;
    (void)d;
    cairo_save(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
    return FALSE;
}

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
    else if (strcmp(mode, "gauges") == 0) script = SCRIPT_GAUGES;
    else if (strcmp(mode, "fade") == 0) script = SCRIPT_FADE;
    else if (strcmp(mode, "animations") == 0) {
        /* Each part in a block of its own, the gauges counting ANCHOR_GAUGES. */
        const char* gauges = g_getenv("ANCHOR_GAUGES");
        script = g_strdup_printf("{%s}{const __N = %ld;%s}{%s}", SCRIPT_SECONDS, gauges ? strtol(gauges, NULL, 10) : 3L,
                                 SCRIPT_GAUGES, SCRIPT_FADE);
    } else {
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

    int width = 1280, height = 800;
    const char* size = g_getenv("ANCHOR_SIZE");
    if (size) sscanf(size, "%dx%d", &width, &height);
    const gboolean transparent = g_strcmp0(g_getenv("ANCHOR_TRANSPARENT"), "1") == 0;
    GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(win), width, height);
    if (transparent) {
        GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(win));
        if (rgba) gtk_widget_set_visual(win, rgba);
        gtk_widget_set_app_paintable(win, TRUE);
        g_signal_connect(win, "draw", G_CALLBACK(clear_draw), NULL);
        GdkRGBA clear = {0, 0, 0, 0};
        webkit_web_view_set_background_color(view, &clear);
    }
    gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(view));
    g_signal_connect(win, "destroy", G_CALLBACK(gtk_main_quit), NULL);

    /* The fade's pictures and box, as script constants. */
    GString* extra = g_string_new("");
    const gboolean pictures = strcmp(mode, "fade") == 0 || strcmp(mode, "animations") == 0;
    if (pictures) {
        int bw = 400, bh = 300;
        const char* box = g_getenv("ANCHOR_BOX");
        if (box) sscanf(box, "%dx%d", &bw, &bh);
        g_string_append_printf(extra, "const __BOX = [%d, %d]; const __PICS = ", bw, bh);
        gchar** pics = g_strsplit(g_getenv("ANCHOR_PICTURES") ? g_getenv("ANCHOR_PICTURES") : "", ":", -1);
        JSCContext* js = jsc_context_new();
        GPtrArray* list = g_ptr_array_new();
        for (gchar** p = pics; *p; p++)
            if (**p) g_ptr_array_add(list, jsc_value_new_string(js, *p));
        JSCValue* array = jsc_value_new_array_from_garray(js, list);
        char* json = jsc_value_to_json(array, 0);
        g_string_append_printf(extra, "%s;", json);
        g_free(json);
        g_object_unref(array);
        g_ptr_array_free(list, TRUE);
        g_object_unref(js);
        g_strfreev(pics);
    }
    char* html = g_strdup_printf(
        "<!doctype html><html><head><meta charset=utf-8><style>html,body{margin:0;height:100%%;"
        "background:%s;color:#eee;font:14px sans-serif}</style></head><body>"
        "<script>const __N = %ld;%s%s%s</script></body></html>",
        transparent ? "transparent" : "#1d2230", count, extra->str, COMMON, script);
    g_string_free(extra, TRUE);
    /* A file base, so that the fade's pictures load from their paths. */
    webkit_web_view_load_html(view, html, pictures ? "file:///" : "about:blank");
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
