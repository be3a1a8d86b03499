#include "AssertionReason.h"
#include "ViewPixels.h"
#include "platform/graphics/BezierPath.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TableColumn.h"
#include "utilities/HSCustomButtonCell.h"
#include "utilities/HSImageSetCell.h"
#include "utilities/HSMatrix.h"
#include "utilities/HSTableHeaderCell.h"
#include "utilities/HSTableHeaderView.h"
#include "utilities/QXTableView.h"
#include "utilities/QXToolButtonCell.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

struct ThreeRows : TableViewDataSource {
    int64_t numberOfRowsInTableView(TableView&) override { return 3; }
    PropertyValue objectValueForTableColumn(TableView&, TableColumn&, int64_t row) override {
        return "Row " + std::to_string(row);
    }
};

Image solidImage(Size size, const Color& color) {
    return Image::withSize(size, false, [&](const Rect& r) {
        color.setFill();
        BezierPath::fillRect(r);
    });
}

class QXTableViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = uitest::makeTestWindow({100, 100, 300, 200});
        auto content = window->contentView();
        table = std::make_shared<QXTableView>(Rect{0, 0, 300, 200});
        table->addTableColumn(std::make_shared<TableColumn>("name", 200));
        table->setAllowsMultipleSelection(true);
        table->setDataSource(&rows);
        content->addSubview(table);
        window->makeKeyAndOrderFront();
        window->makeFirstResponder(table.get());
        table->reloadData();
    }
    void TearDown() override {
        Application::shared().setMenuResponder(nullptr);
        uitest::closeAllWindows();
    }
    Point rowPoint(int64_t row) const {
        Rect r = table->rectOfRow(row);
        return table->convertPointToView({r.midX(), r.midY()}, nullptr);
    }

    ThreeRows rows;
    std::shared_ptr<Window> window;
    std::shared_ptr<QXTableView> table;
};

TEST_F(QXTableViewTest, KeysDeleteAndClear) {
    auto target = std::make_shared<Responder>();
    std::vector<const UserInterfaceItem*> deletes;
    target->setActionHandler("deleteRows:", [&](UserInterfaceItem* sender) { deletes.push_back(sender); });

    struct Case {
        uint16_t key;
        bool withTarget;
        size_t deletes;
        int64_t selectedAfter;
    } cases[] = {
        {keycode::Delete, false, 0, 2}, // no delete target: nothing
        {keycode::Delete, true, 1, 2},
        {keycode::ForwardDelete, true, 2, 2},
        {keycode::Escape, true, 2, -1},
    };
    table->setDeleteAction("deleteRows:");
    for (const auto& c : cases) {
        table->selectRowIndexes({1, 2}, false);
        table->setDeleteTarget(c.withTarget ? target : nullptr);
        uitest::key(*window, c.key, "");
        EXPECT_EQ(deletes.size(), c.deletes) << c.key;
        EXPECT_EQ(table->selectedRow(), c.selectedAfter) << c.key;
    }
    ASSERT_FALSE(deletes.empty());
    EXPECT_EQ(deletes[0], table.get());
    // Escape without a selection changes nothing.
    table->deselectAll();
    uitest::key(*window, keycode::Escape, "");
    EXPECT_EQ(table->numberOfSelectedRows(), 0);
}

TEST_F(QXTableViewTest, RightClickSelectsTheRowBeforeItsMenu) {
    auto menu = std::make_shared<Menu>();
    menu->addItemWithTitle("Remove", "remove:");
    table->setMenu(menu);
    int shown = 0;
    Application::shared().setMenuResponder([&](const Menu&) {
        ++shown;
        return -1;
    });
    auto& app = Application::shared();
    table->selectRowIndexes({0, 2}, false);
    app.sendEvent(Event::mouseEvent(EventType::RightMouseDown, rowPoint(1), 0, 0, window.get()));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(table->numberOfSelectedRows(), 1);
    EXPECT_TRUE(table->isRowSelected(1));
    // Below the last row: no menu, and the selection stays.
    Point below = table->convertPointToView({50, table->rectOfRow(2).maxY() + 30}, nullptr);
    app.sendEvent(Event::mouseEvent(EventType::RightMouseDown, below, 0, 0, window.get()));
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(table->isRowSelected(1));
}

