#include "InspectorTestSupport.h"
#include "support/TestSupport.h"

#include "inspectors/QXCellListView.h"
#include "inspectors/QXObjectListInspector.h"
#include "inspectors/QXReferenceInfoCell.h"
#include "utilities/QXReferenceOpener.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "platform/ui/Workspace.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using InfoCell = QXReferenceInfoCell;

namespace {

class QXObjectListInspectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        branch = window.root("Branch");
        inspector->setController(&window);
    }
    // The responder and the opener sit in shared objects and capture a test's local variables by
    // reference. Both must be cleared before the next test, or they would be called with variables
    // that no longer exist.
    void TearDown() override {
        platform::Application::shared().setModalResponder(nullptr);
        platform::Workspace::shared().setOpener(nullptr);
        inspector->setController(nullptr);
        platform::RunLoop::main().runUntilIdle();
    }
    // Call this after the references have been added. Asking for the view and draining the run
    // loop lets the list finish its queued layout before a test reads cells or rectangles.
    void selectBranch() {
        inspector->setSelection(QXSelection::selectionWithNode(branch));
        inspector->inspectorView();
        platform::RunLoop::main().runUntilIdle();
    }
    // The index counts rows in display order, which is not the order in which the references were
    // added.
    std::shared_ptr<InfoCell> cell(size_t index) { return inspector->listView().cellAtIndex(int32_t(index)); }

    TestWindow window;
    std::shared_ptr<QXBranchNode> branch;
    std::shared_ptr<QXObjectListInspector> inspector = std::make_shared<QXObjectListInspector>();
};

} // namespace

TEST_F(QXObjectListInspectorTest, RowsListNotesThenConnectionsThenAttachments) {
    auto web = branch->addAttachmentWithType(QXAttachmentWeb);
    web->setTargetRef("https://example.org/page");
    branch->addAttachmentWithType(QXAttachmentFile);
    branch->addConnection();
    branch->addTextnote()->setText(platform::AttributedString("note"));
    selectBranch();
    ASSERT_TRUE(inspector->isApplicable());
    ASSERT_EQ(inspector->references().size(), 4u);
    // The references were added as web link, file, connection, note. The rows group them by kind,
    // and within the attachments the order of adding is kept, so the web link is row 2 and the
    // file row 3.
    const int32_t types[] = {QXReferenceTextNote, QXReferenceConnection, QXReferenceAttachment, QXReferenceAttachment};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(cell(i)->node()->type(), types[i]) << i;
    EXPECT_EQ(cell(2)->node(), web);

    // What each row shows.
    using F = InfoCell::Flag;
    EXPECT_EQ(cell(0)->flags(), F::ShowsIcon | F::ShowsTitle | F::ShowsExport);
    EXPECT_EQ(cell(1)->flags(), F::ShowsIcon | F::ShowsTitle | F::ShowsExport); // no related link: no path row
    EXPECT_TRUE(cell(2)->shows(F::ShowsLink) && cell(2)->shows(F::ShowsOpenIn));
    EXPECT_EQ(cell(2)->linkText(), "https://example.org/page");
    EXPECT_EQ(cell(2)->linkImageName(), "object_link_web");
    // The row's tips are worked out for its rectangle in the list, and the list is then asked for
    // the tip at the middle of the matching one. If no tip has the link's text, tipShown stays
    // false and the test fails.
    const auto row = inspector->listView().rectOfCell(cell(2).get());
    bool tipShown = false;
    for (const auto& [rect, text] : cell(2)->toolTips(row))
        if (text == "https://example.org/page")
            tipShown = inspector->listView().toolTipAtPoint({rect.midX(), rect.midY()}) == text;
    EXPECT_TRUE(tipShown);
    EXPECT_TRUE(cell(3)->shows(F::ShowsBrowseLink));
    // The file attachment has no target yet: it offers browsing for one, but not opening.
    EXPECT_FALSE(cell(3)->shows(F::ShowsOpenIn));

    // Deleting a row's reference rebuilds the list.
    inspector->deleteObject(cell(2)->node());
    EXPECT_EQ(inspector->references().size(), 3u);
    EXPECT_EQ(branch->attachments().size(), 1u);

    window.layout = 9;
    // Clearing the selection first makes the inspector take up the new layout, although the branch
    // is the same.
    inspector->setSelection(nullptr);
    inspector->setSelection(QXSelection::selectionWithNode(branch));
    EXPECT_FALSE(inspector->isApplicable());
}

