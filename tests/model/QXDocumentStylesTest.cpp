#include "model/QXDocumentNode.h"

#include "model/StyleTestSupport.h"
#include "support/TestSupport.h"

#include "model/QXStyleDocument.h"
#include "platform/foundation/Exception.h"
#include "utilities/HSZipArchive.h"
#include "utilities/QXCustomXMLAttributes.h"

#include <gtest/gtest.h>

namespace {

using platform::Color;

struct QXDocumentStylesTest : ::testing::Test, StyleFixture {};

} // namespace

TEST_F(QXDocumentStylesTest, SheetsAndLayoutsAreMadeOnceAndKept) {
    EXPECT_EQ(document->styleSheet(), document->styleSheet());
    EXPECT_EQ(document->styleSheet()->parentNode(), document.get());
    EXPECT_EQ(QXDocumentNode::nameOfSharedStyleSheetForLayoutName("shared"), "shared");
    EXPECT_EQ(QXDocumentNode::nameOfSharedStyleSheetForLayoutName("outline"), std::nullopt);
    auto outline = document->layoutForName("outline");
    EXPECT_EQ(outline, document->layoutForName("outline"));
    EXPECT_TRUE(outline->isLayout());
    EXPECT_EQ(outline->styleSheet()->masterStyleSheet(), document->styleSheet().get());
    EXPECT_FALSE(outline->XMLElement());
    for (int64_t tag = 0; tag < 8; ++tag)
        EXPECT_FALSE(QXDocumentNode::layoutNameForLayout(tag).empty());
    EXPECT_EQ(QXDocumentNode::layoutNameForLayout(5), "topdownright");
    EXPECT_THROW(QXDocumentNode::layoutNameForLayout(8), platform::InternalInconsistencyException);
    EXPECT_EQ(main->style(), document->styleSheet()->styleForNode(main.get()));
    EXPECT_EQ(std::make_shared<QXNode>()->style(), nullptr);
}

TEST_F(QXDocumentStylesTest, NodeStylesTravelBetweenDocuments) {
    document->layoutForName("mindmap")->styleSheet()->styleForNode(main.get())->setBranchCollapsed(true);
    document->layoutForName("mindmap")->styleSheet()->styleForNode(main.get())->setBranchLineColor(Color::rgb(1, 0, 0));
    main->style()->setBranchFrameType(3);
    auto saved = document->styleAttributesForNode(main.get());
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved.count("mindmap"), 1u);
    EXPECT_EQ(saved.count(".shared"), 1u);
    EXPECT_EQ(saved.count(".document"), 1u);

    StyleFixture other;
    other.document->setStyleAttributesForNode(saved, other.main.get());
    EXPECT_EQ(other.document->layouts().count("mindmap"), 1u) << "the layout is made";
    auto mindmap = other.document->layoutForName("mindmap")->styleSheet()->styleForNode(other.main.get());
    EXPECT_TRUE(mindmap->branchCollapsed());
    EXPECT_EQ(NSStringFromColor(*mindmap->branchLineColor()), "1,0,0");
    EXPECT_EQ(other.main->style()->branchFrameType(), 3);

    document->clearStyleAttributesForNode(main.get());
    endEvent();
    EXPECT_TRUE(document->styleAttributesForNode(main.get()).empty());
    other.document->clearAllCastomStyleAttributes();
    EXPECT_TRUE(other.document->styleAttributesForNode(other.main.get()).empty());
}

TEST_F(QXDocumentStylesTest, LayoutAndNumbering) {
    EXPECT_EQ(document->documentLayout(), 0);
    document->style()->setDocumentLayout(4);
    EXPECT_EQ(document->documentLayout(), 4) << "without a view tag the document style decides";
    document->setDocumentLayout(3);
    EXPECT_EQ(document->documentLayout(), 3);
    EXPECT_EQ(document->style()->documentLayout(), 3);
    document->setDocumentLayout(9);
    document->setDocumentLayout(2);
    EXPECT_EQ(document->documentLayout(), 9) << "the print layout is kept";

    document->setDocumentNumbering(12);
    document->setDocumentNumberingStartLevel(0);
    EXPECT_EQ(document->documentNumbering(), 12);
    EXPECT_EQ(document->documentNumberingStartLevel(), 0);
}

