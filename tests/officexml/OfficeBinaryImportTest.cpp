#include "OfficeTestSupport.h"

#include "support/MapText.h"

#include "document/QXDocument.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"
#include "officexml/CompoundFile.h"
#include "officexml/QXOfficeBinaryDocumentImporter.h"
#include "officexml/QXPPTDocumentImporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

using namespace platform;

namespace {

const std::string kScript = std::string(PLEXMORA_SOURCE_DIR) + "/tests/officexml/office_text.py";

std::vector<std::string> scriptLines(const std::string& arguments) {
    bool ok = false;
    std::istringstream output(testsupport::commandOutput("python3 " + testsupport::shellQuoted(kScript) + " " + arguments, &ok));
    EXPECT_TRUE(ok) << arguments;
    std::vector<std::string> lines;
    for (std::string line; std::getline(output, line);)
        lines.push_back(line);
    return lines;
}

// The words of the reference reading that the map lacks.
std::vector<std::string> missingWords(const std::string& source, QXDocumentNode& document) {
    const std::string text = testsupport::mapText(document);
    std::vector<std::string> missing;
    for (const auto& word : scriptLines("words " + testsupport::shellQuoted(source)))
        if (text.find(word) == std::string::npos)
            missing.push_back(word);
    return missing;
}

// The map the application makes of the file's bytes: the type by content, then the registry's importer.
std::shared_ptr<QXDocumentNode> importByContent(const Data& data, Error* error) {
    EXPECT_EQ(QXDocument::typeForContents(data), QXOfficeBinaryDocumentType);
    return importFileData(data, error);
}

// LibreOffice converts every file in one run (one start-up) into the folder's "out".
bool convertAll(const std::vector<std::string>& files, const std::string& format, const testsupport::TemporaryFolder& folder) {
    std::string command = testsupport::libreOfficeCommand(folder.file("lo-profile")) + " --convert-to " + testsupport::shellQuoted(format) +
                          " --outdir " + testsupport::shellQuoted(folder.file("out"));
    for (const auto& file : files)
        command += " " + testsupport::shellQuoted(file);
    bool ok = false;
    testsupport::commandOutput(command + " >/dev/null 2>&1", &ok);
    return ok;
}

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& word : words)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

// The file LibreOffice made of the source in the folder's "out", imported by content; checks that it holds every
// word of the source.
std::shared_ptr<QXDocumentNode> importConverted(const std::string& source, const testsupport::TemporaryFolder& folder,
                                                const std::string& extension) {
    const std::string base = std::filesystem::path(source).stem().string();
    const Data data = Data::contentsOfFile(folder.file("out/" + base + "." + extension));
    EXPECT_GT(data.length(), 0u) << base;
    Error error;
    auto document = importByContent(data, &error);
    EXPECT_TRUE(document) << base << ": " << error.failureReason;
    if (document) {
        EXPECT_EQ(joined(missingWords(source, *document)), "") << base;
    }
    return document;
}

class OfficeBinaryImport : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::hasTool("soffice"))
            GTEST_SKIP() << "LibreOffice (soffice) is not installed: it makes and reads the binary files";
        if (!testsupport::hasTool("python3"))
            GTEST_SKIP() << "python3 reads the reference text";
        if (testsupport::sharedDataPath("docx/pandoc/notes.docx").empty())
            GTEST_SKIP() << "the shared samples are not present";
    }
};

} // namespace

// .doc files that LibreOffice makes of outside .docx files open by content and hold every word of the source,
// footnotes and endnotes included, under the first line with text as title.
TEST_F(OfficeBinaryImport, WordDocumentsHoldEveryWordOfTheirSource) {
    const std::vector<std::string> sources = {testsupport::sharedDataPath("docx/pandoc/notes.docx"),
                                              testsupport::sharedDataPath("docx/pandoc/lists.docx"),
                                              testsupport::sharedDataPath("docx/python-docx/blk-paras-and-tables.docx")};
    testsupport::TemporaryFolder folder;
    ASSERT_TRUE(convertAll(sources, "doc:MS Word 97", folder));
    for (const auto& source : sources) {
        const std::string base = std::filesystem::path(source).stem().string();
        auto document = importConverted(source, folder, "doc");
        ASSERT_TRUE(document) << base;
        ASSERT_EQ(document->rootBranches().size(), 1u) << base;
        auto firstLine = scriptLines("first-line " + testsupport::shellQuoted(source));
        ASSERT_FALSE(firstLine.empty());
        EXPECT_EQ(document->rootBranches().front()->title(), firstLine.front().substr(0, firstLine.front().find('\t')))
            << base;
    }
}

