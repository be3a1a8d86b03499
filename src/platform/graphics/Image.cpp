/*
 * Decodes picture bytes into premultiplied bitmaps and draws the images that hold them. Bytes are
 * tried as an icon, then as TIFF through libtiff, otherwise through gdk-pixbuf; a decoder that
 * fails gives no bitmap, and data yielding none becomes an error. An image holds its bitmaps over
 * one size in points. Drawing picks the smallest bitmap with enough pixels for the device and
 * converts the source rectangle from the image's points to that bitmap's.
 */
#include "platform/graphics/Image.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/TIFFFile.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace platform {

namespace {

uint16_t readU16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// Little-endian whatever the host. Each byte is widened before its shift, since a high byte of 128
// or more shifted by 24 would not fit a signed int.
uint32_t readU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The most pixels a decoded picture may have (512 MiB of bitmap); its sides are bounded by
// `BitmapImageRep::MaximumSide`. A header claiming more is refused before its pixels are decoded.
constexpr int64_t MaximumDecodedPixels = int64_t(1) << 27;

// Whether a picture of that size may be decoded: sides a bitmap can have, and pixels within the decoding bound.
bool isDecodableSize(int64_t width, int64_t height) {
    // The sides are tested before the product, so the multiplication sees only bounded values. By
    // pixel count alone, 16384 by 8192 is exactly 2^27 and still passes.
    return width >= 1 && height >= 1 && width <= BitmapImageRep::MaximumSide &&
           height <= BitmapImageRep::MaximumSide && width * height <= MaximumDecodedPixels;
}

std::string tooLargeMessage(int64_t width, int64_t height) {
    return "The picture claims " + std::to_string(width) + " by " + std::to_string(height) +
           " pixels, more than a picture may have.";
}

std::shared_ptr<BitmapImageRep> bitmapFromPixbuf(GdkPixbuf* pixbuf) {
    int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
    int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
    bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    // The loop below reads one byte per sample and three colours per pixel, so other layouts are
    // turned away here.
    if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels < 3 || !isDecodableSize(w, h))
        return nullptr;
    const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
    auto rep = BitmapImageRep::make(w, h);
    uint8_t* dst = rep->bitmapData();
    if (!dst)
        return nullptr; // beyond what a bitmap can hold
    int dstStride = rep->bytesPerRow();
    for (int y = 0; y < h; ++y) {
        // Rows are found by stride because they may end in padding; the size_t arithmetic keeps
        // large offsets from overflowing an int.
        const guchar* s = src + size_t(y) * size_t(stride);
        for (int x = 0; x < w; ++x, s += channels) {
            uint32_t a = alpha ? s[3] : 255;
            // Premultiplies with rounding to the nearest level: 200 at alpha 128 gives (25600 +
            // 127) / 255 = 100, and at alpha 255 each value stays as it was.
            auto pre = [a](uint32_t v) { return (v * a + 127) / 255; };
            uint32_t v = a << 24 | pre(s[0]) << 16 | pre(s[1]) << 8 | pre(s[2]);
            std::memcpy(dst + size_t(y) * size_t(dstStride) + size_t(x) * 4, &v, 4);
        }
    }
    // Cairo has to be told of pixels written without it, or it may go on using what it knew of the
    // surface before.
    cairo_surface_mark_dirty(rep->surface());
    return rep;
}

// The size the loader announces before it allocates anything; a size beyond the bound is answered with 0 by 0,
// which makes every loader stop with an error instead of decoding.
struct PixbufSizeCheck {
    int width = 0;
    int height = 0;
    bool refused = false;
};

void pixbufSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer user) {
    auto* check = static_cast<PixbufSizeCheck*>(user);
    check->width = width;
    check->height = height;
    if (!isDecodableSize(width, height)) {
        // Remembered so that decodeWithPixbuf can report the claimed size rather than the loader's
        // own error.
        check->refused = true;
        gdk_pixbuf_loader_set_size(loader, 0, 0);
    }
}

