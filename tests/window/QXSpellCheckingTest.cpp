/*
 * Drives the spelling controller against an open document window whose branch titles and picture
 * label are known. Most tests build that window, step through the misspellings with
 * findForwardAndShow and read each word back from spellingPanelWord; corrections and ignored words
 * are then checked in the titles, the undo stack and a saved package. These tests skip when there
 * is no English dictionary. The last test needs no window: it toggles a setting in the shared user
 * defaults and clears the key before and after.
 */
#include "window/WindowTestSupport.h"

#include "canvas/QXSpellChecker.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TestSupport.h"
#include "window/QXSpellCheckingController.h"

#include <filesystem>

using windowtest::OpenWindow;

namespace {

// A window whose texts hold made-up words no dictionary knows.
struct SpellingWindow {
    // Members are initialised in the order they are declared, so the window has to stay first: the
    // controller and node references are taken from it.
    OpenWindow open{""};
    QXWindowController& controller = *open.controller;
    QXDocumentNode& node = *controller.documentNode();
    std::shared_ptr<QXBranchNode> first, second;
    std::shared_ptr<QXSpellCheckingController> spelling = std::make_shared<QXSpellCheckingController>();

    SpellingWindow() {
        // The loop runs over a copy, so removing a branch cannot invalidate its iterators.
        for (const auto& root : std::vector(node.rootBranches()))
            node.removeRootBranch(root);
        first = std::make_shared<QXBranchNode>();
        node.addRootBranch(first);
        first->setTitle("The qwzxy house and the blorfic tree");
        first->addPicture()->setTitle("picture of zzyqx");
        second = std::make_shared<QXBranchNode>();
        node.addRootBranch(second);
        second->setTitle("All good words");
        // Pending work from the edits above runs first and the undo stack is emptied after it, so
        // a test that undoes everything ends at these titles.
        platform::RunLoop::main().runUntilIdle();
        open.document->undoManager().removeAllActions();
        spelling->setController(&controller);
    }
    std::vector<std::string> walk() {
        std::vector<std::string> words;
        // The limit turns a walk that never reports its end into a wrong list instead of a hang.
        // The find runs before the size test, so at 20 words a further one has been found but is
        // not recorded.
        while (spelling->findForwardAndShow(false) && words.size() < 20)
            words.push_back(spelling->spellingPanelWord());
        return words;
    }
};

} // namespace

TEST(QXSpellCheckingTest, TheWalkFindsEveryMisspellingPictureLabelsIncludedThenStartsAgain) {
    if (!QXSpellChecker::shared().hasDictionary())
        GTEST_SKIP() << "no English dictionary";
    SpellingWindow window;
    EXPECT_EQ(window.walk(), (std::vector<std::string>{"qwzxy", "blorfic", "zzyqx"}));
    // The end is no error: the panel's word is cleared and the next check starts at the first branch.
    EXPECT_EQ(window.spelling->spellingPanelWord(), "");
    ASSERT_TRUE(window.spelling->findForwardAndShow(true));
    EXPECT_EQ(window.spelling->spellingPanelWord(), "qwzxy");
    EXPECT_EQ(window.controller.selection()->topmostBranchNode(), window.first);
    // "The " takes four characters, so the five letters of "qwzxy" start at 4.
    EXPECT_EQ(window.spelling->currentRange(), (platform::Range{4, 5}));
}

TEST(QXSpellCheckingTest, ACorrectionIsUndoableAndTheCheckGoesOnAfterIt) {
    if (!QXSpellChecker::shared().hasDictionary())
        GTEST_SKIP() << "no English dictionary";
    SpellingWindow window;
    ASSERT_TRUE(window.spelling->findForwardAndShow(false));
    window.spelling->changeSpelling("big");
    EXPECT_EQ(window.first->title(), "The big house and the blorfic tree");
    ASSERT_TRUE(window.spelling->findForwardAndShow(false));
    EXPECT_EQ(window.spelling->spellingPanelWord(), "blorfic");
    // Without a current misspelling, a change does nothing.
    window.spelling->changeSpelling("x");
    // The change to "x" replaced "blorfic" and used up the current misspelling, so this one has
    // nothing to act on.
    window.spelling->changeSpelling("y");
    EXPECT_EQ(window.first->title(), "The big house and the x tree");
    platform::RunLoop::main().runUntilIdle();
    auto& undo = window.open.document->undoManager();
    // Undoing until nothing is left keeps the test free of how many steps each correction takes.
    while (undo.canUndo())
        undo.undo();
    EXPECT_EQ(window.first->title(), "The qwzxy house and the blorfic tree");
}

TEST(QXSpellCheckingTest, IgnoredWordsBelongToOneDocumentAndAreSavedWithIt) {
    if (!QXSpellChecker::shared().hasDictionary())
        GTEST_SKIP() << "no English dictionary";
    // Two documents are open at once, so a word ignored in the first must still turn up in the
    // walk through the second.
    SpellingWindow one, two;
    int posted = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        &posted, QXSpellCheckingIgnoreWord, nullptr, [&posted](const platform::Notification& note) {
            ++posted;
            EXPECT_EQ(note.userInfo["string"].stringValue(), "qwzxy");
        });
    one.spelling->ignoreSpelling("qwzxy");
    one.spelling->ignoreSpelling(""); // nothing happens for an empty word
    EXPECT_EQ(posted, 1);
    // The handler holds a reference to the local counter, so it has to be removed before the test
    // returns.
    platform::NotificationCenter::defaultCenter().removeObserverWithToken(token);
    EXPECT_EQ(one.walk(), (std::vector<std::string>{"blorfic", "zzyqx"}));
    EXPECT_EQ(two.walk(), (std::vector<std::string>{"qwzxy", "blorfic", "zzyqx"}));

    // Saved, the word is in the package's "spellchecker" property list; reopened, it is ignored again.
    testsupport::TemporaryFolder folder;
    const std::string path = (folder.path() / "ignored.zvd").string();
    platform::Error error;
    ASSERT_TRUE(one.open.document->saveToURL(path, QXPlexmoraDocumentType, platform::SaveOperationType::SaveAs, &error))
        << error.failureReason;
    OpenWindow reopened(path);
    const auto& words = reopened.controller->documentNode()->ignoredWords();
    // Stops the test when the reopened document has no list, because the next line dereferences
    // it.
    ASSERT_TRUE(words);
    EXPECT_EQ(*words, std::vector<std::string>{"qwzxy"});
}

TEST(QXSpellCheckingTest, ContinuousSpellingIsOnUntilToggledAndEachToggleIsAnnounced) {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    // With no stored value the setting reads as on, so a value left by an earlier run must go
    // first.
    defaults.removeObjectForKey("QXDocumentContinuousSpellChecking");
    EXPECT_TRUE(QXSpellCheckingController::continuousSpellChecking());
    int posted = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        &posted, QXContinuousSpellCheckingChangedNotification, nullptr,
        [&posted](const platform::Notification&) { ++posted; });
    QXSpellCheckingController::toggleContinuousSpellChecking();
    EXPECT_FALSE(QXSpellCheckingController::continuousSpellChecking());
    QXSpellCheckingController::toggleContinuousSpellChecking();
    // Both directions count: one notification for switching off and one for switching on again.
    EXPECT_EQ(posted, 2);
    platform::NotificationCenter::defaultCenter().removeObserverWithToken(token);
    defaults.removeObjectForKey("QXDocumentContinuousSpellChecking");
}
