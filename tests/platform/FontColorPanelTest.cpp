#include "UITestSupport.h"

#include "platform/graphics/AttributedStringDrawing.h"
#include "platform/ui/Button.h"
#include "platform/ui/ColorPanel.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/FontPanel.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// "plain " in Helvetica 12, "BOLD" in Helvetica Bold 14, " end" plain.
AttributedString sample() {
    MutableAttributedString text;
    TextAttributes plain, bold;
    plain.font = FontDescriptor{"Helvetica", "", 12, false, false};
    bold.font = FontDescriptor{"Helvetica", "Bold", 14, true, false};
    text.appendString(std::string_view("plain "), plain);
    text.appendString(std::string_view("BOLD"), bold);
    text.appendString(std::string_view(" end"), plain);
    return text;
}

// The fonts of the runs as "size b i" per run.
std::string fonts(const AttributedString& text) {
    std::string out;
    text.enumerateAttributes(text.fullRange(), [&](const TextAttributes& a, Range, bool&) {
        FontDescriptor f = a.font.value_or(FontDescriptor{});
        out += "[" + std::to_string(int(f.size)) + (f.bold ? " b" : "") + (f.italic ? " i" : "") + "]";
    });
    return out;
}

// The view of a panel with the given class, in its content view.
template <class T> std::shared_ptr<T> find(Window& window) {
    for (const auto& view : window.contentView()->subviews()) {
        if (auto found = std::dynamic_pointer_cast<T>(view))
            return found;
    }
    return nullptr;
}

struct PanelTest : ::testing::Test {
    void SetUp() override {
        window = std::make_shared<Window>(Rect{100, 100, 300, 200}, Window::Titled);
        text = std::make_shared<TextView>(Rect{0, 0, 300, 200});
        window->contentView()->addSubview(text);
        window->makeKeyAndOrderFront();
        window->makeFirstResponder(text.get());
        text->setAttributedString(sample());
        step();
    }
    void TearDown() override { uitest::closeAllWindows(); }
    void step() { RunLoop::main().runUntilIdle(); }
    std::shared_ptr<Window> window;
    std::shared_ptr<TextView> text;
};

TEST_F(PanelTest, FontPanelChangesConvertEachRunOfTheSelection) {
    auto& panel = FontPanel::sharedFontPanel();
    text->setSelectedRange({2, 10}); // "ain BOLD e"
    struct Case {
        const char* what;
        std::function<void()> change;
        std::string expected;
    };
    std::vector<Case> cases = {
        {"size", [&] { panel.modifyFontSize(20); }, "[12][20][20 b][20][12]"},
        {"italic on", [&] { panel.modifyTrait(ItalicFontMask, true); }, "[12][20 i][20 b i][20 i][12]"},
        {"bold off", [&] { panel.modifyTrait(BoldFontMask, false); }, "[12][20 i][12]"},
    };
    for (const Case& c : cases) {
        c.change();
        step();
        EXPECT_EQ(fonts(text->textStorage()), c.expected) << c.what;
        EXPECT_EQ(text->selectedRange(), (Range{2, 10})) << c.what;
    }
    // A new family keeps each run's size and traits and finds that family's face.
    std::string family;
    for (const auto& name : FontManager::shared().availableFontFamilies()) {
        if (name != fontForDescriptor(*text->textStorage().attributesAtIndex(3).font).familyName()) {
            family = name;
            break;
        }
    }
    ASSERT_FALSE(family.empty());
    panel.modifyFontFamily(family);
    step();
    EXPECT_EQ(text->textStorage().attributesAtIndex(3).font->family, family);
    EXPECT_EQ(fonts(text->textStorage()), "[12][20 i][12]");
    // Every change undoes by itself.
    for (int i = 0; i < 4; ++i)
        text->undoManager().undo();
    EXPECT_EQ(fonts(text->textStorage()), "[12][14 b][12]");

    // At an insertion point only the typing attributes change.
    text->setSelectedRange({0, 0});
    panel.modifyFontSize(30);
    EXPECT_EQ(text->typingAttributes().font->size, 30);
    EXPECT_EQ(fonts(text->textStorage()), "[12][14 b][12]");
}

