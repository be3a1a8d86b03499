#include "model/QXReferenceNode.h"

#include "model/BranchTestSupport.h"
#include "model/QXBranchNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXToolActivation.h"
#include "model/QXWarning.h"

#include <gtest/gtest.h>

namespace {

struct QXReferenceNodeTest : ::testing::Test, DocumentFixture {
    std::shared_ptr<QXBranchNode> branch = std::make_shared<QXBranchNode>();
    QXReferenceNodeTest() { document->addRootBranch(branch); }
    ~QXReferenceNodeTest() override { endPass(); }
};

// The reference elements of the sample's first branch.
std::vector<platform::XMLElement> sampleReferences() {
    return sampleContents().elementsForName("branch").front().elementsForName("reference");
}

} // namespace

TEST(QXReferenceNodeTargets, LocationsPrefixesAndValues) {
    struct Case {
        const char* target;
        int32_t location;
        const char* value;
    };
    for (const Case& c : std::vector<Case>{
             {"file:/tmp/a b.txt", QXTargetFile, "/tmp/a b.txt"},
             {"local:Resources/photo.png", QXTargetLocal, "Resources/photo.png"},
             {"mmc:{7A}", QXTargetMMC, ""},
             {"https://example.org/x", QXTargetURL, "https://example.org/x"},
             {"ftp://host/file", QXTargetURL, "ftp://host/file"},
             {"mailto:ada@example.org", QXTargetMail, "ada@example.org"},
             {"HTTP://example.org", QXTargetOther, "//example.org"},
             {"no colon here", QXTargetOther, "no colon here"},
             {"resource:{R1}", QXTargetResource, ""},
             {"calendar:1", QXTargetCalendar, ""},
             {"task:1", QXTargetTask, ""},
             {"relation:1", QXTargetRelation, ""},
         }) {
        auto reference = std::make_shared<QXReferenceNode>();
        reference->setTargetRef(c.target);
        EXPECT_EQ(reference->targetLocation(), c.location) << c.target;
        auto value = reference->targetValue();
        if (auto* text = std::get_if<std::string>(&value))
            EXPECT_EQ(*text, c.value) << c.target;
        else
            EXPECT_EQ(std::string(c.value), "") << c.target;
    }
}

TEST(QXReferenceNodeTargets, BuildingTargetsAndReferenceIds) {
    using R = QXReferenceNode;
    EXPECT_EQ(R::targetRefWithLocationReference(QXTargetFile, "file:/a"), "file:/a");
    EXPECT_EQ(R::targetRefWithLocationReference(QXTargetFile, "/a"), "file:/a");
    EXPECT_EQ(R::targetRefWithLocationReference(QXTargetLocal, "{ID}"), "local:{ID}");
    EXPECT_EQ(R::targetRefWithLocationReference(QXTargetBranch, "{B}"), "branch:{B}");
    EXPECT_EQ(R::targetRefWithLocationReference(11, "anything at all"), "anything at all");
    EXPECT_EQ(R::targetRefWithLocationReference(QXTargetURL, "https://example.org/a?b=1"), "https://example.org/a?b=1");
    EXPECT_EQ(R::targetRefWithLocationReference(QXTargetURL, "not a url"), std::nullopt);

    auto reference = std::make_shared<QXReferenceNode>();
    for (auto [target, id] : std::vector<std::pair<std::string, std::string>>{
             {"resource:", "resource:"}, {"resource:{R}", "{R}"}, {"plain", "plain"}, {"a:b:c", "b:c"}}) {
        reference->setTargetRef(target);
        EXPECT_EQ(reference->targetReferenceId(), id) << target;
    }
}

TEST(QXReferenceNodeTargets, ExistingBarePathBecomesFileTarget) {
    testsupport::TemporaryFolder folder;
    const std::string path = folder.file("notes.txt");
    std::ofstream(path) << "x";
    auto element = elementOf("<reference target=\"" + path + "\"/>");
    auto reference = QXReferenceNode::withParentXMLElement(nullptr, element);
    EXPECT_EQ(reference->targetRef(), "file:" + path);
    EXPECT_EQ(reference->targetLocation(), QXTargetFile);
    EXPECT_EQ(*reference->targetData(), platform::Data(std::string_view("x")));
}

