// Reads a window's pixels back from the X server and prints how many are coloured (clearly not grey) and how
// many distinct colours it shows: "coloured=N distinct=M". Used by window-xvfb.sh.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: xwindowshot WINDOW-ID\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    Window window = Window(std::strtoul(argv[1], nullptr, 0));
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return 1;
    // What the screen shows there: the root window's pixels over the window, clipped to the screen.
    ::Window root = DefaultRootWindow(display), child;
    int x0 = 0, y0 = 0;
    XTranslateCoordinates(display, window, root, 0, 0, &x0, &y0, &child);
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    const int left = std::max(0, x0), top = std::max(0, y0);
    attributes.width = std::min(x0 + attributes.width, screenWidth) - left;
    attributes.height = std::min(y0 + attributes.height, screenHeight) - top;
    if (attributes.width <= 0 || attributes.height <= 0)
        return 1;
    XImage* image = XGetImage(display, root, left, top, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (!image)
        return 1;
    long coloured = 0;
    std::set<unsigned long> distinct;
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            int red = int((pixel >> 16) & 0xff), green = int((pixel >> 8) & 0xff), blue = int(pixel & 0xff);
            int high = std::max(red, std::max(green, blue)), low = std::min(red, std::min(green, blue));
            if (high - low > 40)
                ++coloured;
            if (distinct.size() < 100000)
                distinct.insert(pixel & 0xffffff);
        }
    std::printf("coloured=%ld distinct=%zu size=%dx%d\n", coloured, distinct.size(), attributes.width,
                attributes.height);
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}
