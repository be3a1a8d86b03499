#include "model/QXBranchNode.h"

#include "model/BranchTestSupport.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXPictureNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "platform/foundation/Exception.h"

#include <gtest/gtest.h>
#include <set>

namespace {

struct QXBranchNodeTest : ::testing::Test, DocumentFixture {
    ~QXBranchNodeTest() override { endPass(); }

    // A root branch "R" with subbranches named by the letters of `children`.
    std::shared_ptr<QXBranchNode> tree(const std::string& children) {
        auto root = std::make_shared<QXBranchNode>();
        document->addRootBranch(root);
        root->setTitle("R");
        for (char name : children) {
            auto child = std::make_shared<QXBranchNode>();
            child->setTitle(std::string(1, name));
            root->insertBranchAtIndex(child, -1);
        }
        endPass();
        undo->removeAllActions();
        return root;
    }

    static std::string titles(const std::vector<std::shared_ptr<QXBranchNode>>& branches) {
        std::string result;
        for (const auto& branch : branches)
            result += branch->storedTitle();
        return result;
    }

    // The branch as XML, the whole state that undo must bring back.
    std::string state() const {
        std::string xml;
        for (const auto& branch : document->rootBranches())
            xml += branch->XMLElement().XMLString();
        return xml;
    }
};

// Compares two elements attribute by attribute and child by child (by name, in order).
void expectSameElement(const platform::XMLElement& expected, const platform::XMLElement& actual,
                       const std::set<std::string>& ignored = {}) {
    for (const auto& attribute : expected.attributes()) {
        if (ignored.count(attribute.name()))
            continue;
        EXPECT_EQ(actual.attributeValue(attribute.name()), attribute.stringValue())
            << attribute.name() << " of " << expected.name() << " " << expected.attributeValue("uid").value_or("");
    }
    auto expectedChildren = expected.childElements();
    auto actualChildren = actual.childElements();
    std::multiset<std::string> expectedNames, actualNames;
    for (const auto& child : expectedChildren)
        expectedNames.insert(child.name());
    for (const auto& child : actualChildren)
        if (!ignored.count(child.name()))
            actualNames.insert(child.name());
    EXPECT_EQ(expectedNames, actualNames) << expected.name();
    for (const auto& child : expectedChildren) {
        auto uid = child.attributeValue("uid");
        auto match = std::find_if(actualChildren.begin(), actualChildren.end(), [&](const auto& other) {
            return other.name() == child.name() && other.attributeValue("uid") == uid &&
                   (child.name() != "icon" || other.attributeValue("name") == child.attributeValue("name"));
        });
        if (match != actualChildren.end())
            expectSameElement(child, *match, ignored);
        if (child.name() == "title") {
            EXPECT_EQ(match != actualChildren.end() ? match->stringValue() : "", child.stringValue());
        }
    }
}

} // namespace

TEST_F(QXBranchNodeTest, SampleBranchesReadAndWriteBackAttributeByAttribute) {
    auto contents = sampleContents();
    std::string written;
    for (const auto& element : contents.elementsForName("branch")) {
        auto branch = QXBranchNode::withParentXMLElement(document.get(), element);
        ASSERT_TRUE(branch);
        document->addRootBranch(branch);
        auto out = branch->XMLElement();
        // The older title attribute becomes a title child.
        expectSameElement(element, out,
                          element.attributeValue("title") ? std::set<std::string>{"title"} : std::set<std::string>{});
        written += out.XMLString();
    }
    EXPECT_TRUE(document->warnings().empty());
    std::string log;
    EXPECT_TRUE(validatesAgainstContentsSchema(written, &log)) << log;
    auto second = document->rootBranches()[1];
    EXPECT_EQ(second->title(), "Second map, titled by attribute");
    auto first = document->rootBranches()[0];
    EXPECT_EQ(first->storedTitle(), "Welcome  to\nthe map");
    EXPECT_EQ(first->priority(), 700);
    EXPECT_EQ(first->textnotes().size(), 1u);
    EXPECT_EQ(first->connections().size(), 2u);
    EXPECT_EQ(first->attachments().size(), 7u);
    EXPECT_TRUE(first->comment()->isPlainText());
    EXPECT_FALSE(first->branches()[0]->branches()[0]->includeInExport());
}

