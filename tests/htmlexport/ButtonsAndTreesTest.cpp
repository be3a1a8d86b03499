/*
 * Checks the parts of the HTML export that make buttons and folding trees, by their markup, their
 * scripts and the pixels of their pictures. Templates and their items come from a persistent
 * object manager, and an exporter supplies what the markup needs, such as the cookie name and the
 * names of picture files. For that reason a tree list can be written only after an export has run.
 * Pictures are made on the spot with columns of known red values, so a test can tell from one
 * pixel which slice of the source ended up there.
 */
#include "HTMLExportTestSupport.h"

#include "htmlexport/QXBarDef.h"
#include "htmlexport/QXContentAreaDef.h"
#include "htmlexport/QXEHTButtonsDrawer.h"
#include "htmlexport/QXHTMLButton.h"
#include "htmlexport/QXHTMLExport.h"
#include "htmlexport/QXHTMLExportPageContainer.h"
#include "htmlexport/QXHTMLExportRow.h"
#include "htmlexport/QXHTMLTreeList.h"
#include "htmlexport/QXLinkDef.h"
#include "htmlexport/QXPageDef.h"
#include "htmlexport/QXPageItemGroupDef.h"
#include "htmlexport/QXStringTree.h"
#include "htmlexport/QXTemplateButton.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/TextLayout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A picture whose columns are coloured by a function of x (opaque), written as PNG.
void writePicture(const std::string& path, int width, int height,
                  const std::function<platform::Color(int)>& columnColour) {
    auto bitmap = platform::BitmapImageRep::make(width, height);
    {
        // The inner block ends the drawing and gives up the current graphics before the bitmap is
        // handed to the image.
        auto graphics = platform::Graphics::withBitmap(bitmap);
        platform::Graphics::CurrentScope scope(*graphics);
        for (int x = 0; x < width; ++x) {
            columnColour(x).setFill();
            // Each strip is one pixel wide and as high as the picture, so a later probe may use
            // any row.
            platform::BezierPath::fillRect({double(x), 0, 1, double(height)});
        }
    }
    platform::Image image(bitmap->size());
    image.addRepresentation(bitmap);
    image.pngRepresentation().writeToFile(path);
}

// The red component (0..255) of a picture's pixel.
int redAt(const platform::Image& image, int x, int y) {
    auto bitmap = image.representations().front();
    // The half added before the cast rounds to the nearest, so a stored 100/255 comes back as 100
    // even if the floating-point product falls just short of it.
    return static_cast<int>(bitmap->colorAtPixel(x, y).toRGB().redComponent() * 255 + 0.5);
}

// Takes the text after the first match of one mark up to the next match of the other. Without the
// first mark the result is empty; without the second it is the rest of the text, because the count
// then becomes huge and substr cuts it at the end.
std::string between(const std::string& text, const std::string& from, const std::string& to) {
    const size_t start = text.find(from);
    if (start == std::string::npos)
        return {};
    return text.substr(start + from.size(), text.find(to, start + from.size()) - start - from.size());
}

