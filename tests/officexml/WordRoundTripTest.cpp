/*
 * Exports the example map to a Word document, imports that document again and compares the two
 * maps. Nodes of the two maps are different objects, so the helpers reduce a map to plain values
 * that can be compared: an indented outline, a list of connections by title and a count of
 * pictures. At the end LibreOffice reads the exported document independently, which shows that its
 * text is not readable by the importer alone.
 */
#include "OfficeTestSupport.h"

#include "importexport/QXWordExport.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "officexml/HSOfficePackage.h"
#include "officexml/QXOfficeExportWindow.h"
#include "officexml/QXWORDDocumentImporter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

// Calls itself for the children with a greater depth, indenting by two spaces per level: a branch
// A with a child B gives "A\n  B\n". A difference in title, order or nesting therefore changes the
// text.
std::string wordRoundTripOutline(const std::vector<std::shared_ptr<QXBranchNode>>& branches, int depth = 0) {
    std::string text;
    for (const auto& branch : branches)
        text += std::string(size_t(depth) * 2, ' ') + branch->title() + "\n" + wordRoundTripOutline(branch->branches(), depth + 1);
    return text;
}

// Visits a branch before its children and keeps the order of siblings, so lists collected from two
// equal maps come out in the same order.
void wordRoundTripEachBranch(const std::vector<std::shared_ptr<QXBranchNode>>& branches,
                const std::function<void(QXBranchNode&)>& visit) {
    for (const auto& branch : branches) {
        visit(*branch);
        wordRoundTripEachBranch(branch->branches(), visit);
    }
}

std::vector<std::string> connections(QXDocumentNode& document) {
    std::vector<std::string> result;
    wordRoundTripEachBranch(document.rootBranches(), [&](QXBranchNode& branch) {
        for (const auto& connection : branch.connections()) {
            // The target can be a node of another kind or be missing. The cast gives null in both
            // cases, and the connection is listed with "?" rather than dropped.
            auto* target = dynamic_cast<QXBranchNode*>(connection->targetNode().get());
            result.push_back(branch.title() + " -> " + (target ? target->title() : "?"));
        }
    });
    return result;
}

size_t branchPictures(QXDocumentNode& document) {
    size_t count = 0;
    wordRoundTripEachBranch(document.rootBranches(), [&](QXBranchNode& branch) { count += branch.picture() ? 1 : 0; });
    return count;
}

} // namespace

TEST(WordRoundTrip, WelcomeMapComesBack) {
    // HOME points into a temporary folder while the test runs, which keeps the user's own settings
    // out of it. The folder is declared first so that it is destroyed last, after the scope that
    // refers to it.
    testsupport::TemporaryFolder home;
    testsupport::ScopedEnvironment homeScope("HOME", home.path().string());
    Error error;
    // The path is relative, so the test has to be started from the directory that holds examples.
    auto document = QXDocumentNode::withFilePath("examples/welcome.zvd", &error);
    ASSERT_TRUE(document) << error.description;
    auto root = document->rootBranches().front();
    QXOfficeExportWindow window(document);
    auto data = QXWordExport::exportToWordForWindowController(window, *root, QXWordExport::wordExportOptions(), &error);
    ASSERT_TRUE(data) << error.description << " " << error.failureReason;
    ASSERT_TRUE(data->writeToFile(home.file("welcome.docx")));

    Error importError;
    auto importer = QXWORDDocumentImporter::importerWithWordXMLDocumentData(*data, &importError);
    ASSERT_TRUE(importer);
    auto imported = importer->generateDocumentNode();
    ASSERT_EQ(imported->rootBranches().size(), 1u);
    // The outline is compared with the branch handed to the export, while the pictures and
    // connections below are counted over the whole original map.
    EXPECT_EQ(wordRoundTripOutline(imported->rootBranches()), wordRoundTripOutline({root}));
    EXPECT_EQ(branchPictures(*imported), branchPictures(*document));
    EXPECT_EQ(connections(*imported), connections(*document));
    // The sizes must agree before the loop, which uses one index for both lists. Comments are
    // therefore also expected to keep their order.
    ASSERT_EQ(imported->comments().size(), document->comments().size());
    for (size_t i = 0; i < imported->comments().size(); ++i)
        EXPECT_EQ(imported->comments()[i]->title(), document->comments()[i]->title());
    // The wording is read from the text of the imported comment but from the title of the original
    // one. A missing comment counts as an empty string, so both sides may lack it.
    EXPECT_EQ(imported->rootBranches()[0]->comment() ? imported->rootBranches()[0]->comment()->text().string() : "",
              root->comment() ? root->comment()->title() : "");

    // LibreOffice reads the document: its text holds every branch title.
    auto text = libreOfficeConvert(home.file("welcome.docx"), "txt:Text (encoded):UTF8", home);
    if (!text)
        GTEST_SKIP() << "LibreOffice not available";
    std::string content = Data::contentsOfFile(*text).string();
    wordRoundTripEachBranch(document->rootBranches(), [&](QXBranchNode& branch) {
        // This looks only for the presence of each title, not for its place or order in the text.
        EXPECT_NE(content.find(branch.title()), std::string::npos) << branch.title();
    });
}