TEST_F(QXTableViewTest, TheChosenMenuItemActsOnTheClickedRow) {
    struct Target : Responder {
        std::vector<int64_t> removed;
        QXTableView* table = nullptr;
    };
    auto target = std::make_shared<Target>();
    target->table = table.get();
    target->setActionHandler("remove:",
                             [t = target.get()](UserInterfaceItem*) { t->removed.push_back(t->table->selectedRow()); });
    auto menu = std::make_shared<Menu>();
    menu->addItemWithTitle("Open", "open:");
    menu->addItemWithTitle("Remove", "remove:")->setTarget(target);
    table->setMenu(menu);
    int64_t choice = 1;
    Application::shared().setMenuResponder([&](const Menu&) { return choice; });
    table->selectRowIndexes({0}, false);
    Application::shared().sendEvent(Event::mouseEvent(EventType::RightMouseDown, rowPoint(2), 0, 0, window.get()));
    EXPECT_EQ(target->removed, std::vector<int64_t>{2});
    // Dismissed: nothing is sent.
    choice = -1;
    Application::shared().sendEvent(Event::mouseEvent(EventType::RightMouseDown, rowPoint(1), 0, 0, window.get()));
    EXPECT_EQ(target->removed, std::vector<int64_t>{2});
}

TEST(HSTableHeaderView, RightClickOpensTheColumnMenu) {
    auto window = uitest::makeTestWindow({100, 100, 300, 100});
    auto content = window->contentView();
    auto table = std::make_shared<QXTableView>(Rect{0, 22, 300, 78});
    auto first = std::make_shared<TableColumn>("a", 100), second = std::make_shared<TableColumn>("b", 100);
    auto cell = std::make_shared<HSTableHeaderCell>("B");
    auto menu = std::make_shared<Menu>("Column B");
    menu->addItemWithTitle("Hide");
    cell->setMenu(menu);
    second->setHeaderCell(cell);
    table->addTableColumn(first);
    table->addTableColumn(second);
    ThreeRows rows;
    table->setDataSource(&rows);
    table->reloadData();
    auto header = std::make_shared<HSTableHeaderView>(Rect{0, 0, 300, 22});
    header->setTableView(table.get());
    table->setHeaderView(header.get());
    content->addSubview(header);
    content->addSubview(table);
    window->makeKeyAndOrderFront();

    std::vector<std::string> shown;
    Application::shared().setMenuResponder([&](const Menu& m) {
        shown.push_back(m.title());
        return -1;
    });
    for (double x : {50.0, 150.0, 290.0})
        Application::shared().sendEvent(Event::mouseEvent(
            EventType::RightMouseDown, header->convertPointToView({x, 10}, nullptr), 0, 0, window.get()));
    EXPECT_EQ(shown, (std::vector<std::string>{"Column B"}));
    Application::shared().setMenuResponder(nullptr);
    uitest::closeAllWindows();
}

TEST(HSTableHeaderCell, FlatHeaderWithLineSeparatorAndIcon) {
    auto cell = std::make_shared<HSTableHeaderCell>("Title");
    cell->setBackgroundColor(Color::rgb(0.9, 0.95, 1));
    auto plain = uitest::paintCell(cell, {60, 22});
    EXPECT_TRUE(uitest::nearColor(plain->colorAtPixel(30, 21), Color::gray(0.8)));        // the bottom line
    EXPECT_TRUE(uitest::nearColor(plain->colorAtPixel(59, 10), Color::gray(0.8)));        // the separator
    EXPECT_TRUE(uitest::nearColor(plain->colorAtPixel(59, 2), Color::rgb(0.9, 0.95, 1))); // not at its ends
    EXPECT_TRUE(uitest::nearColor(plain->colorAtPixel(55, 2), Color::rgb(0.9, 0.95, 1)));
    cell->setIconName("color_panel");
    auto withIcon = uitest::paintCell(cell, {60, 22});
    EXPECT_LT(uitest::differenceFromReference(*withIcon, "ui/headercell.png"), 0.01);
    // The icon centred: (22, 3) to (38, 19).
    EXPECT_FALSE(uitest::nearColor(withIcon->colorAtPixel(30, 11), Color::rgb(0.9, 0.95, 1)));
    EXPECT_TRUE(uitest::nearColor(withIcon->colorAtPixel(19, 11), Color::rgb(0.9, 0.95, 1)));
    auto copy = std::static_pointer_cast<HSTableHeaderCell>(cell->copy());
    EXPECT_EQ(copy->iconName(), "color_panel");
}

