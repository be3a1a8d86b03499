#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXIconNode.h"
#include "model/QXReferenceNode.h"

#include "model/PackageTestSupport.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using platform::PropertyValue;

namespace {

PropertyValue::Array strings(std::initializer_list<const char*> items) {
    PropertyValue::Array array;
    for (const char* item : items)
        array.emplace_back(item);
    return array;
}

class Context : public QXDocumentNode::ResourceContext {
public:
    std::optional<std::string> input;
    std::optional<std::string> mimeType;
    std::optional<std::string> inputFilePath() const override { return input; }
    std::optional<std::string> missingImageMimeType() const override { return mimeType; }
    std::optional<std::string> mmcPathFromWindowsPath(const std::string& path) const override {
        return path == "$MMCDIR/known.png" ? std::optional<std::string>("mmc:42") : std::nullopt;
    }
    std::optional<std::string> filePathOfMediaItem(const std::string& identifier) const override {
        return identifier == "42" ? std::optional<std::string>("/media/42.png") : std::nullopt;
    }
    std::optional<platform::Image> iconForName(const std::string& name) const override {
        if (name != "star")
            return std::nullopt;
        return platform::Image::withSize({2, 2}, false, [](const platform::Rect&) {});
    }
};

} // namespace

TEST(QXDocumentNodeResources, FolderKeysGrowWithParentFoldersWhenTaken) {
    PropertyValue::Dictionary info;
    EXPECT_EQ(QXDocumentNode::addAdditionalFolderFoldersInfo("/Users/x/A/Images", &info), "Images");
    EXPECT_EQ(QXDocumentNode::addAdditionalFolderFoldersInfo("/Users/x/B/Images", &info), "B/Images");
    EXPECT_EQ(QXDocumentNode::addAdditionalFolderFoldersInfo("/Users/x/A/Images", &info), "Images");
    EXPECT_EQ(QXDocumentNode::addAdditionalFolderFoldersInfo("/Users/y/B/Images", &info), "y/B/Images");
    EXPECT_EQ(info[QXDocumentNode::QXAdditionalFoldersListKey],
              PropertyValue(strings({"Images", "B/Images", "y/B/Images"})));
    EXPECT_EQ(info["B/Images"]["path"].stringValue(), "/Users/x/B/Images");
    QXDocumentNode::removeAdditionalFolderFoldersInfo("B/Images", &info);
    EXPECT_EQ(info[QXDocumentNode::QXAdditionalFoldersListKey], PropertyValue(strings({"Images", "y/B/Images"})));
    EXPECT_FALSE(info.contains("B/Images"));
    EXPECT_FALSE(QXDocumentNode::addAdditionalFolderFoldersInfo("/a", nullptr));
}

TEST(QXDocumentNodeResources, FilesComeAndGoWithTheirFolders) {
    PropertyValue::Dictionary info;
    auto add = [&info](const std::string& path, const std::string& refId = {},
                       std::optional<platform::Data> data = std::nullopt) {
        return QXDocumentNode::addAdditionalFolderForFilePathDataRefIdFoldersInfo(path, data, refId, &info);
    };
    EXPECT_EQ(add("/docs/Images/a.png", "{r1}", platform::Data(std::string("A"))), "Images/a.png");
    EXPECT_EQ(add("/docs/Images/a.png"), "Images/a.png");
    EXPECT_EQ(add("/docs/Images/b.png"), "Images/b.png");
    EXPECT_EQ(add("/docs/Sounds/c.wav"), "Sounds/c.wav");
    EXPECT_EQ(info["Images"]["files"], PropertyValue(strings({"/docs/Images/a.png", "/docs/Images/b.png"})));
    EXPECT_EQ(info["Images"]["datas"]["/docs/Images/a.png"].dataValue(), platform::Data(std::string("A")));
    EXPECT_EQ(info[QXDocumentNode::QXAdditionalFoldersReferencesKey]["{r1}"].stringValue(), "/docs/Images/a.png");

    QXDocumentNode::removeAdditionalFolderForFilePathRefIdFoldersInfo({}, "{r1}", &info);
    EXPECT_EQ(info["Images"]["files"], PropertyValue(strings({"/docs/Images/b.png"})));
    EXPECT_TRUE(info[QXDocumentNode::QXAdditionalFoldersReferencesKey].dictionaryValue().empty());

    info["Sounds"].mutableDictionary()["selected"] = 1;
    QXDocumentNode::removeAdditionalFolderForFilePathRefIdFoldersInfo("/docs/Sounds/c.wav", {}, &info);
    QXDocumentNode::removeAdditionalFolderForFilePathRefIdFoldersInfo("/docs/Images/b.png", {}, &info);
    EXPECT_EQ(info[QXDocumentNode::QXAdditionalFoldersListKey], PropertyValue(strings({"Sounds"})));
    EXPECT_FALSE(info.contains("Images"));
}

