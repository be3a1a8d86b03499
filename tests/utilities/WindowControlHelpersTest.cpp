#include "support/TestSupport.h"

#include "utilities/Drawing.h"
#include "utilities/Extension.h"
#include "utilities/HSIKImageBrowserItem.h"
#include "utilities/ImageBrowserItemUtility.h"
#include "utilities/QXApplicationExtensions.h"

#include "platform/ui/Application.h"
#include "platform/ui/WindowDelegate.h"

#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(WindowControlHelpersTest, PapersOfTheNamedPrinter) {
    using Printers = std::vector<PrinterDescription>;
    const Printers printers{
        {"Office", {{"A4", "A4"}, {"Letter", "US Letter"}}},
        {"Lab", {{"A3", "A3"}, {"", "Nameless"}, {"A5", ""}}},
        {"Office", {{"Legal", "US Legal"}}},
    };
    using Papers = std::map<std::string, std::string>;
    EXPECT_EQ(papersOfPrinter("Lab", printers), (Papers{{"A3", "A3"}}));
    // Of two printers of one name the last counts.
    EXPECT_EQ(papersOfPrinter("Office", printers), (Papers{{"Legal", "US Legal"}}));
    EXPECT_EQ(papersOfPrinter("Nowhere", printers), std::nullopt);
    EXPECT_EQ(papersOfPrinter("Office", std::nullopt), std::nullopt);
    EXPECT_EQ(papersOfPrinter("Office", Printers{}), std::nullopt);

    // The real printing system has no printer of this name, whether or not it answers.
    PrintInfo info;
    info.setPrinterName("plexmora test printer that is not there");
    EXPECT_EQ(papers(info), std::nullopt);
}

// The bounding box of the pixels more than half covered.
Rect inkBounds(const BitmapImageRep& bitmap) {
    int left = bitmap.pixelsWide(), right = -1, top = bitmap.pixelsHigh(), bottom = -1;
    for (int y = 0; y < bitmap.pixelsHigh(); ++y)
        for (int x = 0; x < bitmap.pixelsWide(); ++x)
            if (bitmap.colorAtPixel(x, y).alphaComponent() > 0.5) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    return right < 0 ? Rect{} : Rect{double(left), double(top), double(right - left + 1), double(bottom - top + 1)};
}

TEST(WindowControlHelpersTest, TextDrawnCentredInAFrame) {
    auto draw = [](const std::optional<TextAttributes>& attributes) {
        auto bitmap = std::make_shared<BitmapImageRep>(200, 100);
        auto graphics = Graphics::withBitmap(bitmap);
        Graphics::CurrentScope scope(*graphics);
        drawCenteredInFrame("Centre", {20, 10, 160, 80}, Color::rgb(1, 0, 0), attributes);
        return bitmap;
    };
    auto plain = draw(std::nullopt);
    Rect ink = inkBounds(*plain);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.midX(), 100, 2);
    EXPECT_NEAR(ink.midY(), 50, 4); // the line box, not the ink, is centred
    bool red = false;
    for (int x = int(ink.minX()); x < int(ink.maxX()); ++x)
        red |= plain->colorAtPixel(x, int(ink.midY())).redComponent() > 0.9 &&
               plain->colorAtPixel(x, int(ink.midY())).greenComponent() < 0.1;
    EXPECT_TRUE(red);

    // Given attributes are used alone: no colour of their own means black, and a smaller font less ink.
    TextAttributes small;
    small.font = FontDescriptor{"", "", 8};
    auto styled = draw(small);
    Rect smallInk = inkBounds(*styled);
    EXPECT_LT(smallInk.width(), ink.width());
    EXPECT_NEAR(smallInk.midX(), 100, 2);
    EXPECT_LT(styled->colorAtPixel(int(smallInk.midX()), int(smallInk.midY())).redComponent() +
                  styled->colorAtPixel(int(smallInk.minX()) + 1, int(smallInk.midY())).redComponent(),
              1.9);
}