TEST_F(QXReferenceNodeTest, BranchTargetsResolveInTheDocument) {
    auto other = std::make_shared<QXBranchNode>();
    document->addRootBranch(other);
    auto connection = branch->addConnection();
    connection->setTargetNode(other.get());
    EXPECT_EQ(connection->targetRef(), "branch:" + other->uniqueId());
    auto value = connection->targetValue();
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<QXNode>>(value));
    EXPECT_EQ(std::get<std::shared_ptr<QXNode>>(value), other);
}

TEST_F(QXReferenceNodeTest, SettersRecordNamedStepsAndUndoToTheOriginal) {
    auto reference = branch->addAttachment();
    endPass();
    undo->removeAllActions();
    struct Case {
        const char* name;
        std::function<void(QXReferenceNode&)> change;
        std::function<std::string(QXReferenceNode&)> state;
    };
    const std::vector<Case> cases{
        {"Title", [](auto& r) { r.setTitle("Budget"); }, [](auto& r) { return r.storedTitle(); }},
        {"", [](auto& r) { r.setType(QXReferencePicture); }, [](auto& r) { return std::to_string(r.type()); }},
        {"", [](auto& r) { r.setSubtype(QXAttachmentWeb); }, [](auto& r) { return std::to_string(r.subtype()); }},
        {"Include In Export", [](auto& r) { r.setIncludeInExport(false); },
         [](auto& r) { return std::to_string(r.includeInExport()); }},
        {"Open In New Window", [](auto& r) { r.setHtmlOpenInNewWindow(true); },
         [](auto& r) { return std::to_string(r.htmlOpenInNewWindow()); }},
        {"Open In New Window", [](auto& r) { r.setHtmlShowAsButton(true); },
         [](auto& r) { return std::to_string(r.htmlShowAsButton()); }},
        {"Target Path", [](auto& r) { r.setTargetRef("https://example.org"); }, [](auto& r) { return r.targetRef(); }},
        {"", [](auto& r) { r.addRelatedLink(); }, [](auto& r) { return std::to_string(r.relatedLink() != nullptr); }},
    };
    for (const auto& c : cases) {
        const std::string before = c.state(*reference);
        c.change(*reference);
        const std::string after = c.state(*reference);
        ASSERT_NE(before, after);
        c.change(*reference); // the same value again records nothing
        endPass();
        EXPECT_EQ(undo->undoActionName(), c.name);
        undo->undo();
        EXPECT_EQ(c.state(*reference), before) << c.name;
        EXPECT_FALSE(undo->canUndo()) << "one step only: " << c.name;
        undo->redo();
        EXPECT_EQ(c.state(*reference), after) << c.name;
        undo->undo();
        undo->removeAllActions();
    }
}

TEST_F(QXReferenceNodeTest, ElementsReadAndWriteBackAttributeByAttribute) {
    auto elements = sampleReferences();
    ASSERT_EQ(elements.size(), 7u);
    std::string written;
    for (const auto& element : elements) {
        auto reference = QXReferenceNode::withParentXMLElement(branch.get(), element);
        ASSERT_TRUE(reference);
        auto out = reference->XMLElement();
        for (const auto& attribute : element.attributes())
            EXPECT_EQ(out.attributeValue(attribute.name()), attribute.stringValue())
                << attribute.name() << " of " << element.XMLString();
        written += out.XMLString();
        reference->setParentNode(nullptr);
    }
    std::string log;
    EXPECT_TRUE(validatesAgainstContentsSchema("<branch>" + written + "</branch>", &log)) << log;
}

TEST_F(QXReferenceNodeTest, KindsFromTheTypeAttribute) {
    for (auto [type, subtype] : std::vector<std::pair<std::string, int32_t>>{{"video", QXAttachmentVideo},
                                                                             {"folder", QXAttachmentFolder},
                                                                             {"flash", QXAttachmentFlash},
                                                                             {"movie", QXAttachmentNone},
                                                                             {"", QXAttachmentNone}}) {
        auto reference =
            QXReferenceNode::withParentXMLElement(nullptr, elementOf("<reference type=\"" + type + "\"/>"));
        EXPECT_EQ(reference->subtype(), subtype) << type;
    }
}

