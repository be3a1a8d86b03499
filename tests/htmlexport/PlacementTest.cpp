/*
 * Checks how the objects attached to a branch are laid out for HTML export: first as a stored
 * placement, then in the editor view, and last as the tables and elements the content area writes.
 * The placement is a dictionary kept for the branch: "index" lists the keys in order, and each key
 * has an entry with its row, width and hidden flag. Reading it collects new objects and puts rows
 * and widths in order, so tests often read once, edit the raw entries and read again. Two
 * rendering tests run an export first, because links to pages need the addresses it settles.
 */
#include "HTMLExportTestSupport.h"

#include "htmlexport/QXEHTPlacementView.h"
#include "htmlexport/QXHTMLContentArea.h"
#include "htmlexport/QXHTMLExport.h"
#include "htmlexport/QXHTMLLink.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXPictureNode.h"
#include "model/QXReferenceNode.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/ScrollView.h"

#include <gtest/gtest.h>

using platform::PropertyValue;

namespace {

// PNG bytes of an opaque picture of a size.
platform::Data pictureData(int width, int height) {
    // Nothing is drawn into the bitmap; the tests care only about the size. The image takes its
    // size from the bitmap, so the two agree when the PNG is written.
    auto bitmap = platform::BitmapImageRep::make(width, height);
    platform::Image image(bitmap->size());
    image.addRepresentation(bitmap);
    return image.pngRepresentation();
}

// Gives each test a fresh map of a root with one branch, and the default export options. The
// helpers read the branch's placement with the fixture's own options, so a test that changes them
// sees the effect at its next read.
struct PlacementTest : ::testing::Test, MapFixture {
    PropertyValue::Dictionary options = QXHTMLExport::defaultExportOptions();
    std::shared_ptr<QXBranchNode> root = build("Root\n  Branch\n");
    // Members are initialised in the order they are declared, so root has to stand before branch,
    // which is taken from it.
    std::shared_ptr<QXBranchNode> branch = root->branches()[0];

    // Adds the object to the branch without reading the placement, so it is collected only at the
    // next read. Several calls in a row are therefore collected together.
    std::shared_ptr<QXReferenceNode> attachment(const std::string& title, const std::string& target,
                                                int32_t subtype = QXAttachmentWeb) {
        auto reference = branch->addAttachmentWithType(subtype);
        reference->setTitle(title);
        reference->setTargetRef(target);
        return reference;
    }

    // Returns a reference into what the branch keeps, not a copy: a row or width written through
    // it is what the next call starts from. Each call also brings the placement up to date, so a
    // number read after an edit may differ from the number written.
    PropertyValue::Dictionary& placement() { return QXEHTPlacementView::placementForNode(branch.get(), options); }

    // The position of a key in this list is the number that performMenuAction expects, and the one
    // a layout entry of the editor carries as its index.
    std::vector<std::string> index() {
        std::vector<std::string> keys;
        for (const auto& key : placement()["index"].arrayValue())
            keys.push_back(key.stringValue());
        return keys;
    }
    const PropertyValue::Dictionary& entry(const std::string& key) { return placement()[key].dictionaryValue(); }
    // Gives -1 for a name the entry does not have, which tells a missing "hidden" or "node" from a
    // stored 0.
    int64_t value(const std::string& key, const std::string& name) {
        auto found = entry(key).find(name);
        return found == entry(key).end() ? -1 : found->second.integerValue();
    }
    // One pair per key in index order, so the result shows both which neighbours share a row and
    // how they divide its width.
    std::vector<std::pair<int64_t, int64_t>> rowsAndWidths() {
        std::vector<std::pair<int64_t, int64_t>> result;
        for (const auto& key : index())
            result.emplace_back(value(key, "row"), value(key, "width"));
        return result;
    }
};

using RowsAndWidths = std::vector<std::pair<int64_t, int64_t>>;

} // namespace

