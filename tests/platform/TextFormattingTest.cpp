// Tables, links, lists and the ruler of rich text: what the text view's formatting commands make, how the RTF
// writer and reader carry it, and where the drawing places table cells.
#include "UITestSupport.h"

#include "platform/graphics/AttributedStringDrawing.h"
#include "platform/text/HTMLWriter.h"
#include "platform/text/RTFReader.h"
#include "platform/ui/RulerView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace platform;

namespace {

// Each paragraph as "text", or "text@row/columns" for a table row (its cells each ended by a tab).
std::vector<std::string> cells(const AttributedString& text) {
    std::vector<std::string> out;
    const std::u16string& units = text.utf16();
    size_t start = 0;
    while (start < units.size()) {
        size_t end = units.find(u'\n', start);
        end = end == std::u16string::npos ? units.size() : end;
        std::string entry = text.substring({start, end - start});
        const auto& style = text.attributesAtIndex(start).paragraphStyle;
        if (style && !style->textBlocks.empty()) {
            const TextTableBlock& b = style->textBlocks.front();
            entry += "@" + std::to_string(b.row) + "/" + std::to_string(b.columns);
        }
        out.push_back(entry);
        start = end + 1;
    }
    return out;
}

using Cells = std::vector<std::string>;

struct TextFormattingTest : ::testing::Test {
    void SetUp() override { view = std::make_shared<TextView>(Rect{0, 0, 300, 200}); }
    void type(const std::string& text) {
        view->insertText(text);
        RunLoop::main().runUntilIdle();
    }
    std::shared_ptr<TextView> view;
};

TEST_F(TextFormattingTest, TablesGoInParagraphsOfTheirOwnAndTakeTyping) {
    struct Case {
        const char* before;
        size_t caret;
        int64_t rows, columns;
        Cells expected;
        size_t firstCell;
    };
    const Case cases[] = {
        // Into empty text: the rows, then a paragraph for what follows.
        {"", 0, 1, 2, {"\t\t@0/2", ""}, 0},
        // In the middle of a paragraph: it is split, and its rest follows the table.
        {"abcd", 2, 2, 1, {"ab", "\t@0/1", "\t@1/1", "cd"}, 3},
        // At the start of a paragraph followed by text: nothing is split.
        {"x\ny", 2, 1, 1, {"x", "\t@0/1", "y"}, 2},
    };
    for (const Case& c : cases) {
        view = std::make_shared<TextView>(Rect{0, 0, 300, 200});
        view->setString(c.before);
        view->setSelectedRange({c.caret, 0});
        ASSERT_TRUE(view->insertTable(c.rows, c.columns)) << c.before;
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(cells(view->textStorage()), c.expected) << c.before;
        EXPECT_EQ(view->selectedRange(), (Range{c.firstCell, 0})) << c.before;
        // Typing lands in the first cell, though the character before the caret ends another paragraph.
        type("A");
        const size_t first = size_t(std::find_if(c.expected.begin(), c.expected.end(),
                                                 [](const std::string& e) { return e.find('@') != std::string::npos; }) -
                                    c.expected.begin());
        EXPECT_EQ(cells(view->textStorage())[first], "A" + c.expected[first]) << c.before;
        view->undoManager().undo();
        view->undoManager().undo();
        EXPECT_EQ(view->string(), c.before) << "undone, " << c.before;
    }
    EXPECT_FALSE(view->insertTable(0, 3));
}

TEST_F(TextFormattingTest, TablesSurviveRTFAndReadFromOtherWriters) {
    view->setString("Before");
    view->setSelectedRange({6, 0});
    view->insertTable(2, 2);
    // Right moves past a cell's tab into the next cell, and from a row's last cell past the row's end.
    for (const char* step : {"A1", ">", "B1", ">", ">", "A2", ">", "B2", ">", ">", "After"}) {
        if (step[0] == '>')
            view->moveRight();
        else
            type(step);
    }
    const Cells expected{"Before", "A1\tB1\t@0/2", "A2\tB2\t@1/2", "After"};
    ASSERT_EQ(cells(view->textStorage()), expected);
    Data rtf = view->textStorage().RTFFromRange(view->textStorage().fullRange(), {});
    const std::string written = rtf.string();
    for (const char* word : {"\\trowd", "\\cellx4320", "\\cellx8640", "\\intbl", "A1\\cell B1\\cell \\row"})
        EXPECT_NE(written.find(word), std::string::npos) << word << " in " << written;
    auto read = RTFReader::read(rtf);
    ASSERT_TRUE(read);
    EXPECT_EQ(cells(*read), expected);

    // The HTML beside it holds the rows as a table, as xmllint reads it.
    auto html = HTMLWriter::write(view->textStorage(), view->textStorage().fullRange(), {});
    ASSERT_TRUE(html);
    if (testsupport::hasTool("xmllint")) {
        const std::string quoted = testsupport::shellQuoted(html->string());
        struct Query {
            const char* xpath;
            const char* answer;
        };
        for (const Query& q : {Query{"count(//table/tr)", "2"}, Query{"count(//tr[1]/td)", "2"},
                               Query{"string(//tr[2]/td[1])", "A2"}, Query{"string(//p[2])", "After"}}) {
            bool ok = false;
            const std::string answer = testsupport::commandOutput(
                "printf '%s' " + quoted + " | xmllint --html --xpath " + testsupport::shellQuoted(q.xpath) + " -",
                &ok);
            EXPECT_TRUE(ok) << q.xpath;
            EXPECT_EQ(answer.substr(0, answer.find_last_not_of("\n") + 1), q.answer) << q.xpath << "\n" << html->string();
        }
    }

    // A table written by LibreOffice, and cells outside any table, which stay tabs.
    auto libreOffice = RTFReader::read(Data::contentsOfFile(testsupport::fixturePath("rtf/libreoffice-table.rtf")));
    ASSERT_TRUE(libreOffice);
    EXPECT_EQ(cells(*libreOffice), expected);
    EXPECT_EQ(RTFReader::read(Data(std::string("{\\rtf1 A\\cell B\\cell\\row C\\par}")))->string(), "A\tB\t\nC\n");
    // Row properties repeated in a group before the row ends, as other writers put them.
    auto repeated = RTFReader::read(Data(std::string(
        "{\\rtf1\\trowd\\cellx100\\cellx200\\pard\\intbl x\\cell y\\cell{\\trowd\\cellx100\\cellx200\\row}\\pard z\\par}")));
    ASSERT_TRUE(repeated);
    EXPECT_EQ(cells(*repeated), (Cells{"x\ty\t@0/2", "z"}));
}

// A cell added to a row with Tab gets a column of its own in the RTF, and LibreOffice reads the row with every cell.
TEST_F(TextFormattingTest, ACellAddedWithTabGetsAColumnInRTF) {
    view->insertTable(2, 2);
    type("A1");
    view->moveRight();
    type("B1\tC1");
    const std::string written = view->textStorage().RTFFromRange(view->textStorage().fullRange(), {}).string();
    auto count = [&](const std::string& word) {
        size_t n = 0;
        for (size_t at = written.find(word); at != std::string::npos; at = written.find(word, at + 1))
            if (written.compare(at, 6, "\\cellx") != 0 || word == "\\cellx")
                ++n;
        return n;
    };
    // The first row has three cells, the second two: five cells, five column edges.
    EXPECT_EQ(count("\\cell"), 5u) << written;
    EXPECT_EQ(count("\\cellx"), 5u) << written;
    if (!testsupport::hasTool("soffice"))
        GTEST_SKIP() << "LibreOffice not installed";
    testsupport::TemporaryFolder folder;
    ASSERT_TRUE(Data(written).writeToFile(folder.file("cells.rtf")));
    bool ok = false;
    testsupport::commandOutput(testsupport::libreOfficeCommand(folder.file("profile")) + " --convert-to html --outdir " +
                                   testsupport::shellQuoted(folder.path().string()) + " " +
                                   testsupport::shellQuoted(folder.file("cells.rtf")) + " 2>&1",
                               &ok);
    ASSERT_TRUE(std::filesystem::exists(folder.file("cells.html")));
    const std::string cellsOfRows = testsupport::commandOutput(
        "xmllint --html --xpath 'concat(count(//table/tr[1]/td), \" \", count(//table/tr[2]/td), \" \", "
        "normalize-space(//table/tr[1]/td[3]))' " +
            testsupport::shellQuoted(folder.file("cells.html")) + " 2>/dev/null",
        &ok);
    EXPECT_EQ(cellsOfRows.substr(0, cellsOfRows.find_last_not_of('\n') + 1), "3 2 C1") << Data::contentsOfFile(folder.file("cells.html")).string();
}

// Tab and Shift+Tab in a table go from cell to cell, selecting the cell's text, and leave the rows as they are;
// from the last cell Tab goes on below the table. Outside tables Tab types a tab.
TEST_F(TextFormattingTest, TabGoesFromCellToCell) {
    auto tab = [&](bool forward = true) {
        const uint64_t shift = forward ? 0 : uint64_t(ShiftKeyMask);
        view->keyDown(Event::keyEvent(EventType::KeyDown, {}, shift, 0, nullptr, "\t", "\t", false, keycode::Tab));
        RunLoop::main().runUntilIdle();
    };
    view->setString("Before");
    view->setSelectedRange({6, 0});
    ASSERT_TRUE(view->insertTable(2, 2));
    for (const char* step : {"a", "\t", "b", "\t", "c", "\t", "d", "\t", "After"})
        step[0] == '\t' ? tab() : type(step);
    ASSERT_EQ(cells(view->textStorage()), (Cells{"Before", "a\tb\t@0/2", "c\td\t@1/2", "After"}));

    // Back from the last cell: each cell's text is selected, the previous row's last cell after a row's first, and
    // the first cell keeps the selection.
    view->setSelectedRange({15, 0}); // after "d"
    struct Step {
        bool forward;
        Range selected;
    };
    for (const Step& step : {Step{false, {12, 1}}, Step{false, {9, 1}}, Step{false, {7, 1}}, Step{false, {7, 1}},
                             Step{true, {9, 1}}, Step{true, {12, 1}}, Step{true, {14, 1}}, Step{true, {17, 0}}}) {
        tab(step.forward);
        EXPECT_EQ(view->selectedRange(), step.selected) << (step.forward ? "Tab" : "Shift+Tab");
    }
    // Typing over a selected cell replaces its text only.
    view->setSelectedRange({7, 0});
    tab();
    type("B");
    EXPECT_EQ(cells(view->textStorage()), (Cells{"Before", "a\tB\t@0/2", "c\td\t@1/2", "After"}));
    // Outside a table Tab types a tab.
    view->setSelectedRange({22, 0}); // after "After"
    tab();
    EXPECT_EQ(cells(view->textStorage())[3], "After\t");
}

TEST_F(TextFormattingTest, TableCellsStandSideBySide) {
    view->insertTable(1, 2);
    type("left");
    view->moveRight();
    type("right");
    const AttributedString& text = view->textStorage();
    const double width = 200;
    const Rect left = caretRectInAttributedString(text, 0, width);
    const Rect right = caretRectInAttributedString(text, 5, width);
    EXPECT_EQ(left.minY(), right.minY());
    EXPECT_GE(right.minX(), width / 2);
    EXPECT_LT(left.minX(), width / 2);
    // A click in the right column lands in the right cell.
    EXPECT_EQ(characterIndexInAttributedString(text, {right.minX() + 1, right.midY()}, width), 5u);
    EXPECT_EQ(characterIndexInAttributedString(text, {left.minX() + 1, left.midY()}, width), 0u);
    // The row is as high as its cells with their padding, and the paragraph after it starts below.
    const Rect after = caretRectInAttributedString(text, text.length() - 1 + 1, width);
    EXPECT_GT(after.minY(), left.maxY());
}

TEST_F(TextFormattingTest, LinksAreSetInsertedAndTakenAway) {
    struct Case {
        const char* text;
        Range selection;
        const char* target;
        const char* result;
        Range linked; // empty: no link left
    };
    const Case cases[] = {
        {"see here", {4, 4}, "https://example.org/", "see here", {4, 4}},
        {"see ", {4, 0}, "https://example.org/", "see https://example.org/", {4, 20}},
        {"see here", {0, 8}, "", "see here", {}},
    };
    for (const Case& c : cases) {
        view->setString(c.text);
        if (c.target[0] == 0) {
            view->setSelectedRange({4, 4});
            view->setLinkOfSelection("https://example.org/");
        }
        view->setSelectedRange(c.selection);
        ASSERT_TRUE(view->setLinkOfSelection(c.target)) << c.text;
        EXPECT_EQ(view->string(), c.result);
        Range range;
        auto link = view->textStorage().attributeAtIndex(Attribute::Link, c.linked.length ? c.linked.location : 4,
                                                          &range);
        if (c.linked.length) {
            ASSERT_TRUE(std::holds_alternative<TextLink>(link)) << c.text;
            EXPECT_EQ(std::get<TextLink>(link).target, c.target);
            EXPECT_EQ(range, c.linked);
            EXPECT_EQ(view->linkOfSelection()->target, c.target);
        } else {
            EXPECT_TRUE(std::holds_alternative<std::monostate>(link)) << c.text;
        }
    }
    // With the caret inside a link and no address, the whole link goes.
    view->setString("a link");
    view->setSelectedRange({2, 4});
    view->setLinkOfSelection("https://example.org/");
    view->setSelectedRange({4, 0});
    EXPECT_TRUE(view->setLinkOfSelection(""));
    EXPECT_FALSE(view->linkOfSelection());
    EXPECT_FALSE(view->setLinkOfSelection(""));
}

TEST_F(TextFormattingTest, ListsPutMarkersBeforeEachParagraph) {
    struct Case {
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {"{disc}", "\u2022\tone\n\u2022\ttwo\nthree"},
        {"{decimal}.", "1.\tone\n2.\ttwo\nthree"},
        {"{lower-roman}.", "i.\tone\nii.\ttwo\nthree"},
        {"", "one\ntwo\nthree"},
    };
    view->setString("one\ntwo\nthree");
    for (const Case& c : cases) {
        // The selection reaches from the first paragraph into the second; a list replaces the one before.
        view->setSelectedRange({1, view->textStorage().utf16().find(u'\n') + 1});
        ASSERT_TRUE(view->setListOfSelection(c.format)) << c.format;
        EXPECT_EQ(view->string(), c.expected);
        const auto& style = view->textStorage().attributesAtIndex(0).paragraphStyle;
        ASSERT_TRUE(style);
        EXPECT_EQ(style->textLists.empty(), c.format[0] == 0) << c.format;
        if (c.format[0]) {
            EXPECT_EQ(style->textLists.front().markerFormat, c.format);
        }
        const auto& last = view->textStorage().attributesAtIndex(view->textStorage().length() - 1).paragraphStyle;
        EXPECT_TRUE(!last || last->textLists.empty()) << "the third paragraph stays out";
    }
    // What a list writes reads back as a list with the same marker.
    view->setSelectedRange({0, 0});
    view->setListOfSelection("{decimal}.");
    auto read = RTFReader::read(view->textStorage().RTFFromRange(view->textStorage().fullRange(), {}));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->string().substr(0, 6), "1.\tone");
    ASSERT_TRUE(read->attributesAtIndex(0).paragraphStyle);
    EXPECT_EQ(read->attributesAtIndex(0).paragraphStyle->textLists.front().markerFormat, "{decimal}.");
}

