/*
 * Tests an outline cell that stacks note cards below its title, and the note cell that sizes and
 * toggles one card. Expected heights are built from the measured text height plus fixed margins,
 * so they hold for whatever metrics the system font has. The layout test follows one cell from
 * adding notes through frames and clicks to copying; the last test paints a cell and compares it
 * with a reference picture.
 */
#include "utilities/HSOutlineTextCell.h"

#include "ViewPixels.h"
#include "platform/graphics/AttributedStringDrawing.h"
#include "utilities/HSOutlineTextNoteCell.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

AttributedString noteText(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += (i ? "\n" : "") + std::string("Line of the note ") + std::to_string(i);
    TextAttributes attributes;
    attributes.font = fontDescriptorForFont(Font::systemFont(12));
    return AttributedString(text, attributes);
}

double textHeight(const AttributedString& text, double width) {
    // Going through float drops a tiny excess left by the double arithmetic, which ceil would
    // otherwise turn into a whole extra point.
    return std::ceil(float(sizeOfAttributedString(text, width).height));
}

// The text is wrapped at 300 - 6 = 294. Collapsed, text plus 6 is cut at 100 and another 23 is
// added: a text 40 high gives 69, one 300 high gives 123. Expanded, the latter gives 300 + 29 =
// 329.
TEST(HSOutlineTextNoteCell, SizesCollapsedAndExpanded) {
    const Rect bounds{0, 0, 300, 1000};
    for (int lines : {1, 3, 20}) {
        HSOutlineTextNoteCell note;
        note.setText(noteText(lines));
        double h = textHeight(noteText(lines), 294);
        Size collapsed = note.cellSizeForBounds(bounds);
        EXPECT_EQ(collapsed.width, 300);
        EXPECT_EQ(collapsed.height, h + 6 < 100 ? h + 29 : 123) << lines;
        note.setExpanded(true);
        EXPECT_EQ(note.cellSizeForBounds(bounds).height, h + 29) << lines;
    }
    // No text: 20 high.
    HSOutlineTextNoteCell empty;
    // The empty note counts as 20 + 29 = 49 high, and its width comes out 6 wider than the bounds.
    EXPECT_EQ(empty.cellSizeForBounds(bounds), (Size{306, 49}));
    // The text height is capped by the bounds.
    HSOutlineTextNoteCell capped;
    capped.setText(noteText(20));
    capped.setExpanded(true);
    // Bounds 60 high leave 60 - 6 = 54 for the text, even though the note is expanded.
    EXPECT_EQ(capped.cellSizeForBounds({0, 0, 300, 60}).height, 23 + 54 + 6);
}

struct Target : Responder {
    std::vector<const UserInterfaceItem*> senders;
    Target() {
        setActionHandler("noteToggled:", [this](UserInterfaceItem* sender) { senders.push_back(sender); });
    }
};

