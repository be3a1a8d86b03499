#include "model/QXBranchNode.h"

#include "DocumentTestSupport.h"
#include "document/QXDocument.h"
#include "model/QXWarning.h"
#include "platform/ui/Application.h"
#include "support/TestSupport.h"
#include "winimport/QXWINDocumentImporter.h"
#include "winimport/WINSampleDocument.h"

#include <gtest/gtest.h>

// A document of the Windows edition opens by its contents through the document class: an untitled native
// document with the general import warning; a damaged one gives the importer's reason.
TEST(QXDocumentOpening, WindowsEditionDocuments) {
    // The import runs in the background while a modal session shows its progress; let the session run.
    platform::Application::shared().setModalResponder(
        [](platform::Window&) -> std::optional<int64_t> { return std::nullopt; });
    testsupport::TemporaryFolder folder;
    wintest::Sample sample;
    wintest::sampleDocument(sample);
    const std::string path = folder.file("Plan.qxp");
    ASSERT_TRUE(wintest::repository({{"QuennixData", sample.stream.bytes()}}, true).writeToFile(path));
    EXPECT_EQ(QXDocument::typeForContents(documenttest::readFile(path)), QXWINDocumentType);
    EXPECT_EQ(QXDocument::typeForExtension("QXP"), QXWINDocumentType);

    platform::Error error;
    auto document = QXDocument::withContentsOfFile(path, &error);
    ASSERT_TRUE(document) << error.localizedDescription();
    EXPECT_EQ(documenttest::rootTitle(*document), "Root topic");
    EXPECT_TRUE(document->fileURL().empty());
    bool general = false;
    for (const auto& warning : document->documentNode()->warnings())
        general |= warning->message() == QXWarningMessage("QXPImportGeneral");
    EXPECT_TRUE(general);

    auto bytes = sample.stream.bytes();
    bytes.resize(40);
    const std::string damaged = folder.file("Damaged.qxp");
    ASSERT_TRUE(platform::Data(bytes).writeToFile(damaged));
    EXPECT_FALSE(QXDocument::withContentsOfFile(damaged, &error));
    EXPECT_NE(error.failureReason.find("failed to parse Windows document file"), std::string::npos)
        << error.failureReason;
    platform::Application::shared().setModalResponder(nullptr);
}
