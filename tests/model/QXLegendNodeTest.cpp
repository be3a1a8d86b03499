#include "model/QXLegendNode.h"

#include "model/ModelTestSupport.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/RunLoop.h"
#include "utilities/HSBroadcaster.h"

#include <gtest/gtest.h>

namespace {

using platform::Color;
using platform::XMLElement;

XMLElement element(const std::string& xml) {
    return XMLElement::withXMLString(xml);
}

struct LegendRecorder : MessageRecorder {
    void notifiedOfLegendNodeDidChangeProperty(QXLegendNode* /*node*/, const std::string& property) override {
        lines.push_back("legend " + property);
    }
};

} // namespace

TEST(QXLegendNode, WritesColourAndIconItems) {
    struct Case {
        std::shared_ptr<QXLegendNode> item;
        std::string xml;
    };
    const Case cases[] = {
        {QXLegendNode::withColorLabel(Color::rgb(1, 0, 0), "Urgent"),
         "<legendcoloritem><properties.list><p n=\"legenditem.color\" v=\"#FF0000\" t=\"c\"/>"
         "<p n=\"legenditem.label\" v=\"Urgent\"/></properties.list></legendcoloritem>"},
        {QXLegendNode::withColorLabel(Color::rgb(0, 0.5, 1), ""),
         "<legendcoloritem><properties.list><p n=\"legenditem.color\" v=\"#007FFF\" t=\"c\"/>"
         "</properties.list></legendcoloritem>"},
        {QXLegendNode::withIconLabel("", "Description"),
         "<legendiconitem><properties.list><p n=\"legenditem.icon\" v=\"\"/>"
         "<p n=\"legenditem.label\" v=\"Description\"/></properties.list></legendiconitem>"},
        {QXLegendNode::withIconLabel("flag", "two\nlines"),
         "<legendiconitem><properties.list><p n=\"legenditem.icon\" v=\"flag\"/>"
         "<p n=\"legenditem.label\" v=\"two lines\"/></properties.list></legendiconitem>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.item->XMLElement().XMLString(), c.xml);
    auto undefined = std::make_shared<QXLegendNode>();
    EXPECT_THROW(undefined->XMLElement(), platform::InternalInconsistencyException);
    EXPECT_THROW(undefined->type(), platform::InternalInconsistencyException);
}

TEST(QXLegendNode, ReadsOnlyItsOwnPropertiesAndSkipsEmptyValues) {
    auto item = QXLegendNode::withParentXMLElement(nullptr, element("<legendcoloritem uid=\"x\"><properties.list>"
                                                                    "<p n=\"legenditem.color\" v=\"#80336699\"/>"
                                                                    "<p n=\"legenditem.label\" v=\"Late\"/>"
                                                                    "<p n=\"legenditem.uniqueId\" v=\"{taken}\"/>"
                                                                    "<p n=\"legenditem.parentNode\" v=\"x\"/>"
                                                                    "<p n=\"legenditem.type\" v=\"0\"/>"
                                                                    "<p n=\"other.label\" v=\"not mine\"/>"
                                                                    "<p n=\"legenditem.icon\" v=\"\"/>"
                                                                    "</properties.list></legendcoloritem>"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->type(), QXLegendNode::QXLegendNodeColor);
    EXPECT_EQ(item->label(), "Late");
    EXPECT_EQ(item->icon(), "");
    EXPECT_EQ(item->storedId(), "");
    ASSERT_TRUE(item->color());
    EXPECT_NEAR(item->color()->alphaComponent(), 0x80 / 255.0, 1e-6);
    EXPECT_NEAR(item->color()->blueComponent(), 0x99 / 255.0, 1e-6);

    auto notHex = QXLegendNode::withParentXMLElement(
        nullptr, element("<legendcoloritem><properties.list><p n=\"legenditem.color\" v=\"red\"/></properties.list>"
                         "</legendcoloritem>"));
    ASSERT_TRUE(notHex && notHex->color());
    EXPECT_EQ(*notHex->color(), Color::whiteColor());

    // A new icon item read back keeps its label, and writes its element again.
    auto icon =
        QXLegendNode::withParentXMLElement(nullptr, QXLegendNode::withIconLabel("", "Description")->XMLElement());
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->type(), QXLegendNode::QXLegendNodeIcon);
    EXPECT_EQ(icon->label(), "Description");
    EXPECT_EQ(icon->XMLElement().name(), "legendiconitem");
}

TEST(QXLegendNode, RefusesOtherElements) {
    platform::Error error;
    EXPECT_FALSE(QXLegendNode::withParentXMLElement(nullptr, element("<legendthing/>"), &error));
    EXPECT_EQ(error.failureReason, "QXLegendNode cannot be created from XML element with name legendthing");
    auto bare = QXLegendNode::withParentXMLElement(nullptr, element("<legendiconitem/>"), &error);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->icon(), "");
}

TEST(QXLegendNode, SettersRecordUndoAndNotify) {
    auto document = std::make_shared<QXDocumentNode>();
    auto undo = std::make_shared<platform::UndoManager>();
    document->setUndoManager(undo);
    auto recorder = std::make_shared<LegendRecorder>();
    document->addToObservers(recorder);
    auto item = QXLegendNode::withColorLabel(Color::rgb(1, 0, 0), "Urgent");
    document->addLegendItem(item);
    platform::RunLoop::main().runUntilIdle();
    recorder->take();

    item->setLabel("Urgent");
    item->setColor(Color::rgb(1, 0, 0));
    EXPECT_TRUE(recorder->take().empty());
    item->setLabel("Soon");
    item->setIcon("flag");
    item->setColor(Color::rgb(0, 1, 0));
    EXPECT_EQ(recorder->take(), (std::vector<std::string>{"legend label", "legend icon", "legend color"}));
    EXPECT_EQ(undo->undoActionName(), "Label");
    platform::RunLoop::main().runUntilIdle();
    undo->undo();
    EXPECT_EQ(item->label(), "Urgent");
    EXPECT_EQ(item->icon(), "");
    EXPECT_EQ(*item->color(), Color::rgb(1, 0, 0));
    document->setLegend({});
}