TEST(QXDocumentNodeResources, DamagedInformationIsRepairedNotFatal) {
    PropertyValue::Dictionary info{{QXDocumentNode::QXAdditionalFoldersListKey, "Images"},
                                   {QXDocumentNode::QXAdditionalFoldersReferencesKey, 7},
                                   {"Images", "not a folder"}};
    EXPECT_EQ(QXDocumentNode::addAdditionalFolderForFilePathDataRefIdFoldersInfo("/x/Images/a.png", std::nullopt, "{r}",
                                                                                 &info),
              "Images/a.png");
    info[QXDocumentNode::QXAdditionalFoldersListKey] = strings({"Images"});
    info["Images"] = 3;
    QXDocumentNode::removeAdditionalFolderForFilePathRefIdFoldersInfo("/x/Images/a.png", "{r}", &info);
    EXPECT_EQ(info[QXDocumentNode::QXAdditionalFoldersListKey], PropertyValue(strings({"Images"})));
}

TEST(QXDocumentNodeResources, DocumentKeepsItsFoldersInThePackage) {
    auto document = std::make_shared<QXDocumentNode>();
    EXPECT_EQ(document->addAdditionalFolderForFilePathRefId("/docs/Images/a.png", "{r1}"), "Images/a.png");
    auto copy = document->copyAdditionalFolders();
    document->removeAdditionalFolderForReferenceId("{r1}");
    EXPECT_FALSE(document->additionalFolders().contains("Images"));
    document->setAdditionalFolders(copy);
    auto reopened = packagetest::open(packagetest::save(*document));
    EXPECT_EQ(reopened->additionalFolders()["Images"]["files"], PropertyValue(strings({"/docs/Images/a.png"})));
}