TEST(WindowControlHelpersTest, ImageBrowserItemsOfExportTemplates) {
    testsupport::TemporaryFolder folder;
    Image picture(Size{2, 2});
    picture.addRepresentation(std::make_shared<BitmapImageRep>(2, 2));
    Data png = picture.pngRepresentation();
    ASSERT_TRUE(png.writeToFile(folder.file("preview.png")));

    // Only a template name: it is the identifier and the title's key; no picture.
    PropertyValue::Dictionary bare{{kExportTemplateItemTemplateNameKey, std::string("Plain Outline")}};
    auto item = exportTemplateImageBrowserItem(bare);
    EXPECT_EQ(HSIKImageBrowserItem::imageUID(item), PropertyValue(std::string("Plain Outline")));
    EXPECT_EQ(HSIKImageBrowserItem::imageTitle(item), PropertyValue(std::string("Plain Outline")));
    EXPECT_TRUE(HSIKImageBrowserItem::isSelectable(item));
    EXPECT_FALSE(item.contains("imageRepresentation"));
    EXPECT_EQ(HSIKImageBrowserItem::imageVersion(item), 0u);

    // A file name wins as identifier; a readable name as title; the preview file is read once and kept.
    PropertyValue::Dictionary full{{kExportTemplateItemFileNameKey, std::string("outline.xslt")},
                                   {kExportTemplateItemTemplateNameKey, std::string("Outline")},
                                   {kExportTemplateReadableNameKey, std::string("Readable Outline")},
                                   {kExportTemplateItemPreviewImageFileNameKey, folder.file("preview.png")}};
    item = exportTemplateImageBrowserItem(full);
    EXPECT_EQ(HSIKImageBrowserItem::imageUID(item), PropertyValue(std::string("outline.xslt")));
    EXPECT_EQ(HSIKImageBrowserItem::imageTitle(item), PropertyValue(std::string("Readable Outline")));
    EXPECT_EQ(HSIKImageBrowserItem::imageRepresentation(item), PropertyValue(png));
    EXPECT_EQ(full[kTemplatePreviewImageKey], PropertyValue(png));
    std::filesystem::remove(folder.file("preview.png"));
    EXPECT_EQ(HSIKImageBrowserItem::imageRepresentation(exportTemplateImageBrowserItem(full)), PropertyValue(png));

    // A preview that is no picture is left out; nothing named gives an empty title and no identifier.
    ASSERT_TRUE(Data::fromString("not a picture").writeToFile(folder.file("broken.png")));
    const PropertyValue::Dictionary broken{{kExportTemplateItemPreviewImageFileNameKey, folder.file("broken.png")}};
    item = exportTemplateImageBrowserItem(broken);
    EXPECT_FALSE(item.contains("imageRepresentation"));
    EXPECT_FALSE(item.contains("imageUID"));
    EXPECT_EQ(HSIKImageBrowserItem::imageTitle(item), PropertyValue(std::string()));

    const PropertyValue::Dictionary versioned{{"imageVersion", PropertyValue(int64_t(7))},
                                              {"selectable", PropertyValue(false)},
                                              {"imageSubtitle", std::string("sub")}};
    EXPECT_EQ(HSIKImageBrowserItem::imageVersion(versioned), 7u);
    EXPECT_FALSE(HSIKImageBrowserItem::isSelectable(versioned));
    EXPECT_EQ(HSIKImageBrowserItem::imageSubtitle(versioned), PropertyValue(std::string("sub")));
}

} // namespace

namespace {

struct ChildWindow : Window {
    using Window::Window;
    bool canBecomeKeyChildWindow() const override { return true; }
};

struct ChildDelegate : WindowDelegate {
    void windowDidBecomeKeyChild() override { events.push_back(name + " became"); }
    void windowDidResignKeyChild() override { events.push_back(name + " resigned"); }
    std::string name;
    std::vector<std::string>& events;
    ChildDelegate(std::string n, std::vector<std::string>& e) : name(std::move(n)), events(e) {}
};

TEST(WindowControlHelpersTest, KeyChildWindows) {
    std::vector<std::string> events;
    auto plain = std::make_shared<Window>(Rect{0, 0, 100, 100}, Window::Titled);
    auto first = std::make_shared<ChildWindow>(Rect{0, 0, 50, 50}, Window::Borderless);
    auto second = std::make_shared<ChildWindow>(Rect{0, 0, 50, 50}, Window::Borderless);
    ChildDelegate plainDelegate("plain", events), firstDelegate("first", events), secondDelegate("second", events);
    plain->setDelegate(&plainDelegate);
    first->setDelegate(&firstDelegate);
    second->setDelegate(&secondDelegate);

    EXPECT_FALSE(canBecomeKeyChildWindow(*plain));
    makeKeyChildWindow(*plain);
    EXPECT_FALSE(isKeyChildWindow(*plain));
    makeKeyChildWindow(*first);
    makeKeyChildWindow(*first);
    EXPECT_TRUE(isKeyChildWindow(*first));
    makeKeyChildWindow(*second);
    EXPECT_FALSE(isKeyChildWindow(*first));
    EXPECT_TRUE(isKeyChildWindow(*second));
    EXPECT_EQ(events, (std::vector<std::string>{"first became", "first resigned", "second became"}));
    // A window that goes away is no longer the key child window.
    second.reset();
    EXPECT_EQ(Application::shared().keyChildWindow(), nullptr);
    Application::shared().setKeyChildWindow(nullptr);
}

} // namespace