TEST_F(PlacementTest, NewObjectsAreStackedInCollectingOrder) {
    auto note = branch->addTextnote();
    auto link = attachment("Site", "http://example.com/");
    auto comment = branch->addComment();
    branch->setCommentText("remark");
    EXPECT_EQ(index(), (std::vector<std::string>{note->uniqueId(), link->uniqueId(), comment->uniqueId()}));
    EXPECT_EQ(rowsAndWidths(), (RowsAndWidths{{0, 100}, {1, 100}, {2, 100}}));
    // Made while no editor showed it: marked for review.
    EXPECT_TRUE(placement()["review"].boolValue());
    EXPECT_EQ(value(note->uniqueId(), "node"), 1);
    // A branch without objects gets an empty placement and no mark.
    auto empty = QXEHTPlacementView::placementForNode(root.get(), options);
    // The variable is a copy, so looking up by key here cannot change what is stored for the root.
    EXPECT_TRUE(empty["index"].arrayValue().empty());
    EXPECT_FALSE(empty.count("review"));

    // An object that goes keeps its place; its entry loses "node".
    branch->removeReference(link);
    EXPECT_EQ(index().size(), 3u);
    EXPECT_EQ(value(link->uniqueId(), "node"), -1);
}

TEST_F(PlacementTest, RowsAreRenumberedAndWidthsShared) {
    auto a = attachment("A", "http://a/"), b = attachment("B", "http://b/"), c = attachment("C", "http://c/");
    // The first read makes the entries. Without it there would be no collected rows and widths to
    // overwrite below.
    index();
    auto& stored = placement();
    stored[a->uniqueId()].mutableDictionary()["row"] = int64_t(4);
    stored[a->uniqueId()].mutableDictionary()["width"] = int64_t(50);
    stored[b->uniqueId()].mutableDictionary()["row"] = int64_t(4);
    stored[b->uniqueId()].mutableDictionary()["width"] = int64_t(50);
    stored[c->uniqueId()].mutableDictionary()["row"] = int64_t(2);
    stored[c->uniqueId()].mutableDictionary()["width"] = int64_t(100);
    // Only a row number higher than the one before starts a new row. In index order the numbers
    // are 4, 4, 2, so C joins the others and all three end in row 0. Their widths 50, 50 and 100
    // add up to 200 and are scaled to 100: 25, 25 and 50.
    EXPECT_EQ(rowsAndWidths(), (RowsAndWidths{{0, 25}, {0, 25}, {0, 50}}));
    // Shares are truncated, at least 1; the last takes the rest.
    stored[a->uniqueId()].mutableDictionary()["width"] = int64_t(1);
    stored[b->uniqueId()].mutableDictionary()["width"] = int64_t(1);
    stored[c->uniqueId()].mutableDictionary()["width"] = int64_t(298);
    // The sum is now 300. A and B would each get 1 * 100 / 300, which truncates to 0 and is raised
    // to 1. C would get 99 by the same sum, but as the last it takes what is left of 100, which is
    // 98.
    EXPECT_EQ(rowsAndWidths(), (RowsAndWidths{{0, 1}, {0, 1}, {0, 98}}));
}

