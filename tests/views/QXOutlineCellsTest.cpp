// The outline's pop-up cells, level colours, hover information and date picker, in a headless window.
#include "views/ViewsTestSupport.h"

#include "canvas/QXToolManager.h"
#include "model/QXCommentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/text/TextAttachment.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableHeaderView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TrackingArea.h"
#include "platform/ui/Window.h"
#include "project/QXTaskNode.h"
#include "utilities/HSDateTimePicker.h"
#include "utilities/HSInfoTag.h"
#include "utilities/HSOutlineTextCell.h"
#include "utilities/HSTableHeaderCell.h"
#include "views/QXOutlinePopUpCell.h"
#include "views/QXOutlineTextFieldCell.h"
#include "views/QXViewsTools.h"

using platform::Point;
using platform::PropertyValue;
using platform::Rect;

namespace {

// An outline attached to a test window and shown in a real (headless) window.
struct ShownOutline : OutlineFixture {
    std::shared_ptr<platform::Window> shown = std::make_shared<platform::Window>(Rect{0, 0, 900, 400}, 0);
    std::shared_ptr<platform::ScrollView> scroll = std::make_shared<platform::ScrollView>(Rect{0, 0, 900, 400});

    explicit ShownOutline(int32_t timeScale) : OutlineFixture(timeScale) {}
    ~ShownOutline() { shown->orderOut(); }
    void show(int layout = 3) {
        scroll->setDocumentView(outline);
        shown->setContentView(scroll);
        shown->makeKeyAndOrderFront();
        attach(layout);
        endPass();
    }
    // The middle of a cell, in window coordinates.
    Point cellPoint(const std::string& column, QXBranchNode* branch) {
        const Rect frame = outline->frameOfCellAtColumnRow(outline->columnWithIdentifier(column),
                                                           outline->rowForBranch(branch));
        return outline->convertPointToView({frame.midX(), frame.midY()}, nullptr);
    }
    void click(Point point, int64_t clicks = 1) {
        shown->sendEvent(platform::Event::mouseEvent(platform::EventType::LeftMouseUp, point, 0, 0, shown.get(), clicks));
        shown->sendEvent(
            platform::Event::mouseEvent(platform::EventType::LeftMouseDown, point, 0, 0, shown.get(), clicks));
        endPass();
    }
    void moveTo(Point point) {
        shown->sendEvent(platform::Event::mouseEvent(platform::EventType::MouseMoved, point, 0, 0, shown.get()));
        endPass();
    }
};

// Hover rectangles are rebuilt on the first move and entered on the next.
Point nudged(Point point) {
    return {point.x + 1, point.y};
}

// Answers pop-up menus with a chosen index and keeps the titles offered.
struct MenuChoice {
    std::vector<std::string> offered;
    std::optional<std::string> checked;
    explicit MenuChoice(int64_t index) {
        platform::Application::shared().setMenuResponder([this, index](const platform::Menu& menu) {
            for (const auto& item : menu.itemArray()) {
                offered.push_back(item->title());
                if (item->state() == platform::ControlStateValue::On)
                    checked = item->title();
            }
            return index;
        });
    }
    ~MenuChoice() { platform::Application::shared().setMenuResponder(nullptr); }
};

} // namespace