// Without a background of its own the header takes the look's header background, and its lines follow the look:
// the light look's greys, and nothing light in the dark look, its title readable in either.
TEST(HSTableHeaderCell, FollowsTheLook) {
    auto cell = std::make_shared<HSTableHeaderCell>("Title");
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        uitest::LookScope look(dark);
        auto painted = uitest::paintCell(cell, {60, 22}, controlLook::windowBackground());
        if (dark) {
            // Light grey pixels are the title's glyphs alone, none in the lines.
            EXPECT_EQ(uitest::lightGreyPixels(*painted, {0, 21, 60, 1}), 0);
            EXPECT_EQ(uitest::lightGreyPixels(*painted, {59, 4, 1, 13}), 0);
        } else {
            EXPECT_TRUE(uitest::nearColor(painted->colorAtPixel(30, 21), Color::gray(0.8)));
            EXPECT_TRUE(uitest::nearColor(painted->colorAtPixel(59, 10), Color::gray(0.8)));
            EXPECT_TRUE(uitest::nearColor(painted->colorAtPixel(2, 2), Color::gray(0.96)));
        }
        const uitest::TextInk title = uitest::textInk(*painted, {0, 0, 58, 20});
        EXPECT_TRUE(uitest::nearColor(title.background, systemColor::headerBackground()));
        EXPECT_GE(title.contrast(), systemColor::ReadableContrast);
        // A document's own background, light or dark, without a title colour: the title still reads.
        for (const Color& own : {Color::rgb(0.9, 0.95, 1), Color::rgb(0.1, 0.15, 0.3)}) {
            auto coloured = std::static_pointer_cast<HSTableHeaderCell>(cell->copy());
            coloured->setBackgroundColor(own);
            auto shown = uitest::paintCell(coloured, {60, 22}, controlLook::windowBackground());
            EXPECT_GE(uitest::textInk(*shown, {0, 0, 58, 20}).contrast(), systemColor::ReadableContrast)
                << own.redComponent();
        }
    }
}

TEST(HSImageSetCell, SizesValuesAndDrawing) {
    HSImageSetCell cell;
    EXPECT_EQ(cell.cellSize(), (Size{20, 16}));
    struct Case {
        std::vector<double> widths;
        double expected;
    } cases[] = {{{8}, 20}, {{16}, 20}, {{32, 32, 32}, 52}, {{10, 32}, 29}};
    for (const auto& c : cases) {
        std::vector<Image> images;
        for (double w : c.widths)
            images.push_back(solidImage({w, w}, Color::rgb(1, 0, 0)));
        cell.setImagesValue(images);
        EXPECT_EQ(cell.cellSize(), (Size{c.expected, 16})) << c.widths.size();
    }
    cell.setImagesValue(solidImage({5, 5}, Color::blackColor()));
    EXPECT_EQ(cell.images().size(), 1u);
    cell.setImagesValue(std::monostate{});
    EXPECT_TRUE(cell.images().empty());
    EXPECT_EQ(assertionReason([&] { cell.setImagesValue(PropertyValue("a string")); }),
              "Invalid class for setObjectValue:");
    cell.setImage(solidImage({5, 5}, Color::blackColor()));
    EXPECT_TRUE(cell.image().has_value());
    cell.setImage(std::nullopt);
    EXPECT_TRUE(cell.images().empty());

    // Three 32-point images drawn at 16 x 16, 17 apart, centred in a 70 x 20 frame: x from 9, y from 2.
    auto drawn = std::make_shared<HSImageSetCell>();
    drawn->setImagesValue(std::vector<Image>{solidImage({32, 32}, Color::rgb(1, 0, 0)),
                                             solidImage({32, 32}, Color::rgb(0, 1, 0)),
                                             solidImage({32, 32}, Color::rgb(0, 0, 1))});
    auto bitmap = uitest::paintCell(drawn, {70, 20});
    struct Probe {
        int x, y;
        Color expected;
    } probes[] = {
        {9, 2, Color::rgb(1, 0, 0)},   {24, 17, Color::rgb(1, 0, 0)}, {25, 10, Color::whiteColor()},
        {26, 10, Color::rgb(0, 1, 0)}, {43, 10, Color::rgb(0, 0, 1)}, {8, 10, Color::whiteColor()},
        {30, 1, Color::whiteColor()},
    };
    for (const auto& p : probes)
        EXPECT_TRUE(uitest::nearColor(bitmap->colorAtPixel(p.x, p.y), p.expected)) << p.x << "," << p.y;
    drawn->setImageAlignment(1);
    EXPECT_TRUE(uitest::nearColor(uitest::paintCell(drawn, {70, 20})->colorAtPixel(30, 0), Color::rgb(0, 1, 0)));
    EXPECT_EQ(std::static_pointer_cast<HSImageSetCell>(drawn->copy())->imageAlignment(), 0u);
}