TEST_F(PlacementTest, VisibilityFollowsOptionsUnlessForced) {
    auto web = attachment("Web", "http://example.com/");
    auto button = attachment("Button", "http://example.com/b");
    button->setHtmlShowAsButton(true);
    auto sound = attachment("Sound", "file:///tmp/a.wav", QXAttachmentSound);
    auto connection = branch->addConnection();
    connection->setTargetRef("branch:" + root->uniqueId());
    auto note = branch->addTextnote();
    using References = std::vector<std::shared_ptr<QXReferenceNode>>;
    // Names the objects that vanish when this option alone is off; those not listed must stay
    // visible. The sound falls under both hyperlinks and sounds, and the text note under both text
    // notes and comments, so each of them is listed twice.
    struct Case {
        const char* option;
        References hidden;
    };
    // Attachments not shown as buttons are hyperlinks, whatever else they are.
    for (const auto& [option, hidden] : std::vector<Case>{{"HTMLExportOption_IncludeHyperlinks", {web, sound}},
                                                          {"HTMLExportOption_IncludeButtons", {button}},
                                                          {"HTMLExportOption_IncludeSounds", {sound}},
                                                          {"HTMLExportOption_IncludeBranchConnetcions", {connection}},
                                                          {"HTMLExportOption_IncludeTextNotes", {note}},
                                                          {"HTMLExportOption_IncludeComments", {note}}}) {
        // Each case starts again from the defaults, so the option switched off in the turn before
        // hides nothing here.
        options = QXHTMLExport::defaultExportOptions();
        options[option] = int64_t(0);
        for (const auto& object : References{web, button, sound, connection, note}) {
            const bool expected = std::find(hidden.begin(), hidden.end(), object) != hidden.end();
            // Comparing with 0 is stricter than asking for anything but 1: an entry without the
            // field would read as -1 and fail.
            EXPECT_EQ(value(object->uniqueId(), "hidden"), expected ? 1 : 0) << option << " " << object->title();
        }
    }
    // Hidden by the options but shown by the user; shown by the options but hidden by the user.
    options = QXHTMLExport::defaultExportOptions();
    // With hyperlinks off the web link starts hidden, while the note starts visible. Each menu
    // action below therefore works against what the options say.
    options["HTMLExportOption_IncludeHyperlinks"] = int64_t(0);
    QXEHTPlacementView view;
    view.setExportOptions(options);
    view.setBranchNode(branch);
    // Menu actions name an object by its place in the index, so the key is looked up afresh each
    // time. A key that is absent would give the length of the index, one past the last valid
    // place.
    auto position = [&](const std::shared_ptr<QXReferenceNode>& object) {
        const auto keys = index();
        return static_cast<int>(std::find(keys.begin(), keys.end(), object->uniqueId()) - keys.begin());
    };
    view.performMenuAction("placementShow:", position(web));
    view.performMenuAction("placementHide:", position(note));
    // The view and the fixture work on the same stored placement, so flags set through the view's
    // menu show up here. Each read applies the options again, hyperlinks still off, so hidden can
    // be 0 only if forcedShow wins over the option every time.
    EXPECT_EQ(value(web->uniqueId(), "hidden"), 0);
    EXPECT_EQ(value(web->uniqueId(), "forcedShow"), 1);
    EXPECT_EQ(value(note->uniqueId(), "hidden"), 1);
    EXPECT_EQ(value(note->uniqueId(), "forcedHide"), 1);
    // A branch reference left out of the export is hidden whatever the options.
    sound->setIncludeInExport(false);
    EXPECT_EQ(value(sound->uniqueId(), "hidden"), 1);
    view.setBranchNode(nullptr);
}

TEST_F(PlacementTest, HiddenNewObjectsStartRowsOfTheirOwn) {
    auto a = attachment("A", "http://a/");
    index();
    // A is alone in its row, so at the next read its 50 of 50 is scaled back to 100.
    placement()[a->uniqueId()].mutableDictionary()["width"] = int64_t(50);
    options["HTMLExportOption_IncludeTextNotes"] = int64_t(0);
    // The option went off before the note is first collected, so the note enters the placement
    // already hidden. Nothing is read between adding it and adding B, so a single read collects
    // both.
    auto note = branch->addTextnote();
    auto b = attachment("B", "http://b/");
    // The hidden note gets a row of its own after the others; the visible newcomer below it.
    EXPECT_EQ(rowsAndWidths(), (RowsAndWidths{{0, 100}, {1, 100}, {2, 100}}));
    EXPECT_EQ(value(note->uniqueId(), "hidden"), 1);
    EXPECT_EQ(value(b->uniqueId(), "hidden"), 0);
}

