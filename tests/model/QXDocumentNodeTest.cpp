#include "model/QXDocumentNode.h"

#include "model/ModelTestSupport.h"
#include "support/TestSupport.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/RunLoop.h"
#include "utilities/HSBroadcaster.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

struct QXDocumentNodeTest : ::testing::Test {
    std::shared_ptr<QXDocumentNode> document = std::make_shared<QXDocumentNode>();
    std::shared_ptr<platform::UndoManager> undo = std::make_shared<platform::UndoManager>();
    std::shared_ptr<MessageRecorder> recorder = std::make_shared<MessageRecorder>();

    QXDocumentNodeTest() {
        document->setUndoManager(undo);
        document->addToObservers(recorder);
    }
    ~QXDocumentNodeTest() override { platform::RunLoop::main().runUntilIdle(); }
};

using Lines = std::vector<std::string>;

} // namespace

TEST_F(QXDocumentNodeTest, IsItsOwnDocumentAndRefusesParentsAndCopies) {
    EXPECT_EQ(document->documentNode(), document.get());
    EXPECT_TRUE(document->isDocument());
    EXPECT_EQ(document->length(), 0);
    document->setParentNode(nullptr);
    auto other = std::make_shared<TestOwnerNode>();
    EXPECT_THROW(document->setParentNode(other.get()), platform::InternalInconsistencyException);
    EXPECT_THROW(document->copy(), platform::InternalInconsistencyException);
    EXPECT_EQ(QXDocumentNode::generateUniqueId().size(), 32u);
}

TEST_F(QXDocumentNodeTest, UndoSectionsNest) {
    EXPECT_EQ(document->undoManager(), undo.get());
    document->disableUndo();
    document->disableUndo();
    document->enableUndo();
    EXPECT_EQ(document->undoManager(), nullptr);
    document->setDocumentSubject("while disabled");
    EXPECT_FALSE(undo->canUndo());
    document->enableUndo();
    EXPECT_EQ(document->undoManager(), undo.get());
    EXPECT_THROW(document->enableUndo(), platform::InternalInconsistencyException);
}

TEST_F(QXDocumentNodeTest, DescriptiveSettersRecordHiddenStepsAndNotify) {
    using Setter = void (QXDocumentNode::*)(const std::string&);
    using Getter = std::string (QXDocumentNode::*)() const;
    struct Case {
        const char* key;
        Setter set;
        Getter get;
    };
    for (const Case& c : std::vector<Case>{
             {"userName", &QXDocumentNode::setUserName, &QXDocumentNode::userName},
             {"documentTitle", &QXDocumentNode::setDocumentTitle, &QXDocumentNode::documentTitle},
             {"documentSubject", &QXDocumentNode::setDocumentSubject, &QXDocumentNode::documentSubject},
             {"documentCompany", &QXDocumentNode::setDocumentCompany, &QXDocumentNode::documentCompany},
             {"documentManager", &QXDocumentNode::setDocumentManager, &QXDocumentNode::documentManager},
             {"documentCategory", &QXDocumentNode::setDocumentCategory, &QXDocumentNode::documentCategory},
             {"documentKeywords", &QXDocumentNode::setDocumentKeywords, &QXDocumentNode::documentKeywords},
             {"documentComments", &QXDocumentNode::setDocumentComments, &QXDocumentNode::documentComments}}) {
        const std::string before = (document.get()->*c.get)();
        (document.get()->*c.set)("");
        EXPECT_EQ(recorder->take(), Lines{std::string("document ") + c.key}) << "unset to empty: " << c.key;
        (document.get()->*c.set)("");
        EXPECT_TRUE(recorder->take().empty()) << "same text: " << c.key;
        platform::RunLoop::main().runUntilIdle();
        (document.get()->*c.set)("Plans");
        EXPECT_EQ((document.get()->*c.get)(), "Plans");
        platform::RunLoop::main().runUntilIdle();
        EXPECT_EQ(undo->undoActionName(), "") << c.key;
        recorder->take();

        undo->undo();
        EXPECT_EQ((document.get()->*c.get)(), "") << c.key;
        EXPECT_EQ(recorder->take(), Lines{std::string("document ") + c.key});
        undo->undo();
        EXPECT_EQ((document.get()->*c.get)(), before) << "back to unset: " << c.key;
        undo->redo();
        undo->redo();
        EXPECT_EQ((document.get()->*c.get)(), "Plans") << c.key;
        recorder->take();
    }
}

TEST_F(QXDocumentNodeTest, DefaultsOfANewDocument) {
    EXPECT_EQ(document->documentTitle(), "");
    EXPECT_EQ(document->documentName(), "");
    EXPECT_FALSE(document->userName().empty());
    EXPECT_EQ(document->documentSubject(), "");
    EXPECT_FALSE(document->isDocumentPacked());
    EXPECT_EQ(document->saveOptions(), 0u);
    EXPECT_TRUE(document->rootBranches().empty());
    const int64_t tag = document->spellDocumentTag();
    EXPECT_NE(tag, 0);
    EXPECT_EQ(document->spellDocumentTag(), tag);
    EXPECT_NE(std::make_shared<QXDocumentNode>()->spellDocumentTag(), tag);
}