TEST_F(QXReferenceNodeTest, ExportFlagWithoutTitleSurvives) {
    auto reference = QXReferenceNode::withParentXMLElement(nullptr, elementOf("<reference export=\"0\"/>"));
    EXPECT_FALSE(reference->includeInExport());
    auto written = reference->XMLElement();
    EXPECT_FALSE(written.attributeValue("title"));
    EXPECT_EQ(written.attributeValue("export"), "0");
    auto back = QXReferenceNode::withParentXMLElement(nullptr, written);
    EXPECT_FALSE(back->includeInExport());
    auto untitled = QXReferenceNode::withParentXMLElement(nullptr, elementOf("<reference/>"));
    EXPECT_TRUE(untitled->includeInExport());
}

TEST_F(QXReferenceNodeTest, TitleChildWinsAndLinksAreRead) {
    auto reference = QXReferenceNode::withParentXMLElement(
        nullptr,
        elementOf("<reference title=\"attribute\"><title>child</title><link target=\"file:/x\"/></reference>"));
    EXPECT_EQ(reference->storedTitle(), "child");
    ASSERT_TRUE(reference->relatedLink());
    EXPECT_EQ(reference->relatedLink()->parentNode(), reference.get());
    EXPECT_EQ(reference->relatedLink()->targetRef(), "file:/x");
}

TEST_F(QXReferenceNodeTest, CopiesCarryContentButNoIdentity) {
    auto element = sampleReferences()[1];
    auto reference = QXReferenceNode::withParentXMLElement(branch.get(), element);
    reference->setPackAsReference(true);
    reference->addRelatedLink()->setTargetRef("file:/other");
    auto copy = std::static_pointer_cast<QXReferenceNode>(reference->copy());
    EXPECT_TRUE(copy->storedId().empty());
    EXPECT_EQ(copy->storedTitle(), reference->storedTitle());
    EXPECT_EQ(copy->targetRef(), reference->targetRef());
    EXPECT_EQ(copy->subtype(), reference->subtype());
    EXPECT_EQ(copy->htmlOpenInNewWindow(), reference->htmlOpenInNewWindow());
    EXPECT_FALSE(copy->packAsReference());
    ASSERT_TRUE(copy->relatedLink());
    EXPECT_NE(copy->relatedLink(), reference->relatedLink());
    EXPECT_EQ(copy->relatedLink()->parentNode(), copy.get());
    reference->setParentNode(nullptr);
}

TEST_F(QXReferenceNodeTest, PackedFileBytesTravelWithCopies) {
    services->entries["Resources/readme.txt"] = platform::Data(std::string_view("read me"));
    auto reference = QXReferenceNode::withParentXMLElement(branch.get(), sampleReferences()[3]);
    EXPECT_EQ(reference->targetData()->string(), "read me");
    auto copy = std::static_pointer_cast<QXReferenceNode>(reference->copy());
    EXPECT_EQ(copy->targetData()->string(), "read me");
    reference->setParentNode(nullptr);
}

TEST_F(QXReferenceNodeTest, MissingAttachmentWarningsAreFixedByTheAttachmentsTool) {
    auto reference = branch->addAttachment();
    auto stranger = std::make_shared<QXBranchNode>()->addAttachment();
    std::vector<std::pair<std::string, std::shared_ptr<void>>> started;
    QXSetToolActivation([&](const std::string& name, std::shared_ptr<void> object) { started.emplace_back(name, object); });
    struct Case {
        QXWarningInfo info;
        bool fixable;
    } cases[] = {
        {{{"referenceNode", reference}}, true},
        {{{"referenceNode", stranger}}, false}, // another branch's reference
        {{{"node", reference}}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        QXWarning warning("MissingFile", "The file is missing", branch.get(), c.info);
        EXPECT_EQ(branch->warningSolveTitle(warning).has_value(), c.fixable);
        // The tool locates the file later: the warning is never solved on the spot.
        EXPECT_FALSE(branch->warningSolve(warning));
    }
    QXSetToolActivation(nullptr);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started.front().first, "QXAttachmentsTool");
    EXPECT_EQ(started.front().second, std::static_pointer_cast<void>(reference));
}