TEST_F(PlacementTest, EditorDropsDragsAndMenus) {
    auto a = attachment("A", "http://a/"), b = attachment("B", "http://b/"), c = attachment("C", "http://c/");
    auto scroll = std::make_shared<platform::ScrollView>();
    scroll->setFrame({0, 0, 412, 200});
    auto view = std::make_shared<QXEHTPlacementView>();
    scroll->setDocumentView(view);
    int notifications = 0;
    // The counter is a local captured by reference and the notification centre outlives the test,
    // so the observer must be taken off before the test ends. Passing the view restricts the count
    // to notifications from this one view.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        this, QXEHTPlacementViewLayoutChangedNotification, view.get(), [&](const auto&) { ++notifications; });
    view->setExportOptions(options);
    view->setBranchNode(branch);
    EXPECT_GT(notifications, 0);
    // Shown in an editor: no review mark.
    EXPECT_FALSE(view->placement().count("review"));

    // Three rows: gap, column gap, cell, closing gap per row, and a last row gap.
    const auto& layout = view->layoutEntries();
    // Four entries for each of three rows and one final row gap make 13. While each row holds a
    // single object, row r takes entries 4r to 4r + 3, so entry 2 is the first cell and entry 6
    // the second.
    ASSERT_EQ(layout.size(), 3u * 4u + 1u);
    const double width = scroll->contentView().bounds().size.width;
    EXPECT_EQ(layout[0].frame, platform::Rect(0, 0, width, 6));
    // A cell starts 12 from the left and leaves 6 on the right, 18 in all. A row gap of 6 and a
    // cell of 28 make 34 for each row, so the last gap begins at 3 * 34 = 102. Its index 3 is the
    // place after the last key.
    EXPECT_EQ(layout[2].frame, platform::Rect(12, 6, width - 18, 28));
    EXPECT_TRUE(layout[2].item && layout[2].active);
    EXPECT_EQ(layout.back().frame, platform::Rect(0, 102, width, 6));
    EXPECT_EQ(layout.back().index, 3);

    // Dropping C onto the row gap above the first row: a row of its own at the top.
    EXPECT_TRUE(view->dropKeyOnEntry(c->uniqueId(), 0));
    EXPECT_EQ(index(), (std::vector<std::string>{c->uniqueId(), a->uniqueId(), b->uniqueId()}));
    EXPECT_EQ(rowsAndWidths(), (RowsAndWidths{{0, 100}, {1, 100}, {2, 100}}));

    // Dropping B onto the gap right of A: B joins A's row.
    const int target = view->dropTargetForKey(b->uniqueId(), {layout[6].frame.maxX() - 2, layout[6].frame.midY()});
    ASSERT_GE(target, 0);
    EXPECT_TRUE(layout[target].columnGap);
    EXPECT_TRUE(view->dropKeyOnEntry(b->uniqueId(), target));
    EXPECT_EQ(rowsAndWidths(), (RowsAndWidths{{0, 100}, {1, 50}, {1, 50}}));
    // Onto itself or onto a cell that holds an object: refused.
    EXPECT_EQ(view->dropTargetForKey(a->uniqueId(), view->layoutEntries()[6].frame.origin), -1);
    EXPECT_FALSE(view->dropKeyOnEntry(a->uniqueId(), 6));
    EXPECT_FALSE(view->dropKeyOnEntry("{NOT-THERE}", 0));

    // Dragging the last gap of A's row inserts a spacer of 5 and resizes between it and B.
    const auto rowOf = [&](int row) {
        std::vector<QXEHTPlacementView::LayoutEntry> entries;
        for (const auto& entry : view->layoutEntries())
            if (entry.row == row && (entry.item || entry.columnGap))
                entries.push_back(entry);
        return entries;
    };
    int closing = -1;
    // The closing gap of a row is the column gap with nothing to its right. Row 1 holds A and B,
    // so this is the gap after B.
    for (size_t i = 0; i < view->layoutEntries().size(); ++i)
        if (view->layoutEntries()[i].row == 1 && view->layoutEntries()[i].columnGap &&
            !view->layoutEntries()[i].hasRight)
            closing = static_cast<int>(i);
    ASSERT_TRUE(view->beginGapDrag(closing));
    // Starting the drag already adds the spacer, as a fourth key in row 1. The row then has 7
    // pieces where it had 5: three items and the four gaps before, between and after them. The row
    // gap above is left out by rowOf.
    EXPECT_EQ(index().size(), 4u);
    EXPECT_EQ(rowsAndWidths()[3].first, 1);
    EXPECT_EQ(rowOf(1).size(), 7u);
    // Far to the right or left: never narrower than 5 percent.
    view->dragGapTo(10000);
    // Places 2 and 3 of the index are B and the spacer, the two neighbours of the dragged gap. Far
    // to the right the spacer is squeezed to the limit, far to the left B is.
    EXPECT_EQ(rowsAndWidths()[3].second, 5);
    view->dragGapTo(-10000);
    EXPECT_EQ(rowsAndWidths()[2].second, 5);
    // Taken after both moves, so the check below concerns the end of the drag alone: it posts
    // exactly one more notification.
    const int before = notifications;
    view->endGapDrag();
    EXPECT_EQ(notifications, before + 1);
    // C is alone in row 0 and left out. A, B and the spacer must still fill their row exactly,
    // even after both limits were hit.
    int sum = 0;
    for (const auto& [row, share] : rowsAndWidths())
        if (row == 1)
            sum += static_cast<int>(share);
    EXPECT_EQ(sum, 100);

    // Context menus: a spacer offers Delete; an object Hide and the alignments.
    int spacer = -1, object = -1;
    for (size_t i = 0; i < view->layoutEntries().size(); ++i) {
        const auto& entry = view->layoutEntries()[i];
        if (entry.item && !entry.object)
            spacer = static_cast<int>(i);
        if (entry.item && entry.object && object < 0)
            object = static_cast<int>(i);
    }
    auto spacerMenu = view->menuForEntry(spacer);
    ASSERT_TRUE(spacerMenu);
    EXPECT_EQ(spacerMenu->numberOfItems(), 1);
    EXPECT_EQ(spacerMenu->itemAtIndex(0)->action(), "placementDelete:");
    auto objectMenu = view->menuForEntry(object);
    ASSERT_TRUE(objectMenu);
    EXPECT_EQ(objectMenu->numberOfItems(), 9);
    EXPECT_EQ(objectMenu->itemAtIndex(0)->action(), "placementHide:");
    // Entry 0 is the row gap at the top, which has no menu.
    EXPECT_FALSE(view->menuForEntry(0));
    // Horizontal and vertical alignment are kept apart, so right and bottom are ticked together,
    // at places 4 and 8 of the menu.
    view->performMenuAction("placementAlignRight:", view->layoutEntries()[object].index);
    view->performMenuAction("placementAlignBottom:", view->layoutEntries()[object].index);
    EXPECT_EQ(view->menuForEntry(object)->itemAtIndex(4)->state(), platform::ControlStateValue::On);
    EXPECT_EQ(view->menuForEntry(object)->itemAtIndex(8)->state(), platform::ControlStateValue::On);
    // Deleting comes last because it takes a key out of the index, after which the places found
    // above may no longer fit.
    view->performMenuAction("placementDelete:", view->layoutEntries()[spacer].index);
    EXPECT_EQ(index().size(), 3u);

    platform::NotificationCenter::defaultCenter().removeObserverWithToken(token);
    view->setBranchNode(nullptr);
}