// In a task-management document a click on the priority or completion cell pops up its choices, with the
// current one checked; the choice is written as one undo step. Other documents type these values.
TEST(QXOutlineCellsTest, PriorityAndCompletionArePopUpsInTaskManagementDocuments) {
    ShownOutline f(5);
    auto a = f.addBranch("A");
    a->setPriority(1000);
    a->setComplete(35);
    f.show();
    f.settle();
    {
        MenuChoice choice(0);
        f.click(f.cellPoint("priority", a.get()));
        EXPECT_EQ(choice.offered, (std::vector<std::string>{"Low", "Normal", "High"}));
        EXPECT_EQ(choice.checked, "High");
    }
    EXPECT_EQ(a->priority(), 0);
    EXPECT_EQ(f.outline->selectedRow(), f.outline->rowForBranch(a.get())) << "the click selects the row";
    f.settle();
    {
        MenuChoice choice(5);
        f.click(f.cellPoint("completion", a.get()));
        ASSERT_EQ(choice.offered.size(), 11u);
        EXPECT_EQ(choice.offered.front(), "0%");
        EXPECT_EQ(choice.offered.back(), "100%");
        EXPECT_EQ(choice.checked, "40%") << "35 per cent rounds to the item of 40";
    }
    EXPECT_EQ(a->complete(), 50);
    f.endPass();
    ASSERT_TRUE(f.undo->canUndo());
    f.undo->undo();
    EXPECT_EQ(a->complete(), 35) << "one undo step takes the choice back";
    {
        // Dismissing the menu changes nothing; choosing the current item registers nothing.
        MenuChoice none(-1);
        f.click(f.cellPoint("priority", a.get()));
        MenuChoice same(0);
        f.click(f.cellPoint("priority", a.get()));
    }
    EXPECT_EQ(a->priority(), 0);

    // A style template edits nothing: no menu opens.
    f.document->setStyleTemplate(true);
    MenuChoice never(2);
    f.click(f.cellPoint("priority", a.get()));
    EXPECT_TRUE(never.offered.empty());
    EXPECT_EQ(a->priority(), 0);
}

TEST(QXOutlineCellsTest, ProjectDocumentsShowPriorityAndCompletionAsText) {
    ShownOutline f(6);
    auto a = f.addBranch("A");
    a->setPriority(700);
    f.show();
    auto* column = f.outline->tableColumnWithIdentifier("priority");
    ASSERT_TRUE(column);
    auto cell = f.outline->dataCellForTableColumn(*f.outline, column, 0);
    EXPECT_FALSE(std::dynamic_pointer_cast<QXOutlinePopUpCell>(cell));
    MenuChoice choice(2);
    f.click(f.cellPoint("priority", a.get()));
    EXPECT_TRUE(choice.offered.empty());
    EXPECT_EQ(a->priority(), 700);
}

