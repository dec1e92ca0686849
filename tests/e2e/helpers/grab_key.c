/* Another program holding a global key combination, for end-to-end tests: it
 * grabs Ctrl+Shift+Space on the root window of $DISPLAY (with and without
 * Num Lock and Caps Lock, as a desktop's shortcut daemon does), prints
 * "grabbed" once the X server has accepted the grab, then holds it until it
 * is killed.
 *   grab_key */
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <stdio.h>

static int failed;

static int on_error(Display *d, XErrorEvent *e) {
    (void)d;
    if (e->error_code == BadAccess) failed = 1;
    return 0;
}

int main(void) {
    Display *d = XOpenDisplay(NULL);
    if (!d) return 2;
    XSetErrorHandler(on_error);
    Window root = DefaultRootWindow(d);
    KeyCode code = XKeysymToKeycode(d, XK_space);
    const unsigned extra[] = {0, Mod2Mask, LockMask, Mod2Mask | LockMask};
    for (int i = 0; i < 4; ++i)
        XGrabKey(d, code, ControlMask | ShiftMask | extra[i], root, True, GrabModeAsync, GrabModeAsync);
    XSync(d, False);
    if (failed) return 1;
    printf("grabbed\n");
    fflush(stdout);
    for (;;) {
        XEvent ev;
        XNextEvent(d, &ev);
    }
}