TEST_F(QXDocumentNodeTest, NameAndDateComeFromTheWorkingFile) {
    struct Case {
        std::string path;
        std::string name;
    };
    for (const Case& c : std::vector<Case>{{"/maps/Plan Q3.zvd", "Plan Q3"},
                                           {"/maps/archive.tar.gz", "archive.tar"},
                                           {"/maps/folder.zvd/", "folder"},
                                           {"/maps/noextension", "noextension"}}) {
        document->setWorkingPath(c.path);
        EXPECT_EQ(document->documentName(), c.name) << c.path;
        EXPECT_EQ(document->documentTitle(), c.name) << c.path;
    }

    testsupport::TemporaryFolder folder;
    const std::string path = folder.file("dated.zvd");
    std::ofstream(path) << "x";
    document->setWorkingPath(path);
    const platform::Date fileDate = document->modificationDate();
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::hours(48));
    EXPECT_EQ(document->modificationDate(), fileDate) << "the file's date is kept once read";

    auto unsaved = std::make_shared<QXDocumentNode>();
    const platform::Date before = platform::Date::now();
    EXPECT_GE(unsaved->modificationDate().timeIntervalSinceReferenceDate(), before.timeIntervalSinceReferenceDate());
}

TEST_F(QXDocumentNodeTest, ViewingAndLoadingSilenceTheBroadcaster) {
    document->setViewing(true);
    EXPECT_EQ(document->observers(), nullptr);
    document->setDocumentSubject("while viewing");
    EXPECT_TRUE(recorder->take().empty());
    document->setViewing(false);

    auto fresh = std::make_shared<QXDocumentNode>();
    fresh->setLoading(true);
    auto listener = std::make_shared<MessageRecorder>();
    fresh->addToObservers(listener);
    ASSERT_NE(fresh->observers(), nullptr);
    EXPECT_FALSE(fresh->observers()->isDisabled()) << "loading set before the broadcaster existed";
    fresh->setLoading(true);
    fresh->setDocumentSubject("loading");
    EXPECT_TRUE(listener->take().empty());
    fresh->setLoading(false);
    fresh->setDocumentSubject("loaded");
    EXPECT_EQ(listener->take(), Lines{"document documentSubject"});
}

TEST_F(QXDocumentNodeTest, RemovedObserverHearsNothing) {
    document->removeFromObservers(recorder.get());
    document->setDocumentKeywords("k");
    EXPECT_TRUE(recorder->take().empty());
}

TEST_F(QXDocumentNodeTest, ReactsToCommentTextAndReferencePathChanges) {
    // The document's reactions never dereference the sender, so a placeholder address stands in for the nodes.
    auto* comment = reinterpret_cast<QXCommentNode*>(document.get());
    auto* reference = reinterpret_cast<QXReferenceNode*>(document.get());
    document->notifiedOfCommentNodeDidChangeProperty(comment, "text");
    document->notifiedOfCommentNodeDidChangeProperty(comment, "title");
    document->notifiedOfReferenceNodeDidChangeProperty(reference, "externalPath");
    document->notifiedOfReferenceNodeDidChangeProperty(reference, "title");
    EXPECT_EQ(recorder->take(), (Lines{"document textnote", "document externalResource"}));
}

TEST(QXWarningTest, TextIsSplitAtTheFirstSeparator) {
    struct Case {
        std::string text;
        std::string title;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{{"Import: The file was damaged.", "Import", "The file was damaged."},
                                           {"Plain text", "Warnings", "Plain text"},
                                           {"A: b: c", "A", "b: c"},
                                           {": starts with it", "", "starts with it"},
                                           {"no space:here", "Warnings", "no space:here"}}) {
        auto warning = QXWarning::warningWithMessageOwnerInfo(c.text, nullptr);
        EXPECT_EQ(warning->title(), c.title) << c.text;
        EXPECT_EQ(warning->message(), c.message) << c.text;
        EXPECT_EQ(warning->owner(), nullptr);
    }
    auto titled = QXWarning::warningWithTitleMessageOwnerInfo("QXPImportGeneral", "m", nullptr);
    EXPECT_EQ(titled->title(), QXWarningMessage("QXPImportGeneral"));
    EXPECT_EQ(QXWarningMessage("NoSuchWarningKey"), "NoSuchWarningKey");
}

TEST(QXWarningTest, InfoAndOwnerDoNotKeepNodesAlive) {
    std::weak_ptr<QXNode> gone;
    std::shared_ptr<QXWarning> warning;
    {
        auto node = std::make_shared<QXNode>();
        auto reference = std::make_shared<QXNode>();
        node->warningInfo("Missing: file", {{"referenceNode", reference}});
        warning = node->warnings().front();
        EXPECT_EQ(warning->info().at("referenceNode").lock(), reference);
        EXPECT_TRUE(warning->isOwnedBy(node.get()));
        gone = node;
    }
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(warning->owner(), nullptr);
    EXPECT_TRUE(warning->info().at("referenceNode").expired());
}

TEST(QXDocumentNodeLifetimeTest, UndoStepsDoNotKeepTheDocumentAlive) {
    auto undo = std::make_shared<platform::UndoManager>();
    std::weak_ptr<QXDocumentNode> weak;
    {
        auto document = std::make_shared<QXDocumentNode>();
        document->setUndoManager(undo);
        document->setDocumentSubject("kept only by the undo step");
        weak = document;
    }
    EXPECT_TRUE(weak.expired());
    undo->undo(); // the step's target is gone: nothing happens
    EXPECT_FALSE(undo->canUndo());
}
