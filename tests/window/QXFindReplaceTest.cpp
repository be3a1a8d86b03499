/*
 * Checks text search and replacement over a document tree, working through a live window and its
 * search controller. A shared fixture builds a small document with known texts, and the tests
 * drive the controller over it, then compare matches, titles, status text, beeps and undo results.
 * The controller's enumerator holds the place in the walk, an object plus a location in its text,
 * and each find or replace carries on from there. A test that needs a known starting point
 * therefore resets or moves the enumerator first. Options can also pass between controllers
 * through the process-wide user defaults.
 */
#include "window/WindowTestSupport.h"

#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXDocumentSearchEnumerator.h"
#include "model/QXPictureNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/MenuItem.h"
#include "support/TestSupport.h"
#include "window/QXSearchController.h"

using windowtest::OpenWindow;
using Kind = QXDocumentSearchEnumerator::Kind;

namespace {

// A window on a document of known texts:
//   "Alpha cart"  (comment "alpha note", text note "alpha text", attachment "alpha link", picture "alpha pic")
//     "car alpha"
//   "Beta"
struct SearchWindow {
    // Declaration order matters here: the two references below are initialised from this window,
    // so it must come first. The search controller is declared last, so the fixture lets go of it
    // before the window.
    OpenWindow open{""};
    QXWindowController& controller = *open.controller;
    QXDocumentNode& node = *controller.documentNode();
    std::shared_ptr<QXBranchNode> first, child, second;
    std::shared_ptr<QXSearchController> search = std::make_shared<QXSearchController>();

    SearchWindow() {
        // The standard defaults are shared by the whole process, so options stored by an earlier
        // test are removed here.
        platform::UserDefaults::standardUserDefaults().removeObjectForKey("QXSearchOptions");
        // The loop runs over a copy of the list, because removing a root while iterating the
        // node's own list could invalidate the iteration.
        for (const auto& root : std::vector(node.rootBranches()))
            node.removeRootBranch(root);
        first = std::make_shared<QXBranchNode>();
        node.addRootBranch(first);
        first->setTitle("Alpha cart");
        child = std::make_shared<QXBranchNode>();
        first->insertBranchAtIndex(child, -1);
        child->setTitle("car alpha");
        first->setCommentText("alpha note");
        first->addTextnote()->setTextString("alpha text");
        first->addAttachment()->setTitle("alpha link");
        first->addPicture()->setTitle("alpha pic");
        second = std::make_shared<QXBranchNode>();
        node.addRootBranch(second);
        second->setTitle("Beta");
        // Work queued by the edits above runs now, so that anything it does to the undo stack
        // happens before that stack is emptied.
        platform::RunLoop::main().runUntilIdle();
        // With the set-up steps gone from the stack, a test can undo until nothing is left and
        // arrive at these texts instead of taking the fixture apart.
        open.document->undoManager().removeAllActions();
        search->setController(&controller);
    }
    // Every match of a forward walk from the start: the object type and its text.
    std::vector<std::pair<int32_t, std::string>> walk(const std::string& text) {
        search->setFindString(text);
        search->searchEnumerator()->resetToBegin();
        std::vector<std::pair<int32_t, std::string>> found;
        // The guard ends the loop after 50 matches, so a search that never runs out shows up as a
        // wrong result and not as a hang.
        for (int guard = 0; guard < 50; ++guard) {
            if (!search->findForwardAndShow(false))
                break;
            // After a find the enumerator still stands on the matched object, so its type and
            // whole text are read from there. An object with several matches would be listed once
            // for each.
            found.emplace_back(search->searchEnumerator()->currentObjectType(),
                               search->searchEnumerator()->currentObject().value_or(""));
        }
        return found;
    }
};

} // namespace

