#include "ControlGallery.h"
#include "UITestSupport.h"
#include "support/TestSupport.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ColorPanel.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/FontPanel.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/TableHeaderView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TokenField.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;

namespace {

struct Planets : TableViewDataSource, OutlineViewDataSource {
    std::vector<std::pair<std::string, std::string>> rows{
        {"Mercury", "0.39"}, {"Venus", "0.72"}, {"Earth", "1.00"}, {"Mars", "1.52"}, {"Jupiter", "5.20"}};
    int64_t numberOfRowsInTableView(TableView&) override { return static_cast<int64_t>(rows.size()); }
    PropertyValue objectValueForTableColumn(TableView&, TableColumn& column, int64_t row) override {
        return column.identifier() == "name" ? rows[row].first : rows[row].second;
    }
    // The outline: the rows as items, each of the first two holding the next one.
    int64_t numberOfChildrenOfItem(OutlineView&, OutlineItem item) override { return !item || index(item) < 2 ? 1 : 0; }
    OutlineItem child(OutlineView&, int64_t, OutlineItem item) override { return &rows[item ? index(item) + 1 : 0]; }
    bool isItemExpandable(OutlineView&, OutlineItem item) override { return index(item) < 2; }
    PropertyValue objectValueForTableColumnByItem(OutlineView&, TableColumn&, OutlineItem item) override {
        return rows[index(item)].first;
    }
    size_t index(OutlineItem item) const {
        return static_cast<size_t>(static_cast<std::pair<std::string, std::string>*>(item) - rows.data());
    }
};

TEST(DataViewPixelTest, TablesOutlinesAndWrappedRichTextMatchTheReference) {
    Planets planets;
    auto window = std::make_shared<Window>(Rect{0, 0, 560, 200}, Window::Titled);
    // A table with a header, sorted by name, the third row selected.
    auto header = std::make_shared<TableHeaderView>(Rect{10, 168, 200, TableHeaderView::height()});
    auto tableScroll = std::make_shared<ScrollView>(Rect{10, 10, 200, 158});
    auto table = std::make_shared<TableView>();
    for (const char* id : {"name", "au"}) {
        auto column = std::make_shared<TableColumn>(id, 90);
        column->setTitle(id);
        column->setSortDescriptorPrototype(SortDescriptor{id, true});
        table->addTableColumn(column);
    }
    tableScroll->setDocumentView(table);
    header->setTableView(table.get());
    table->setDataSource(&planets);
    table->setSortDescriptors({{"name", true}});
    table->selectRowIndexes({2}, false);
    // An outline with two levels open and the deepest item selected.
    auto outlineScroll = std::make_shared<ScrollView>(Rect{220, 10, 150, 180});
    auto outline = std::make_shared<OutlineView>();
    outline->addTableColumn(std::make_shared<TableColumn>("name", 140));
    outlineScroll->setDocumentView(outline);
    outline->setOutlineDataSource(&planets);
    outline->expandItem(outline->itemAtRow(0), true);
    outline->selectRowIndexes({2}, false);
    // Wrapped text in three styles, part of it selected.
    auto text = std::make_shared<TextView>(Rect{380, 10, 170, 180});
    MutableAttributedString styled;
    TextAttributes plain, bold, blue;
    bold.font = FontDescriptor{"Helvetica", "Bold", 14, true, false};
    blue.foregroundColor = Color::rgb(0.1, 0.3, 0.9);
    blue.underlineStyle = 1;
    styled.appendString(std::string_view("Plain words that wrap onto the next line, "), plain);
    styled.appendString(std::string_view("then bold ones, "), bold);
    styled.appendString(std::string_view("and blue underlined text."), blue);
    text->setAttributedString(styled);
    text->setSelectedRange({6, 5});
    for (auto view : std::initializer_list<std::shared_ptr<View>>{header, tableScroll, outlineScroll, text})
        window->contentView()->addSubview(view);
    window->display();

    const auto& painted = *window->backingBitmap();
    EXPECT_LT(uitest::differenceFromReference(painted, "ui/dataviews.png"), 0.002);

    auto near = uitest::nearColor;
    // Pixels are counted from the top; rows are 19 points, the third spans 38 to 57 below the header.
    EXPECT_TRUE(near(painted.colorAtPixel(195, 32 + 2 * 19 + 10), Color::rgb(0.76, 0.85, 0.98))); // selected row
    EXPECT_TRUE(near(painted.colorAtPixel(195, 32 + 3 * 19 + 10), Color::whiteColor()));          // the next one
    EXPECT_TRUE(near(painted.colorAtPixel(225, 10 + 2 * 19 + 10), Color::rgb(0.76, 0.85, 0.98))); // outline row
    EXPECT_TRUE(near(painted.colorAtPixel(548, 150), Color::whiteColor())); // the text view's margin
}

// A table of the planets in a scroll view, with its header, filling a window.
std::shared_ptr<TableView> addTable(Window& window, Planets& planets) {
    Rect content = window.contentView()->bounds();
    auto header = std::make_shared<TableHeaderView>(
        Rect{0, content.height() - TableHeaderView::height(), content.width(), TableHeaderView::height()});
    auto scroll =
        std::make_shared<ScrollView>(Rect{0, 0, content.width(), content.height() - TableHeaderView::height()});
    auto table = std::make_shared<TableView>();
    for (const char* id : {"name", "au"}) {
        auto column = std::make_shared<TableColumn>(id, 80);
        column->setTitle(id);
        column->setSortDescriptorPrototype(SortDescriptor{id, true});
        column->setEditable(true);
        table->addTableColumn(column);
    }
    scroll->setDocumentView(table);
    header->setTableView(table.get());
    table->setDataSource(&planets);
    window.contentView()->addSubview(header);
    window.contentView()->addSubview(scroll);
    return table;
}

std::shared_ptr<OutlineView> addOutline(Window& window, Planets& planets) {
    auto scroll = std::make_shared<ScrollView>(window.contentView()->bounds());
    auto outline = std::make_shared<OutlineView>();
    outline->addTableColumn(std::make_shared<TableColumn>("name", 150));
    scroll->setDocumentView(outline);
    outline->setOutlineDataSource(&planets);
    window.contentView()->addSubview(scroll);
    return outline;
}

std::shared_ptr<TextView> addText(Window& window) {
    auto text = std::make_shared<TextView>(window.contentView()->bounds());
    MutableAttributedString styled;
    TextAttributes plain, bold;
    bold.font = FontDescriptor{"Helvetica", "Bold", 13, true, false};
    styled.appendString(std::string_view("Some plain text "), plain);
    styled.appendString(std::string_view("and bold words"), bold);
    styled.appendString(std::string_view(" wrapped in the view."), plain);
    text->setAttributedString(styled);
    window.contentView()->addSubview(text);
    return text;
}

TEST(DataViewPixelTest, EachStateOfTheDataViewsAndTextViewsMatchesItsReference) {
    struct Case {
        const char* name;
        Size size;
        std::function<void(Window&, Planets&)> build;
    };
    Size tableSize{170, 120}, textSize{170, 80};
    std::vector<Case> cases = {
        {"table-empty", tableSize,
         [](Window& w, Planets& p) {
             p.rows.clear();
             addTable(w, p);
         }},
        {"table-multiple-descending", tableSize,
         [](Window& w, Planets& p) {
             auto table = addTable(w, p);
             table->setSortDescriptors({{"au", false}});
             table->selectRowIndexes({0, 2, 3}, false);
             w.makeFirstResponder(table.get());
         }},
        {"table-editing", tableSize,
         [](Window& w, Planets& p) {
             auto table = addTable(w, p);
             table->selectRowIndexes({1}, false);
             table->editColumnRow(0, 1, nullptr, true);
         }},
        {"table-scrolled", {170, 70}, [](Window& w, Planets& p) { addTable(w, p)->scrollRowToVisible(4); }},
        {"outline-collapsed", tableSize, [](Window& w, Planets& p) { addOutline(w, p); }},
        {"outline-expanded-parent-selected", tableSize,
         [](Window& w, Planets& p) {
             auto outline = addOutline(w, p);
             outline->expandItem(outline->itemAtRow(0), true);
             outline->selectRowIndexes({1}, false);
             w.makeFirstResponder(outline.get());
         }},
        {"text-caret", textSize,
         [](Window& w, Planets&) {
             auto text = addText(w);
             w.makeFirstResponder(text.get());
             text->setSelectedRange({20, 0});
         }},
        {"text-selection-focused", textSize,
         [](Window& w, Planets&) {
             auto text = addText(w);
             w.makeFirstResponder(text.get());
             text->setSelectedRange({10, 30});
         }},
        {"text-selection-unfocused", textSize,
         [](Window& w, Planets&) {
             addText(w)->setSelectedRange({10, 30});
         }},
        {"text-empty-focused", textSize,
         [](Window& w, Planets&) {
             auto text = addText(w);
             text->setString("");
             w.makeFirstResponder(text.get());
         }},
        {"text-read-only", textSize,
         [](Window& w, Planets&) {
             auto text = addText(w);
             text->setEditable(false);
             w.makeFirstResponder(text.get());
             text->setSelectedRange({5, 0});
         }},
        {"tokens",
         {220, 70},
         [](Window& w, Planets&) {
             auto shown = std::make_shared<TokenField>(Rect{10, 38, 200, 24});
             shown->setObjectValues({std::string("Ann"), std::string("Bob"), std::string("Carl")});
             auto edited = std::make_shared<TokenField>(Rect{10, 8, 200, 24});
             edited->setObjectValues({std::string("Ann"), std::string("Bob")});
             w.contentView()->addSubview(shown);
             w.contentView()->addSubview(edited);
             w.makeFirstResponder(edited.get());
         }},
    };
    for (const Case& c : cases) {
        Planets planets;
        auto window = std::make_shared<Window>(Rect{{0, 0}, c.size}, Window::Titled);
        window->makeKeyAndOrderFront();
        c.build(*window, planets);
        window->display();
        std::string reference = std::string("ui/states/") + c.name + ".png";
        EXPECT_LT(uitest::differenceFromReference(*window->backingBitmap(), reference), 0.002) << c.name;
        uitest::closeAllWindows();
    }
}

// The dark look reaches lists and text areas without code of their own: the table, its scroll view and the text
// view draw light text on dark backgrounds; a run stored black shows light and stays black in the text.
TEST(DataViewPixelTest, ListsAndTextAreasFollowTheDarkLook) {
    struct DarkLook {
        controlLook::Appearance original = controlLook::appearance();
        DarkLook() {
            controlLook::Appearance dark = original;
            dark.dark = true;
            controlLook::setAppearance(dark);
        }
        ~DarkLook() { controlLook::setAppearance(original); }
    } darkLook;
    Planets planets;
    auto window = std::make_shared<Window>(Rect{0, 0, 400, 200}, Window::Titled);
    auto tableScroll = std::make_shared<ScrollView>(Rect{10, 10, 200, 180});
    auto table = std::make_shared<TableView>();
    table->addTableColumn(std::make_shared<TableColumn>("name", 180));
    tableScroll->setDocumentView(table);
    table->setDataSource(&planets);
    table->selectRowIndexes({1}, false);
    auto text = std::make_shared<TextView>(Rect{220, 10, 170, 180});
    MutableAttributedString stored;
    TextAttributes black, plain;
    black.foregroundColor = Color::blackColor();
    stored.appendString(std::string_view("Black words "), black);
    stored.appendString(std::string_view("and plain ones"), plain);
    text->setAttributedString(stored);
    window->contentView()->addSubview(tableScroll);
    window->contentView()->addSubview(text);
    window->display();

    const auto& painted = *window->backingBitmap();
    // Light pixels (text) and the commonest shade of a box, counted from the top of the window.
    auto lightIn = [&](int left, int top, int width, int height) {
        int light = 0;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
                light += painted.colorAtPixel(x, y).toRGB().greenComponent() > 0.7;
        return light;
    };
    auto dark = [&](int x, int y) { return painted.colorAtPixel(x, y).toRGB().greenComponent() < 0.25; };
    EXPECT_TRUE(dark(150, 10 + 19 * 3 + 10)) << "a row of the table";
    EXPECT_TRUE(dark(150, 180)) << "the table's scroll view below its rows";
    EXPECT_TRUE(dark(380, 150)) << "the text view's margin";
    EXPECT_FALSE(uitest::nearColor(painted.colorAtPixel(150, 10 + 19 + 10), Color::rgb(0.76, 0.85, 0.98)))
        << "the selected row keeps the light look's colour";
    EXPECT_GT(lightIn(12, 12, 100, 15), 20) << "the first row's name";
    EXPECT_GT(lightIn(224, 12, 160, 18), 40) << "the text's first line";
    EXPECT_EQ(text->textStorage().attributesAtIndex(0).foregroundColor, Color::blackColor());

    // Colours turn over their lightness and keep their hue.
    struct Case {
        Color stored;
        double shownGreen, shownRed;
    } cases[] = {
        {Color::blackColor(), 0.95, 0.95},
        {Color::whiteColor(), 0.12, 0.12},
        {Color::rgb(1, 0, 0), 0, 1},
        {Color::rgb(0, 0, 0.5), 0.5, 0.5},
    };
    for (const auto& c : cases) {
        const Color shown = systemColor::adaptedForAppearance(c.stored);
        EXPECT_NEAR(shown.greenComponent(), c.shownGreen, 1e-6);
        EXPECT_NEAR(shown.redComponent(), c.shownRed, 1e-6);
    }
}

TEST(DataViewPixelTest, FontAndColourPanelsMatchTheirReferences) {
    auto& fonts = FontPanel::sharedFontPanel();
    fonts.setPanelFont(*Font::withName("Helvetica-Bold", 18), false);
    fonts.display();
    EXPECT_LT(uitest::differenceFromReference(*fonts.backingBitmap(), "ui/states/font-panel.png"), 0.002);
    auto& colours = ColorPanel::sharedColorPanel();
    colours.makeFirstResponder(nullptr); // drawn with nothing being edited, whatever used the panel before
    colours.setShowsAlpha(true);
    colours.setColor(Color::rgb(0.2, 0.4, 0.8, 0.5));
    colours.display();
    EXPECT_LT(uitest::differenceFromReference(*colours.backingBitmap(), "ui/states/colour-panel.png"), 0.002);
    colours.setShowsAlpha(false);
    // The preview shows the colour over the panel.
    EXPECT_TRUE(uitest::nearColor(colours.backingBitmap()->colorAtPixel(20, colours.frame().height() - 56),
                                  Color::rgb(0.2, 0.4, 0.8).blendedWithFraction(0.5, colours.backgroundColor())));
}

} // namespace
