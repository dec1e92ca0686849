// A window's own pixels, alpha included, for the end-to-end tests:
//   window_pixels WINDOW-ID
// writes "WIDTH HEIGHT DEPTH\n" then each pixel's value as 4 bytes, least
// significant first (0xAARRGGBB for a 32-bit window), row after row. It reads
// the window itself (XGetImage), where xwd reads a window that a window of
// another visual overlaps (a frame, a panel) from the screen, without alpha.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: window_pixels WINDOW-ID\n");
        return 2;
    }
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "window_pixels: no display\n");
        return 1;
    }
    Window w = strtoul(argv[1], NULL, 0);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return 1;
    XImage* im = XGetImage(d, w, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
    if (!im) {
        fprintf(stderr, "window_pixels: the window cannot be read (not viewable?)\n");
        return 1;
    }
    printf("%d %d %d\n", a.width, a.height, a.depth);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            unsigned long p = XGetPixel(im, x, y);
            unsigned char b[4] = {p & 0xff, (p >> 8) & 0xff, (p >> 16) & 0xff, (p >> 24) & 0xff};
            fwrite(b, 1, 4, stdout);
        }
    XDestroyImage(im);
    XCloseDisplay(d);
    return 0;
}