TEST(HSCustomButtonCell, FramesForEachState) {
    struct Case {
        ControlStateValue state;
        std::optional<Color> on, mix, custom, marker;
        Point probe;
        Color expected;
    } cases[] = {
        {ControlStateValue::On, std::nullopt, std::nullopt, std::nullopt, std::nullopt, {20, 0}, Color::rgb(1, 0.5, 0)},
        {ControlStateValue::Mixed,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {20, 0},
         Color::rgb(0, 0, 1)},
        {ControlStateValue::On,
         Color::rgb(0, 0.6, 0),
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {0, 10},
         Color::rgb(0, 0.6, 0)},
        {ControlStateValue::Mixed,
         std::nullopt,
         Color::rgb(0.6, 0, 0.6),
         std::nullopt,
         std::nullopt,
         {20, 19},
         Color::rgb(0.6, 0, 0.6)},
        {ControlStateValue::Off,
         std::nullopt,
         std::nullopt,
         Color::rgb(1, 0, 0, 0.3),
         std::nullopt,
         {20, 0},
         Color::rgb(1, 0, 0)},
        {ControlStateValue::Off,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         Color::rgb(0, 0.8, 0),
         {2, 2},
         Color::rgb(0, 0.8, 0)},
    };
    for (const auto& c : cases) {
        auto cell = std::make_shared<HSCustomButtonCell>("");
        cell->setButtonType(ButtonType::PushOnPushOff);
        cell->setAllowsMixedState(true);
        cell->setState(c.state);
        cell->setOnColor(c.on);
        cell->setMixColor(c.mix);
        cell->setCustomColor(c.custom);
        cell->setMarkerColor(c.marker);
        auto bitmap = uitest::paintCell(cell, {40, 20});
        Color got = bitmap->colorAtPixel(int(c.probe.x), int(c.probe.y));
        EXPECT_TRUE(uitest::nearColor(got, c.expected))
            << int(c.state) << " " << got.redComponent() << " " << got.greenComponent() << " " << got.blueComponent();
    }
}

TEST(QXToolButtonCell, WideForItsImageAndWhiteWhenOn) {
    auto cell = std::make_shared<QXToolButtonCell>("");
    cell->setImage(solidImage({20, 20}, Color::rgb(0.2, 0.2, 0.2)));
    EXPECT_EQ(cell->cellSize().width, std::max(60.0, ButtonCell(cell->title()).cellSize().width));
    EXPECT_EQ(cell->cellSize().height, ButtonCell("").cellSize().height);
    cell->setButtonType(ButtonType::PushOnPushOff);
    auto grey = Color::gray(0.8);
    // Painted on grey, the rounded white shows only when on.
    auto offGrey = uitest::paintCell(cell, {60, 30}, grey);
    cell->setState(ControlStateValue::On);
    auto onGrey = uitest::paintCell(cell, {60, 30}, grey);
    EXPECT_TRUE(uitest::nearColor(offGrey->colorAtPixel(5, 15), grey));
    EXPECT_TRUE(uitest::nearColor(onGrey->colorAtPixel(5, 15), Color::whiteColor()));
    EXPECT_TRUE(uitest::nearColor(onGrey->colorAtPixel(30, 15), Color::gray(0.2)));
    EXPECT_LT(uitest::differenceFromReference(*onGrey, "ui/toolbuttoncell.png"), 0.01);
}

} // namespace