void writeText(const fs::path& path, const std::string& text) {
    // Binary mode keeps the \r\n of the descriptions as written. The stream is a temporary, so the
    // file is closed and complete when the function returns.
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST(ExportRows, PlacementsAndDirtiness) {
    auto pom = QXPageDefinitionGenerator::newTemplateManager();
    auto row = std::make_shared<QXHTMLExportRow>();
    row->initializeWithPOM(pom.get(), std::nullopt);
    // A new row is centred across and writes nothing for the vertical placement; the same goes for
    // an untouched column.
    EXPECT_EQ(row->getHorzPlacementAsHtml(0), " align=\"center\"");
    EXPECT_EQ(row->getVertPlacementAsHtml(4), "");
    EXPECT_EQ(row->getRectForColumn(2), (QXHTMLExportRow::CellRect{1, 1, -1, -1}));
    row->setDirty(false);
    // 2 and 32 are what a new row already holds, so writing them must leave it undirtied. 4 and 16
    // are a real change.
    row->setPlacementForColumn(1, 2, 32);
    EXPECT_FALSE(row->isDirty());
    row->setPlacementForColumn(1, 4, 16);
    EXPECT_TRUE(row->isDirty());
    EXPECT_EQ(row->getHorzPlacementAsHtml(1), " align=\"right\"");
    EXPECT_EQ(row->getVertPlacementAsHtml(1), " valign=\"top\"");
    // 1 writes no align attribute at all, just as the initial 32 writes no valign.
    row->setPlacementForColumn(1, 1, 64);
    EXPECT_EQ(row->getHorzPlacementAsHtml(1), "");
    EXPECT_EQ(row->getVertPlacementAsHtml(1), " valign=\"bottom\"");
    row->setDirty(false);
    row->setRectForColumn(3, 1, 2, 3, 4);
    EXPECT_TRUE(row->isDirty());
    EXPECT_EQ(row->getRectForColumn(3), (QXHTMLExportRow::CellRect{1, 2, 3, 4}));
    // Columns run from 0 to 4; these are the nearest values outside on either side, and they
    // throw.
    for (int column : {-1, 5})
        EXPECT_THROW(row->getHorzPlacement(column), platform::InternalInconsistencyException);

    auto page = std::make_shared<QXHTMLExportPageContainer>();
    page->setPageId("{ID}");
    EXPECT_EQ(page->pageId(), "{ID}");
    EXPECT_EQ(page->rowCount(), 0u);
    // The wrapped object is found again by its id while something holds it.
    auto holder = std::make_shared<QXExportObjectStruct>();
    holder->initializeWithPOM(pom.get(), std::nullopt);
    holder->setObject(row);
    // The name is that of the wrapped object's class, not of the wrapper.
    EXPECT_EQ(holder->getName(), "QXHTMLExportRow");
    auto fresh = std::make_shared<QXExportObjectStruct>();
    fresh->initializeWithPOM(pom.get(), std::nullopt);
    EXPECT_FALSE(fresh->getObject());
}

TEST(TemplateGraphs, ReleasedWithTheirRoot) {
    std::weak_ptr<QXPersistentObjectManager> manager;
    // The weak pointers live outside the block, while the generator and its copy, which hold the
    // graph, end with it. If the objects held each other in a circle, they would outlive the block
    // and the checks after it would fail.
    std::weak_ptr<QXPersistentObject> page, link;
    {
        auto generator = standardTemplate();
        ASSERT_TRUE(generator);
        manager = generator->manager();
        page = std::static_pointer_cast<QXPersistentObject>(generator->page());
        link = std::static_pointer_cast<QXPersistentObject>(generator->contentArea()->linkDefinitionObject());
        // The manager still finds what the template holds, copies included.
        EXPECT_EQ(generator->manager()->getObjectById(generator->page()->objectId()), generator->page());
        // The copy shares the manager of its source, so it is a second holder that has to let go
        // as well.
        auto copy = std::dynamic_pointer_cast<QXPageDefinitionGenerator>(generator->copy());
        ASSERT_TRUE(copy && copy->page());
        EXPECT_EQ(copy->manager(), generator->manager());
    }
    EXPECT_TRUE(manager.expired());
    EXPECT_TRUE(page.expired());
    EXPECT_TRUE(link.expired());
}

TEST(TreeLists, RowsScriptsAndCookies) {
    MapFixture map;
    // The indentation gives the levels. Root, A, A1, A1a and B have children and so get a foldable
    // block, five in all; deep and B1 are leaves and get none.
    auto root = map.build("Root\n  A\n    A1\n      A1a\n        deep\n  B\n    B1\n");
    auto a1a = root->branches()[0]->branches()[0]->branches()[0];
    auto generator = standardTemplate();
    auto list = std::dynamic_pointer_cast<QXHTMLTreeList>(
        generator->manager()->createObjectWithStorageLabel("CTreeListDef", std::nullopt));
    ASSERT_TRUE(list);
    generator->leftBar()->addChildItem(list);
    list->setFont(platform::Font::withFamily("Liberation Sans", 0, 5, 12));
    // Builds the entries from the titles as they are at that moment. The map's root becomes a
    // child of a nameless container, so that Root itself appears as a row.
    auto tree = [&] {
        auto entries = std::make_shared<QXStringTree>();
        entries->addChild(QXStringTree::stringTreeForNode(root.get(), -1));
        return entries;
    };
    list->setTreeStrings(tree());
    list->usePredefinedStyle("treestyle1");

    QXHTMLExport exporter;
    exporter.setPageGenerator(generator);
    auto site = platform::FileWrapper::directory();
    exporter.exportToHTMLForDocument(map.document, root.get(), *site, false);
    // The page container of the last page rendered names the current page: render A1a's page.
    exporter.getHtmlPageAsStringForNode(a1a.get(), false);
    list->setTreeStrings(tree());
    const std::string html = list->getHTMLAsString(exporter);

    const std::string& cookie = exporter.getCookieName();
    // The literal pins the name: cookies in readers' browsers are looked up by it, so another way
    // of forming it would lose their saved tree state.
    EXPECT_EQ(cookie, "uh_niplvw_7992721727");
    EXPECT_NE(html.find("var treecookie = Get_Cookie(\"uh_niplvw_7992721727\");"), std::string::npos);
    // The blocks of A1a's ancestors and of A1a itself open whatever the cookie says; the others only by it.
    const auto& path = list->blockIdentifiersOnPathToCurrentPage();
    // The path runs from the top down and stops before the current page, whose own block is kept
    // separately.
    EXPECT_EQ(path, (std::vector<std::string>{root->uniqueId(), root->branches()[0]->uniqueId(),
                                              root->branches()[0]->branches()[0]->uniqueId()}));
    EXPECT_EQ(list->blockIdentifierOfCurrentPage(), a1a->uniqueId());
    for (const auto& id : {root->uniqueId(), a1a->uniqueId()})
        EXPECT_NE(html.find("  ExpandCollapseBlock(\"button" + id + "\",\"block" + id + "\");\n"), std::string::npos);
    const std::string b = root->branches()[1]->uniqueId();
    // B is not on the path, so its state comes from the cookie. The script looks for "button", the
    // identifier and an underscore, then steps over that text to the character behind it: for an
    // identifier of 10 characters 6 + 10 + 1 = 17 places.
    EXPECT_NE(html.find("  var pos = treecookie.indexOf(\"button" + b + "_\");\n"), std::string::npos);
    EXPECT_NE(html.find(platform::format("    pos += %zu;\n", std::string("button").size() + b.size() + 1)),
              std::string::npos);
    // A root entry without siblings has no connector; its children start at 38.
    const std::string firstRow = html.substr(html.find("<DIV CLASS=\"folderline_treestyle1\">"));
    // The line picture follows the opening tag directly, which shows that nothing was written for
    // a connector in between.
    EXPECT_TRUE(firstRow.starts_with("<DIV CLASS=\"folderline_treestyle1\"><IMG CLASS=\"hline_treestyle1\""));
    EXPECT_NE(html.find("CLASS=\"foldertext_treestyle1\" style=\"LEFT:74px\" >A</A>"), std::string::npos) << html;
    EXPECT_NE(
        html.find("<IMG CLASS=\"vline_treestyle1\" alt=\"\" src=\"zvfiles/vline000000.png\" style=\"LEFT:38px\" >"),
        std::string::npos);
    // The list counts each block once although the HTML has been produced more than once by now.
    EXPECT_EQ(list->blockIdentifiers().size(), 5u);
    // The pictures are in the site once.
    EXPECT_TRUE(exporter.fileNameForKey("!@#$%_____image_____key_____vline000000"));
    // The style name is appended to each class, so two trees with different styles can share a
    // page.
    EXPECT_NE(list->getStyleBlocksAsString().find("\nIMG.expandbutton_treestyle1 {\n"), std::string::npos);
    EXPECT_NE(list->getStyleBlocksAsString().find("LEFT: -4px;\nTOP: 4px;\n"), std::string::npos);

    // Blanks in titles keep the link on one line.
    root->branches()[1]->setTitle("Two words");
    list->setTreeStrings(tree());
    EXPECT_NE(list->getHTMLAsString(exporter).find(">Two&nbsp;words</A>"), std::string::npos);
}

TEST(TreeLists, WithoutACookieNameNothingIsWritten) {
    auto generator = standardTemplate();
    auto list = std::dynamic_pointer_cast<QXHTMLTreeList>(
        generator->manager()->createObjectWithStorageLabel("CTreeListDef", std::nullopt));
    // This exporter has not run an export, so it has no cookie name. The list throws in that case,
    // and a page whose script cannot keep its state is not written.
    QXHTMLExport exporter;
    EXPECT_THROW(list->getHTMLAsString(exporter), platform::InternalInconsistencyException);
}

TEST(RolloverButtons, StretchedPicturesAndMarkup) {
    testsupport::TemporaryFolder folder;
    // Columns 0-9 red 10, 10-29 red 100, 30-39 red 200.
    writePicture(folder.file("b.png"), 40, 20, [](int x) {
        return platform::Color::rgb((x < 10 ? 10 : x < 30 ? 100 : 200) / 255.0, 0, 0);
    });
    auto pom = QXPageDefinitionGenerator::newTemplateManager();
    auto button =
        std::dynamic_pointer_cast<QXHTMLButton>(pom->createObjectWithStorageLabel("CButtonDef", std::nullopt));
    // Three times the width of the source. A quarter of 40 is 10, so 10 columns stay as they are
    // at each end and the 20 between them are stretched to 100, which fills columns 10 to 109.
    button->setFrame({0, 0, 120, 20});
    button->setDefaultImagePath(folder.file("b.png"));
    button->setHoveredImagePath(folder.file("b.png"));
    // No title, so that no letter covers the probed pixels.
    button->setText("", false);
    auto image = button->prestretchedButtonImage(0, false);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), platform::Size(120, 20));
    // Corners of a quarter of the source's width; the middle half stretched (smoothed at its edges).
    for (const auto& [x, red] :
         std::vector<std::pair<int, int>>{{0, 10}, {9, 10}, {13, 100}, {60, 100}, {106, 100}, {110, 200}, {119, 200}})
        EXPECT_EQ(redAt(*image, x, 10), red) << x;

    // A missing pressed picture: its source is empty, the anchor is still written.
    button->setText("A \"quoted\" title far too long for a button of this width", false);
    QXHTMLExport exporter;
    button->usePredefinedStyle("buttongroupstyle_1");
    button->setButtonXGap(4, 2);
    const std::string html = button->getHTMLAsString(exporter);
    EXPECT_NE(html.find(" onmousedown=\"this.src=''\" "), std::string::npos) << html;
    // The first mark ends in a double quote, so it finds the attribute of the picture and not the
    // handlers, which use single quotes.
    const std::string normal = between(html, "src=\"", "\""), hovered = between(html, "onmouseover=\"this.src='", "'");
    EXPECT_TRUE(normal.starts_with("zvfiles/b")) << html;
    EXPECT_TRUE(hovered.starts_with("zvfiles/b")) << html;
    // Both states were made from the same file and still need names of their own, otherwise one
    // picture would overwrite the other in the site.
    EXPECT_NE(normal, hovered);
    // After a release the pointer is still over the button, so the hovered picture returns; only
    // leaving it brings back the normal one.
    EXPECT_NE(html.find(" onmouseup=\"this.src='" + hovered + "'\" "), std::string::npos) << html;
    EXPECT_NE(html.find(" onmouseout=\"this.src='" + normal + "'\" "), std::string::npos) << html;
    EXPECT_NE(html.find("alt=\"A &quot;quoted&quot; title far too long for a button of this width\""),
              std::string::npos);
    EXPECT_NE(html.find("<IMG CLASS=\"buttongroupstyle_1\""), std::string::npos);
    // The first gap, 4, becomes the right margin and the second, 2, the top margin, in the order
    // top, right, bottom, left.
    EXPECT_NE(button->getStyleBlocksAsString().find(" MARGIN: 2px 4px 0px 0px;\n"), std::string::npos);
    EXPECT_TRUE(html.starts_with("\n<!-- Start Button -->\n<a href=\"\" style=\" FLOAT: LEFT; \">"));
}