// gdk-pixbuf's BMP loader sizes its buffer from the header-size and pixel-offset fields before it reads the
// dimensions; a file whose fields point past its end is damaged, and is refused before the loader allocates for it.
bool isBMPPointingPastItsEnd(const uint8_t* bytes, size_t length) {
    if (length < 2 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    // The length test comes first: it keeps both four-byte reads inside the data and the
    // subtraction from wrapping. The header size counts from byte 14, after the file header, so a
    // file of 100 bytes may claim at most 86 for it, and at most 100 for the pixel offset.
    return length < 18 || readU32(bytes + 14) > length - 14 || readU32(bytes + 10) > length;
}

// `message` may be null, as it is for the entries of an icon; otherwise it is changed only on a
// failure that has something to tell.
std::shared_ptr<BitmapImageRep> decodeWithPixbuf(const uint8_t* bytes, size_t length, std::string* message) {
    if (isBMPPointingPastItsEnd(bytes, length)) {
        if (message)
            *message = "The BMP file is damaged: its header points past the end of the file.";
        return nullptr;
    }
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    PixbufSizeCheck check;
    g_signal_connect(loader, "size-prepared", G_CALLBACK(pixbufSizePrepared), &check);
    GError* gerror = nullptr;
    bool ok = gdk_pixbuf_loader_write(loader, bytes, length, &gerror);
    // A loader must be closed before its last reference goes, even after a failed write, so the
    // close stands before `&& ok`. After a failed write it gets no error slot, because GLib errors
    // must not be set over one already there.
    ok = gdk_pixbuf_loader_close(loader, ok ? &gerror : nullptr) && ok;
    std::shared_ptr<BitmapImageRep> rep;
    if (ok && !check.refused) {
        // The pixbuf belongs to the loader, so its pixels are copied before the loader is released
        // below.
        if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader))
            rep = bitmapFromPixbuf(pixbuf);
    }
    if (message) {
        if (check.refused)
            *message = tooLargeMessage(check.width, check.height);
        else if (gerror)
            *message = gerror->message;
    }
    if (gerror)
        g_error_free(gerror);
    g_object_unref(loader);
    return rep;
}

bool isTIFF(const Data& data) {
    // Little- and big-endian marks of classic TIFF (`*`) and BigTIFF (`+`). They contain zero
    // bytes, hence memcmp over four bytes and not a string comparison.
    static const char* const signatures[] = {"II*\0", "MM\0*", "II+\0", "MM\0+"};
    return data.length() >= 4 && std::any_of(std::begin(signatures), std::end(signatures), [&](const char* signature) {
               return std::memcmp(data.bytes(), signature, 4) == 0;
           });
}

// The first picture of a TIFF through libtiff's RGBA reader, which gives premultiplied colours whether the file's
// alpha is associated or not (gdk-pixbuf's reader takes them for straight ones).
std::shared_ptr<BitmapImageRep> decodeTIFF(const Data& data, std::string& message) {
    auto file = TIFFFile::forReading(data);
    TIFF* tif = file->handle();
    uint32_t width = 0, height = 0;
    char refusal[1024] = "";
    if (!tif || !TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) ||
        !TIFFRGBAImageOK(tif, refusal)) {
        // The most specific reason wins: libtiff's reported error, then its grounds for refusing
        // the RGBA conversion, then a general sentence.
        message = !file->errorText().empty() ? file->errorText() : refusal[0] ? refusal : "The TIFF file is damaged.";
        return nullptr;
    }
    // Sizes a bitmap cannot hold are refused before anything is allocated for them.
    if (!isDecodableSize(width, height)) {
        message = tooLargeMessage(width, height);
        return nullptr;
    }
    auto rep = BitmapImageRep::make(int(width), int(height));
    uint8_t* pixels = rep->bitmapData();
    // libtiff writes its rows without gaps, so the bitmap's rows must be exactly four bytes a
    // pixel. The final 1 makes it stop at the first read error, so a damaged file fails instead of
    // giving a partial picture.
    if (!pixels || size_t(rep->bytesPerRow()) != size_t(width) * 4 ||
        !TIFFReadRGBAImageOriented(tif, width, height, reinterpret_cast<uint32_t*>(pixels), ORIENTATION_TOPLEFT, 1)) {
        message = !file->errorText().empty() ? file->errorText() : "The TIFF file is damaged.";
        return nullptr;
    }
    // libtiff's words are ABGR; a bitmap's are ARGB, with no colour above its alpha.
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        // Red and blue change places: 0x80402010 becomes 0x80102040. A colour of 0x90 under alpha
        // 0x80 is cut to 0x80, as premultiplied pixels require.
        uint32_t v;
        std::memcpy(&v, pixels + i * 4, 4);
        const uint32_t a = v >> 24;
        v = a << 24 | std::min(v & 0xff, a) << 16 | std::min(v >> 8 & 0xff, a) << 8 | std::min(v >> 16 & 0xff, a);
        std::memcpy(pixels + i * 4, &v, 4);
    }
    rep->didChangeBitmapData();
    return rep;
}

