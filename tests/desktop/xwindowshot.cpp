// Reads a window's pixels back from the X server and prints how many are coloured (clearly not grey) and how
// many distinct colours it shows: "coloured=N distinct=M". With "--find RRGGBB [TOLERANCE [X Y WIDTH HEIGHT]]" it
// prints instead the middle of the pixels of that colour (each channel within the tolerance, 0 unless given; only
// inside the rectangle when one is given), in the window's coordinates: "X Y" (status 1 when there are
// none). "--bounds" in place of "--find" prints their bounding box instead: "LEFT TOP RIGHT BOTTOM". With "--close"
// it asks the window manager to close the window instead; with "--save FILE" it writes what the screen shows of the
// window to FILE as a binary PPM picture. Used by window-xvfb.sh and the session scripts.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

int main(int argc, char** argv) {
    const bool bounds = (argc == 4 || argc == 5 || argc == 9) && std::string(argv[2]) == "--bounds";
    const bool find = bounds || ((argc == 4 || argc == 5 || argc == 9) && std::string(argv[2]) == "--find");
    const bool close = argc == 3 && std::string(argv[2]) == "--close";
    const bool save = argc == 4 && std::string(argv[2]) == "--save";
    if (argc != 2 && !find && !close && !save) {
        std::fprintf(stderr,
                     "usage: xwindowshot WINDOW-ID [--find|--bounds RRGGBB [TOLERANCE [X Y WIDTH HEIGHT]] | --close | "
                     "--save FILE]\n");
        return 2;
    }
    const unsigned long wanted = find ? std::strtoul(argv[3], nullptr, 16) : 0;
    // How far each channel may lie from the wanted colour (scaled and blended pictures).
    const int tolerance = argc >= 5 ? std::atoi(argv[4]) : 0;
    // Only pixels inside this rectangle of the window count (the whole window unless given).
    const int areaX = argc == 9 ? std::atoi(argv[5]) : -1000000, areaY = argc == 9 ? std::atoi(argv[6]) : -1000000;
    const int areaWidth = argc == 9 ? std::atoi(argv[7]) : 2000000, areaHeight = argc == 9 ? std::atoi(argv[8]) : 2000000;
    auto matches = [&](unsigned long pixel) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((pixel >> shift) & 0xff) - int((wanted >> shift) & 0xff)) > tolerance)
                return false;
        return true;
    };
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    Window window = Window(std::strtoul(argv[1], nullptr, 0));
    if (close) {
        // The window manager's polite close, as its title bar's close button asks: the program may refuse.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = 2;
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        XFlush(display);
        XCloseDisplay(display);
        return 0;
    }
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
    if (save) {
        FILE* file = std::fopen(argv[3], "wb");
        if (file) {
            std::fprintf(file, "P6\n%d %d\n255\n", attributes.width, attributes.height);
            for (int y = 0; y < attributes.height; ++y)
                for (int x = 0; x < attributes.width; ++x) {
                    const unsigned long pixel = XGetPixel(image, x, y);
                    const unsigned char rgb[3] = {uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)};
                    std::fwrite(rgb, 1, 3, file);
                }
        }
        XDestroyImage(image);
        XCloseDisplay(display);
        return file && std::fclose(file) == 0 ? 0 : 1;
    }
    if (find) {
        int minX = attributes.width, minY = attributes.height, maxX = -1, maxY = -1;
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
                if (x + left - x0 >= areaX && x + left - x0 < areaX + areaWidth && y + top - y0 >= areaY &&
                    y + top - y0 < areaY + areaHeight && matches(XGetPixel(image, x, y))) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        XDestroyImage(image);
        XCloseDisplay(display);
        if (maxX < 0)
            return 1;
        if (bounds)
            std::printf("%d %d %d %d\n", left - x0 + minX, top - y0 + minY, left - x0 + maxX, top - y0 + maxY);
        else
            std::printf("%d %d\n", left - x0 + (minX + maxX) / 2, top - y0 + (minY + maxY) / 2);
        return 0;
    }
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