TEST(QXFindReplaceTest, ScopesCaseAndWholeWordsDecideWhatIsFound) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, bool>> options;
        const char* find;
        // Order counts as well as content. A root's child branches come before the root's own
        // notes, attachments and pictures, and the next root follows after all of them.
        std::vector<std::pair<int32_t, std::string>> expected;
    } cases[] = {
        {"fresh defaults skip picture labels",
         {},
         "alpha",
         {{Kind::Branch, "Alpha cart"},
          {Kind::Branch, "car alpha"},
          {Kind::TextNoteTitle, "alpha text"}, // a note's label is its text
          {Kind::TextNoteText, "alpha text"},
          {Kind::Attachment, "alpha link"},
          {Kind::Note, "alpha note"}}},
        {"picture labels on",
         {{QXSearchController::FindInPictureLabels, true}},
         "alpha",
         {{Kind::Branch, "Alpha cart"},
          {Kind::Branch, "car alpha"},
          {Kind::TextNoteTitle, "alpha text"}, // a note's label is its text
          {Kind::TextNoteText, "alpha text"},
          {Kind::Attachment, "alpha link"},
          {Kind::Note, "alpha note"},
          {Kind::Picture, "alpha pic"}}},
        {"titles only",
         {{QXSearchController::FindInTextNotes, false},
          {QXSearchController::FindInObjectLabels, false},
          {QXSearchController::FindInBranchComments, false}},
         "alpha",
         {{Kind::Branch, "Alpha cart"}, {Kind::Branch, "car alpha"}}},
        {"match case", {{QXSearchController::OptionMatchCase, true}}, "Alpha", {{Kind::Branch, "Alpha cart"}}},
        // "car" first occurs inside "cart"; the whole-word search goes on to the rest of that text and beyond.
        {"whole words", {{QXSearchController::OptionWholeWords, true}}, "car", {{Kind::Branch, "car alpha"}}},
        {"parts of words", {}, "car", {{Kind::Branch, "Alpha cart"}, {Kind::Branch, "car alpha"}}},
        {"nothing", {}, "gamma", {}},
    };
    for (const auto& c : cases) {
        // A new fixture for each case keeps the options set for one case from reaching the next.
        SearchWindow window;
        for (const auto& [key, value] : c.options)
            window.search->setOption(key, value);
        EXPECT_EQ(window.walk(c.find), c.expected) << c.what;
    }
}

TEST(QXFindReplaceTest, AWholeWordMissInsideATextGoesOnToTheWordLaterInIt) {
    SearchWindow window;
    // The first "car" covers positions 0 to 2 and is followed by "t", so it is no whole word. The
    // second covers 5 to 7 and ends the eight-character title.
    window.first->setTitle("cart car");
    window.search->setOption(QXSearchController::OptionWholeWords, true);
    window.search->setFindString("car");
    ASSERT_TRUE(window.search->findForwardAndShow(false));
    EXPECT_EQ(window.search->searchEnumerator()->currentObject(), "cart car");
    // The match ends the title: the next step moves on to the next object.
    EXPECT_EQ(window.search->searchEnumerator()->location(), 0u);
}

TEST(QXFindReplaceTest, BackwardsFindsInReverseOrderAndAFreshWalkFindsNothing) {
    SearchWindow window;
    window.search->setFindString("alpha");
    // From a walk at its beginning, the backward step finds nothing, beeps and says so.
    const int64_t beeps = platform::Application::shared().beepCount();
    EXPECT_FALSE(window.search->findBackwardAndShow(true));
    EXPECT_EQ(window.search->statusString(), "Not found");
    // The application object is shared, so only the difference from the earlier count means
    // anything.
    EXPECT_EQ(platform::Application::shared().beepCount(), beeps + 1);

    // From the last object of the document, backwards gives the forward matches in reverse order.
    auto forward = window.walk("alpha");
    ASSERT_EQ(forward.size(), 6u);
    auto* walk = window.search->searchEnumerator();
    walk->resetToBegin();
    // The loop stops either on "Beta" or at the end of the walk, and the assertion after it tells
    // the two apart.
    while (walk->nextObject() && walk->currentObject() != "Beta") {
    }
    ASSERT_EQ(walk->currentObject(), "Beta");
    // At location 0 no text of "Beta" lies before the place, so the backward search goes straight
    // on to the objects before it.
    walk->setLocation(0);
    std::vector<std::pair<int32_t, std::string>> backward;
    // The size check bounds the loop at 20 entries should the backward walk never end.
    while (window.search->findBackwardAndShow(false) && backward.size() < 20)
        backward.emplace_back(walk->currentObjectType(), walk->currentObject().value_or(""));
    EXPECT_EQ(backward, decltype(forward)(forward.rbegin(), forward.rend()));
}