TEST_F(TextFormattingTest, TheRulerMovesIndentsAndTabStopsOfTheSelectedParagraphs) {
    auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 300, 200});
    scroll->setDocumentView(view);
    view->setString("one\ntwo\nthree");
    EXPECT_FALSE(view->isRulerVisible());
    view->toggleRuler();
    ASSERT_TRUE(view->isRulerVisible());
    auto* ruler = dynamic_cast<RulerView*>(scroll->horizontalRulerView().get());
    ASSERT_TRUE(ruler);
    EXPECT_EQ(scroll->contentView().frame().minY(), RulerView::Thickness);

    view->setSelectedRange({0, 5}); // "one" and "two"
    ruler->addTabStop(ruler->locationOfX(ruler->xOfLocation(72)));
    using Marker = RulerView::Marker;
    struct Case {
        Point at;
        Marker marker;
        double to;
    };
    const Case cases[] = {
        {{ruler->xOfLocation(0), 3}, Marker::FirstLineIndent, 20},
        {{ruler->xOfLocation(0), RulerView::Thickness - 3}, Marker::HeadIndent, 30},
        {{ruler->xOfLocation(72) + 2, RulerView::Thickness - 3}, Marker::TabStop, 100},
    };
    for (const Case& c : cases) {
        const auto hit = ruler->markerAtPoint(c.at);
        ASSERT_EQ(hit.marker, c.marker) << c.to;
        ruler->moveMarker(hit, c.to);
    }
    for (size_t index : {0u, 4u}) {
        const auto style = view->textStorage().attributesAtIndex(index).paragraphStyle;
        ASSERT_TRUE(style) << index;
        EXPECT_EQ(style->firstLineHeadIndent, 20);
        EXPECT_EQ(style->headIndent, 30);
        EXPECT_EQ(style->tabStops, (std::vector<TextTab>{{TextAlignment::Left, 100}}));
    }
    EXPECT_FALSE(view->textStorage().attributesAtIndex(9).paragraphStyle) << "the third paragraph keeps its style";
    // A tab stop dragged off goes.
    ruler->moveMarker(ruler->markerAtPoint({ruler->xOfLocation(100), RulerView::Thickness - 3}), 100, true);
    EXPECT_TRUE(view->textStorage().attributesAtIndex(0).paragraphStyle->tabStops.empty());
    view->toggleRuler();
    EXPECT_EQ(scroll->contentView().frame().minY(), 0);
}

} // namespace
