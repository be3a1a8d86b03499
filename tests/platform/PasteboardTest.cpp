#include "platform/ui/Pasteboard.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Image.h"
#include "platform/text/AttributedString.h"
#include "platform/text/MutableAttributedString.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

std::shared_ptr<BitmapImageRep> smallPicture() {
    auto bitmap = BitmapImageRep::make(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            bitmap->setColorAtPixel(x, y, Color::rgb(x / 3.0, y / 2.0, 0.5));
    return bitmap;
}

TEST(PasteboardTest, EachTypeRoundTrips) {
    auto& pasteboard = Pasteboard::pasteboardWithName("UITestRoundTrip");
    TextAttributes bold;
    bold.font = FontDescriptor{};
    bold.font->family = "Helvetica";
    bold.font->size = 14;
    bold.font->bold = true;
    AttributedString rich("Bold branch", bold);
    auto bitmap = smallPicture();

    int64_t before = pasteboard.changeCount();
    pasteboard.declareTypes({PasteboardTypeString, PasteboardTypeRTF, PasteboardTypeRTFD, PasteboardTypePNG,
                             PasteboardTypeTIFF, PasteboardTypeFileNames, "QXSelectionPboardType"},
                            nullptr);
    EXPECT_GT(pasteboard.changeCount(), before);
    EXPECT_TRUE(pasteboard.setStringForType("Plain \xE2\x9C\x93 text\n", PasteboardTypeString));
    EXPECT_TRUE(pasteboard.setDataForType(rich.RTFFromRange({0, rich.length()}), PasteboardTypeRTF));
    EXPECT_TRUE(pasteboard.setDataForType(rich.RTFDFromRange({0, rich.length()}), PasteboardTypeRTFD));
    EXPECT_TRUE(pasteboard.setDataForType(Image::encode(*bitmap, Image::FileType::PNG), PasteboardTypePNG));
    EXPECT_TRUE(pasteboard.setDataForType(Image::encode(*bitmap, Image::FileType::TIFF), PasteboardTypeTIFF));
    EXPECT_TRUE(pasteboard.writeFileNames({"/tmp/a b.zvd", "/tmp/\xC3\xA9t\xC3\xA9.png"}));
    EXPECT_TRUE(pasteboard.setStringForType("Local pasteboard", "QXSelectionPboardType"));
    EXPECT_FALSE(pasteboard.setStringForType("x", "Undeclared")); // writing needs a declared type

    EXPECT_EQ(pasteboard.stringForType(PasteboardTypeString), "Plain \xE2\x9C\x93 text\n");
    for (const char* type : {PasteboardTypeRTF, PasteboardTypeRTFD}) {
        SCOPED_TRACE(type);
        auto data = pasteboard.dataForType(type);
        ASSERT_TRUE(data);
        auto read = AttributedString::fromData(*data);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->string(), "Bold branch");
        auto font = read->attributesAtIndex(0).font;
        ASSERT_TRUE(font);
        EXPECT_TRUE(font->bold);
    }
    for (const char* type : {PasteboardTypePNG, PasteboardTypeTIFF}) {
        SCOPED_TRACE(type);
        auto data = pasteboard.dataForType(type);
        ASSERT_TRUE(data);
        auto image = Image::withData(*data);
        ASSERT_TRUE(image);
        auto rep = image->bestRepresentationForScale(1);
        ASSERT_TRUE(rep);
        EXPECT_EQ(rep->pixelsWide(), 4);
        EXPECT_EQ(rep->pixelValue(2, 1), bitmap->pixelValue(2, 1));
    }
    EXPECT_EQ(pasteboard.fileNames(), (std::vector<std::string>{"/tmp/a b.zvd", "/tmp/\xC3\xA9t\xC3\xA9.png"}));
    EXPECT_EQ(pasteboard.stringForType("QXSelectionPboardType"), "Local pasteboard");
    EXPECT_EQ(pasteboard.availableTypeFromArray({"None", PasteboardTypeTIFF, PasteboardTypePNG}),
              std::string(PasteboardTypeTIFF));

    pasteboard.clearContents();
    EXPECT_TRUE(pasteboard.types().empty());
    EXPECT_FALSE(pasteboard.dataForType(PasteboardTypeString));
    EXPECT_TRUE(pasteboard.fileNames().empty());
}

TEST(PasteboardTest, OwnerProvidesDataLazilyOnceAndHearsWhenReplaced) {
    struct Owner : PasteboardOwner {
        int provided = 0;
        int lost = 0;
        void pasteboardProvideDataForType(Pasteboard& pasteboard, const std::string& type) override {
            ++provided;
            pasteboard.setStringForType("made for " + type, type);
        }
        void pasteboardChangedOwner(Pasteboard&) override { ++lost; }
    };
    auto owner = std::make_shared<Owner>();
    auto& pasteboard = Pasteboard::pasteboardWithName(PasteboardNameDrag);
    pasteboard.declareTypes({"QXPictureNodePboardType", PasteboardTypeTIFF}, owner);
    EXPECT_EQ(owner->provided, 0);
    EXPECT_EQ(pasteboard.stringForType("QXPictureNodePboardType"), "made for QXPictureNodePboardType");
    EXPECT_EQ(pasteboard.stringForType("QXPictureNodePboardType"), "made for QXPictureNodePboardType");
    EXPECT_EQ(owner->provided, 1);
    EXPECT_FALSE(pasteboard.dataForType("NotDeclared"));
    EXPECT_EQ(owner->provided, 1);
    pasteboard.declareTypes({PasteboardTypeString}, nullptr);
    EXPECT_EQ(owner->lost, 1);
    EXPECT_FALSE(pasteboard.dataForType(PasteboardTypeString)); // declared, never given
    // A bad property list reads as none.
    pasteboard.declareTypes({PasteboardTypeFileNames}, nullptr);
    pasteboard.setStringForType("<plist><array><string>unterminated", PasteboardTypeFileNames);
    EXPECT_TRUE(pasteboard.fileNames().empty());
}

} // namespace