// Rows take their branch style's level colour behind them and its text colour in every cell; the header takes
// the document style's title-row colours; in the Gantt table a summary task's row takes the document's.
TEST(QXOutlineCellsTest, LevelColoursPaintRowsCellsAndHeaders) {
    ShownOutline f(5);
    auto a = f.addBranch("A");
    auto a1 = f.addBranch("A1", a.get());
    auto* context = [&] {
        f.show();
        return f.outline->layoutContext();
    }();
    ASSERT_TRUE(context);
    const auto red = platform::Color::rgb(1, 0, 0), blue = platform::Color::rgb(0, 0, 1);
    context->styleForNode(a.get())->setOutlineLevelColor(red);
    context->styleForNode(a.get())->setOutlineLevelTextColor(blue);
    context->styleForNode(f.document.get())->setOutlineTitleRowTextColor(platform::Color::rgb(0, 0.5, 0));
    f.outline->loadColumns();
    f.endPass();
    f.outline->deselectAll();

    auto* title = f.outline->tableColumnWithIdentifier("title");
    auto* priority = f.outline->tableColumnWithIdentifier("priority");
    ASSERT_TRUE(title && priority);
    auto header = std::dynamic_pointer_cast<HSTableHeaderCell>(title->headerCell());
    ASSERT_TRUE(header && header->textColor());
    EXPECT_EQ(*header->textColor(), platform::Color::rgb(0, 0.5, 0));

    auto titleCell = title->dataCell()->copy();
    f.outline->willDisplayCell(*f.outline, *titleCell, *title, a.get());
    EXPECT_EQ(std::dynamic_pointer_cast<HSOutlineTextCell>(titleCell)->textColor(), blue);
    auto popUp = f.outline->dataCellForTableColumn(*f.outline, priority, 0)->copy();
    f.outline->willDisplayCell(*f.outline, *popUp, *priority, a.get());
    EXPECT_EQ(std::dynamic_pointer_cast<QXOutlinePopUpCell>(popUp)->textColor(), blue);
    // A shared cell drawn for a row without a colour loses the last row's.
    f.outline->willDisplayCell(*f.outline, *popUp, *priority, a1.get());
    EXPECT_FALSE(std::dynamic_pointer_cast<QXOutlinePopUpCell>(popUp)->textColor());

    f.shown->display();
    const auto& bitmap = *f.shown->backingBitmap();
    auto pixelOfRow = [&](QXBranchNode* branch) {
        const Rect row = f.outline->rectOfRow(f.outline->rowForBranch(branch));
        const Point p = f.outline->convertPointToView({row.maxX() - 3, row.midY()}, nullptr);
        return bitmap.colorAtPixel(int(p.x), int(f.shown->frame().height() - p.y));
    };
    const auto first = pixelOfRow(a.get()), second = pixelOfRow(a1.get());
    EXPECT_GT(first.redComponent(), 0.9);
    EXPECT_LT(first.greenComponent(), 0.1) << "the root branch's row is red";
    EXPECT_GT(second.greenComponent(), 0.9) << "the row of a branch without a level colour stays white";

    // The Gantt table: a summary task's row takes the document style.
    ShownOutline gantt(6);
    auto summary = gantt.addBranch("Summary");
    gantt.addBranch("Step", summary.get());
    gantt.show(7);
    auto* ganttContext = gantt.outline->layoutContext();
    ASSERT_TRUE(ganttContext);
    EXPECT_EQ(gantt.outline->levelStyleForBranch(summary.get()), ganttContext->styleForNode(gantt.document.get()));
    EXPECT_EQ(gantt.outline->levelStyleForBranch(summary->branches().front().get()),
              ganttContext->styleForNode(summary->branches().front().get()));
}