TEST(HSCustomButtonCell, SpeaksItsTitleAsTitleValueAndValueDescription) {
    HSCustomButtonCell cell("Priority 1");
    cell.setButtonType(ButtonType::Toggle);
    cell.setMarkerColor(Color::rgb(1, 0, 0));
    EXPECT_FALSE(cell.accessibilityIsIgnored());
    for (const char* attribute :
         {AccessibilityTitleAttribute, AccessibilityValueAttribute, AccessibilityValueDescriptionAttribute})
        EXPECT_EQ(cell.accessibilityAttributeValue(attribute).stringValue(), "Priority 1") << attribute;
    EXPECT_EQ(cell.accessibilityRoleValue(), AccessibilityButtonRole);
    EXPECT_EQ(cell.accessibilityAttributeValue(AccessibilityRoleDescriptionAttribute).stringValue(), "button");
    const auto names = cell.accessibilityAttributeNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), std::string(AccessibilityValueDescriptionAttribute)), 1);
    // Outside a control view the cell has no parent and no place.
    EXPECT_TRUE(cell.accessibilityAttributeValue(AccessibilityParentAttribute).isNull());
    EXPECT_TRUE(cell.accessibilityAttributeValue(AccessibilityPositionAttribute).isNull());

    // In its view it belongs to the view's window; a press is a click: the state moves on, the action goes out,
    // and a disabled cell does nothing.
    auto window = std::make_shared<Window>(Rect{0, 0, 200, 100}, Window::Titled);
    auto view = std::make_shared<View>(Rect{0, 0, 200, 100});
    window->setContentView(view);
    cell.setAccessibilityControlView(view);
    EXPECT_EQ(cell.accessibilityAttributeValue(AccessibilityWindowAttribute).elementValue(), window.get());
    auto target = std::make_shared<Responder>();
    std::vector<UserInterfaceItem*> senders;
    target->setActionHandler("toggleIcon:", [&](UserInterfaceItem* sender) { senders.push_back(sender); });
    cell.setAction("toggleIcon:");
    cell.setTarget(target);
    struct Case {
        bool enabled;
        ControlStateValue after;
        size_t sent;
    } cases[] = {
        {true, ControlStateValue::On, 1}, {true, ControlStateValue::Off, 2}, {false, ControlStateValue::Off, 2}};
    for (const auto& c : cases) {
        cell.setEnabled(c.enabled);
        cell.accessibilityPerformAction(AccessibilityPressAction);
        EXPECT_EQ(cell.state(), c.after);
        EXPECT_EQ(senders.size(), c.sent);
    }
    EXPECT_EQ(senders.front(), &cell);
    EXPECT_EQ(cell.accessibilityAttributeValue(AccessibilityTitleAttribute).stringValue(), "Priority 1");
}