TEST_F(QXObjectListInspectorTest, TheIncludeAllBoxIsTriStateAndSetsEveryReference) {
    std::vector<std::shared_ptr<QXReferenceNode>> references;
    for (int i = 0; i < 3; ++i)
        references.push_back(branch->addAttachmentWithType(QXAttachmentNone));
    // With two references included and one left out, the box must start as mixed.
    references[2]->setIncludeInExport(false);
    selectBranch();
    // The reference is kept over the later change of selection, so the test relies on the
    // inspector keeping the same button for another branch.
    auto& box = inspector->includeAllButton();
    EXPECT_TRUE(box.isEnabled());
    EXPECT_EQ(box.state(), platform::ControlStateValue::Mixed);
    // A click moves mixed to on: everything is included; the next click, to off, excludes everything.
    box.performClick();
    EXPECT_EQ(box.state(), platform::ControlStateValue::On);
    for (const auto& reference : references)
        EXPECT_TRUE(reference->includeInExport());
    box.performClick();
    EXPECT_EQ(box.state(), platform::ControlStateValue::Off);
    for (const auto& reference : references)
        EXPECT_FALSE(reference->includeInExport());
    // A row's own check box moves the box to mixed.
    cell(0)->exportCheck(true);
    EXPECT_EQ(box.state(), platform::ControlStateValue::Mixed);

    // A branch without references has nothing to include: the box is disabled and shows off, not
    // on or mixed.
    branch = window.root("Empty");
    selectBranch();
    EXPECT_FALSE(box.isEnabled());
    EXPECT_EQ(box.state(), platform::ControlStateValue::Off);
}

TEST_F(QXObjectListInspectorTest, LinkTypesMapOntoSubtypesAndTypedLinksGetASchemeOnce) {
    struct Case {
        int32_t subtype;
        const char* placeholder;
        int item;
        bool editable;
    };
    const Case cases[] = {
        {QXAttachmentFolder, "(Folder Link)", InfoCell::LinkToFolder, false},
        {QXAttachmentFile, "(File Link)", InfoCell::LinkToFile, false},
        {QXAttachmentWeb, "(Web Link)", InfoCell::WebLink, true},
        {QXAttachmentMail, "(e-Mail Link)", InfoCell::MailLink, true},
        {QXAttachmentNone, "(No Link)", InfoCell::NoLink, false},
    };
    // The branch has nothing but these attachments, so row i belongs to case i.
    for (const auto& c : cases)
        branch->addAttachmentWithType(c.subtype);
    selectBranch();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].placeholder);
        EXPECT_EQ(cell(i)->linkPlaceholder(), cases[i].placeholder);
        EXPECT_EQ(cell(i)->linkItem(), cases[i].item);
        // Web and mail addresses can be typed. Folder and file links are enabled but not editable
        // as text.
        EXPECT_EQ(cell(i)->isLinkEditable(), cases[i].editable);
        EXPECT_EQ(cell(i)->isLinkEnabled(), cases[i].item != InfoCell::NoLink);
    }

    // Pop-up items to subtypes: file 2, folder 1, web 3, mail 4; "No Link" clears the target.
    auto row = cell(4);
    const int32_t subtypes[] = {2, 1, 3, 4};
    // The index into subtypes is the pop-up item. The loop stops before "No Link", which is tested
    // further down because it also has to clear a target.
    for (int item = 0; item < 4; ++item) {
        row->linkTypeSelect(item);
        EXPECT_EQ(row->node()->subtype(), subtypes[item]);
    }

    struct Typed {
        const char* text;
        const char* stored;
    };
    const Typed typed[] = {
        {"example.org/a b", "http://example.org/a%20b"},
        {"/home/user/file.txt", "file:///home/user/file.txt"},
        {"https://already.example/x", "https://already.example/x"},
        {"ftp://files.example/", "ftp://files.example/"},
    };
    row->linkTypeSelect(InfoCell::WebLink);
    for (const auto& t : typed) {
        row->endEditing(InfoCell::Field::Link, t.text);
        EXPECT_EQ(row->node()->targetRef(), t.stored) << t.text;
    }
    row->linkTypeSelect(InfoCell::MailLink);
    row->endEditing(InfoCell::Field::Link, "someone@example.org");
    EXPECT_EQ(row->node()->targetRef(), "mailto:someone@example.org");
    row->linkTypeSelect(InfoCell::NoLink);
    EXPECT_EQ(row->node()->subtype(), QXAttachmentNone);
    EXPECT_EQ(row->node()->targetRef(), "");

    row->endEditing(InfoCell::Field::Title, "Renamed");
    EXPECT_EQ(row->node()->title(), "Renamed");
}