TEST(QXFindReplaceTest, ReplaceAllCountsEndsOnGrowingTextsAndUndoes) {
    struct Case {
        const char* find;
        const char* replacement;
        const char* firstTitle;
        const char* childTitle;
        int count;
    } cases[] = {
        {"a", "aa", "aalphaa caart", "caar aalphaa", 7},  // the replacement holds the found text
        {"car", "", "Alpha t", " alpha", 2},              // empty replacement, also at the start of a text
        {"alpha", "Omega", "Omega cart", "car Omega", 2}, // case folded in the search only
    };
    for (const auto& c : cases) {
        SearchWindow window;
        // With these three scopes off, and picture labels off by default, only branch titles are
        // changed and counted. For "a" that gives three in "Alpha cart", three in "car alpha" and
        // one in "Beta", so 7.
        window.search->setOption(QXSearchController::FindInTextNotes, false);
        window.search->setOption(QXSearchController::FindInObjectLabels, false);
        window.search->setOption(QXSearchController::FindInBranchComments, false);
        // The panel is requested before its fields are filled. No find or replace string is set on
        // the controller directly, so replaceAll has to take both from the fields.
        window.search->panel();
        window.search->findField()->setStringValue(c.find);
        window.search->replaceField()->setStringValue(c.replacement);
        // A replacement must not be searched again: with "a" becoming "aa", rescanning the new
        // text would find another "a" each time and never finish.
        window.search->replaceAll();
        EXPECT_EQ(window.first->title(), c.firstTitle) << c.find;
        EXPECT_EQ(window.child->title(), c.childTitle) << c.find;
        EXPECT_EQ(window.search->statusString(), std::to_string(c.count) + " replaced") << c.find;
        platform::RunLoop::main().runUntilIdle();
        auto& undo = window.open.document->undoManager();
        ASSERT_TRUE(undo.canUndo()) << c.find;
        // The test does not depend on how many undo steps the replacements were grouped into. It
        // undoes until the stack is empty, at most 20 times, and then expects the fixture's titles
        // back.
        for (int guard = 0; guard < 20 && undo.canUndo(); ++guard)
            undo.undo();
        EXPECT_EQ(window.first->title(), "Alpha cart") << c.find;
        EXPECT_EQ(window.child->title(), "car alpha") << c.find;
    }
}

TEST(QXFindReplaceTest, ReplaceAllWithNothingFoundSaysNotFound) {
    SearchWindow window;
    window.search->panel();
    // "gamma" occurs in none of the fixture's texts, so the replacement count stays at zero and
    // the failure message and beep are expected instead of "0 replaced".
    window.search->findField()->setStringValue("gamma");
    window.search->replaceField()->setStringValue("delta");
    const int64_t beeps = platform::Application::shared().beepCount();
    window.search->replaceAll();
    EXPECT_EQ(window.search->statusString(), "Not found");
    EXPECT_EQ(platform::Application::shared().beepCount(), beeps + 1);
}

TEST(QXFindReplaceTest, ReplaceOneReplacesTheMatchFoundAndGoesOnAfterIt) {
    SearchWindow window;
    window.first->setTitle("ab ab ab");
    window.search->setFindString("ab");
    window.search->setReplaceString("abab");
    ASSERT_TRUE(window.search->findForwardAndShow(false));
    ASSERT_TRUE(window.search->findForwardAndShow(false)); // the second "ab"
    // The replacement applies to the match found last, at positions 3 and 4, and leaves the "ab"
    // before it alone. Passing true also selects the branch, which is checked below.
    ASSERT_TRUE(window.search->doReplaceAndShow(true));
    EXPECT_EQ(window.first->title(), "ab abab ab");
    EXPECT_EQ(window.controller.selection()->topmostBranchNode(), window.first);
    // One "ab" remains after the inserted text, at position 8 of "ab abab ab", so the search must
    // stay in this title and not move on to another object.
    ASSERT_TRUE(window.search->findForwardAndShow(false));
    EXPECT_EQ(window.search->searchEnumerator()->currentObject(), "ab abab ab");
    // Equal find and replace texts are refused.
    window.search->setReplaceString("ab");
    EXPECT_FALSE(window.search->doReplaceAndShow(false));
}

