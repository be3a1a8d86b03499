#include "CoreTestSupport.h"

#include "core/CLMutableArray.h"
#include "core/CLMutableData.h"
#include "core/HSImageUtility.h"

#include <string>

namespace {

class ImageUtilityTest : public CoreTest {};

std::string le16(uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8)};
}
std::string le32(uint32_t v) {
    return le16(v) + le16(v >> 16);
}
std::string be16(uint32_t v) {
    return std::string{static_cast<char>(v >> 8), static_cast<char>(v)};
}
std::string be32(uint32_t v) {
    return be16(v >> 16) + be16(v);
}

std::string gif() {
    return "GIF89a" + le16(320) + le16(240) + std::string(10, '\0');
}

std::string jpeg() {
    std::string app0 = "\xFF\xE0" + be16(16) + std::string("JFIF\0", 5) + std::string(9, '\0');
    std::string sof = "\xFF\xC0" + be16(17) + "\x08" + be16(480) + be16(640) + "\x03" + std::string(9, '\x11');
    return "\xFF\xD8" + app0 + sof + "\xFF\xDA" + be16(2) + "\xFF\xD9";
}

std::string png() {
    return "\x89PNG\r\n\x1A\n" + be32(13) + "IHDR" + be32(1024) + be32(768) + "\x08\x06" + std::string(7, '\0');
}

std::string tiff(bool little) {
    auto u16 = little ? le16 : be16;
    auto u32 = little ? le32 : be32;
    std::string entries = u16(256) + u16(4) + u32(1) + u32(300) +          // width, LONG
                          u16(257) + u16(3) + u32(1) + u16(200) + u16(0) + // height, SHORT
                          u16(258) + u16(3) + u32(1) + u16(16) + u16(0);   // bits per sample
    return std::string(little ? "II\x2A\x00" : "MM\x00\x2A", 4) + u32(8) + u16(3) + entries + u32(0);
}

std::string bmp(int32_t height) {
    return "BM" + le32(0) + le32(0) + le32(54) + le32(40) + le32(70000) + le32(static_cast<uint32_t>(height)) +
           le16(1) + le16(24) + std::string(24, '\0');
}

// An uncompressed Flash header whose frame is 320 by 240 pixels (in twips, 15 bits a field).
std::string swf() {
    std::string bits = "01111";
    for (uint32_t value : {0u, 6400u, 0u, 4800u}) {
        for (int bit = 14; bit >= 0; --bit)
            bits += ((value >> bit) & 1) ? '1' : '0';
    }
    while (bits.size() % 8)
        bits += '0';
    std::string rect;
    for (size_t i = 0; i < bits.size(); i += 8)
        rect += static_cast<char>(std::stoi(bits.substr(i, 8), nullptr, 2));
    return std::string("FWS\x06", 4) + le32(100) + rect + std::string(40, '\0');
}

CLData* dataOf(const std::string& bytes) {
    return CLData::dataWithBytesLength(bytes.data(), bytes.size());
}

} // namespace