TEST(QXDocumentNodeResources, ResolvesConverterAddresses) {
    testsupport::TemporaryFolder folder;
    std::filesystem::create_directories(folder.path() / "Docs" / "pics");
    std::ofstream(folder.file("Docs/pics/pic.png")) << "x";
    std::ofstream(folder.file("here.png")) << "x";
    auto document = std::make_shared<QXDocumentNode>();
    Context context;
    context.input = folder.file("Docs/input.zvdx");
    struct Case {
        std::string address;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"file:" + folder.file("here.png"), folder.file("here.png")},
        {"file:/gone/pics/pic.png", folder.file("Docs/pics/pic.png")},
        {"file:/gone/other.png", "/gone/other.png"},
        {"$MMCDIR/known.png", "/media/42.png"},
        {"$MMCDIR/unknown.png", "$MMCDIR/unknown.png"},
        {"mmc:7", std::nullopt},
        {"http://example.org/a.png", "http://example.org/a.png"},
        {"qxcvt://BranchIcons/moon", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(document->pathForResourceContext(c.address, context), c.path) << c.address;
    context.input.reset();
    EXPECT_EQ(document->pathForResourceContext("file:/gone/pics/pic.png", context), "/gone/pics/pic.png");

    for (const auto& [type, extension] : std::vector<std::pair<std::optional<std::string>, std::string>>{
             {std::nullopt, ".png"}, {"image/tiff", ".tif"}, {"image/jpg", ".jpg"}, {"image/gif", ".png"}}) {
        context.mimeType = type;
        auto path = document->pathForResourceContext("qxcvt://BranchIcons/star", context);
        ASSERT_TRUE(path);
        EXPECT_EQ(std::filesystem::path(*path).extension(), extension);
        EXPECT_TRUE(platform::Image::withContentsOfFile(*path)) << *path;
        std::filesystem::remove(*path);
    }
}

TEST(QXDocumentNodeResources, TemporaryIconFilesGoWhenNoLongerNeeded) {
    Context context;
    std::vector<std::string> paths;
    {
        auto document = std::make_shared<QXDocumentNode>();
        for (int i = 0; i < 2; ++i)
            paths.push_back(document->pathForResourceContext("qxcvt://BranchIcons/star", context).value_or(""));
        for (auto& path : paths)
            EXPECT_TRUE(std::filesystem::exists(path)) << path;
        document->removeTemporaryFiles();
        for (auto& path : paths)
            EXPECT_FALSE(std::filesystem::exists(path)) << path;
        // Files made afterwards go with the document.
        paths = {document->pathForResourceContext("qxcvt://BranchIcons/star", context).value_or("")};
        EXPECT_TRUE(std::filesystem::exists(paths.front()));
    }
    EXPECT_FALSE(std::filesystem::exists(paths.front()));
}

namespace {

// Custom icons: "flag-red" has data, the document's own icon item is custom too, "lost" has no data.
class CustomIcons : public QXDocumentNode::CustomIconSource {
public:
    bool isCustomIconName(const std::string& name) const override {
        return name == "flag-red" || name == "lost" || name.starts_with("{1C0A");
    }
    std::optional<IconData> customIconData(const std::string& name) const override {
        if (name != "flag-red")
            return std::nullopt;
        return IconData{platform::Data(std::string("ico bytes")), "ico"};
    }
};

std::vector<std::string> targetsOf(const std::vector<std::shared_ptr<QXReferenceNode>>& references) {
    std::vector<std::string> targets;
    for (const auto& reference : references)
        targets.push_back(reference->targetRef());
    return targets;
}

} // namespace

TEST(QXDocumentNodeResources, LinkedAndPackedReferencesOfTheBranches) {
    using namespace packagetest;
    auto document = open(package({{"contents.xml", fixture("model/contents.xml")}}));
    ASSERT_TRUE(document);
    EXPECT_EQ(targetsOf(document->externalResources()),
              (std::vector<std::string>{"file:/home/ada/Budget.ods", "file:/home/ada/Projects"}));

    // Without an icon source no icon is custom.
    const std::vector<std::string> packed{"local:Resources/readme.txt", "local:Resources/photo.png"};
    EXPECT_EQ(targetsOf(document->internalResources()), packed);
    EXPECT_EQ(document->iconItems().size(), 1u);

    // A custom icon without an item gains one, packed in the document; asking again reuses it. A custom icon
    // without data is left out.
    document->allBranches().back()->appendIcon("lost");
    document->setCustomIconSource(std::make_shared<CustomIcons>());
    auto resources = document->internalResources();
    ASSERT_EQ(resources.size(), 4u);
    EXPECT_EQ(targetsOf(resources)[0], packed[0]);
    EXPECT_EQ(targetsOf(resources)[1], packed[1]);
    EXPECT_EQ(resources[2]->storedId(), "{1C0A0000-0000-4000-8000-0000000000F1}");
    EXPECT_EQ(resources[2], document->iconItems()[0]);
    EXPECT_EQ(resources[3]->storedId(), "flag-red");
    ASSERT_EQ(document->iconItems().size(), 2u);
    EXPECT_EQ(resources[3], document->iconItems()[1]);
    const std::string entry = resources[3]->targetRef().substr(std::string("local:").size());
    EXPECT_EQ(document->dataNamed(entry), platform::Data(std::string("ico bytes")));
    EXPECT_EQ(document->internalResources(), resources);
    EXPECT_EQ(document->iconItems().size(), 2u);

    // A document without branches has neither.
    auto empty = std::make_shared<QXDocumentNode>();
    EXPECT_TRUE(empty->externalResources().empty());
    EXPECT_TRUE(empty->internalResources().empty());
}