// An icon starts with a zero word, the type 1 and a count of entries that is not zero.
bool isICO(const Data& data) {
    return data.length() >= 6 && readU16(data.bytes()) == 0 && readU16(data.bytes() + 2) == 1 &&
           readU16(data.bytes() + 4) > 0;
}

// Each directory entry of an icon is decoded on its own: gdk-pixbuf gives one image per file.
std::vector<std::shared_ptr<BitmapImageRep>> decodeICO(const Data& data) {
    std::vector<std::shared_ptr<BitmapImageRep>> reps;
    const uint8_t* p = data.bytes();
    size_t count = readU16(p + 4);
    // The whole directory must be present before an entry is read: three entries need 6 + 48 = 54
    // bytes.
    if (data.length() < 6 + 16 * count)
        return reps;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* entry = p + 6 + 16 * i;
        uint32_t bytes = readU32(entry + 8), offset = readU32(entry + 12);
        // The offset is checked first so that the subtraction cannot wrap. An entry that points
        // outside the data is skipped, and the others are still decoded.
        if (offset >= data.length() || bytes > data.length() - offset || bytes < 8)
            continue;
        std::shared_ptr<BitmapImageRep> rep;
        if (std::memcmp(p + offset, "\x89PNG", 4) == 0) {
            // A PNG entry is a complete file in itself and needs no icon header.
            rep = decodeWithPixbuf(p + offset, bytes, nullptr);
        } else {
            // Other entries are wrapped as an icon of one picture: 6 bytes of header, 16 of
            // directory entry, then the picture at byte 22. The vector starts zeroed, so only the
            // low bytes of the count and the offset need setting.
            std::vector<uint8_t> single(22 + bytes);
            std::memcpy(single.data(), p, 4);
            single[4] = 1;
            // These 12 bytes run up to and including the picture's byte length; the entry's last
            // four, its old offset, are replaced below.
            std::memcpy(single.data() + 6, entry, 12);
            single[18] = 22;
            std::memcpy(single.data() + 22, p + offset, bytes);
            rep = decodeWithPixbuf(single.data(), single.size(), nullptr);
        }
        if (rep)
            reps.push_back(std::move(rep));
    }
    return reps;
}

} // namespace

std::optional<Image> Image::withData(const Data& data, Error* error) {
    std::vector<std::shared_ptr<BitmapImageRep>> reps;
    std::string message = "The data is not a picture of a known kind.";
    if (isICO(data))
        reps = decodeICO(data);
    // A TIFF that libtiff refuses is not tried again with gdk-pixbuf, whereas an icon without a
    // usable entry is, as a whole.
    if (isTIFF(data)) {
        if (auto rep = decodeTIFF(data, message))
            reps.push_back(std::move(rep));
    } else if (reps.empty() && !data.empty()) {
        if (auto rep = decodeWithPixbuf(data.bytes(), data.length(), &message))
            reps.push_back(std::move(rep));
    }
    if (reps.empty()) {
        setError(error, Error(GraphicsErrorDomain, 259, "The picture could not be read.", message));
        return std::nullopt;
    }
    Image image;
    for (auto& rep : reps)
        image.addRepresentation(rep);
    return image;
}

std::optional<Image> Image::withContentsOfFile(const std::string& path, Error* error) {
    Data data;
    if (!Data::readFile(path, data, false, error))
        return std::nullopt;
    return withData(data, error);
}

std::optional<Image> Image::named(const std::string& name) {
    static const char* const kTypes[] = {"png", "tiff", "tif", "jpg", "jpeg", "gif", "ico", "bmp"};
    Bundle& bundle = Bundle::main();
    auto dot = name.rfind('.');
    for (const char* folder : {"", "images"}) {
        std::string path;
        // A name such as "map.v2" is first looked up as "map" of type "v2", then whole with each
        // known type. A dot in first place starts no type.
        if (dot != std::string::npos && dot > 0)
            path = bundle.pathForResource(name.substr(0, dot), name.substr(dot + 1), folder);
        for (const char* type : kTypes) {
            if (!path.empty())
                break;
            path = bundle.pathForResource(name, type, folder);
        }
        // The first file found decides: if it cannot be read, the answer is empty and the search
        // does not go on.
        if (!path.empty())
            return withContentsOfFile(path);
    }
    return std::nullopt;
}