TEST_F(PlacementTest, ContentAreaTables) {
    auto generator = standardTemplate();
    auto area = std::dynamic_pointer_cast<QXHTMLContentArea>(generator->contentArea());
    ASSERT_TRUE(area);
    QXHTMLExport exporter;
    exporter.setPageGenerator(generator);
    // Run for what it leaves in the exporter, not for the files: the directory is a temporary.
    // Page addresses such as index.htm for the root are settled here, and the trail links at the
    // end of the test need them.
    exporter.exportToHTMLForDocument(document, root.get(), *platform::FileWrapper::directory(), false);
    area->setExport(&exporter);
    area->setBranchNode(branch);
    // No objects: a table without rows.
    EXPECT_EQ(area->branchObjectsHTML(exporter),
              "<table cellspacing=\"0\" cellpadding=\"0\" border=\"0\" width=\"100%\"/>");

    auto a = attachment("A & B", "http://a/"), b = attachment("", "http://b/"),
         c = attachment("Script", "javascript:alert(1)");
    auto picture = branch->addPicture();
    picture->addPictureDataWithPictureName(pictureData(1280, 800), "wide.png");
    index();
    auto& stored = placement();
    // Changes the numbers of an entry but not its place in the index. The entries must already
    // exist, which the read above takes care of.
    auto place = [&](const std::string& key, int64_t row, int64_t width) {
        stored[key].mutableDictionary()["row"] = row;
        stored[key].mutableDictionary()["width"] = width;
    };
    place(a->uniqueId(), 0, 50);
    place(b->uniqueId(), 0, 50);
    place(picture->uniqueId(), 1, 50);
    place(c->uniqueId(), 1, 50);
    stored[c->uniqueId()].mutableDictionary()["forcedHide"] = int64_t(1);
    const std::string table = area->branchObjectsHTML(exporter);
    const std::string nested = "<tr><td><table cellspacing=\"0\" cellpadding=\"0\" border=\"0\" width=\"100%\"><tr>";
    // Two rows of two: each a nested table; widths in 640 points.
    EXPECT_TRUE(table.starts_with("<table cellspacing=\"0\" cellpadding=\"0\" border=\"0\" width=\"100%\">" + nested +
                                  "<td width=\"320\" height=\"40\" align=\"left\" valign=\"top\"><p><a "
                                  "href=\"http://a/\">A &amp; B</a></p></td>"))
        << table;
    // An empty title links its target; a script address is not linked; a hidden object keeps an empty cell.
    EXPECT_NE(table.find("<a href=\"http://b/\"/>"), std::string::npos) << table;
    EXPECT_EQ(table.find("javascript"), std::string::npos);
    // The wide picture in half the content width: 320 by 200, and its row 200 high.
    EXPECT_NE(table.find(nested + "<td width=\"320\" height=\"200\" align=\"left\" valign=\"top\"><p/></td><td "
                                  "width=\"320\" height=\"200\" align=\"left\" valign=\"top\"><img alt=\"\" "
                                  "width=\"320\" height=\"200\" src=\"img/image.png\"/></td></tr>"),
              std::string::npos)
        << table;
    // One object alone in its row sits in the row itself.
    place(picture->uniqueId(), 2, 100);
    // At full width the height becomes 640 * 800 / 1280 = 400. No nested table is opened between
    // the row and its cell this time.
    EXPECT_NE(area->branchObjectsHTML(exporter).find(
                  "</td></tr><tr><td width=\"640\" height=\"400\" align=\"left\" valign=\"top\"><img"),
              std::string::npos);

    // The trail: one entry on the root page, two with a separator below it.
    area->setShowWhereAmILocator(true);
    // The list is handed out by reference and filled in place; the entry for the branch is added
    // to the same list further down.
    area->getWhereAmILocatorLinks() = {QXWhereAmILocatorLink("Root", root->uniqueId())};
    const std::string rootTrail = area->getHTMLAsString(exporter);
    EXPECT_EQ(rootTrail.find(area->whereAmILocatorSeperatorText() + "&nbsp;"), std::string::npos);
    area->getWhereAmILocatorLinks().push_back(QXWhereAmILocatorLink("Branch", branch->uniqueId()));
    const std::string trail = area->getHTMLAsString(exporter);
    EXPECT_NE(trail.find(" / &nbsp;\n"), std::string::npos) << trail;
    EXPECT_NE(trail.find("href=\"index.htm\""), std::string::npos);
    EXPECT_NE(area->getStyleBlocksAsString().find("A.content_area_link_"), std::string::npos);
}

