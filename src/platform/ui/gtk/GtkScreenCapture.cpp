/*
 * Reads pixels of the desktop and the pointer's position. A capture first asks the desktop portal
 * for a picture of the whole screen and cuts the wanted rectangle out of it; if that yields
 * nothing usable, it reads the X11 root window instead. Callers give rectangles with y growing
 * upwards from the bottom, while both sources count rows from the top, so pixelRect converts
 * between them.
 */
#include "platform/ui/gtk/GtkScreenCapture.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "platform/ui/gtk/GtkBackend.h"

#include <gdk/x11/gdkx.h>
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

namespace platform {

namespace {

::Display* x11Display() {
    // Null when GDK runs on something other than X11, such as Wayland. The display belongs to GDK
    // and must not be closed.
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return nullptr;
    return gdk_x11_display_get_xdisplay(display);
}

// The rectangle in the root window's top-left pixels.
struct PixelRect {
    int x, y, width, height;
};

// Rounds the origin down and the size up, then flips y. With a root height of 1080, an origin of
// (10.5, 100.2) and a size of 50.5 by 20.1 give x 10, width 51, height 21 and y = 1080 - 100 - 21
// = 959.
PixelRect pixelRect(const Rect& rect, int rootHeight) {
    int x = int(std::floor(rect.origin.x)), width = int(std::ceil(rect.width()));
    int height = int(std::ceil(rect.height()));
    int y = rootHeight - int(std::floor(rect.origin.y)) - height;
    return {x, y, width, height};
}

// Filled in by portalResponse while portalScreenshot waits. It lives on that function's stack, so
// the subscription must end before the function returns.
struct PortalReply {
    bool done = false;
    guint32 response = 2;
    std::string uri;
};

void portalResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                    gpointer data) {
    auto* reply = static_cast<PortalReply*>(data);
    GVariant* results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &reply->response, &results);
    const gchar* uri = nullptr;
    // The text is borrowed from the results, so it is copied before they are released.
    if (results && g_variant_lookup(results, "uri", "&s", &uri) && uri)
        reply->uri = uri;
    if (results)
        g_variant_unref(results);
    reply->done = true;
}

// The whole desktop through the portal (a PNG file it names), or none when the session has no portal, the
// user refused, or nothing came within 30 seconds.
std::optional<Image> portalScreenshot() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        if (error)
            g_error_free(error);
        return std::nullopt;
    }
    auto unref = [&] { g_object_unref(bus); };
    GVariant* owner = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", "org.freedesktop.portal.Desktop"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000,
        nullptr, nullptr);
    // Stays FALSE if the query fails, which then counts as having no portal.
    gboolean present = FALSE;
    if (owner) {
        g_variant_get(owner, "(b)", &present);
        g_variant_unref(owner);
    }
    if (!present) {
        unref();
        return std::nullopt;
    }
    static std::atomic<int> counter{0};
    std::string token = "plexmora" + std::to_string(++counter);
    std::string sender = g_dbus_connection_get_unique_name(bus) + 1;
    for (char& c : sender)
        if (c == '.')
            c = '_';
    // The request's path is worked out from the connection's name and the token, so the answer can
    // be subscribed to before the call is made and cannot be missed.
    std::string handle = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
    PortalReply reply;
    guint subscription = g_dbus_connection_signal_subscribe(
        bus, "org.freedesktop.portal.Desktop", "org.freedesktop.portal.Request", "Response", handle.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, portalResponse, &reply, nullptr);
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "interactive", g_variant_new_boolean(FALSE));
    g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(FALSE));
    // This reply only says that the request was accepted; the picture's location comes later with
    // the Response signal. If the call fails, the wait is skipped and the function returns none.
    GVariant* result = g_dbus_connection_call_sync(
        bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Screenshot",
        "Screenshot", g_variant_new("(sa{sv})", "", &options), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, 5000,
        nullptr, nullptr);
    if (result) {
        g_variant_unref(result);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The signal is delivered by the main context, so the loop has to run it while waiting.
        // Other pending sources run here too, so program code may be entered during a capture.
        // With nothing to do it sleeps 10 ms.
        while (!reply.done && std::chrono::steady_clock::now() < deadline)
            if (!g_main_context_iteration(nullptr, FALSE))
                g_usleep(10000);
    }
    g_dbus_connection_signal_unsubscribe(bus, subscription);
    unref();
    if (!reply.done || reply.response != 0 || reply.uri.empty())
        return std::nullopt;
    // Null when the address does not name a local file.
    gchar* path = g_filename_from_uri(reply.uri.c_str(), nullptr, nullptr);
    if (!path)
        return std::nullopt;
    auto image = Image::withContentsOfFile(path);
    g_free(path);
    return image;
}

} // namespace