TEST(ButtonSets, DrawingAndParsing) {
    testsupport::TemporaryFolder folder;
    writePicture(folder.file("n.png"), 40, 24, [](int x) {
        return platform::Color::rgb((x < 6 ? 10 : x < 34 ? 100 : 200) / 255.0, 0, 0);
    });
    writePicture(folder.file("h.png"), 40, 24, [](int) { return platform::Color::rgb(0, 1, 0); });
    // This set has \r\n line ends and the next ones plain \n, so both have to be read. The number
    // of picture lines gives the number of states, two here.
    writeText(folder.path() / "Plain.btn",
              "Liberation Sans\t11\t0\r\n\r\n#FF0000\r\n6,4,6,4\r\n\r\n\r\n\r\nn.png\r\nh.png\r\n");
    writeText(folder.path() / "Tiny.btn", "Liberation Sans\t3\t0\n\n#00FF00\n6,4,6,4\n\n\n\nn.png\n");
    // The description stops after the colour, so the set is left out of the names; notes.txt is
    // left out for its extension.
    writeText(folder.path() / "Short.btn", "Liberation Sans\t11\t0\n\n#00FF00\n");
    writeText(folder.path() / "notes.txt", "not a set");
    QXEHTButtonsDrawer drawer(folder.path().string());
    EXPECT_EQ(drawer.buttonNames(), (std::vector<std::string>{"Plain", "Tiny"}));
    EXPECT_EQ(drawer.numberOfStatesForButton("Plain"), 2);
    EXPECT_EQ(drawer.numberOfStatesForButton("Nothing"), 0);
    // Plain has the states 0 and 1. The values next to them on either side give no picture, and
    // neither does an unknown name.
    EXPECT_FALSE(drawer.drawButton("Plain", "x", 0, 2));
    EXPECT_FALSE(drawer.drawButton("Plain", "x", 0, -1));
    EXPECT_FALSE(drawer.drawButton("Nothing", "x", 0, 0));

    // Below 20 points the middle is the title's width plus one, rounded up.
    platform::TextRunAttributes attributes;
    attributes.font = QXEHTButtonsDrawer::fontFromString("Liberation Sans\t11\t0");
    // The expected width is measured with the same font line as the set, so the check does not
    // depend on the fonts installed. A title 27.3 wide would give a middle of 29, as 28.3 is
    // rounded up, and a picture of 6 + 29 + 6 = 41.
    const double title = std::ceil(platform::TextLayout("Title", attributes).exactSizeWithWidth(0).width + 1);
    auto narrow = drawer.drawButton("Plain", "Title", 10, 0);
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow->size(), platform::Size(6 + title + 6, 24));
    // A wide middle repeats the centre slice; the last copy is cut.
    auto wide = drawer.drawButton("Plain", "", 70, 0);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->size(), platform::Size(82, 24));
    for (const auto& [x, red] :
         std::vector<std::pair<int, int>>{{0, 10}, {5, 10}, {6, 100}, {40, 100}, {75, 100}, {76, 200}, {81, 200}})
        EXPECT_EQ(redAt(*wide, x, 12), red) << x;

    // Font lines: the size plus 2, bits for bold and italic; a size below 4 gives no font.
    auto bold = QXEHTButtonsDrawer::fontFromString("Liberation Sans\t10\t3");
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->pointSize(), 12);
    EXPECT_TRUE(bold->traits() & platform::ItalicFontMask);
    EXPECT_FALSE(QXEHTButtonsDrawer::fontFromString("Liberation Sans\t3\t0"));
    // A line without its style field is refused as a whole; no plain style is assumed.
    EXPECT_FALSE(QXEHTButtonsDrawer::fontFromString("Liberation Sans\t10"));
    // The font line of this set yields no font, and the button is still drawn.
    EXPECT_TRUE(drawer.drawButton("Tiny", "system font", 0, 0));
    // Of eight digits the first two are ignored and the colour comes out opaque. Small letters are
    // read as well.
    EXPECT_EQ(QXEHTButtonsDrawer::colorFromString("#80FF0000"), platform::Color::rgb(1, 0, 0));
    EXPECT_EQ(QXEHTButtonsDrawer::colorFromString("#00ff00"), platform::Color::rgb(0, 1, 0));

    // The bundled sets.
    auto& shared = QXEHTButtonsDrawer::sharedButtonsDrawer();
    EXPECT_EQ(shared.buttonNames(), (std::vector<std::string>{"Blue", "Grey"}));
    EXPECT_EQ(shared.numberOfStatesForButton("Blue"), 3);
}

