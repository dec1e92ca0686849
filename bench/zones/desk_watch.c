/*
 * What the X server sees of the desktop while icons are arranged, for
 * bench/zones/managers.mjs:
 *  - every window of type _NET_WM_WINDOW_TYPE_DESKTOP (found again as they
 *    come and go: a manager's restart maps a new one) gets an XDamage object
 *    that reports each damaged rectangle; one line per rectangle:
 *      D <ms> <window> <x> <y> <w> <h> <window width> <window height>
 *    and a line when such a window is first seen: N <ms> <window> <w> <h>
 *    (and again when a window of the same id comes back after it was gone)
 *  - the root window's pixels (what the compositor shows) in each rectangle
 *    given as X,Y,W,H arguments, read every 10 ms; one line whenever a
 *    rectangle's picture changes: C <ms> <index> <hash>
 * <ms> is CLOCK_MONOTONIC in milliseconds (node's process.hrtime). Runs until
 * its standard input closes or it gets SIGTERM; "R" on stdout once it watches.
 *   cc -O2 -o desk_watch desk_watch.c -lX11 -lXdamage -lXfixes
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define MAX_WATCHED 64
#define MAX_CROPS 256

static volatile sig_atomic_t stop;
static void on_term(int sig) { (void)sig; stop = 1; }

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* Windows vanish between a query and the next call: their errors are expected. */
static int ignore_errors(Display* d, XErrorEvent* e) { (void)d; (void)e; return 0; }

static Atom type_atom, desktop_atom;
static struct { Window w; Damage damage; int seen, primed; } watched[MAX_WATCHED];
static int n_watched;
static int watching; /* set once the windows there at the start are watched */

static int is_desktop(Display* d, Window w) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = NULL;
    int yes = 0;
    if (XGetWindowProperty(d, w, type_atom, 0, 16, False, XA_ATOM, &type, &format, &n, &after, &data) == Success && data) {
        for (unsigned long i = 0; i < n; i++)
            if (((Atom*)data)[i] == desktop_atom) yes = 1;
        XFree(data);
    }
    return yes;
}

static void watch(Display* d, Window w) {
    for (int i = 0; i < n_watched; i++)
        if (watched[i].w == w) {
            watched[i].seen = 1;
            return;
        }
    if (n_watched == MAX_WATCHED) return;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return;
    watched[n_watched].w = w;
    watched[n_watched].seen = 1;
    watched[n_watched].primed = !watching;
    watched[n_watched].damage = XDamageCreate(d, w, XDamageReportRawRectangles);
    n_watched++;
    printf("N %.1f 0x%lx %d %d\n", now_ms(), w, a.width, a.height);
}

/*
 * Forgets the windows the last walk did not find: a restarted manager's new
 * window may well get the id of its predecessor's (the server reuses a gone
 * client's ids), and must be watched and announced as a new one.
 */
static void forget_gone(Display* d) {
    int kept = 0;
    for (int i = 0; i < n_watched; i++) {
        if (watched[i].seen) {
            watched[i].seen = 0;
            watched[kept++] = watched[i];
        } else {
            XDamageDestroy(d, watched[i].damage);
        }
    }
    n_watched = kept;
}

/* The desktop windows anywhere in the tree (a window manager may frame them). */
static void find_desktops(Display* d, Window w, int depth) {
    Window root, parent, *children = NULL;
    unsigned int n = 0;
    if (depth > 0 && is_desktop(d, w)) watch(d, w);
    if (depth > 3 || !XQueryTree(d, w, &root, &parent, &children, &n)) return;
    for (unsigned int i = 0; i < n; i++) find_desktops(d, children[i], depth + 1);
    if (children) XFree(children);
}

static uint64_t hash_rect(Display* d, Window root, int x, int y, int w, int h) {
    XImage* img = XGetImage(d, root, x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
    if (!img) return 0;
    uint64_t hash = 1469598103934665603ull;
    for (int row = 0; row < h; row++) {
        const unsigned char* p = (const unsigned char*)img->data + (size_t)row * img->bytes_per_line;
        for (int i = 0; i < w * img->bits_per_pixel / 8; i++) hash = (hash ^ p[i]) * 1099511628211ull;
    }
    XDestroyImage(img);
    return hash;
}

int main(int argc, char** argv) {
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "desk_watch: no display\n");
        return 1;
    }
    int event_base, error_base;
    if (!XDamageQueryExtension(d, &event_base, &error_base)) {
        fprintf(stderr, "desk_watch: no DAMAGE extension\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors);
    signal(SIGTERM, on_term);
    signal(SIGPIPE, SIG_IGN);
    type_atom = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    desktop_atom = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    Window root = DefaultRootWindow(d);

    int n_crops = 0;
    int crop[MAX_CROPS][4];
    uint64_t last[MAX_CROPS];
    for (int i = 1; i < argc && n_crops < MAX_CROPS; i++)
        if (sscanf(argv[i], "%d,%d,%d,%d", &crop[n_crops][0], &crop[n_crops][1], &crop[n_crops][2], &crop[n_crops][3]) == 4)
            n_crops++;

    find_desktops(d, root, 0);
    forget_gone(d);
    for (int i = 0; i < n_crops; i++) {
        last[i] = hash_rect(d, root, crop[i][0], crop[i][1], crop[i][2], crop[i][3]);
        printf("C %.1f %d %016llx\n", now_ms(), i, (unsigned long long)last[i]);
    }
    watching = 1;
    printf("R\n");
    fflush(stdout);

    double next_walk = now_ms() + 50;
    while (!stop) {
        struct pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {0, POLLIN, 0}};
        poll(fds, 2, 10);
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char buf[64];
            if (read(0, buf, sizeof buf) <= 0) break;
        }
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type != event_base + XDamageNotify) continue;
            const XDamageNotifyEvent* n = (const XDamageNotifyEvent*)&e;
            // A new damage object first reports its whole window, drawn or not:
            // left out for the windows there at the start, whose pictures
            // were drawn before; a window mapped since was drawn since.
            int initial = 0;
            for (int i = 0; i < n_watched; i++)
                if (watched[i].damage == n->damage && !watched[i].primed) {
                    watched[i].primed = 1;
                    initial = n->area.x == 0 && n->area.y == 0 && n->area.width == n->geometry.width &&
                              n->area.height == n->geometry.height;
                }
            if (initial) continue;
            printf("D %.1f 0x%lx %d %d %d %d %d %d\n", now_ms(), n->drawable, n->area.x, n->area.y, n->area.width,
                   n->area.height, n->geometry.width, n->geometry.height);
        }
        const double t = now_ms();
        for (int i = 0; i < n_crops; i++) {
            const uint64_t h = hash_rect(d, root, crop[i][0], crop[i][1], crop[i][2], crop[i][3]);
            if (h != last[i]) {
                last[i] = h;
                printf("C %.1f %d %016llx\n", t, i, (unsigned long long)h);
            }
        }
        if (t >= next_walk) {
            find_desktops(d, root, 0);
            forget_gone(d);
            next_walk = t + 50;
        }
        fflush(stdout);
    }
    XCloseDisplay(d);
    return 0;
}
