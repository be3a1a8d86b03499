#include "model/QXNode.h"

#include "model/ModelTestSupport.h"
#include "support/TestSupport.h"

#include "platform/foundation/RunLoop.h"
#include "utilities/HSBroadcaster.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<QXNode> nodeWithId(const std::string& identifier) {
    return QXNode::withParentXMLElement(nullptr,
                                        platform::XMLElement::withXMLString("<node uid=\"" + identifier + "\"/>"));
}

std::string xmlOf(const QXNode& node) {
    return node.XMLElement().XMLString();
}

struct NodeFixture : ::testing::Test {
    std::shared_ptr<QXDocumentNode> document = std::make_shared<QXDocumentNode>();
    std::shared_ptr<TestOwnerNode> owner = std::make_shared<TestOwnerNode>();
    std::shared_ptr<MessageRecorder> recorder = std::make_shared<MessageRecorder>();

    NodeFixture() {
        document->setUndoManager(std::make_shared<platform::UndoManager>());
        owner->setStoredIdForTest("owner");
        owner->setParentNode(document.get());
        document->addToObservers(recorder);
    }
    ~NodeFixture() override {
        owner->setParentNode(nullptr);
        platform::RunLoop::main().runUntilIdle();
    }
    std::shared_ptr<QXNode> child(const std::string& identifier) {
        auto node = nodeWithId(identifier);
        owner->addChild(node);
        return node;
    }
};

} // namespace

TEST(QXNodeTest, IdentifierIsMadeOnceAndReadAsWritten) {
    auto node = std::make_shared<QXNode>();
    EXPECT_EQ(xmlOf(*node), "<node/>");
    EXPECT_TRUE(node->storedId().empty());
    const std::string first = node->uniqueId();
    EXPECT_EQ(first.size(), 38u);
    EXPECT_EQ(first.front(), '{');
    EXPECT_EQ(first.back(), '}');
    EXPECT_EQ(node->uniqueId(), first);
    EXPECT_EQ(xmlOf(*node), "<node uid=\"" + first + "\"/>");

    struct Case {
        std::string xml;
        std::string stored;
    };
    for (const Case& c : std::vector<Case>{{"<node uid=\"branch 7\"/>", "branch 7"},
                                           {"<node uid=\"{abc}\"/>", "{abc}"},
                                           {"<node uid=\"\"/>", ""},
                                           {"<node/>", ""}}) {
        auto read = QXNode::withParentXMLElement(nullptr, platform::XMLElement::withXMLString(c.xml));
        ASSERT_TRUE(read) << c.xml;
        EXPECT_EQ(read->storedId(), c.stored) << c.xml;
        EXPECT_EQ(read->parentNode(), nullptr);
    }
}

TEST(QXNodeTest, EqualityIsIdentityOrSameStoredIdentifier) {
    auto plain = std::make_shared<QXNode>();
    auto otherPlain = std::make_shared<QXNode>();
    auto a = nodeWithId("A");
    auto alsoA = nodeWithId("A");
    auto b = nodeWithId("B");

    struct Case {
        const char* name;
        const QXNode& left;
        const QXNode& right;
        bool equal;
    };
    for (const Case& c : std::vector<Case>{{"node without identifier and itself", *plain, *plain, true},
                                           {"two nodes without identifier", *plain, *otherPlain, false},
                                           {"same identifier, different objects", *a, *alsoA, true},
                                           {"different identifiers", *a, *b, false},
                                           {"identifier and none", *a, *plain, false}}) {
        EXPECT_EQ(c.left.isEqual(c.right), c.equal) << c.name;
        EXPECT_EQ(c.right.isEqual(c.left), c.equal) << c.name;
        if (c.equal) {
            EXPECT_EQ(c.left.hash(), c.right.hash()) << c.name;
        }
    }
    EXPECT_EQ(plain->hash(), 0u);
    EXPECT_TRUE(a->isEqual(std::string("A")));
    EXPECT_FALSE(plain->isEqual(std::string()));

    using List = std::vector<std::shared_ptr<QXNode>>;
    const List list{a, b}, sameIdentifiers{alsoA, b}, reversed{b, a}, shorter{a};
    EXPECT_TRUE(QXNode::isEqualNodeList(list, sameIdentifiers));
    EXPECT_FALSE(QXNode::isEqualNodeList(list, reversed));
    EXPECT_FALSE(QXNode::isEqualNodeList(list, shorter));
}