TEST(TemplateButtons, DescriptionFiles) {
    testsupport::TemporaryFolder folder;
    fs::create_directories(folder.path() / "set");
    for (const char* name : {"n.png", "h.png", "a.png"})
        writePicture((folder.path() / "set" / name).string(), 40, 22, [](int x) {
            return platform::Color::rgb((x < 10 ? 10 : x < 30 ? 100 : 200) / 255.0, 0, 0);
        });
    // Each call overwrites the same button.txt, so a button has to be loaded before the next call.
    // The picture names are relative to the folder of the description.
    auto description = [&](const std::string& style, const std::string& gaps, const std::string& pressed = "a.png") {
        const fs::path path = folder.path() / "set" / "button.txt";
        writeText(path, "Liberation Sans\t12\t" + style + "\r\n1,1\r\n#80FF0000\r\n" + gaps +
                            "\r\n10\r\n30\r\n0\r\nn.png\r\nh.png\r\n" + pressed + "\r\n");
        return path.string();
    };
    // The style 3 is bold plus italic, and 4 alone is underline. The gap of 2.9 is cut to 2, not
    // rounded to 3.
    QXTemplateButton boldItalic(description("3", "2.9,3,4,5"));
    EXPECT_TRUE(boldItalic.hasNormalImage() && boldItalic.hasHoverImage() && boldItalic.hasActivateImage());
    EXPECT_TRUE(boldItalic.isFontBold());
    EXPECT_TRUE(boldItalic.isFontItalic());
    EXPECT_FALSE(boldItalic.isFontUnderline());
    EXPECT_EQ(boldItalic.textGaps().left, 2);
    EXPECT_EQ(boldItalic.textGaps().bottom, 5);
    // The size is used as written; the button sets above add 2 to theirs.
    EXPECT_EQ(boldItalic.fontSize(), 12);
    EXPECT_TRUE(boldItalic.isStretching());
    EXPECT_EQ(boldItalic.getButtonName(), "button.txt");
    QXTemplateButton underlined(description("4", "1,1,1,1"));
    EXPECT_FALSE(underlined.isFontBold());
    EXPECT_TRUE(underlined.isFontUnderline());

    QXTemplateButtonInfo info;
    // Three gaps where four are needed make the load fail, and so does a file that is not there.
    EXPECT_FALSE(info.loadButtonFromFile(description("0", "1,2,3")));
    EXPECT_FALSE(info.loadButtonFromFile((folder.path() / "missing.txt").string()));
    // A pressed picture of no width: the load fails, the first two states stay usable.
    writeText(folder.path() / "set" / "empty.png", "");
    // False does not mean that the object is empty: the normal and hovered states were read before
    // the bad picture and can still be drawn, while the third stays disabled and gives no image.
    EXPECT_FALSE(info.loadButtonFromFile(description("0", "10,10,10,10", "empty.png")));
    EXPECT_TRUE(info.getButtonForButtonState(0).enabled());
    EXPECT_TRUE(info.getButtonForButtonState(1).enabled());
    EXPECT_FALSE(info.getButtonForButtonState(2).enabled());
    EXPECT_FALSE(info.getImage(2, "x", true));

    // A text button is at least as wide as the smallest width; pictures at a size have that size.
    QXTemplateButton button(description("0", "10,10,10,10"));
    auto text = button.imageNormalForText("a");
    ASSERT_TRUE(text);
    // The short title would need less than the smallest width of 30 from the description, so 30
    // wins. The height is that of the picture.
    EXPECT_EQ(text->size(), platform::Size(30, 22));
    auto sized = button.imageHoverForSize({100, 22});
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->size(), platform::Size(100, 22));
    EXPECT_EQ(redAt(*sized, 50, 11), 100);
    ASSERT_TRUE(button.getButtonForButtonState(0).imageLeft());
    // 40 columns less 10 at each side leave a centre of 20.
    EXPECT_EQ(button.getButtonForButtonState(0).imageCenter()->size(), platform::Size(20, 22));
}