TEST_F(PanelTest, FontPanelControlsSendThroughTheResponderChain) {
    text->setSelectedRange({6, 4}); // "BOLD"
    text->performAction("orderFrontFontPanel:", nullptr);
    auto& panel = FontPanel::sharedFontPanel();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.panelFont().pointSize(), 14);
    EXPECT_FALSE(panel.isMultiple());

    std::shared_ptr<Button> bold;
    for (const auto& view : panel.contentView()->subviews()) {
        if (auto button = std::dynamic_pointer_cast<Button>(view); button && button->title() == "Bold")
            bold = button;
    }
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->state(), ControlStateValue::On);
    uitest::click(panel, uitest::centerOf(*bold));
    step();
    EXPECT_EQ(fonts(text->textStorage()), "[12][14][12]");

    auto size = find<TextField>(panel);
    ASSERT_TRUE(size);
    uitest::click(panel, uitest::centerOf(*size));
    uitest::type(panel, "9");
    uitest::key(panel, keycode::Return, "\r");
    step();
    EXPECT_EQ(fonts(text->textStorage()), "[12][9][12]");
    // Text that is no size changes nothing.
    uitest::type(panel, "big");
    uitest::key(panel, keycode::Return, "\r");
    EXPECT_EQ(fonts(text->textStorage()), "[12][9][12]");
    EXPECT_EQ(size->stringValue(), "9");

    text->setSelectedRange({0, 12});
    text->performAction("orderFrontFontPanel:", nullptr);
    EXPECT_TRUE(panel.isMultiple());
    // It has the keyboard; Escape closes it and gives the keyboard back to the text's window.
    EXPECT_TRUE(panel.isKeyWindow());
    uitest::key(panel, keycode::Escape, "\x1b");
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(window->isKeyWindow());
}

TEST_F(PanelTest, ColorPanelColoursTheSelectionOrTheActiveWell) {
    auto& panel = ColorPanel::sharedColorPanel();
    text->setSelectedRange({6, 4});
    text->performAction("orderFrontColorPanel:", nullptr);
    ASSERT_TRUE(panel.isVisible());
    auto swatches = panel.contentView()->subviews().front();
    Rect grid = swatches->convertRectToView(swatches->bounds(), nullptr);
    double cell = grid.width() / ColorPanel::SwatchColumns;
    // Row 3 (from the top), column 3: a strong green.
    uitest::click(panel, {grid.minX() + 3.5 * cell, grid.maxY() - 3.5 * cell});
    step();
    Color chosen = ColorPanel::swatchColor(3, 3);
    EXPECT_EQ(panel.color(), chosen);
    EXPECT_EQ(text->textStorage().attributesAtIndex(7).foregroundColor, chosen);
    EXPECT_FALSE(text->textStorage().attributesAtIndex(2).foregroundColor);

    // A typed hexadecimal colour (the field has the keyboard from the start, its text selected); text that is none
    // shows the colour again.
    auto hex = find<TextField>(panel);
    ASSERT_TRUE(hex);
    uitest::type(panel, "#3366CC");
    uitest::key(panel, keycode::Return, "\r");
    EXPECT_EQ(text->textStorage().attributesAtIndex(7).foregroundColor, Color::rgb(0x33 / 255.0, 0x66 / 255.0, 0.8));
    uitest::type(panel, "blue");
    uitest::key(panel, keycode::Return, "\r");
    EXPECT_EQ(hex->stringValue(), "#3366CC");
    // A colour set while the field has the keyboard is what the field shows, not the text it was edited to.
    uitest::type(panel, "#00");
    panel.setColor(Color::rgb(1, 0, 0));
    ASSERT_TRUE(hex->currentEditor());
    EXPECT_EQ(hex->currentEditor()->string(), "#FF0000");
    EXPECT_EQ(hex->stringValue(), "#FF0000");
    panel.setColor(Color::rgb(0x33 / 255.0, 0x66 / 255.0, 0.8));
    step();
    text->undoManager().undo();
    EXPECT_EQ(text->textStorage().attributesAtIndex(7).foregroundColor, chosen);

    // An active colour well takes the colour instead; without alpha shown, colours are opaque.
    auto well = std::make_shared<ColorWell>(Rect{0, 0, 40, 24});
    window->contentView()->addSubview(well);
    well->activate(true);
    panel.takeColorFromUser(Color::rgb(1, 0, 0, 0.5));
    EXPECT_EQ(well->color(), Color::rgb(1, 0, 0));
    EXPECT_EQ(text->textStorage().attributesAtIndex(7).foregroundColor, chosen);
    well->deactivate();
    panel.setShowsAlpha(true);
    panel.takeColorFromUser(Color::rgb(0, 0, 1, 0.5));
    EXPECT_EQ(text->textStorage().attributesAtIndex(7).foregroundColor, Color::rgb(0, 0, 1, 0.5));
    panel.setShowsAlpha(false);
    // It has the keyboard; Escape closes it and gives the keyboard back to the text's window.
    EXPECT_TRUE(panel.isKeyWindow());
    uitest::key(panel, keycode::Escape, "\x1b");
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(window->isKeyWindow());
}

} // namespace