// Takes top-left pixel coordinates and returns a bitmap of exactly the size asked for. A rectangle
// wholly off the screen gives a black bitmap, while null means a bad size, no X display or a
// failed read.
std::shared_ptr<BitmapImageRep> grabRootWindowRect(int x, int y, int width, int height) {
    ::Display* xdisplay = x11Display();
    if (!xdisplay || width <= 0 || height <= 0)
        return nullptr;
    // Only the part on the screen can be read (the server refuses a rectangle reaching past the root window):
    // the rest stays black, as nothing shows there.
    const int screen = DefaultScreen(xdisplay);
    // Clips to the screen: x = -10 with width 100 gives left 0 and right 90, and screen column 0
    // lands in bitmap column 10.
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + width, DisplayWidth(xdisplay, screen));
    const int bottom = std::min(y + height, DisplayHeight(xdisplay, screen));
    auto bitmap = BitmapImageRep::make(width, height, {double(width), double(height)});
    for (int row = 0; row < height; ++row) {
        auto* pixels = reinterpret_cast<uint32_t*>(bitmap->bitmapData() + row * bitmap->bytesPerRow());
        std::fill(pixels, pixels + width, 0xFF000000u);
    }
    if (right > left && bottom > top) {
        XImage* image = XGetImage(xdisplay, DefaultRootWindow(xdisplay), left, top, unsigned(right - left),
                                  unsigned(bottom - top), AllPlanes, ZPixmap);
        if (!image)
            return nullptr;
        for (int row = top; row < bottom; ++row) {
            auto* pixels = reinterpret_cast<uint32_t*>(bitmap->bitmapData() + (row - y) * bitmap->bytesPerRow());
            // The image starts at (left, top) and the bitmap at (x, y), hence the two different
            // offsets. The alpha byte is forced to opaque, as only the low 24 bits are taken from
            // the pixel.
            for (int column = left; column < right; ++column)
                pixels[column - x] = 0xFF000000u | uint32_t(XGetPixel(image, column - left, row - top) & 0xFFFFFF);
        }
        XDestroyImage(image);
    }
    bitmap->didChangeBitmapData();
    return bitmap;
}

// May block for as long as the portal takes to answer, and runs the main loop meanwhile.
// Rectangles under one unit in either direction give null.
std::shared_ptr<BitmapImageRep> GtkBackend::captureScreenRect(const Rect& rect) {
    if (rect.width() < 1 || rect.height() < 1)
        return nullptr;
    if (auto desktop = portalScreenshot(); desktop && !desktop->representations().empty()) {
        const auto& whole = desktop->representations().front();
        // Flipped against the picture's own height, not the X display's, since there may be no X
        // display.
        PixelRect area = pixelRect(rect, int(whole->pixelsHigh()));
        // The portal's picture is used only if it contains the whole rectangle; otherwise the X11
        // path below takes over, which can fill missing parts with black.
        if (area.x >= 0 && area.y >= 0 && area.x + area.width <= whole->pixelsWide() &&
            area.y + area.height <= whole->pixelsHigh()) {
            auto bitmap = BitmapImageRep::make(area.width, area.height, {double(area.width), double(area.height)});
            // Copied row by row because the two bitmaps may have different row lengths. Each pixel
            // takes 4 bytes.
            for (int row = 0; row < area.height; ++row)
                std::memcpy(bitmap->bitmapData() + row * bitmap->bytesPerRow(),
                            whole->bitmapData() + (area.y + row) * whole->bytesPerRow() + area.x * 4,
                            size_t(area.width) * 4);
            bitmap->didChangeBitmapData();
            return bitmap;
        }
    }
    ::Display* xdisplay = x11Display();
    if (!xdisplay)
        return nullptr;
    PixelRect area = pixelRect(rect, DisplayHeight(xdisplay, DefaultScreen(xdisplay)));
    return grabRootWindowRect(area.x, area.y, area.width, area.height);
}

std::optional<Point> GtkBackend::mouseLocation() {
    ::Display* xdisplay = x11Display();
    if (!xdisplay)
        return std::nullopt;
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    // Fails when the pointer is on another X screen, where the coordinates would mean nothing for
    // this root window.
    if (!XQueryPointer(xdisplay, DefaultRootWindow(xdisplay), &root, &child, &rootX, &rootY, &x, &y, &mask))
        return std::nullopt;
    // Flipped to count from the bottom, as capture rectangles do: on a screen 1080 high, rootY 80
    // becomes 1000.
    return Point{double(rootX), double(DisplayHeight(xdisplay, DefaultScreen(xdisplay)) - rootY)};
}

} // namespace platform