TEST(HSCustomButtonCell, MarkerButtonsOfAMatrixAreItsChildrenPlacedAndPressedThroughIt) {
    auto window = std::make_shared<Window>(Rect{100, 200, 300, 200}, Window::Titled);
    auto content = std::make_shared<View>(Rect{0, 0, 300, 200});
    window->setContentView(content);
    auto prototype = std::make_shared<HSCustomButtonCell>();
    prototype->setButtonType(ButtonType::Toggle);
    prototype->setAction("toggleIcon:");
    auto matrix = std::make_shared<HSMatrix>(Rect{20, 30, 10, 10}, MatrixMode::Highlight, prototype, 2, 3);
    matrix->setCellSize({24, 24});
    matrix->setIntercellSpacing({4, 4});
    matrix->sizeToCells();
    content->addSubview(matrix);
    const char* titles[] = {"Priority 1", "Priority 2", "Priority 3", "Done", "Half done", ""};
    for (size_t k = 0; k < 6; ++k)
        matrix->cells()[k]->setTitle(titles[k]);
    matrix->cells()[4]->setEnabled(false);
    auto target = std::make_shared<Responder>();
    std::vector<UserInterfaceItem*> senders;
    target->setActionHandler("toggleIcon:", [&](UserInterfaceItem* sender) { senders.push_back(sender); });
    for (const auto& cell : matrix->cells())
        cell->setTarget(target);

    EXPECT_EQ(AccessibilityTreeDescription(window.get()), "AXWindow [window]\n"
                                                          "  AXGroup [group]\n"
                                                          "    AXButton \"Priority 1\" [button]\n"
                                                          "    AXButton \"Priority 2\" [button]\n"
                                                          "    AXButton \"Priority 3\" [button]\n"
                                                          "    AXButton \"Done\" [button]\n"
                                                          "    AXButton \"Half done\" [button]\n");
    // Each button's parent is the matrix; it lies on the screen where the matrix draws it, and a hit test there
    // finds it. The spacing between buttons and the blank cell that fills the row answer the matrix.
    for (int64_t k = 0; k < 5; ++k) {
        auto* cell = dynamic_cast<HSCustomButtonCell*>(matrix->cells()[size_t(k)].get());
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->accessibilityParentElement(), matrix.get());
        const Rect onScreen = matrix->convertRectToScreen(matrix->cellFrameAtRowColumn(k / 3, k % 3));
        EXPECT_EQ(cell->accessibilityAttributeValue(AccessibilityPositionAttribute).pointValue(), onScreen.origin) << k;
        EXPECT_EQ(cell->accessibilityAttributeValue(AccessibilitySizeAttribute).sizeValue(), Size(24, 24)) << k;
        EXPECT_EQ(window->accessibilityHitTest({onScreen.midX(), onScreen.midY()}), cell) << k;
    }
    for (const Rect& empty : {Rect{24, 0, 4, 24}, matrix->cellFrameAtRowColumn(1, 2)}) {
        const Rect onScreen = matrix->convertRectToScreen(empty);
        EXPECT_EQ(window->accessibilityHitTest({onScreen.midX(), onScreen.midY()}), matrix.get());
    }

    // A press is the matrix's click: the button turns on, becomes the selected cell, and the action comes from the
    // matrix; a disabled button does nothing.
    auto* second = dynamic_cast<AccessibilityElement*>(matrix->cells()[1].get());
    second->accessibilityPerformAction(AccessibilityPressAction);
    EXPECT_EQ(matrix->cells()[1]->state(), ControlStateValue::On);
    EXPECT_EQ(matrix->selectedRow(), 0);
    EXPECT_EQ(matrix->selectedColumn(), 1);
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders.front(), matrix.get());
    dynamic_cast<AccessibilityElement*>(matrix->cells()[4].get())->accessibilityPerformAction(AccessibilityPressAction);
    EXPECT_EQ(matrix->cells()[4]->state(), ControlStateValue::Off);
    EXPECT_EQ(senders.size(), 1u);
    // So is a click with the mouse.
    const Rect done = matrix->convertRectToView(matrix->cellFrameAtRowColumn(1, 0), nullptr);
    uitest::click(*window, {done.midX(), done.midY()});
    EXPECT_EQ(matrix->cells()[3]->state(), ControlStateValue::On);
    ASSERT_EQ(senders.size(), 2u);
    EXPECT_EQ(senders.back(), matrix.get());

    // A matrix of plain cells says nothing of itself.
    auto plain =
        std::make_shared<Matrix>(Rect{0, 100, 60, 20}, MatrixMode::Radio, std::make_shared<ButtonCell>("A"), 1, 2);
    content->addSubview(plain);
    EXPECT_TRUE(plain->accessibilityIsIgnored());
    EXPECT_EQ(AccessibilityTreeDescription(window.get()).find("\"A\""), std::string::npos);
}