// For a picture the link controls work on a separate related link and leave the picture's own
// reference alone. That link does not exist until a type is chosen, and choosing "No Link" removes
// it again.
TEST_F(QXObjectListInspectorTest, APictureFileGetsARelatedLinkFromTheLinkType) {
    auto picture = branch->addAttachmentWithType(QXAttachmentPicture);
    selectBranch();
    auto row = cell(0);
    using F = InfoCell::Flag;
    EXPECT_TRUE(row->shows(F::ShowsReference) && row->shows(F::ShowsLink) && row->shows(F::ShowsAsButton));
    EXPECT_EQ(row->linkItem(), InfoCell::NoLink);
    EXPECT_FALSE(row->isLinkEnabled());
    EXPECT_FALSE(row->shows(F::ShowsOpenIn));
    row->linkTypeSelect(InfoCell::WebLink);
    // The link has to exist before the next lines read through it, so a failure here ends the
    // test.
    ASSERT_TRUE(picture->relatedLink());
    EXPECT_EQ(picture->relatedLink()->subtype(), QXAttachmentWeb);
    // The same row object is asked again after the change, so its flags must follow the node
    // without the row being fetched anew.
    EXPECT_TRUE(row->shows(F::ShowsOpenIn));
    row->endEditing(InfoCell::Field::Link, "example.org");
    EXPECT_EQ(picture->relatedLink()->targetRef(), "http://example.org");
    EXPECT_EQ(row->linkText(), "http://example.org");
    row->linkTypeSelect(InfoCell::NoLink);
    EXPECT_FALSE(picture->relatedLink());
    EXPECT_FALSE(row->shows(F::ShowsOpenIn));
}

TEST_F(QXObjectListInspectorTest, RowsTileWithTheSpacingAndOnceAPass) {
    branch->addAttachmentWithType(QXAttachmentWeb);
    branch->addAttachmentWithType(QXAttachmentNone);
    // The type has to be set before the branch is selected, since the rows are built for mini
    // controls from it.
    window.type = 100;
    selectBranch();
    auto& list = inspector->listView();
    EXPECT_EQ(list.spacing(), 4.0f);
    const auto first = list.rectOfCell(cell(0).get()), second = list.rectOfCell(cell(1).get());
    // The spacing of 4 also goes above the first row. That row is 78 points high, so it ends at 82
    // and the second starts at 86. Below the last row the list leaves 8 points.
    EXPECT_EQ(first.minY(), 4);
    EXPECT_EQ(second.minY(), first.maxY() + 4);
    EXPECT_EQ(list.frame().height(), second.maxY() + 8);
    // A web link row of mini controls: the 16-point icon line, then export, link and "Open link in new window"
    // lines of 14 points, with 4 points above, between and below.
    EXPECT_EQ(first.height(), 4 + 16 + 4 + 14 + 4 + 14 + 4 + 14 + 4);
    // Asking twice just marks the list. The mark stays until the run loop comes round, and one
    // pass clears it.
    list.setNeedsTile();
    list.setNeedsTile();
    EXPECT_TRUE(list.needsTile());
    platform::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(list.needsTile());
}