// Hover rectangles cover the visible picture, comment, attachment and indicator cells that have something to
// show; entering the indicators of a task shows what is special about it, entering a picture shows it fitted
// into 100 x 100 points, entering a comment opens its note.
TEST(QXOutlineCellsTest, HoverRectanglesShowTaskInformationPicturesAndComments) {
    QXRegisterViewTools();
    ShownOutline f(6);
    auto plain = f.addBranch("Plain");
    auto late = f.addBranch("Late");
    auto pictured = f.addBranch("Pictured");
    auto commented = f.addBranch("Commented");
    auto task = f.taskOf(*late);
    task->setDeadline(at(1));
    task->setActive(false);
    auto picture = std::make_shared<QXPictureNode>();
    pictured->setPicture(picture);
    picture->addPictureDataWithPictureName(
        platform::Image::withSize({300, 200}, false, [](const Rect& r) {
            platform::Color::rgb(0, 0.6, 0).setFill();
            platform::BezierPath::fillRect(r);
        }).pngRepresentation(),
        "Resources/field.png");
    commented->addComment();
    f.show(7);
    // The project's planning and the reloads it causes settle before the mouse moves.
    platform::RunLoop::main().runFor(1.0);
    f.outline->resetHoverRects();

    std::set<std::pair<std::string, std::string>> covered;
    for (const auto& hover : f.outline->hoverRects())
        covered.insert({hover.branch.lock()->title(), hover.column});
    EXPECT_EQ(covered, (std::set<std::pair<std::string, std::string>>{
                           {"Late", "indicators"}, {"Pictured", "picture"}, {"Commented", "comment"}}));
    EXPECT_FALSE(f.outline->hasTaskInformation(plain.get()));

    // The task's tag: inactive, then its deadline, separated by a blank line.
    const std::string text = f.outline->taskInformationText(late.get());
    EXPECT_EQ(text.find(platform::localizedString("IDS_TASKINACTIVE_INFO")), 0u) << text;
    EXPECT_NE(text.find("\n\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("%@"), std::string::npos) << "every place is filled: " << text;
    f.moveTo(f.cellPoint("indicators", late.get()));
    f.moveTo(nudged(f.cellPoint("indicators", late.get())));
    ASSERT_TRUE(f.outline->hasInfoTag());
    EXPECT_TRUE(f.outline->infoTag().isVisible());
    EXPECT_EQ(f.outline->infoTag().title(), text);

    // The picture: its title line, the picture fitted into 100 x 100 points, a line break.
    auto preview = f.outline->picturePreviewText(*picture);
    const platform::TextAttachment* attachment = nullptr;
    for (size_t i = 0; i < preview.length(); ++i)
        if (auto found = preview.attributesAtIndex(i).attachment)
            attachment = found.get();
    ASSERT_TRUE(attachment);
    EXPECT_DOUBLE_EQ(attachment->width, 100);
    EXPECT_NEAR(attachment->height, 67, 0.5);
    f.moveTo(f.cellPoint("picture", pictured.get()));
    f.moveTo(nudged(f.cellPoint("picture", pictured.get())));
    EXPECT_TRUE(f.outline->infoTag().isVisible());
    // Leaving hides the tag.
    f.moveTo({899, 1});
    f.moveTo({898, 1});
    platform::RunLoop::main().runFor(1.0);
    EXPECT_FALSE(f.outline->infoTag().isVisible());

    // The comment opens its note tool.
    f.moveTo(f.cellPoint("comment", commented.get()));
    f.moveTo(nudged(f.cellPoint("comment", commented.get())));
    auto* tool = QXToolManager::sharedManager().currentTool();
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->editedObject(), std::static_pointer_cast<void>(commented->comment()));
    QXToolManager::sharedManager().finalizeCurrentTool();

    // Removing the picture takes its rectangle away at once.
    pictured->removePicture();
    for (const auto& hover : f.outline->hoverRects())
        EXPECT_NE(hover.column, "picture");
}

// Dates are edited with the date-time picker under the cell: the end column offers the end-time option and an
// empty end starts at the row's start; however the edit ends, the picker lets the field go.
TEST(QXOutlineCellsTest, DateColumnsEditWithThePicker) {
    ShownOutline f(0);
    auto a = f.addBranch("A");
    a->setBeginDate(at(2));
    f.show();
    auto& picker = HSDateTimePicker::sharedPicker();
    const int64_t row = f.outline->rowForBranch(a.get());
    f.outline->editColumnRow(f.outline->columnWithIdentifier("end"), row, nullptr, true);
    ASSERT_TRUE(f.outline->editingField());
    ASSERT_TRUE(picker.isAttached());
    EXPECT_EQ(picker.currentCell(), &f.outline->dateCell());
    EXPECT_TRUE(picker.showsEndTimeOption());
    auto* start = std::get_if<HSDateTime>(&f.outline->dateCell().objectValue());
    ASSERT_TRUE(start) << "an empty end starts at the row's start";
    EXPECT_EQ(start->baseSeconds(), a->beginDate()->baseSeconds());

    // A reload aborts the edit; the picker lets the field go with it.
    f.outline->reloadData();
    f.endPass();
    EXPECT_FALSE(f.outline->editingField());
    EXPECT_FALSE(picker.isAttached());

    f.outline->editColumnRow(f.outline->columnWithIdentifier("start"), row, nullptr, true);
    ASSERT_TRUE(picker.isAttached());
    EXPECT_FALSE(picker.showsEndTimeOption());
    f.outline->editingField()->currentEditor()->selectAll();
    f.outline->editingField()->currentEditor()->insertText(f.outline->editingField()->stringValue());
    EXPECT_TRUE(f.outline->commitEditing());
    EXPECT_FALSE(picker.isAttached());
    f.outline->editColumnRow(f.outline->columnWithIdentifier("start"), row, nullptr, true);
    f.outline->discardEditing();
    EXPECT_FALSE(picker.isAttached());
    EXPECT_EQ(a->beginDate()->baseSeconds(), at(2).baseSeconds());
}

// Widths stored with the document apply to the columns the first time they are shown.
TEST(QXOutlineCellsTest, StoredWidthsApplyOnTheFirstLoad) {
    ShownOutline f(5);
    f.addBranch("A");
    f.document->userInterfaceOptions()[QXOutlineColumnsWidth] =
        PropertyValue::Dictionary{{"title", PropertyValue(222.0)}, {"priority", PropertyValue(111.0)}};
    f.show();
    ASSERT_TRUE(f.outline->tableColumnWithIdentifier("title"));
    EXPECT_EQ(f.outline->tableColumnWithIdentifier("title")->width(), 222);
    ASSERT_TRUE(f.outline->tableColumnWithIdentifier("priority"));
    EXPECT_EQ(f.outline->tableColumnWithIdentifier("priority")->width(), 111);
}

// The comment and attachment cells and the icon headers show the column images from the bundle at 16 by 16 points:
// the note balloon's yellow in a commented row, the clip's blue in a row with an attachment, nothing in a bare one.
TEST(QXOutlineCellsTest, ColumnImagesAreDrawnInCellsAndHeaders) {
    for (const char* name : {"outline_column_picture", "outline_column_comment", "outline_column_attachment",
                             "outline_column_icons", "outline_column_indicators"}) {
        auto image = platform::Image::named(name);
        ASSERT_TRUE(image) << name;
        EXPECT_GE(image->size().width, 16) << name;
    }
    ShownOutline f(0);
    auto commented = f.addBranch("Commented");
    commented->addComment();
    auto bare = f.addBranch("Bare");
    f.show();
    auto* comment = f.outline->tableColumnWithIdentifier("comment");
    ASSERT_TRUE(comment) << "a document with a comment shows the comment column";
    auto header = std::dynamic_pointer_cast<HSTableHeaderCell>(comment->headerCell());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->iconName(), "outline_column_comment");

    f.shown->display();
    const auto& bitmap = *f.shown->backingBitmap();
    auto yellowIn = [&](const Rect& windowRect) {
        int count = 0;
        for (int x = int(windowRect.minX()); x < int(windowRect.maxX()); ++x)
            for (int y = int(windowRect.minY()); y < int(windowRect.maxY()); ++y) {
                const auto c = bitmap.colorAtPixel(x, int(f.shown->frame().height()) - 1 - y);
                count += c.redComponent() > 0.85 && c.greenComponent() > 0.8 && c.blueComponent() < 0.6;
            }
        return count;
    };
    auto cellRect = [&](QXBranchNode* branch) {
        const Rect frame = f.outline->frameOfCellAtColumnRow(f.outline->columnWithIdentifier("comment"),
                                                              f.outline->rowForBranch(branch));
        return f.outline->convertRectToView(frame, nullptr);
    };
    EXPECT_GT(yellowIn(cellRect(commented.get())), 20) << "the balloon is drawn in the commented row";
    EXPECT_EQ(yellowIn(cellRect(bare.get())), 0);
    // The header cell draws the same image.
    auto drawn = platform::Image::withSize({24, 24}, true, [&](const Rect&) {
        header->drawWithFrame({0, 0, 24, 24}, *f.outline);
    });
    auto rep = drawn.bestRepresentationForScale(1);
    ASSERT_TRUE(rep);
    int yellow = 0;
    for (int x = 0; x < rep->pixelsWide(); ++x)
        for (int y = 0; y < rep->pixelsHigh(); ++y) {
            const auto c = rep->colorAtPixel(x, y);
            yellow += c.redComponent() > 0.85 && c.greenComponent() > 0.8 && c.blueComponent() < 0.6;
        }
    EXPECT_GT(yellow, 20) << "the comment column's header shows the balloon";
}