TEST_F(QXBranchNodeTest, ExportLevelPriorityAndTitleRules) {
    auto root = QXBranchNode::withParentXMLElement(
        document.get(), elementOf("<branch export=\"0\" level=\"7\" title=\"old\"><title>new</title>"
                                  "<branch export=\"0\" level=\"9\"/><branch/></branch>"));
    document->addRootBranch(root);
    EXPECT_EQ(root->level(), 0);
    EXPECT_TRUE(root->includeInExport());
    EXPECT_EQ(root->storedTitle(), "new");
    auto sub = root->branches()[0];
    EXPECT_EQ(sub->level(), 1);
    EXPECT_FALSE(sub->includeInExport());
    EXPECT_TRUE(root->branches()[1]->includeInExport());

    root->setIncludeInExport(false);
    auto out = root->XMLElement();
    EXPECT_EQ(out.attributeValue("export"), "1");
    EXPECT_EQ(out.attributeValue("level"), "0");
    EXPECT_FALSE(out.attributeValue("priority"));
    EXPECT_FALSE(out.attributeValue("percentcomplete"));
    EXPECT_EQ(out.elementsForName("branch")[0].attributeValue("export"), "0");

    auto untitled = QXBranchNode::withParentXMLElement(nullptr, elementOf("<branch/>"));
    EXPECT_EQ(untitled->priority(), 500);
    EXPECT_EQ(untitled->complete(), 0);
    EXPECT_TRUE(untitled->storedTitle().empty());
    EXPECT_EQ(untitled->title(), "Subject");
    EXPECT_EQ(untitled->storedTitle(), "Subject");
    EXPECT_EQ(sub->defaultTitle(), "Idea");
}

TEST_F(QXBranchNodeTest, UnreadableDateGivesAWarningAndNoDate) {
    auto branch = QXBranchNode::withParentXMLElement(
        document.get(), elementOf("<branch start=\"2026-03-14\" end=\"Y2026/4/1\"><title>Plan</title></branch>"));
    ASSERT_TRUE(branch);
    document->addRootBranch(branch);
    EXPECT_FALSE(branch->beginDate());
    ASSERT_TRUE(branch->endDate());
    EXPECT_EQ(branch->endDate()->stringRepresentation(), "Y2026/4/1");
    ASSERT_EQ(document->warnings().size(), 1u);
    EXPECT_NE(document->warnings()[0]->message().find("2026-03-14"), std::string::npos);
    EXPECT_FALSE(branch->XMLElement().attributeValue("start"));
}

TEST_F(QXBranchNodeTest, NumbersOutOfTheirRangeAreRefusedWithAWarning) {
    // Each attribute with its domain: a value inside is kept; anything else warns by name and keeps the default.
    struct Case {
        std::string attribute;
        std::string text;
        int64_t expected;
        bool warns;
    };
    const Case cases[] = {
        {"percentcomplete", "0", 0, false},    {"percentcomplete", "100", 100, false},
        {"percentcomplete", "101", 0, true},   {"percentcomplete", "-1", 0, true},
        {"percentcomplete", "-1e23", 0, true}, {"percentcomplete", "50.5", 0, true},
        {"percentcomplete", "", 0, false},     {"priority", "0", 0, false},
        {"priority", "1000", 1000, false},     {"priority", "1001", 500, true},
        {"priority", "-5", 500, true},         {"priority", "99999999999999999999", 500, true},
        {"priority", "7abc", 500, true},       {"priority", " 7", 500, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attribute + "=\"" + c.text + "\"");
        document->removeAllWarnings();
        auto branch = QXBranchNode::withParentXMLElement(
            document.get(), elementOf("<branch " + c.attribute + "=\"" + c.text + "\"><title>t</title></branch>"));
        ASSERT_TRUE(branch);
        EXPECT_EQ(c.attribute == "priority" ? branch->priority() : branch->complete(), c.expected);
        ASSERT_EQ(document->warnings().size(), c.warns ? 1u : 0u);
        if (c.warns) {
            EXPECT_NE(document->warnings()[0]->message().find("of \"" + c.attribute + "\" is out of range"),
                      std::string::npos)
                << document->warnings()[0]->message();
        }
    }
}