TEST_F(ImageUtilityTest, KindsAndSizes) {
    struct Case {
        const char* label;
        std::string bytes;
        HSImageType type;
        unsigned long width, height;
        unsigned depth, components;
    } cases[] = {
        {"gif", gif(), HSImageTypeGIF, 320, 240, 0, 0},
        {"jpeg with APP0 before the frame", jpeg(), HSImageTypeJPEG, 640, 480, 8, 3},
        {"png", png(), HSImageTypePNG, 1024, 768, 0, 0},
        {"tiff little-endian", tiff(true), HSImageTypeTIFF, 300, 200, 16, 0},
        {"tiff big-endian", tiff(false), HSImageTypeTIFF, 300, 200, 16, 0},
        {"bmp", bmp(2), HSImageTypeBMP, 70000, 2, 0, 0},
        {"bmp top-down", bmp(-5), HSImageTypeBMP, 70000, 5, 0, 0},
        {"swf", swf(), HSImageTypeSWF, 320, 240, 0, 0},
        {"placeable wmf", std::string("\xD7\xCD\xC6\x9A", 4) + std::string(18, '\x05'), HSImageTypeWMF, 0, 0, 0, 0},
        {"emf", std::string("\x01\x00\x00\x00", 4) + std::string(80, '\x05'), HSImageTypeEMF, 0, 0, 0, 0},
        {"pdf", "%PDF-1.4\n", HSImageTypePDF, 0, 0, 0, 0},
        {"ico", std::string("\x00\x00\x01\x00\x01\x00", 6), HSImageTypeICO, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        unsigned long width = 99, height = 99;
        unsigned depth = 99, components = 99;
        EXPECT_EQ(HSImageUtility::imageInfo(dataOf(c.bytes), &width, &height, &depth, &components), c.type) << c.label;
        EXPECT_EQ(width, c.width) << c.label;
        EXPECT_EQ(height, c.height) << c.label;
        EXPECT_EQ(depth, c.depth) << c.label;
        EXPECT_EQ(components, c.components) << c.label;
    }
}

TEST_F(ImageUtilityTest, UnknownAndDamagedHeaders) {
    for (const std::string& bytes : {std::string(""), std::string("G"), std::string("GI"), std::string("\xFF\xD8\xFF"),
                                     std::string("hello world")}) {
        unsigned long width = 7;
        EXPECT_EQ(HSImageUtility::imageInfo(dataOf(bytes), &width, nullptr, nullptr, nullptr), HSImageTypeUnknown);
        EXPECT_EQ(width, 7u);
    }
    EXPECT_EQ(HSImageUtility::imageInfo(nullptr, nullptr, nullptr, nullptr, nullptr), HSImageTypeUnknown);

    std::string textCopy = png();
    textCopy.replace(6, 2, "\x1A\r\n");
    testing::internal::CaptureStdout();
    unsigned long width = 7;
    EXPECT_EQ(HSImageUtility::imageInfo(dataOf(textCopy), &width, nullptr, nullptr, nullptr), HSImageTypeUnknown);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "PNG file corrupted by ASCII conversion\n");
    EXPECT_EQ(width, 7u);

    std::string noFrame = "\xFF\xD8\xFF\xE0" + be16(4) + "xx\xFF\xDA";
    EXPECT_EQ(HSImageUtility::imageInfo(dataOf(noFrame), &width, nullptr, nullptr, nullptr), HSImageTypeJPEG);
    EXPECT_EQ(width, 7u);
    std::string cutFrame = "\xFF\xD8\xFF\xC0" + be16(17) + "\x08";
    EXPECT_EQ(raisedText([&] { HSImageUtility::imageInfo(dataOf(cutFrame), nullptr, nullptr, nullptr, nullptr); }),
              "CLFileHandleOperationException: read file failed");
}

TEST_F(ImageUtilityTest, MediaTypesAndExtensions) {
    EXPECT_STREQ(HSImageUtility::mimeTypeForType(HSImageTypeJPEG)->UTF8String(), "image/jpg");
    EXPECT_EQ(HSImageUtility::mimeTypeForType(0), nullptr);
    EXPECT_EQ(HSImageUtility::mimeTypeForType(11), nullptr);
    EXPECT_EQ(HSImageUtility::typeForMimeType("image/jpeg"), HSImageTypeJPEG);
    EXPECT_EQ(HSImageUtility::typeForMimeType("image/jpg"), HSImageTypeJPEG);
    EXPECT_EQ(HSImageUtility::typeForMimeType("image/PNG"), HSImageTypeUnknown);
    EXPECT_EQ(HSImageUtility::typeForExtension("JPG"), HSImageTypeJPEG);
    EXPECT_EQ(HSImageUtility::typeForExtension("svg"), HSImageTypeUnknown);
    EXPECT_EQ(texts(HSImageUtility::preferedExtensionsForType(HSImageTypeTIFF)),
              (std::vector<std::string>{"tiff", "tif"}));
    EXPECT_EQ(texts(HSImageUtility::preferedExtensionsForMimeType("image/jpeg")),
              (std::vector<std::string>{"jpeg", "jpe", "jpg"}));
    EXPECT_EQ(HSImageUtility::preferedExtensionsForType(0), nullptr);
    EXPECT_STREQ(HSImageUtility::mimeTypeAndImageInfo(dataOf(gif()), nullptr, nullptr, nullptr, nullptr)->UTF8String(),
                 "image/gif");
    EXPECT_EQ(raisedText([] { HSImageUtility::typeForExtension(""); }), invalidArgument("extension"));
    EXPECT_EQ(raisedText([] { HSImageUtility::typeForMimeType(nullptr); }), invalidArgument("mime"));
}