TEST_F(QXObjectListInspectorTest, TheListShowsItsRowsToAssistiveApplications) {
    using namespace platform;
    branch->addAttachmentWithType(QXAttachmentWeb)->setTitle("Project site");
    branch->addAttachmentWithType(QXAttachmentFile); // untitled: its placeholder
    branch->addTextnote()->setText(AttributedString("note"));
    selectBranch();
    // In a window away from the screen's origin, so that screen and window points differ.
    auto shown = std::make_shared<Window>(Rect{300, 200, 320, 500}, Window::Titled);
    auto view = inspector->inspectorView();
    view->setFrame({0, 0, 320, 500});
    shown->setContentView(view);
    auto& list = inspector->listView();
    // The list is tiled at once, because the view has just been given a new size and the
    // rectangles are read below without running the loop.
    list.tile();
    EXPECT_FALSE(list.accessibilityIsIgnored());
    EXPECT_EQ(list.accessibilityTopLevelCells().size(), 3u);
    const std::string untitled = cell(2)->titlePlaceholder();
    // The note comes first although it was added last, as in the visible list. A row without a
    // title is announced by its placeholder, so it never reads as an empty name.
    EXPECT_EQ(AccessibilityTreeDescription(&list), "AXList [list]\n"
                                                   "  AXRow \"" + cell(0)->titleText() + "\" [row]\n"
                                                   "  AXRow \"Project site\" [row]\n"
                                                   "  AXRow \"" + untitled + "\" [row]\n");
    // The rows keep their elements between queries, sit at their rectangles and answer hit tests.
    const auto rows = list.accessibilityChildElements();
    // Comparing the pointers shows that a second query returns the same elements. An assistive
    // application may hold on to a row between two calls.
    EXPECT_EQ(list.accessibilityChildElements(), rows);
    for (size_t i = 0; i < rows.size(); ++i) {
        // Positions are reported in screen coordinates, so the row's rectangle is converted before
        // it is compared. Its middle must then lead back to the same row.
        const Rect expected = list.convertRectToScreen(list.rectOfCell(cell(i).get()));
        EXPECT_EQ(rows[i]->accessibilityAttributeValue(AccessibilitySizeAttribute).sizeValue(), expected.size) << i;
        EXPECT_EQ(rows[i]->accessibilityAttributeValue(AccessibilityPositionAttribute).pointValue(), expected.origin);
        EXPECT_EQ(rows[i]->accessibilityParentElement(), &list);
        EXPECT_EQ(list.accessibilityHitTest({expected.midX(), expected.midY()}), rows[i]);
        EXPECT_EQ(list.accessibilityIndexOfChild(rows[i]), int64_t(i));
    }
    // A point outside the rows gives the list itself and not null.
    EXPECT_EQ(list.accessibilityHitTest({-50, -50}), &list);
    // Emptied, the list has no rows.
    list.removeAllCells();
    EXPECT_TRUE(list.accessibilityChildElements().empty());
}

// Runs execute() through its four results for files, then for a web address. The number of opened
// addresses and the number of alerts are checked together, to show that a file which is declined,
// refused or missing never reaches the opener.
TEST_F(QXObjectListInspectorTest, OpeningAsksForFilesAndNeverRunsPrograms) {
    testsupport::TemporaryFolder folder;
    const std::string document = folder.file("report.txt"), program = folder.file("tool.sh");
    // The temporary streams are closed at the end of their statements, so both files are written
    // in full before they are used.
    std::ofstream(document) << "text";
    std::ofstream(program) << "#!/bin/sh\n";
    // The execute permission makes the script a program, which must be refused where the plain
    // text file is opened.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    std::vector<std::string> opened;
    // Takes the place of the desktop: addresses are recorded and reported as opened, and nothing
    // is started.
    platform::Workspace::shared().setOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // The responder captures this variable by reference, so assigning to it later changes the
    // answer to the next alert.
    int64_t answer = platform::AlertFirstButtonReturn;
    std::vector<std::string> asked;
    platform::Application::shared().setModalResponder([&](platform::Window& panel) -> std::optional<int64_t> {
        if (auto* alert = platform::Alert::alertOfWindow(panel))
            asked.push_back(alert->messageText());
        return answer;
    });
    auto file = branch->addAttachmentWithType(QXAttachmentText);
    file->setFilePath(document);
    using R = QXReferenceOpener::Result;
    EXPECT_EQ(file->execute(), R::Opened);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "file://" + document);
    answer = platform::AlertSecondButtonReturn;
    EXPECT_EQ(file->execute(), R::Declined);
    EXPECT_EQ(opened.size(), 1u);

    // The answer is set back to the accepting button, so that the results below cannot come from a
    // declined question.
    answer = platform::AlertFirstButtonReturn;
    file->setFilePath(program);
    EXPECT_EQ(file->execute(), R::Refused);
    file->setFilePath(folder.file("gone.txt"));
    EXPECT_EQ(file->execute(), R::Missing);
    EXPECT_EQ(opened.size(), 1u);
    // One alert for each of the four calls so far: the accepted and the declined question, the
    // refused program and the missing file.
    EXPECT_EQ(asked.size(), 4u);

    auto web = branch->addAttachmentWithType(QXAttachmentWeb);
    web->setTargetRef("https://example.org/");
    EXPECT_EQ(web->execute(), R::Opened);
    EXPECT_EQ(opened.back(), "https://example.org/");
    EXPECT_EQ(asked.size(), 4u); // addresses open without a question
}