TEST_F(QXBranchNodeTest, IconSynonymsAndTasks) {
    struct Services : FakeServices {
        bool tasks = false;
        std::optional<std::string> iconSynonymForName(const std::string& name) const override {
            return name == "old-flag" ? std::optional<std::string>("flag") : std::nullopt;
        }
        bool writesTasks() const override { return tasks; }
    };
    auto services = std::make_shared<Services>();
    document->setServices(services);
    auto branch = QXBranchNode::withParentXMLElement(
        document.get(),
        elementOf("<branch><icon name=\"old-flag\"/><icon/><icon name=\"star\"/><task uid=\"T\"/></branch>"));
    document->addRootBranch(branch);
    EXPECT_EQ(branch->icons(), (std::vector<std::string>{"flag", "star"}));
    EXPECT_TRUE(branch->XMLElement().elementsForName("task").empty());
    services->tasks = true;
    EXPECT_EQ(branch->XMLElement().elementsForName("task").size(), 1u);
    services->tasks = false;
    document->removeRootBranch(branch);
    EXPECT_EQ(branch->XMLElement().elementsForName("task").size(), 1u);
}

TEST_F(QXBranchNodeTest, MovingWithinTheList) {
    struct Case {
        int64_t from, to;
        const char* order;
    };
    for (const Case& c :
         std::vector<Case>{{0, 2, "bac"}, {0, 3, "bca"}, {0, -1, "bca"}, {2, 0, "cab"}, {1, 1, "abc"}}) {
        auto root = tree("abc");
        root->moveBranchAtIndexToIndex(c.from, c.to);
        EXPECT_EQ(titles(root->branches()), c.order) << c.from << " to " << c.to;
        undoStep();
        EXPECT_EQ(titles(root->branches()), "abc");
        document->removeRootBranch(root);
    }
    auto root = tree("ab");
    EXPECT_THROW(root->moveBranchAtIndexToIndex(2, 0), platform::InternalInconsistencyException);
    auto extra = std::make_shared<QXBranchNode>();
    extra->setTitle("z");
    root->insertBranchAtIndex(extra, 10);
    EXPECT_EQ(titles(root->branches()), "abz");
    EXPECT_THROW(root->removeBranch(std::make_shared<QXBranchNode>()), platform::InternalInconsistencyException);
    EXPECT_THROW(root->insertBranchAtIndex(nullptr, 0), platform::InternalInconsistencyException);
}

TEST_F(QXBranchNodeTest, UndoAndRedoOfEveryOperationEndOnTheOriginal) {
    auto root = tree("abc");
    auto a = root->branches()[0];
    auto b = root->branches()[1];
    a->insertBranchAtIndex(std::make_shared<QXBranchNode>(), -1);
    a->addTextnote();
    a->addTextnote();
    a->addAttachmentWithType(QXAttachmentWeb)->setTitle("site");
    a->addConnection()->setTargetNode(b.get());
    a->addPicture()->setTargetRef("local:Resources/p.png");
    a->setCommentText("said");
    a->setIcons({"x", "y"});
    endPass();
    undo->removeAllActions();
    const std::string original = state();

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Case> cases{
        {"insert", [&] { root->insertBranchAtIndex(std::make_shared<QXBranchNode>(), 1); }},
        {"move between parents", [&] { b->insertBranchAtIndex(a->branches()[0], 0); }},
        {"root to subbranch",
         [&] {
             auto other = std::make_shared<QXBranchNode>();
             document->addRootBranch(other);
             root->insertBranchAtIndex(other, 0);
         }},
        {"remove", [&] { root->removeBranch(b); }},
        {"move", [&] { root->moveBranchAtIndexToIndex(0, 3); }},
        {"reorder",
         [&] {
             root->setBranches({root->branches()[2], root->branches()[0], root->branches()[1]});
         }},
        {"remove note", [&] { a->removeReference(a->textnotes()[0]); }},
        {"remove attachment", [&] { a->removeReference(a->attachments()[0]); }},
        {"remove connection", [&] { a->removeReference(a->connections()[0]); }},
        {"add attachment", [&] { a->addAttachment(); }},
        {"title", [&] { a->setTitle("renamed"); }},
        {"export", [&] { b->setIncludeInExport(false); }},
        {"picture", [&] { a->removePicture(); }},
        {"comment", [&] { a->removeComment(); }},
        {"comment text", [&] { a->setCommentText("changed"); }},
        {"icons", [&] { a->removeIcon("x"); }},
        {"append icon", [&] { a->appendIcon("x"); }},
    };
    for (const auto& c : cases) {
        c.change();
        const std::string changed = state();
        EXPECT_NE(changed, original) << c.name;
        undoStep();
        EXPECT_EQ(state(), original) << c.name;
        redoStep();
        EXPECT_EQ(state(), changed) << c.name;
        undoStep();
        EXPECT_EQ(state(), original) << c.name;
        EXPECT_EQ(document->allBranches().size(), 5u) << c.name;
        undo->removeAllActions();
    }
}