// A deck with two bulleted columns on a slide, straight (PPTX) and as a .ppt that LibreOffice makes of it, and
// an outside deck of text boxes: every word of every slide is in the map.
TEST_F(OfficeBinaryImport, PresentationsHoldEveryWordAndBothColumns) {
    testsupport::TemporaryFolder folder;
    const std::string twoColumns = folder.file("two-columns.pptx");
    scriptLines("two-columns " + testsupport::shellQuoted(testsupport::sharedDataPath("pptx/pandoc/basic.pptx")) + " " +
                testsupport::shellQuoted(twoColumns));
    {
        Error error;
        auto importer = QXPPTDocumentImporter::importerWithPPTXMLDocumentData(Data::contentsOfFile(twoColumns), &error);
        ASSERT_TRUE(importer) << error.failureReason;
        auto document = importer->generateDocumentNode();
        EXPECT_EQ(joined(missingWords(twoColumns, *document)), "");
        // Both columns' bullets wait for slides of their titles; with none, they become branches of the slide.
        const std::string text = testsupport::mapText(*document);
        EXPECT_NE(text.find("Streaming support"), std::string::npos);
        EXPECT_NE(text.find("Meadow mowing rota"), std::string::npos);
    }
    const std::vector<std::string> sources = {twoColumns, testsupport::sharedDataPath("pptx/python-pptx/shp-groupshape.pptx")};
    ASSERT_TRUE(convertAll(sources, "ppt:MS PowerPoint 97", folder));
    for (const auto& source : sources)
        EXPECT_TRUE(importConverted(source, folder, "ppt")) << source;
}

// Other compound files are refused with what they hold, damaged ones as damaged; cut anywhere, the directory is
// read whole or not at all.
TEST_F(OfficeBinaryImport, OtherAndDamagedCompoundFilesAreRefusedWithWhatTheyAre) {
    testsupport::TemporaryFolder folder;
    auto doc = libreOfficeConvert(testsupport::sharedDataPath("docx/pandoc/notes.docx"), "doc:MS Word 97", folder);
    ASSERT_TRUE(doc);
    const Data word = Data::contentsOfFile(*doc);
    auto names = officexml::compoundFileEntryNames(word);
    ASSERT_TRUE(names);
    EXPECT_NE(std::find(names->begin(), names->end(), "WordDocument"), names->end());
    // The same file with its main stream renamed as a spreadsheet's, in the directory LibreOffice wrote.
    auto bytes = word.toVector();
    const std::u16string from = u"WordDocument", to = u"Workbook";
    auto at = std::search(bytes.begin(), bytes.end(), reinterpret_cast<const uint8_t*>(from.data()),
                          reinterpret_cast<const uint8_t*>(from.data() + from.size()));
    ASSERT_NE(at, bytes.end());
    std::fill(at, at + 64, 0);
    std::copy(reinterpret_cast<const uint8_t*>(to.data()), reinterpret_cast<const uint8_t*>(to.data() + to.size()), at);
    at[64] = uint8_t((to.size() + 1) * 2);
    const Data workbook(bytes);
    Error error;
    EXPECT_FALSE(importByContent(workbook, &error));
    EXPECT_NE(error.failureReason.find("a spreadsheet workbook"), std::string::npos) << error.failureReason;
    EXPECT_NE(error.failureReason.find("not supported"), std::string::npos) << error.failureReason;

    for (size_t length : {size_t(8), size_t(511), size_t(512), size_t(1024), word.length() / 2, word.length() - 1}) {
        auto cutNames = officexml::compoundFileEntryNames(word.subdata(0, length));
        EXPECT_TRUE(!cutNames || *cutNames == *names) << length;
    }
    error = {};
    EXPECT_FALSE(importByContent(word.subdata(0, 511), &error));
    EXPECT_NE(error.failureReason.find("damaged compound file"), std::string::npos) << error.failureReason;
}
