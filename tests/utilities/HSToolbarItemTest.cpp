#include "utilities/HSToolbarItem.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/BezierPath.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Toolbar.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace platform;

namespace {

// A resource folder with the two toolbar tables and one 32-point image.
class HSToolbarItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldPath = Bundle::main().resourcePath();
        std::filesystem::create_directories(m_folder.path() / "strings");
        std::filesystem::create_directories(m_folder.path() / "images");
        std::ofstream(m_folder.path() / "strings" / "toolbar.strings") << R"(
"zoomCaption" = "Zoom";
"zoomToolTip" = "Zoom the map";
"zoomImage" = "tb_zoom";
"stylesClassView" = "NSPopUpButton";
"stylesCaption" = "Styles";
"stylesImage" = "tb_zoom";
"alignClassView" = "NSSegmentedControl";
"alignCaption" = "Align";
"alignSegments" = "2";
"alignImage_0" = "tb_zoom";
"alignToolTip_1" = "Right";
"emptyClassView" = "NSSegmentedControl";
)";
        std::ofstream(m_folder.path() / "strings" / "toolbar_L.strings") << R"("zoomCaption" = "Old zoom";)";
        Image image = Image::withSize({32, 32}, false, [](const Rect& r) {
            Color::rgb(1, 0, 0).setFill();
            BezierPath::fillRect(r);
        });
        image.pngRepresentation().writeToFile((m_folder.path() / "images" / "tb_zoom.png").string());
        Bundle::main().setResourcePath(m_folder.path().string());
    }
    void TearDown() override {
        Bundle::main().setResourcePath(m_oldPath);
        HSToolbarItem::setModernOverride(std::nullopt);
    }

    testsupport::TemporaryFolder m_folder;
    std::string m_oldPath;
};

TEST_F(HSToolbarItemTest, TablesGiveLabelsToolTipsAndControls) {
    EXPECT_EQ(HSToolbarItem::sourceTableName(), "toolbar");
    auto target = std::make_shared<Responder>();
    auto zoom = HSToolbarItem::qxToolbarItemWithIdentifier("zoom", target, "zoomIn:");
    EXPECT_EQ(zoom->label(), "Zoom");
    EXPECT_EQ(zoom->paletteLabel(), "Zoom");
    EXPECT_EQ(zoom->toolTip(), "Zoom the map");
    ASSERT_TRUE(zoom->image());
    auto* button = dynamic_cast<Button*>(zoom->view().get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->frame(), (Rect{0, 0, 44, 27}));
    EXPECT_EQ(button->action(), "zoomIn:");
    EXPECT_EQ(button->target(), target);
    EXPECT_EQ(zoom->minSize(), (Size{44, 27}));
    EXPECT_EQ(zoom->maxSize(), (Size{44, 27}));

    // No entries at all: a plain button labelled with the identifier.
    auto bare = HSToolbarItem::qxToolbarItemWithIdentifier("unknownItem");
    EXPECT_EQ(bare->label(), "unknownItem");
    EXPECT_EQ(bare->toolTip(), "unknownItem");
    EXPECT_NE(dynamic_cast<Button*>(bare->view().get()), nullptr);

    auto styles = HSToolbarItem::qxToolbarItemWithIdentifier("styles");
    auto* popUp = dynamic_cast<PopUpButton*>(styles->view().get());
    ASSERT_NE(popUp, nullptr);
    EXPECT_TRUE(popUp->pullsDown());
    EXPECT_EQ(popUp->numberOfItems(), 1);
    EXPECT_EQ(styles->label(), "Styles");
    EXPECT_EQ(styles->toolTip(), "styles");

    auto align = HSToolbarItem::qxToolbarItemWithIdentifier("align");
    auto* segmented = dynamic_cast<SegmentedControl*>(align->view().get());
    ASSERT_NE(segmented, nullptr);
    EXPECT_EQ(segmented->segmentCount(), 2);
    EXPECT_EQ(segmented->widthForSegment(0), 48);
    EXPECT_TRUE(segmented->imageForSegment(0).has_value());
    // Segment tool tips default to the identifier, not to "".
    EXPECT_EQ(segmented->toolTipForSegment(0), "align");
    EXPECT_EQ(segmented->toolTipForSegment(1), "Right");
    EXPECT_EQ(align->label(), "Align");
    EXPECT_EQ(align->minSize().width, segmented->frame().width());
}

TEST_F(HSToolbarItemTest, OlderStyleReadsItsOwnTableAndBuildsNoPlainButton) {
    HSToolbarItem::setModernOverride(false);
    EXPECT_EQ(HSToolbarItem::sourceTableName(), "toolbar_L");
    auto zoom = HSToolbarItem::qxToolbarItemWithIdentifier("zoom");
    EXPECT_EQ(zoom->label(), "Old zoom");
    EXPECT_EQ(zoom->view(), nullptr);
    EXPECT_EQ(zoom->maxSize(), (Size{0, 0}));
}

TEST_F(HSToolbarItemTest, MenuFormsForOverflowAndTextMode) {
    auto styles = HSToolbarItem::qxToolbarItemWithIdentifier("styles", {}, "showStyles:");
    auto form = styles->menuFormRepresentation();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title(), "Styles"); // the caption, though the button shows only its image
    EXPECT_EQ(form->action(), "showStyles:");
    ASSERT_TRUE(form->image());
    EXPECT_EQ(form->image()->size(), (Size{16, 16}));
    EXPECT_EQ(styles->menuFormRepresentation(), form); // built once

    auto empty = HSToolbarItem::qxToolbarItemWithIdentifier("empty");
    auto emptyForm = empty->menuFormRepresentation();
    ASSERT_NE(emptyForm, nullptr);
    ASSERT_TRUE(emptyForm->submenu());
    EXPECT_EQ(emptyForm->submenu()->numberOfItems(), 0);

    auto align = HSToolbarItem::qxToolbarItemWithIdentifier("align", {}, "align:");
    auto alignForm = align->menuFormRepresentation();
    ASSERT_EQ(alignForm->submenu()->numberOfItems(), 2);
    EXPECT_EQ(alignForm->submenu()->itemAtIndex(1)->title(), "Align");
    EXPECT_EQ(alignForm->submenu()->itemAtIndex(1)->tag(), 0);
    EXPECT_EQ(alignForm->submenu()->itemAtIndex(0)->action(), "align:");
    EXPECT_EQ(alignForm->submenu()->itemAtIndex(0)->image()->size(), (Size{16, 16}));
}

class Validator : public Responder {
public:
    bool allow = false;
    int asked = 0;
    bool respondsToAction(const std::string& action) const override { return action == "zoomIn:"; }
    bool validateToolbarItem(ToolbarItem&) override {
        ++asked;
        return allow;
    }
};

TEST_F(HSToolbarItemTest, ValidationEnablesTheButtonAsTheTargetSays) {
    auto validator = std::make_shared<Validator>();
    auto zoom = HSToolbarItem::qxToolbarItemWithIdentifier("zoom", validator, "zoomIn:");
    auto* button = dynamic_cast<Button*>(zoom->view().get());
    // Outside a toolbar the button is left alone.
    zoom->validate();
    EXPECT_TRUE(button->isEnabled());

    Toolbar toolbar("main");
    toolbar.insertItem(zoom, 0);
    for (bool allow : {false, true, false}) {
        validator->allow = allow;
        zoom->validate();
        EXPECT_EQ(button->isEnabled(), allow);
    }
    EXPECT_GE(validator->asked, 3);
}

} // namespace