TEST_F(PlacementTest, ContentAreaBackgroundsAndTrailRow) {
    // The page is 600 high and the content area 480. The heights checked below show which of the
    // two counts: the page's.
    auto generator = templateFromXML(
        "<CPageDefinitionGenerator m_pPageDef=\"{P}\" OId=\"{G}\"/>"
        "<CPageDef m_iWidth=\"800\" m_iHeight=\"600\" m_pContentArea=\"{C}\" OId=\"{P}\" Owner=\"{G}\"/>"
        "<CContentAreaDef m_bckgColor=\"16777215\" m_iWhereAmILocatorOffsetY=\"7\" m_bShowWhereAmILocator=\"1\" "
        "m_iPosX=\"0\" m_iPosY=\"0\" m_iWidth=\"640\" m_iHeight=\"480\" m_bIsVisible=\"1\" OId=\"{C}\" "
        "Owner=\"{P}\"/>");
    ASSERT_TRUE(generator);
    auto area = std::dynamic_pointer_cast<QXHTMLContentArea>(generator->contentArea());
    QXHTMLExport exporter;
    // The trail row: the offset above and below a line of the trail link's font.
    platform::Rect frame = area->frame();
    const std::string plain = area->getHTMLAsString(exporter);
    EXPECT_NE(plain.find("style=\"WIDTH: 100%; HEIGHT: 600px; VERTICAL-ALIGN: top;\""), std::string::npos) << plain;
    // The height of 32 is made up of the offset 7 twice and 18 for the line of text.
    EXPECT_NE(plain.find("<tr><td valign=\"top\" height=\"32.000000\" style=\"padding-top: 7px; padding-left: 0px\">"
                         "<SPAN"),
              std::string::npos)
        << plain;

    testsupport::TemporaryFolder folder;
    const std::string picture = folder.file("back.png");
    // The file has to be on disk before the area is rendered, because the picture's own size of
    // 100 by 50 decides the markup when it is not repeated.
    pictureData(100, 50).writeToFile(picture);
    area->setBackgroundImage(picture);
    area->setUseBackgroundImage(true);
    area->setBackgroundImagePlacement(1);
    // A repeated background gets 1200, twice the page's height of 600. The single one further down
    // gets only the picture's own height, 50.
    EXPECT_NE(area->getHTMLAsString(exporter).find("BACKGROUND-REPEAT: repeat; WIDTH: 100%; HEIGHT: 1200px;"),
              std::string::npos);
    area->setBackgroundImagePlacement(0);
    const std::string centred = area->getHTMLAsString(exporter);
    EXPECT_NE(centred.find("background-position: top center;"), std::string::npos) << centred;
    EXPECT_NE(centred.find("BACKGROUND-REPEAT: no-repeat; WIDTH: 100%; HEIGHT: 50px;"), std::string::npos);
    // The area is now 60 wide and the picture 100. A picture wider than its area is put at the
    // left edge instead of being centred.
    area->setFrame({frame.origin.x, frame.origin.y, 60, frame.size.height});
    EXPECT_NE(area->getHTMLAsString(exporter).find("background-position: top left;"), std::string::npos);
}