TEST_F(QXDocumentStylesTest, ShowingAllBranchDataOverridesBranchSettings) {
    main->style()->setShowInfoForProperty(0, "priority");
    document->setShowAllBranchData(true);
    EXPECT_EQ(main->style()->showInfoForProperty("priority"), -1);
    EXPECT_EQ(document->style()->documentShowInfoForProperty("priority"), 1);
    document->resetShowBranchData();
    EXPECT_EQ(document->style()->documentShowInfoForProperty("priority"), 0);
    EXPECT_EQ(document->style()->_attribute("document.info.showpriority"), nullptr);
}

TEST_F(QXDocumentStylesTest, StyleFilesCarryTheSheets) {
    testsupport::TemporaryFolder folder;
    document->layoutForName("gantt")->styleSheet()->styleForMaster(1)->setValueForAttribute(std::string("g"),
                                                                                            "test.key");
    auto style = QXStyleDocument::withDocumentNode(*document);
    EXPECT_EQ(style->styleSheets().size(), 10u);
    EXPECT_EQ(style->styleSheetForName("shared"), style->styleSheetForName("shared.styles.xml"));
    style->setStyleSheetForName(document->styleSheet(), "other.styles.xml");
    EXPECT_EQ(style->styleSheets().size(), 10u);
    EXPECT_EQ(style->styleName(), std::nullopt);
    const std::string path = folder.file("Blue.qxstyle");
    EXPECT_FALSE(style->saveToURLOfType(path, "zip"));
    ASSERT_TRUE(style->saveToURLOfType(path, "qxstyle"));
    EXPECT_EQ(document->styleSheet()->styleForMaster(1)->documentBaseStyle(), "Blue.qxstyle");

    auto archive = HSZipArchive::withFilePath(path);
    ASSERT_TRUE(archive);
    for (const auto& name : QXStyleDocument::styleSheetNames())
        EXPECT_TRUE(archive->dataByPath(name)) << name;

    platform::Error error;
    auto read = QXStyleDocument::withURLTypeError(path, "qxstyle", &error);
    ASSERT_TRUE(read);
    EXPECT_TRUE(error.description.empty());
    EXPECT_EQ(read->styleName(), "Blue.qxstyle");
    EXPECT_EQ(read->styleSheets().size(), 10u);
    EXPECT_TRUE(read->documentStyleSheet()->customStyles().empty()) << "free sheets keep masters only";
    EXPECT_EQ(styleValueDescription(*read->ganttStyleSheet()->styleForMaster(1)->_attribute("test.key")), "g");
    EXPECT_FALSE(read->preview());

    // Only the document sheet.
    HSZipArchive single;
    single.setDataForFilePath(document->styleSheet()->XMLDocument().XMLData(), "document.styles.xml");
    auto partial = QXStyleDocument::withDataTypeError(single.getZipData().take(), "qxstyle");
    ASSERT_TRUE(partial);
    EXPECT_TRUE(partial->documentStyleSheet());
    EXPECT_FALSE(partial->styleSheetForName("shared"));
    EXPECT_FALSE(partial->mindmapStyleSheet());

    struct Failure {
        std::function<std::shared_ptr<QXStyleDocument>(platform::Error*)> open;
        bool made;
        std::string message;
    };
    for (const auto& f : std::vector<Failure>{
             {[](platform::Error* e) { return QXStyleDocument::withDataTypeError({}, "qxstyle", e); }, false,
              "Wrong data or type."},
             {[&](platform::Error* e) {
                  return QXStyleDocument::withDataTypeError(platform::Data::fromString("x"), "zip", e);
              },
              true, "Style Document type is not supported."},
             {[&](platform::Error* e) {
                  return QXStyleDocument::withURLTypeError(folder.path().string(), "qxstyle", e);
              },
              false, "Style Document is not found at path " + folder.path().string()},
         }) {
        platform::Error failure;
        auto made = f.open(&failure);
        EXPECT_EQ(made != nullptr, f.made) << f.message;
        EXPECT_EQ(failure.description, f.message);
    }
    EXPECT_EQ(QXStyleDocument::stylesForLayout(8), std::nullopt);
    EXPECT_EQ(QXStyleDocument::stylesForLayout(-1), std::nullopt);
}