TEST(QXFindReplaceTest, ATextShortenedSinceTheLastStepIsClampedNotOverrun) {
    SearchWindow window;
    window.first->setTitle("xx alpha alpha");
    window.search->setFindString("alpha");
    ASSERT_TRUE(window.search->findForwardAndShow(false));
    // The first "alpha" covers positions 3 to 7, and the location is left just past it.
    EXPECT_EQ(window.search->searchEnumerator()->location(), 8u);
    // The title now has three characters while the stored location is still 8, so the next search
    // starts from a place beyond the end of the text.
    window.first->setTitle("alp");
    ASSERT_TRUE(window.search->findForwardAndShow(false));
    EXPECT_EQ(window.search->searchEnumerator()->currentObject(), "car alpha");
    // Replace on a stale place finds nothing to replace in the shortened text and changes nothing.
    window.search->searchEnumerator()->resetToBegin();
    window.search->searchEnumerator()->nextObject();
    // The first step after a reset lands on the first title, "alp", and 40 is far past its end.
    // The replacement "beta" differs from the find text, so the refusal below cannot come from the
    // two being equal.
    window.search->searchEnumerator()->setLocation(40);
    window.search->setReplaceString("beta");
    EXPECT_FALSE(window.search->doReplaceAndShow(false));
    EXPECT_EQ(window.first->title(), "alp");
}

TEST(QXFindReplaceTest, RecentsKeepFiveMostRecentFirst) {
    QXSearchController search;
    for (const char* text : {"one", "two", "three", "four", "five", "six"})
        search.addFindRecent(text);
    EXPECT_EQ(search.findRecents(), (std::vector<std::string>{"six", "five", "four", "three", "two"}));
    // A text already in the list moves to the front and is not added twice, so the list stays at
    // five and "two" is kept.
    search.addFindRecent("four");
    EXPECT_EQ(search.findRecents(), (std::vector<std::string>{"four", "six", "five", "three", "two"}));
}

TEST(QXFindReplaceTest, OptionsPersistAndTheMenuFollowsTheEnableRules) {
    SearchWindow window;
    window.search->setOption(QXSearchController::FindInPictureLabels, true);
    window.search->saveOptions();
    // This controller shares nothing with the first one except the stored defaults, so the picture
    // option can only have come through them. The branch text option was never touched and keeps
    // its default of on.
    QXSearchController fresh;
    EXPECT_TRUE(fresh.option(QXSearchController::FindInPictureLabels));
    EXPECT_TRUE(fresh.option(QXSearchController::FindInBranchText));

    platform::MenuItem next("Find Next", "qxFindPanelAction:");
    // Both items carry the same action string, so the tag is what marks one as next (2) and the
    // other as previous (3).
    next.setTag(2);
    platform::MenuItem previous("Find Previous", "qxFindPanelAction:");
    previous.setTag(3);
    // No find string has been set yet, so there is nothing to search for and the item is disabled.
    EXPECT_FALSE(window.search->validateMenuItem(next));
    window.search->setFindString("alpha");
    EXPECT_TRUE(window.search->validateMenuItem(next));
    EXPECT_FALSE(window.search->validateMenuItem(previous)); // the walk stands on nothing yet
    window.search->findForwardAndShow(false);
    EXPECT_TRUE(window.search->validateMenuItem(previous));
    // The entry would outlive this test and could switch picture labels on for a controller
    // created later.
    platform::UserDefaults::standardUserDefaults().removeObjectForKey("QXSearchOptions");
}

TEST(QXFindReplaceTest, ShowingAMatchSelectsItsBranchAndExpandsIt) {
    SearchWindow window;
    // The child now lies under a collapsed parent, so showing a match in it requires the parent to
    // be expanded.
    window.first->setCollapsedRecursive(true, false);
    window.search->setFindString("car alpha");
    ASSERT_TRUE(window.search->findForwardAndShow(true));
    EXPECT_EQ(window.controller.selection()->topmostBranchNode(), window.child);
    EXPECT_FALSE(window.first->style()->branchCollapsed());
    // A successful find leaves the status empty, in contrast to the "Not found" of a failed one.
    EXPECT_EQ(window.search->statusString(), "");
}
