#include "OfficeTestSupport.h"

#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "officexml/HSOfficePackage.h"
#include "officexml/QXOfficeExportWindow.h"
#include "officexml/QXPPTDocumentImporter.h"
#include "officexml/QXPowerPointExport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

std::string outline(const std::vector<std::shared_ptr<QXBranchNode>>& branches, int depth = 0) {
    std::string text;
    for (const auto& branch : branches)
        text += std::string(size_t(depth) * 2, ' ') + branch->title() + "\n" + outline(branch->branches(), depth + 1);
    return text;
}

void eachBranch(const std::vector<std::shared_ptr<QXBranchNode>>& branches,
                const std::function<void(QXBranchNode&)>& visit) {
    for (const auto& branch : branches) {
        visit(*branch);
        eachBranch(branch->branches(), visit);
    }
}

struct Counts {
    size_t pictures = 0, connections = 0, notes = 0;
    std::vector<std::string> connectionTargets;
};

Counts countsOf(QXDocumentNode& document) {
    Counts counts;
    eachBranch(document.rootBranches(), [&](QXBranchNode& branch) {
        if (branch.picture())
            ++counts.pictures;
        counts.notes += branch.textnotes().size();
        for (const auto& connection : branch.connections()) {
            ++counts.connections;
            auto target = connection->targetNode();
            auto* targetBranch = dynamic_cast<QXBranchNode*>(target.get());
            counts.connectionTargets.push_back(branch.title() + " -> " + (targetBranch ? targetBranch->title() : "?"));
        }
    });
    std::sort(counts.connectionTargets.begin(), counts.connectionTargets.end());
    return counts;
}

} // namespace

TEST(PowerPointRoundTrip, WelcomeMapComesBack) {
    testsupport::TemporaryFolder home;
    testsupport::ScopedEnvironment homeScope("HOME", home.path().string());
    Error error;
    auto document = QXDocumentNode::withFilePath("examples/welcome.zvd", &error);
    ASSERT_TRUE(document) << error.description;
    ASSERT_FALSE(document->rootBranches().empty());
    auto root = document->rootBranches().front();
    QXOfficeExportWindow window(document);
    QXPowerPointExport exporter;
    std::filesystem::create_directories(home.path() / "resources");
    auto data = exporter.exportToPowerPointForWindowController(window, root->uniqueId(), home.file("resources"), &error);
    ASSERT_TRUE(data) << error.description << " " << error.failureReason;
    ASSERT_TRUE(data->writeToFile(home.file("welcome.pptx")));

    auto importer = QXPPTDocumentImporter::importerWithPPTXMLDocumentData(*data, &error);
    ASSERT_TRUE(importer);
    auto imported = importer->generateDocumentNode();
    ASSERT_EQ(imported->rootBranches().size(), 1u);
    // Branches and their order.
    EXPECT_EQ(outline(imported->rootBranches()), outline({root}));
    // Tagged pictures, floating pictures and comments, connections.
    Counts before = countsOf(*document), after = countsOf(*imported);
    EXPECT_EQ(after.pictures, before.pictures);
    EXPECT_EQ(after.notes, before.notes);
    EXPECT_EQ(after.connectionTargets, before.connectionTargets);
    EXPECT_EQ(imported->pictures().size(), document->pictures().size());
    EXPECT_EQ(imported->comments().size(), document->comments().size());
    for (size_t i = 0; i < std::min(imported->comments().size(), document->comments().size()); ++i)
        EXPECT_EQ(imported->comments()[i]->title(), document->comments()[i]->textString().value_or(""));

    // LibreOffice reads the presentation: one page per slide.
    auto slides = HSOfficePackage::officePackageWithData(*data)->powerPoint_presentationPart()->powerPoint_Slides();
    auto pdf = libreOfficeConvert(home.file("welcome.pptx"), "pdf", home);
    if (!pdf)
        GTEST_SKIP() << "LibreOffice not available";
    EXPECT_EQ(pdfPageCount(*pdf), int(slides.size()));
}

TEST(PowerPointImport, SamplesOfOtherProgramsGiveTitleTrees) {
    struct Case {
        const char* file;
        size_t slides;
    } cases[] = {{"pptx/python-pptx/sld-slides.pptx", 3}, {"pptx/pandoc/basic.pptx", 4},
                 {"pptx/pandoc/speaker-notes-output.pptx", 4}, {"pptx/python-pptx/shp-picture.pptx", 2}};
    testsupport::TemporaryFolder home;
    testsupport::ScopedEnvironment homeScope("HOME", home.path().string());
    for (const auto& c : cases) {
        std::string path = testsupport::sharedDataPath(c.file);
        if (path.empty())
            GTEST_SKIP();
        SCOPED_TRACE(c.file);
        Error error;
        auto importer = QXPPTDocumentImporter::importerWithPPTXMLDocumentData(Data::contentsOfFile(path), &error);
        ASSERT_TRUE(importer);
        auto document = importer->generateDocumentNode();
        ASSERT_EQ(document->rootBranches().size(), 1u);
        size_t branches = 0;
        eachBranch(document->rootBranches(), [&](QXBranchNode&) { ++branches; });
        EXPECT_GE(branches, c.slides);
    }
    Error error;
    EXPECT_FALSE(QXPPTDocumentImporter::importerWithPPTXMLDocumentData(Data(std::string("PK junk")), &error));
    EXPECT_EQ(error.failureReason, "failed to open PowerPoint zip arhcive");
}

TEST(PowerPointImport, SpeakerNotesBecomeBranchComments) {
    std::string path = testsupport::sharedDataPath("pptx/pandoc/speaker-notes-output.pptx");
    if (path.empty())
        GTEST_SKIP();
    Error error;
    auto importer = QXPPTDocumentImporter::importerWithPPTXMLDocumentData(Data::contentsOfFile(path), &error);
    ASSERT_TRUE(importer);
    auto document = importer->generateDocumentNode();
    size_t withComments = 0;
    eachBranch(document->rootBranches(), [&](QXBranchNode& branch) {
        if (branch.comment() && !branch.comment()->title().empty())
            ++withComments;
    });
    EXPECT_EQ(withComments, 3u);
}
