// The root window's picture and the pointer through Xlib.
#include "tests/platform_sdl/x_screen.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Each function here opens a display connection of its own and closes it before returning, so
// calls share no state and can come in any order. One fetches the root window's image and counts
// the pixels that match a colour; the other asks for the pointer relative to the same root window.
double ScreenShare(u32 colour, i32 x, i32 y, u32 width, u32 height) {
    Display *display = XOpenDisplay(nullptr);
    if (!display) return -1;
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    double share = -1;
    XImage *image = nullptr;
    if (XGetWindowAttributes(display, root, &attributes)) {
        // Width 0 discards the given x, y and height as well.
        if (!width) {
            x = y = 0;
            width = (u32)attributes.width;
            height = (u32)attributes.height;
        }
        // A rectangle outside the screen is an X error, which ends the program.
        if (x >= 0 && y >= 0 && x + (i64)width <= attributes.width &&
            y + (i64)height <= attributes.height)
            image = XGetImage(display, root, x, y, width, height, AllPlanes, ZPixmap);
    }
    // A virtual server of 24 colour bits keeps 8 bits per component.
    if (image && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
        image->blue_mask == 0xFF) {
        // XGetPixel can return bits above the 24 of colour, so they are masked off: 0xFF102030
        // counts as 0x102030.
        u64 same = 0;
        for (u32 row = 0; row < height; ++row)
            for (u32 column = 0; column < width; ++column)
                same += (XGetPixel(image, (int)column, (int)row) & 0xFFFFFF) == colour;
        share = (double)same / ((double)width * height);
    }
    if (image) XDestroyImage(image);
    XCloseDisplay(display);
    return share;
}

bool PointerPosition(i32 *x, i32 *y) {
    Display *display = XOpenDisplay(nullptr);
    if (!display) return false;
    Window root, child;
    int rootX, rootY, windowX, windowY;
    unsigned mask;
    // A False result means the pointer is on another screen; x and y are still written then, but
    // stay untouched when no display opens.
    bool ok = XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY,
                            &windowX, &windowY, &mask);
    XCloseDisplay(display);
    *x = rootX;
    *y = rootY;
    return ok;
}