TEST(QXNodeTest, SavedDataDeepCopyCopiesNodes) {
    auto icon = nodeWithId("icon");
    QXSavedData data{{QXSavedIconNodesKey, QXSavedNodes{{"icon", icon}}},
                     {QXSavedResourceDataKey, platform::Data::fromString("bytes")}};
    QXSavedData copy = deepCopySavedData(data);
    const auto& nodes = std::get<QXSavedNodes>(copy.at(QXSavedIconNodesKey));
    ASSERT_TRUE(nodes.at("icon"));
    EXPECT_NE(nodes.at("icon"), icon);
    EXPECT_EQ(std::get<platform::Data>(copy.at(QXSavedResourceDataKey)),
              std::get<platform::Data>(data.at(QXSavedResourceDataKey)));
}

using QXNodeTreeTest = NodeFixture;

TEST_F(QXNodeTreeTest, CopyStartsDetachedWithoutIdentityOrWarnings) {
    auto node = child("N");
    node->warningInfo("Title: text");
    auto copy = node->copy();
    EXPECT_TRUE(copy->storedId().empty());
    EXPECT_EQ(copy->parentNode(), nullptr);
    EXPECT_EQ(copy->documentNode(), nullptr);
    EXPECT_TRUE(copy->warnings().empty());
    EXPECT_FALSE(copy->isEqual(*node));
}

TEST_F(QXNodeTreeTest, AttachAndDetachAreAnnouncedOnlyWhenTheDocumentChanges) {
    auto node = nodeWithId("N");
    auto second = std::make_shared<TestOwnerNode>();
    second->setStoredIdForTest("second");
    second->setParentNode(document.get());
    auto otherDocument = std::make_shared<QXDocumentNode>();
    auto otherRecorder = std::make_shared<MessageRecorder>();
    otherDocument->addToObservers(otherRecorder);
    auto foreignOwner = std::make_shared<TestOwnerNode>();
    foreignOwner->setParentNode(otherDocument.get());
    recorder->take();
    otherRecorder->take();

    using Lines = std::vector<std::string>;
    struct Step {
        const char* name;
        std::function<void()> action;
        Lines here;
        Lines there;
    };
    std::vector<Step> steps{
        {"attach under an attached owner", [&] { owner->addChild(node); }, {"attach N"}, {}},
        {"same parent again", [&] { node->setParentNode(owner.get()); }, {}, {}},
        {"move to another owner of the same document", [&] { second->addChild(node); }, {}, {}},
        {"move to another document", [&] { foreignOwner->addChild(node); }, {"detach N"}, {"attach N"}},
        {"no parent", [&] { node->setParentNode(nullptr); }, {}, {"detach N"}},
        {"no parent again", [&] { node->setParentNode(nullptr); }, {}, {}},
    };
    for (const Step& step : steps) {
        step.action();
        EXPECT_EQ(recorder->take(), step.here) << step.name;
        EXPECT_EQ(otherRecorder->take(), step.there) << step.name;
    }
    EXPECT_EQ(owner->detachedChildren, std::vector<QXNode*>{node.get()});
    EXPECT_EQ(second->detachedChildren, std::vector<QXNode*>{node.get()});
    EXPECT_EQ(node->documentNode(), nullptr);
    second->setParentNode(nullptr);
    foreignOwner->setParentNode(nullptr);
}

TEST_F(QXNodeTreeTest, ReadingUnderAnAttachedParentAttaches) {
    recorder->take();
    auto node = QXNode::withParentXMLElement(owner.get(), platform::XMLElement::withXMLString("<node uid=\"R\"/>"));
    EXPECT_EQ(node->parentNode(), owner.get());
    EXPECT_EQ(node->documentNode(), document.get());
    EXPECT_EQ(recorder->take(), std::vector<std::string>{"attach R"});
    node->setParentNode(nullptr);
}

TEST_F(QXNodeTreeTest, WarningsMoveBetweenNodeAndDocument) {
    auto node = nodeWithId("N");
    node->warningInfo("Missing file: a.png");
    ASSERT_EQ(node->warnings().size(), 1u);
    auto warning = node->warnings().front();
    EXPECT_EQ(warning->title(), "Missing file");
    EXPECT_EQ(warning->message(), "a.png");
    EXPECT_EQ(warning->owner(), node);
    recorder->take();

    owner->addChild(node);
    EXPECT_TRUE(node->warnings().empty());
    EXPECT_EQ(document->warnings(), std::vector<std::shared_ptr<QXWarning>>{warning});
    EXPECT_EQ(recorder->take(), (std::vector<std::string>{"warning " + document->storedId() + " a.png", "attach N"}));

    node->warningInfo("second");
    EXPECT_EQ(document->warnings().size(), 2u);
    recorder->take();

    node->setParentNode(nullptr);
    EXPECT_TRUE(document->warnings().empty());
    ASSERT_EQ(node->warnings().size(), 2u);
    EXPECT_EQ(node->warnings().front(), warning);
    EXPECT_EQ(recorder->take(), (std::vector<std::string>{"detach N", "warning N a.png", "warning N second"}));
}