TEST(TreeLists, DeepTreesAreWrittenWithoutRecursion) {
    auto generator = standardTemplate();
    auto list = std::dynamic_pointer_cast<QXHTMLTreeList>(
        generator->manager()->createObjectWithStorageLabel("CTreeListDef", std::nullopt));
    auto tree = std::make_shared<QXStringTree>();
    QXStringTree* parent = tree.get();
    // One nested call per level would use up the stack at this depth, so the list has to walk the
    // tree in a loop.
    constexpr int depth = 20000;
    for (int i = 0; i < depth; ++i) {
        auto child = std::make_shared<QXStringTree>("level", "id" + std::to_string(i));
        parent->addChild(child);
        // The plain pointer stays valid after the local one goes, because the parent holds the
        // child.
        parent = child.get();
    }
    list->setTreeStrings(tree);
    list->usePredefinedStyle("deep");
    QXHTMLExport exporter;
    auto site = platform::FileWrapper::directory();
    MapFixture map;
    auto root = map.build("Root\n");
    exporter.setPageGenerator(generator);
    // The export of a one-node map is there only to give the exporter its cookie name; the list is
    // not part of that template and is written separately below.
    exporter.exportToHTMLForDocument(map.document, root.get(), *site, false);
    const std::string html = list->getHTMLAsString(exporter);
    // The innermost entry has no children and so no block, which leaves 19999 of 20000.
    EXPECT_EQ(list->blockIdentifiers().size(), size_t(depth - 1));
    size_t opened = 0, closed = 0;
    // Searching on from one place further keeps the same match from being found again.
    for (size_t at = html.find("<DIV id=\"block"); at != std::string::npos; at = html.find("<DIV id=\"block", at + 1))
        ++opened;
    for (size_t at = html.find("</DIV>\n</DIV>"); at != std::string::npos; at = html.find("</DIV>\n", at + 1))
        ++closed;
    EXPECT_EQ(opened, size_t(depth - 1));
    // Closing tags of other elements are counted too, so this can only be a lower bound.
    EXPECT_GE(closed, opened);
}
