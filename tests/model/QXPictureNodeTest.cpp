#include "model/QXPictureNode.h"

#include "model/BranchTestSupport.h"
#include "model/QXConnectionNode.h"
#include "model/QXIconNode.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

namespace {

struct QXPictureNodeTest : ::testing::Test, DocumentFixture {
    std::shared_ptr<QXBranchNode> branch = std::make_shared<QXBranchNode>();
    QXPictureNodeTest() { document->addRootBranch(branch); }
    ~QXPictureNodeTest() override { endPass(); }

    // A picture of the branch showing a blank PNG of that size.
    std::shared_ptr<QXPictureNode> pictureOfSize(double width, double height) {
        services->entries["Resources/p.png"] =
            platform::Image::withSize({width, height}, false, [](const platform::Rect&) {}).pngRepresentation();
        auto picture = branch->addPicture();
        picture->setTargetRef("local:Resources/p.png");
        return picture;
    }
};

// Records the property keys that pictures announce.
struct PictureRecorder : HSObserver {
    std::vector<std::string> keys;
    void notifiedOfPictureNodeDidChangeProperty(QXPictureNode*, const std::string& key) override {
        keys.push_back(key);
    }
};

} // namespace

TEST_F(QXPictureNodeTest, FittingKeepsProportions) {
    struct Case {
        double imageWidth, imageHeight, width, height, expectedWidth, expectedHeight;
    };
    for (const Case& c : std::vector<Case>{{100, 100, 5, 5000, 508, 508},
                                           {1000, 10, 500, 16, 1600, 16},
                                           {100, 50, 200, 100, 200, 100},
                                           {10, 1000, 16, 500, 16, 1600}}) {
        auto picture = pictureOfSize(c.imageWidth, c.imageHeight);
        auto size = picture->adjustSize({c.width, c.height});
        EXPECT_EQ(size.width, c.expectedWidth) << c.imageWidth << "x" << c.imageHeight;
        EXPECT_EQ(size.height, c.expectedHeight) << c.imageWidth << "x" << c.imageHeight;
    }
    auto empty = std::make_shared<QXPictureNode>();
    EXPECT_FALSE(empty->image());
    auto size = empty->adjustSize({5, 5000});
    EXPECT_EQ(size.width, 16);
    EXPECT_EQ(size.height, 1000);
}

TEST_F(QXPictureNodeTest, ImagesAreDecodedOnceAndDroppedWithTheTarget) {
    auto picture = pictureOfSize(20, 10);
    ASSERT_TRUE(picture->image());
    EXPECT_EQ(picture->image()->size().width, 20);
    services->entries["Resources/q.png"] = platform::Data(std::string_view("not an image"));
    picture->setTargetRef("local:Resources/q.png");
    auto placeholder = picture->image();
    EXPECT_TRUE(!placeholder || placeholder->size().width != 20);
}

TEST_F(QXPictureNodeTest, PictureDataGoesToThePackageOrTheSavedData) {
    auto attached = branch->addPicture();
    attached->addPictureDataWithPictureName(platform::Data(std::string_view("png")), "Resources/a.png");
    EXPECT_EQ(services->entries["Resources/a.png"].string(), "png");
    EXPECT_EQ(attached->targetRef(), "local:Resources/a.png");

    auto detached = std::make_shared<QXPictureNode>();
    detached->addPictureDataWithPictureName(platform::Data(std::string_view("png")), "Resources/b.png");
    EXPECT_EQ(detached->targetData()->string(), "png");
    EXPECT_TRUE(detached->dependedResources().count(QXSavedResourceDataKey));
}

TEST_F(QXPictureNodeTest, FloatingPicturesWriteTheirConnection) {
    auto floating = std::make_shared<QXPictureNode>();
    floating->setFloatingTargetNode(nullptr);
    EXPECT_FALSE(floating->connection());
    document->addPicture(floating);
    floating->setFloatingTargetNode(branch.get());
    EXPECT_EQ(floating->floatingTargetNode(), branch.get());
    auto element = floating->XMLElement();
    ASSERT_EQ(element.elementsForName("connection").size(), 1u);
    EXPECT_EQ(element.elementsForName("connection")[0].attributeValue("target"), "branch:" + branch->uniqueId());

    auto read = QXPictureNode::withParentXMLElement(document.get(), element);
    document->addPicture(read);
    EXPECT_EQ(read->floatingTargetNode(), branch.get());
    std::string log;
    EXPECT_TRUE(validatesAgainstContentsSchema(element.XMLString(), &log)) << log;

    auto own = branch->addPicture();
    own->addConnection();
    EXPECT_TRUE(own->XMLElement().elementsForName("connection").empty());
}

TEST_F(QXPictureNodeTest, ConnectionChangesAreAnnouncedByThePicture) {
    auto floating = std::make_shared<QXPictureNode>();
    document->addPicture(floating);
    floating->addConnection();
    auto recorder = std::make_shared<PictureRecorder>();
    document->addToObservers(recorder);
    floating->setFloatingTargetNode(branch.get());
    EXPECT_EQ(recorder->keys, std::vector<std::string>{"connection.targetRef"});
}

TEST_F(QXPictureNodeTest, CopiesOfIconItemsKeepTheirIdentifier) {
    auto item = std::make_shared<QXIconNode>();
    item->setUniqueId("star");
    auto picture = std::make_shared<QXPictureNode>();
    picture->uniqueId();
    EXPECT_EQ(item->copy()->storedId(), "star");
    EXPECT_TRUE(picture->copy()->storedId().empty());
}

TEST_F(QXPictureNodeTest, IconItemBytesTravelBetweenDocuments) {
    services->entries["Resources/i.ico"] = platform::Data(std::string_view("ico"));
    auto item = QXIconNode::withParentXMLElement(
        document.get(), elementOf("<iconitem uid=\"star\" target=\"local:Resources/i.ico\"/>"));
    document->addIconItem(item);
    document->removeIconItem(item);
    EXPECT_EQ(std::get<platform::Data>(item->dependedResources().at(QXSavedIconImageDataKey)).string(), "ico");
    DocumentFixture other;
    other.document->addIconItem(item);
    EXPECT_EQ(other.services->entries.at("star").string(), "ico");
    EXPECT_EQ(item->targetRef(), "local:star");
    EXPECT_TRUE(item->dependedResources().count(QXSavedIconImageDataKey));
    other.document->removeIconItem(item);
}

TEST_F(QXPictureNodeTest, ConnectionsFollowTheirTarget) {
    auto target = std::make_shared<QXBranchNode>();
    document->addRootBranch(target);
    auto connection = branch->addConnection();
    connection->setTargetNode(target.get());
    EXPECT_EQ(connection->targetNode(), target);
    endPass();
    document->removeRootBranch(target);
    EXPECT_EQ(connection->targetNode(), nullptr);
    undoStep();
    EXPECT_EQ(connection->targetNode(), target);

    auto away = branch->addConnection();
    away->setTargetNode(target.get());
    away->setRelatedLink(std::make_shared<QXReferenceNode>());
    EXPECT_TRUE(away->relatedLink()->packAsReference());
    EXPECT_EQ(away->targetNode(), nullptr);
    away->setFilePath("/maps/Other.zvd");
    EXPECT_EQ(away->relatedLink()->targetRef(), "file:/maps/Other.zvd");
}