TEST_F(QXBranchNodeTest, RemovedReferencesComeBackAtTheirPlace) {
    auto root = tree("a");
    auto first = root->addTextnote();
    auto second = root->addTextnote();
    auto third = root->addTextnote();
    endPass();
    root->removeReference(second);
    EXPECT_EQ(second->parentNode(), nullptr);
    undoStep();
    ASSERT_EQ(root->textnotes().size(), 3u);
    EXPECT_EQ(root->textnotes()[1], second);
    EXPECT_EQ(second->parentNode(), root.get());
    EXPECT_EQ(undo->redoActionName(), "Text Note");
    root->removeReference(std::make_shared<QXReferenceNode>()); // not there: nothing
}

TEST_F(QXBranchNodeTest, CyclesAreRefused) {
    auto root = tree("a");
    auto a = root->branches()[0];
    auto deep = std::make_shared<QXBranchNode>();
    a->insertBranchAtIndex(deep, 0);
    endPass();
    undo->removeAllActions();
    EXPECT_FALSE(deep->insertBranchAtIndex(root, 0));
    EXPECT_FALSE(a->insertBranchAtIndex(a, 0));
    EXPECT_FALSE(root->insertBranchAtIndex(a, 0));
    EXPECT_FALSE(undo->canUndo());
    EXPECT_EQ(root->parentNode(), document.get());
    EXPECT_EQ(titles(root->branches()), "a");
}

TEST_F(QXBranchNodeTest, LevelsCountOnBelowADetachedBranch) {
    auto root = tree("a");
    auto a = root->branches()[0];
    auto b = std::make_shared<QXBranchNode>();
    auto c = std::make_shared<QXBranchNode>();
    a->insertBranchAtIndex(b, 0);
    b->insertBranchAtIndex(c, 0);
    EXPECT_EQ(c->level(), 3);
    root->removeBranch(a);
    EXPECT_EQ(a->level(), 2147483647);
    EXPECT_EQ(b->level(), -2147483648LL);
    EXPECT_EQ(c->level(), -2147483647LL);
    EXPECT_EQ(a->XMLElement().attributeValue("export"), "1");
    root->insertBranchAtIndex(a, 0);
    EXPECT_EQ(a->level(), 1);
    EXPECT_EQ(b->level(), 2);
    EXPECT_EQ(c->level(), 3);
}

TEST_F(QXBranchNodeTest, MainBranchSidesResetAndComeBackWithUndo) {
    auto root = tree("ab");
    auto sheet = document->layoutForName("mindmap")->styleSheet();
    auto side = [&](const std::shared_ptr<QXBranchNode>& branch) {
        return sheet->styleForNode(branch.get())->branchLayoutType();
    };
    auto a = root->branches()[0];
    auto b = root->branches()[1];
    sheet->styleForNode(a.get())->setBranchLayoutType(2);
    auto a1 = std::make_shared<QXBranchNode>();
    a->insertBranchAtIndex(a1, -1);
    EXPECT_EQ(side(a), 2) << "below a main branch nothing is reset";
    endPass();
    undo->removeAllActions();
    root->insertBranchAtIndex(std::make_shared<QXBranchNode>(), -1);
    EXPECT_EQ(side(a), 0);
    undoStep();
    EXPECT_EQ(side(a), 2);
    EXPECT_EQ(side(b), 0);
}