TEST_F(PlacementTest, ObjectElements) {
    QXHTMLExport exporter;
    auto generator = standardTemplate();
    exporter.setPageGenerator(generator);
    // The objects below are made after this export and handed over one by one. The exporter still
    // knows the pages it wrote, which is what the connection to the root relies on.
    exporter.exportToHTMLForDocument(document, root.get(), *platform::FileWrapper::directory(), false);
    auto area = std::dynamic_pointer_cast<QXHTMLContentArea>(generator->contentArea());
    area->setExport(&exporter);
    EXPECT_EQ(area->elementForNode(nullptr, exporter).XMLString(), "<p/>");

    // A web link without a title: an anchor to its target; as a button its picture says "link".
    auto web = attachment("", "http://example.com/a?b=1&c=2");
    EXPECT_EQ(area->elementForNode(web, exporter).XMLString(), "<p><a href=\"http://example.com/a?b=1&amp;c=2\"/></p>");
    web->setHtmlShowAsButton(true);
    const std::string button = area->elementForNode(web, exporter).XMLString();
    // The picture at rest ends in n and the one shown under the pointer in h. Both names start
    // with the text of the button, which is why a second button with the same text can use them
    // too.
    EXPECT_NE(button.find("src=\"img/linkn.png\""), std::string::npos) << button;
    EXPECT_NE(button.find("onmouseover=\"src='img/linkh.png'\""), std::string::npos) << button;
    // Two buttons of one text share their pictures.
    auto other = attachment("", "http://example.com/other");
    other->setHtmlShowAsButton(true);
    const std::string second = area->elementForNode(other, exporter).XMLString();
    EXPECT_NE(second.find("src=\"img/linkn.png\""), std::string::npos) << second;

    // A connection to a branch that has a page links it; one whose target is not exported is plain text.
    auto connection = branch->addConnection();
    connection->setTitle("To root");
    connection->setTargetRef("branch:" + root->uniqueId());
    EXPECT_EQ(area->elementForNode(connection, exporter).XMLString(), "<p><a href=\"index.htm\">To root</a></p>");
    // This is a map of its own that was never exported, so its root has no page address. The
    // connection then keeps its title but loses the anchor.
    auto outside = build("Outside\n");
    connection->setTargetRef("branch:" + outside->uniqueId());
    EXPECT_EQ(area->elementForNode(connection, exporter).XMLString(), "<p>To root</p>");

    // A rich note keeps its markup, escaped text and all.
    auto note = branch->addTextnote();
    note->setText(platform::AttributedString("1 < 2 & <b>"));
    const std::string noteHTML = area->elementForNode(note, exporter).XMLString();
    EXPECT_NE(noteHTML.find("1 &lt; 2 &amp; &lt;b&gt;"), std::string::npos) << noteHTML;
}