TEST(HSOutlineTextCell, LaysOutNotesBelowTheTitle) {
    HSOutlineTextCell cell;
    cell.setStringValue("Branch title");
    const Rect frame{10, 20, 300, 2000};
    const double title = cell.titleSizeForBounds(frame).height;
    EXPECT_GT(title, 10);

    AttributedString first = noteText(2), second = noteText(20);
    std::string uid1 = "{A}", uid2 = "{B}";
    cell.addNote(nullptr, &uid1);
    cell.addNote(&first, nullptr);
    // A note needs both a text and an identifier; with either pointer null, addNote adds nothing.
    EXPECT_TRUE(cell.notesCells().empty());
    cell.addNote(&first, &uid1);
    cell.addNote(&second, &uid2);
    cell.setNoteSpacing(4);

    // Hidden notes: a plain text cell.
    EXPECT_EQ(cell.cellSizeForBounds(frame), (Size{300, title}));
    cell.setShowNotes(true);
    auto notes = cell.notesCells();
    double h1 = notes[0]->cellSizeForBounds(frame).height;
    // The spacing of 4 comes before each note, not after the last. The second note has 20 lines
    // and is collapsed, so it takes the limit of 123.
    EXPECT_EQ(cell.cellSizeForBounds(frame), (Size{300, title + 4 + h1 + 4 + 123}));
    auto frames = cell.noteFrames(frame);
    EXPECT_EQ(frames[0], (Rect{10, 20 + title + 4, 300, h1}));
    EXPECT_EQ(frames[1], (Rect{10, 20 + title + 8 + h1, 300, 123}));
    EXPECT_EQ(cell.editingFrame(frame), (Rect{10, 20, 300, title}));
    EXPECT_EQ(notes[1]->representedObject(), PropertyValue("{B}"));

    // A click on the second note's foot expands it and reaches the cell's target with the note.
    auto target = std::make_shared<Target>();
    cell.setAction("noteToggled:");
    cell.setTarget(target);
    // y grows downwards here, so this point is 15 above the card's lower edge. After the click the
    // card is taller and frames[1] is out of date, but its top has not moved, so the next click
    // can still be measured from minY.
    Point foot{100, frames[1].maxY() - 15};
    EXPECT_TRUE(cell.trackMouse(foot, frame));
    EXPECT_TRUE(notes[1]->isExpanded());
    ASSERT_EQ(target->senders.size(), 1u);
    EXPECT_EQ(target->senders[0], notes[1].get());
    // Elsewhere on the note: taken, but nothing toggles. Below the notes: not taken.
    EXPECT_TRUE(cell.trackMouse({100, frames[1].minY() + 10}, frame));
    EXPECT_EQ(target->senders.size(), 1u);
    EXPECT_FALSE(cell.trackMouse({100, 1900}, frame));
    // A short note's foot does not toggle.
    EXPECT_FALSE(notes[0]->trackMouse({100, frames[0].maxY() - 15}, frames[0]));

    // With notes shown and none held: the title height over the whole width.
    HSOutlineTextCell copy(cell);
    // The copy has note cells of its own, which is why emptying the original below leaves its two
    // in place.
    EXPECT_EQ(copy.notesCells().size(), 2u);
    EXPECT_NE(copy.notesCells()[0], notes[0]);
    cell.removeAllNotes();
    EXPECT_EQ(cell.cellSizeForBounds(frame), (Size{300, title}));
    EXPECT_EQ(copy.notesCells().size(), 2u);
}

TEST(HSOutlineTextCell, DrawsTitleAndNoteCards) {
    auto cell = std::make_shared<HSOutlineTextCell>();
    cell->setStringValue("Title");
    AttributedString shortNote = noteText(1), longNote = noteText(12);
    std::string a = "a", b = "b";
    cell->addNote(&shortNote, &a);
    cell->addNote(&longNote, &b);
    cell->setNoteSpacing(4);
    cell->setShowNotes(true);
    auto view = std::make_shared<uitest::CellView>(Rect{0, 0, 220, 0});
    view->cell = cell;
    // The view takes the height the cell asks for, so that both cards fit and noteFrames, given
    // the view's bounds, matches what was painted.
    view->setFrameSize({220, cell->cellSizeForBounds({0, 0, 220, 1000}).height});
    auto bitmap = uitest::paintView(view);
    EXPECT_LT(uitest::differenceFromReference(*bitmap, "ui/outlinetextcell.png"), 0.01);
    auto frames = cell->noteFrames(view->bounds());
    // The card's colour inside its right margin, and the white beside the card.
    EXPECT_TRUE(uitest::nearColor(bitmap->colorAtPixel(210, int(frames[1].minY()) + 10), Color::rgb(1, 1, 0.93)));
    EXPECT_TRUE(uitest::nearColor(bitmap->colorAtPixel(219, int(frames[0].minY()) + 10), Color::whiteColor()) ||
                bitmap->colorAtPixel(219, int(frames[0].minY()) + 10).redComponent() > 0.8);
}

} // namespace