TEST_F(QXBranchNodeTest, NavigationAndLookups) {
    auto root = tree("abc");
    auto a = root->branches()[0];
    auto a1 = std::make_shared<QXBranchNode>();
    a->insertBranchAtIndex(a1, 0);
    auto note = root->addTextnote();
    EXPECT_EQ(root->nextBranch(), a);
    EXPECT_EQ(a->nextBranch(), a1);
    EXPECT_EQ(a1->nextBranch(), root->branches()[1]);
    EXPECT_EQ(root->branches()[1]->previousBranch(), a1);
    EXPECT_EQ(a->previousBranch().get(), root.get());
    EXPECT_EQ(root->previousBranch(), nullptr);
    EXPECT_EQ(root->branches()[2]->nextBranch(), nullptr);
    EXPECT_EQ(a1->rootBranch(), root.get());
    EXPECT_TRUE(a1->isSubbranchOf(root.get()));
    EXPECT_FALSE(root->isSubbranchOf(root.get()));
    EXPECT_EQ(titles(root->allSubbranches()), "a" + a1->storedTitle() + "bc");
    EXPECT_EQ(root->nodeForId(a1->uniqueId()), a1);
    EXPECT_EQ(root->nodeForId(note->uniqueId()), note);
    EXPECT_EQ(root->referenceForId(note->uniqueId()), note);
    EXPECT_EQ(document->nodeForId(a1->uniqueId()), a1);
    EXPECT_EQ(document->branchForId(a1->uniqueId()), a1);
}

TEST_F(QXBranchNodeTest, CommentsOfBranchesArePlainAndIconsRecordEveryChange) {
    auto root = tree("");
    auto rich = std::make_shared<QXCommentNode>();
    EXPECT_FALSE(rich->isPlainText());
    root->setComment(rich);
    EXPECT_TRUE(rich->isPlainText());
    root->setCommentText("hello");
    EXPECT_EQ(root->commentText(), "hello");
    endPass();
    undo->removeAllActions();
    root->setIcons({"x", "x"});
    root->setIcons({"x", "x"});
    endPass();
    EXPECT_EQ(undo->undoActionName(), "Branch Icons");
    root->removeIcon("x");
    EXPECT_TRUE(root->icons().empty());
    undoStep();
    EXPECT_EQ(root->icons().size(), 2u);
}

TEST_F(QXBranchNodeTest, CopiesAreDeepWithoutIdentity) {
    auto root = tree("ab");
    root->addTextnote();
    root->addPicture();
    root->setCommentText("c");
    auto copy = std::static_pointer_cast<QXBranchNode>(root->copy());
    EXPECT_TRUE(copy->storedId().empty());
    EXPECT_EQ(titles(copy->branches()), "ab");
    EXPECT_NE(copy->branches()[0], root->branches()[0]);
    EXPECT_EQ(copy->branches()[0]->parentNode(), copy.get());
    EXPECT_EQ(copy->branches()[0]->level(), 1);
    EXPECT_EQ(copy->textnotes()[0]->parentNode(), copy.get());
    EXPECT_EQ(copy->picture()->parentNode(), copy.get());
    EXPECT_EQ(copy->commentText(), "c");
    document->insertRootBranchAtIndex(copy, -1);
    EXPECT_EQ(copy->documentNode(), document.get());
    EXPECT_EQ(copy->branches()[1]->documentNode(), document.get());
}

TEST_F(QXBranchNodeTest, CollapsingAndExpandingThroughStyles) {
    auto root = tree("ab");
    auto a = root->branches()[0];
    auto a1 = std::make_shared<QXBranchNode>();
    a->insertBranchAtIndex(a1, 0);
    root->setCollapsedRecursive(true, true);
    EXPECT_TRUE(root->style()->branchCollapsed());
    EXPECT_TRUE(a1->style()->branchCollapsed());
    a1->expand();
    EXPECT_FALSE(a1->style()->branchCollapsed());
    EXPECT_FALSE(a->style()->branchCollapsed());
    EXPECT_FALSE(root->style()->branchCollapsed());
    EXPECT_TRUE(root->branches()[1]->style()->branchCollapsed());
    auto detached = std::make_shared<QXBranchNode>();
    detached->expand();
    EXPECT_EQ(detached->showInfoForProperty("anything"), -1);
    EXPECT_FALSE(detached->shouldShowInfo());
}

TEST_F(QXBranchNodeTest, CopiesCarryTheirStylesIntoAnotherDocument) {
    auto root = tree("a");
    auto a = root->branches()[0];
    document->layoutForName("mindmap")->styleSheet()->styleForNode(a.get())->setBranchLayoutType(2);
    auto copy = std::static_pointer_cast<QXBranchNode>(a->copy());
    DocumentFixture other;
    other.document->addRootBranch(copy);
    EXPECT_EQ(other.document->layoutForName("mindmap")->styleSheet()->styleForNode(copy.get())->branchLayoutType(), 2);
    other.document->removeRootBranch(copy);
}
