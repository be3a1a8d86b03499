#include "ViewPixels.h"
#include "support/TestSupport.h"

#include "utilities/CellsUtility.h"
#include "utilities/DragDropImageView.h"
#include "utilities/TextColor.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"
#include "platform/text/MutableAttributedString.h"
#include "platform/ui/Matrix.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>

using namespace platform;

namespace {

int countPixels(const BitmapImageRep& bitmap, const std::function<bool(const Color&)>& wanted) {
    int count = 0;
    for (int y = 0; y < bitmap.pixelsHigh(); ++y)
        for (int x = 0; x < bitmap.pixelsWide(); ++x)
            count += wanted(bitmap.colorAtPixel(x, y)) ? 1 : 0;
    return count;
}

bool reddish(const Color& c) {
    return c.redComponent() > 0.6 && c.greenComponent() < 0.35 && c.blueComponent() < 0.35;
}
bool dark(const Color& c) {
    return c.redComponent() < 0.4 && c.greenComponent() < 0.4 && c.blueComponent() < 0.4;
}

// The first row from the top with a dark pixel; -1 when none.
int firstDarkRow(const BitmapImageRep& bitmap) {
    for (int y = 0; y < bitmap.pixelsHigh(); ++y)
        for (int x = 0; x < bitmap.pixelsWide(); ++x)
            if (dark(bitmap.colorAtPixel(x, y)))
                return y;
    return -1;
}

TEST(ButtonTextColor, ReadsTheFirstCharacterAndColoursTheWholeTitle) {
    Button plain({0, 0, 80, 24}, "Go");
    EXPECT_EQ(textColor(plain), std::nullopt); // a plain title has no colour of its own

    Button empty({0, 0, 80, 24}, "");
    EXPECT_EQ(textColor(empty), Color::blackColor());

    Button button({0, 0, 80, 24}, "Wide");
    setTextColor(button, Color::rgb(1, 0, 0));
    EXPECT_EQ(textColor(button), Color::rgb(1, 0, 0));
    EXPECT_EQ(button.title(), "Wide");
    bool allRed = true;
    button.attributedTitle().enumerateAttributes(
        button.attributedTitle().fullRange(), [&](const TextAttributes& attributes, Range, bool&) {
            allRed = allRed && attributes.foregroundColor == Color::rgb(1, 0, 0);
            EXPECT_TRUE(attributes.font); // the font stays
        });
    EXPECT_TRUE(allRed);

    // Only the first character counts.
    MutableAttributedString mixed(button.attributedTitle());
    mixed.addAttribute(Attribute::ForegroundColor, Color::rgb(0, 0, 1), {0, 1});
    button.setAttributedTitle(mixed);
    EXPECT_EQ(textColor(button), Color::rgb(0, 0, 1));
    TextAttributes bare;
    button.setAttributedTitle(AttributedString("Bare", bare));
    EXPECT_EQ(textColor(button), std::nullopt);

    // A plain title replaces the attributed one, even with the same text.
    for (const char* title : {"Other", "Other"}) {
        setTextColor(button, Color::rgb(1, 0, 0));
        button.setTitle(title);
        EXPECT_EQ(textColor(button), std::nullopt) << title;
    }
}

TEST(ButtonTextColor, TheTitleIsDrawnInItsColourInEveryState) {
    const struct {
        const char* name;
        ButtonType type;
        bool on, highlighted, bordered;
    } states[] = {
        {"push", ButtonType::MomentaryPushIn, false, false, true},
        {"pressed", ButtonType::MomentaryPushIn, false, true, true},
        {"on", ButtonType::PushOnPushOff, true, false, true},
        {"borderless", ButtonType::MomentaryPushIn, false, false, false},
        {"check box", ButtonType::Switch, true, false, true},
    };
    for (const auto& s : states) {
        auto button = std::make_shared<Button>(Rect{0, 0, 120, 28}, "MMMM");
        button->setButtonType(s.type);
        button->buttonCell().setBordered(s.bordered);
        button->setState(s.on ? ControlStateValue::On : ControlStateValue::Off);
        button->highlight(s.highlighted);
        button->setFont(Font::boldSystemFont(16));
        EXPECT_EQ(countPixels(*uitest::paintView(button), reddish), 0) << s.name;
        setTextColor(*button, Color::rgb(1, 0, 0));
        auto bitmap = uitest::paintView(button);
        EXPECT_GT(countPixels(*bitmap, reddish), 20) << s.name;
        EXPECT_EQ(countPixels(*bitmap, dark), 0) << s.name; // no black text left
    }
}

TEST(ButtonCellShowsState, EachMaskDrawsItsOwnFace) {
    const Color white = Color::whiteColor(), pushed = Color::gray(0.78), gray = Color::gray(0.62),
                selection = Color::rgb(0.72, 0.82, 0.96);
    const struct {
        ButtonType type;
        std::optional<uint64_t> mask;
        bool on;
        Color face;
    } cases[] = {
        {ButtonType::PushOnPushOff, std::nullopt, true, pushed}, // the type's own way: pushed in
        {ButtonType::PushOnPushOff, std::nullopt, false, white},
        {ButtonType::MomentaryPushIn, std::nullopt, true, white},
        {ButtonType::PushOnPushOff, NoCellMask, true, white},
        {ButtonType::PushOnPushOff, PushInCellMask, true, pushed},
        {ButtonType::PushOnPushOff, ChangeGrayCellMask, true, gray},
        {ButtonType::PushOnPushOff, ChangeBackgroundCellMask, true, selection},
        {ButtonType::PushOnPushOff, PushInCellMask | ChangeGrayCellMask, true, gray},
        {ButtonType::PushOnPushOff, ChangeBackgroundCellMask, false, white},
        {ButtonType::MomentaryPushIn, ChangeGrayCellMask, true, gray},
    };
    for (const auto& c : cases) {
        auto cell = std::make_shared<ButtonCell>("");
        cell->setButtonType(c.type);
        if (c.mask)
            cell->setShowsStateBy(*c.mask);
        cell->setState(c.on ? ControlStateValue::On : ControlStateValue::Off);
        auto bitmap = uitest::paintCell(cell, {60, 24});
        EXPECT_TRUE(uitest::nearColor(bitmap->colorAtPixel(30, 12), c.face))
            << int(c.type) << " mask " << (c.mask ? int(*c.mask) : -1) << " on " << c.on;
    }
    // A new type brings back its own mask.
    ButtonCell cell;
    cell.setShowsStateBy(ChangeGrayCellMask);
    cell.setButtonType(ButtonType::PushOnPushOff);
    EXPECT_EQ(cell.showsStateBy(), ContentsCellMask | PushInCellMask);
}

TEST(ButtonCellShowsState, ContentsShowTheAlternateTitleAndPushingInSinksThem) {
    auto cell = std::make_shared<ButtonCell>("I");
    cell->setButtonType(ButtonType::PushOnPushOff);
    cell->setAlternateTitle("WWWW");
    cell->setState(ControlStateValue::On);
    cell->setBordered(false);
    auto darkCount = [&](uint64_t mask) {
        cell->setShowsStateBy(mask);
        return countPixels(*uitest::paintCell(cell, {80, 24}), dark);
    };
    int title = darkCount(NoCellMask), alternate = darkCount(ContentsCellMask);
    EXPECT_GT(title, 0);
    EXPECT_GT(alternate, title * 2);
    cell->setState(ControlStateValue::Off); // off, the mask shows nothing
    EXPECT_EQ(darkCount(ContentsCellMask), title);

    cell->setState(ControlStateValue::On);
    cell->setShowsStateBy(NoCellMask);
    int flat = firstDarkRow(*uitest::paintCell(cell, {80, 24}));
    cell->setShowsStateBy(PushInCellMask);
    int sunk = firstDarkRow(*uitest::paintCell(cell, {80, 24}));
    ASSERT_GE(flat, 0);
    EXPECT_EQ(sunk, flat + 1);
}

TEST(CellsUtility, SetsTheMaskOfEveryButtonCellOfAMatrix) {
    auto prototype = std::make_shared<ButtonCell>("");
    prototype->setButtonType(ButtonType::PushOnPushOff);
    auto matrix = std::make_shared<Matrix>(Rect{0, 0, 0, 0}, MatrixMode::Highlight, prototype, 1, 3);
    matrix->setCellSize({40, 24});
    matrix->setIntercellSpacing({0, 0});
    matrix->sizeToCells();
    for (auto& cell : matrix->cells())
        cell->setState(ControlStateValue::On);
    matrix->cells()[1]->setState(ControlStateValue::Off);

    std::vector<std::shared_ptr<Cell>> cells = matrix->cells();
    auto text = std::make_shared<Cell>("text"); // not a button cell: left alone
    cells.push_back(text);
    setShowStateBy(cells, ChangeBackgroundCellMask);
    for (auto& cell : matrix->cells())
        EXPECT_EQ(std::static_pointer_cast<ButtonCell>(cell)->showsStateBy(), ChangeBackgroundCellMask);

    auto bitmap = uitest::paintView(matrix);
    const Color expected[] = {Color::rgb(0.72, 0.82, 0.96), Color::whiteColor(), Color::rgb(0.72, 0.82, 0.96)};
    for (int column = 0; column < 3; ++column) {
        Rect frame = matrix->cellFrameAtRowColumn(0, column);
        EXPECT_TRUE(uitest::nearColor(bitmap->colorAtPixel(int(frame.midX()), int(frame.midY())), expected[column]))
            << column;
    }
    setShowStateBy(matrix->cells(), NoCellMask);
    bitmap = uitest::paintView(matrix);
    Rect first = matrix->cellFrameAtRowColumn(0, 0);
    EXPECT_TRUE(uitest::nearColor(bitmap->colorAtPixel(int(first.midX()), int(first.midY())), Color::whiteColor()));
}

std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

TEST(DragDropImageViewPDF, ADraggedPictureIsOfferedAsPDFOfTheWell) {
    auto well = std::make_shared<DragDropImageView>(Rect{0, 0, 160, 120});
    EXPECT_FALSE(well->dataForType(PasteboardTypePDF)); // nothing to give while empty
    const Color green = Color::rgb(0.2, 0.6, 0.3);
    well->setImage(Image::withSize({16, 16}, false, [&](const Rect& rect) {
        green.setFill();
        BezierPath::fillRect(rect);
    }));
    auto pdf = well->dataForType(PasteboardTypePDF);
    ASSERT_TRUE(pdf);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pdf->bytes()), 5), "%PDF-");

    testsupport::TemporaryFolder folder;
    std::string path = folder.file("well.pdf");
    ASSERT_TRUE(pdf->writeToFile(path, true));
    if (std::system("command -v pdfinfo >/dev/null 2>&1 && command -v pdftoppm >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "poppler-utils are not installed";
    std::string info = commandOutput("pdfinfo '" + path + "'");
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +1\n"))) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("Page size: +160 x 120 pts"))) << info;

    // Rasterised back, the picture sits in the middle of the well.
    ASSERT_EQ(std::system(("pdftoppm -r 72 -png -singlefile '" + path + "' '" + folder.file("well") + "'").c_str()), 0);
    auto raster = Image::withContentsOfFile(folder.file("well.png"));
    ASSERT_TRUE(raster);
    auto rep = raster->bestRepresentationForScale(1);
    ASSERT_TRUE(rep);
    EXPECT_EQ(rep->pixelsWide(), 160);
    EXPECT_TRUE(uitest::nearColor(rep->colorAtPixel(80, 60), green));
}

} // namespace