Image Image::withSize(Size size, bool flipped, const std::function<void(const Rect&)>& drawing, double scale) {
    Image image(size);
    // Pixel sides are rounded up so the drawing is not cut short: 10.5 points at scale 1 take 11
    // pixels. The bitmap keeps the exact size in points.
    auto rep = BitmapImageRep::make(int(std::ceil(size.width * scale)), int(std::ceil(size.height * scale)), size);
    {
        // The block ends the scope first and the context next, so drawing is over before the
        // bitmap joins the image.
        auto g = Graphics::withBitmap(rep, flipped);
        Graphics::CurrentScope scope(*g);
        drawing(Rect(0, 0, size.width, size.height));
    }
    image.m_reps.push_back(std::move(rep));
    return image;
}

void Image::addRepresentation(std::shared_ptr<BitmapImageRep> rep) {
    if (!rep)
        return;
    // Only the first bitmap can give an image its size, and only when it has none; later ones are
    // further resolutions of the same picture.
    if (m_reps.empty() && (m_size.width <= 0 || m_size.height <= 0))
        m_size = rep->size();
    m_reps.push_back(std::move(rep));
}

void Image::removeRepresentation(const std::shared_ptr<BitmapImageRep>& rep) {
    std::erase(m_reps, rep);
}

// The smallest bitmap covering both sides, else the largest, and null without any. With squares of
// 16, 32 and 64 pixels, a wish for 20 gives 32 and one for 100 gives 64.
std::shared_ptr<BitmapImageRep> Image::bestRepresentationForPixels(double pixelsWide, double pixelsHigh) const {
    std::shared_ptr<BitmapImageRep> best, largest;
    for (const auto& rep : m_reps) {
        if (!largest || rep->pixelsWide() * rep->pixelsHigh() > largest->pixelsWide() * largest->pixelsHigh())
            largest = rep;
        // The small tolerance keeps rounding in the wanted size from rejecting a bitmap that fits
        // exactly.
        if (rep->pixelsWide() + 1e-9 >= pixelsWide && rep->pixelsHigh() + 1e-9 >= pixelsHigh &&
            (!best || rep->pixelsWide() * rep->pixelsHigh() < best->pixelsWide() * best->pixelsHigh()))
            best = rep;
    }
    return best ? best : largest;
}

std::shared_ptr<BitmapImageRep> Image::bestRepresentationForScale(double scale) const {
    return bestRepresentationForPixels(m_size.width * scale, m_size.height * scale);
}

void Image::drawInRect(const Rect& rect, const Rect& fromRect, CompositingOperation operation, double fraction,
                       bool respectFlipped) const {
    Graphics* g = Graphics::current();
    if (!g || !isValid())
        return;
    Rect dst = rect.standardized();
    Size device = g->currentTransform().transformSize({dst.width(), dst.height()});
    Rect from = fromRect.isEmpty() ? Rect(0, 0, m_size.width, m_size.height) : fromRect.standardized();
    double fx = from.width() / m_size.width, fy = from.height() / m_size.height;
    // The wanted pixels are those of the whole picture, not of the part drawn: half the width of
    // an image spread over 200 device pixels asks for a bitmap 400 wide. The absolute values allow
    // for transforms that mirror.
    auto rep = bestRepresentationForPixels(std::abs(device.width) / fx, std::abs(device.height) / fy);
    // The source rect is in image points; the bitmap may have another point size.
    double sx = rep->size().width / m_size.width, sy = rep->size().height / m_size.height;
    // For an image 100 points wide and a bitmap of 50, `sx` is 0.5 and a source x of 20 becomes
    // 10.
    Rect repFrom(from.minX() * sx, from.minY() * sy, from.width() * sx, from.height() * sy);
    g->drawBitmap(*rep, dst, repFrom, operation, fraction, respectFlipped);
}

void Image::drawAtPoint(Point point, const Rect& fromRect, CompositingOperation operation, double fraction) const {
    // The part is drawn at its own size in points. An empty `fromRect` is passed on as it is,
    // since drawInRect also takes it for the whole image.
    Size s = fromRect.isEmpty() ? m_size : fromRect.standardized().size;
    drawInRect(Rect(point, s), fromRect, operation, fraction);
}

} // namespace platform