TEST_F(QXNodeTreeTest, WarningListOperations) {
    auto node = child("N");
    auto warning = QXWarning::warningWithMessageOwnerInfo("x", node.get());
    recorder->take();
    node->addWarning(warning);
    node->addWarning(warning);
    node->addWarning(nullptr);
    EXPECT_EQ(node->warnings().size(), 1u);
    node->removeWarning(warning.get());
    EXPECT_TRUE(node->warnings().empty());
    node->addWarning(warning);
    node->removeAllWarnings();
    EXPECT_EQ(recorder->take(),
              (std::vector<std::string>{"warning N x", "warning N nil", "warning N x", "warning N nil"}));
}

TEST_F(QXNodeTreeTest, ObserverOfOneNodeHearsOnlyThatNodeUntilItDetaches) {
    auto a = child("A");
    auto b = child("B");
    auto listener = std::make_shared<MessageRecorder>();
    a->addObserver(listener);
    a->warningInfo("for a");
    b->warningInfo("for b");
    EXPECT_EQ(listener->take(), std::vector<std::string>{});
    a->addWarning(QXWarning::warningWithMessageOwnerInfo("own", a.get()));
    b->addWarning(QXWarning::warningWithMessageOwnerInfo("own", b.get()));
    EXPECT_EQ(listener->take(), std::vector<std::string>{"warning A own"});

    a->removeObserver(listener.get());
    a->removeAllWarnings();
    EXPECT_TRUE(listener->take().empty());

    a->addObserver(listener);
    a->setParentNode(nullptr);
    owner->addChild(a);
    a->removeAllWarnings();
    EXPECT_EQ(listener->take(), std::vector<std::string>{"detach A"}) << "registrations end with the detach";
}

TEST_F(QXNodeTreeTest, DetachedNodeRecordsAndAnnouncesNothing) {
    auto node = nodeWithId("N");
    EXPECT_EQ(node->undoAction("Branch Title"), nullptr);
    EXPECT_EQ(node->observers(), nullptr);
    node->addObserver(recorder); // no document: nothing to register with
    node->warningInfo("quiet");
    EXPECT_TRUE(recorder->take().empty());
}

TEST_F(QXNodeTreeTest, UndoActionNamesOnlyAnUnnamedGroup) {
    auto node = child("N");
    auto* undo = document->undoManager();
    auto& loop = platform::RunLoop::main();
    int undone = 0;
    auto record = [&](const std::string& name) {
        node->registerUndo(name, node.get(), [&undone](QXNode&) { ++undone; });
    };

    struct Case {
        const char* name;
        std::vector<std::string> actions;
        std::string actionName;
    };
    for (const Case& c :
         std::vector<Case>{{"hidden name", {"_setTitle"}, ""},
                           {"shown name", {"Time Scale Type"}, "Time Scale Type"},
                           {"hidden then shown", {"_addBranches", "Branch Title"}, "Branch Title"},
                           {"first shown name sticks", {"Branch Title", "Time Scale Type"}, "Branch Title"},
                           {"shown then hidden", {"Filter", "_setFilter"}, "Filter"}}) {
        for (const auto& action : c.actions)
            record(action);
        loop.runUntilIdle();
        EXPECT_EQ(undo->undoActionName(), c.actionName) << c.name;
    }

    // A hidden step in a new group leaves the last group's name alone.
    record("Branch Title");
    loop.runUntilIdle();
    record("_setTitle");
    loop.runUntilIdle();
    EXPECT_EQ(undo->undoActionName(), "");
    undo->undo();
    EXPECT_EQ(undo->undoActionName(), "Branch Title");

    undone = 0;
    undo->undo();
    EXPECT_EQ(undone, 1);
}

TEST_F(QXNodeTreeTest, GroupOpenedByHandKeepsItsOpenersName) {
    auto node = child("N");
    auto* undo = document->undoManager();
    undo->beginUndoGrouping();
    undo->setActionName("Paste");
    node->registerUndo("Branch Title", node.get(), [](QXNode&) {});
    undo->endUndoGrouping();
    EXPECT_EQ(undo->undoActionName(), "Paste");
}

TEST(QXNodeLifetimeTest, NodeFreedWhileAttachedIsReportedAndForgotten) {
    auto document = std::make_shared<QXDocumentNode>();
    auto owner = std::make_shared<TestOwnerNode>();
    owner->setParentNode(document.get());
    testsupport::LogCapture log;
    {
        auto node = nodeWithId("N");
        owner->addChild(node);
        node->warningInfo("left behind");
        owner->children.clear(); // dropped without detaching: a programming error
    }
    EXPECT_TRUE(log.contains("_documentNode == nil"));
    EXPECT_TRUE(document->warnings().empty());
    owner->setParentNode(nullptr);
}
