#include "OfficeTestSupport.h"

#include "support/MapText.h"

#include "document/QXDocument.h"
#include "model/QXDocumentNode.h"
#include "officexml/CompoundFile.h"
#include "officexml/QXOfficeBinaryDocumentImporter.h"
#include "officexml/QXPPTDocumentImporter.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace platform;

namespace {

struct Replacement {
    std::string from, to;
};

// The paragraphs of LibreOffice's own reading of the sample (make_sample_text.sh) that the map lacks, the
// replacements made on both sides.
std::vector<std::string> missingParagraphs(const std::string& expectedFile, QXDocumentNode& document,
                                           const std::vector<Replacement>& replacements) {
    auto replaced = [&](std::string text) {
        for (const auto& [from, to] : replacements)
            for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
                text.replace(at, from.size(), to);
        return text;
    };
    const std::string text = normalizedText(replaced(testsupport::mapText(document)));
    std::istringstream expected(Data::contentsOfFile(testsupport::fixturePath("office-samples/" + expectedFile)).string());
    std::vector<std::string> missing;
    for (std::string line; std::getline(expected, line);) {
        line = replaced(line);
        if (!normalizedText(line).empty() && text.find(normalizedText(line)) == std::string::npos)
            missing.push_back(line);
    }
    return missing;
}

// What the presentation importer (the one LibreOffice's conversions of .ppt files go through) makes of a shared
// sample; none, with a failure, when it cannot open it.
std::shared_ptr<QXDocumentNode> importedDeck(const std::string& sample) {
    Error error;
    auto importer =
        QXPPTDocumentImporter::importerWithPPTXMLDocumentData(Data::contentsOfFile(testsupport::sharedDataPath(sample)), &error);
    EXPECT_TRUE(importer) << sample << ": " << error.failureReason;
    return importer ? importer->generateDocumentNode() : nullptr;
}

} // namespace

// Office files that Word and PowerPoint wrote (and a few other writers of the formats): each one either brings
// every paragraph of LibreOffice's reading of it, or is refused with the reason named.
TEST(OfficeSamples, EveryParagraphArrivesOrTheFileIsRefusedByName) {
    if (testsupport::sharedDataPath("doc/tika/testWORD.doc").empty())
        GTEST_SKIP() << "the shared samples are not present";
    struct Case {
        const char* sample;
        const char* expected; // the reading in tests/data/office-samples, or nothing for a refusal
        const char* reason;   // part of the refusal
        // LibreOffice's plain text shows hidden text and what tracked changes deleted; a map shows neither, or
        // the deletions as its RTF gives them: both are left out of the comparison.
        std::vector<Replacement> notShown = {};
    } cases[] = {
        {"doc/tika/testWORD.doc", "testWORD.doc.txt", nullptr},
        {"doc/tika/testWORD6.doc", "testWORD6.doc.txt", nullptr},
        {"doc/tika/testWORD_various.doc", "testWORD_various.doc.txt", nullptr},
        {"doc/tika/testWORD_features.doc",
         "testWORD_features.doc.txt",
         nullptr,
         {{"While Donec ", "While "}, {"torquent inceptos ", "torquent "},
          {"This is hidden text.", ""}}},
        {"doc/tika/testWORD_numbered_list.doc", "testWORD_numbered_list.doc.txt", nullptr},
        {"doc/tika/testComment.doc", "testComment.doc.txt", nullptr},
        {"doc/tika/testWORD_header_hyperlink.doc", "testWORD_header_hyperlink.doc.txt", nullptr},
        {"doc/tika/testWORD_1img.doc", "testWORD_1img.doc.txt", nullptr},
        {"doc/tika/testWORD_tabular_symbol.doc", "testWORD_tabular_symbol.doc.txt", nullptr},
        {"doc/tika/testWORD_protected_passtika.doc", nullptr, "This Word document is protected by a password"},
        {"ppt/tika/testPPT.ppt", "testPPT.ppt.txt", nullptr},
        {"ppt/tika/testPPT_masterText.ppt", "testPPT_masterText.ppt.txt", nullptr},
        {"ppt/tika/testComment.ppt", "testComment.ppt.txt", nullptr},
        {"ppt/tika/testPPT_comment.ppt", "testPPT_comment.ppt.txt", nullptr},
        {"ppt/tika/testPPT_2imgs.ppt", "testPPT_2imgs.ppt.txt", nullptr},
        // LibreOffice itself cannot load this deck.
        {"ppt/tika/pictures.ppt", nullptr, "LibreOffice could not read it"},
        {"ppt/tika/testPPT_protected_passtika.ppt", nullptr, "This PowerPoint presentation is protected by a password"},
        {"pptx/tika/testPPT_groups.pptx", "testPPT_groups.pptx.txt", nullptr},
        {"pptx/tika/testPPT_masterText.pptx", "testPPT_masterText.pptx.txt", nullptr},
        // Decks with tables.
        {"pptx/python-pptx/tbl-cell.pptx", "tbl-cell.pptx.txt", nullptr},
        {"pptx/pandoc/basic.pptx", "basic.pptx.txt", nullptr},
    };
    const bool libreOffice = testsupport::hasTool("soffice");
    for (const auto& c : cases) {
        const std::string path = testsupport::sharedDataPath(c.sample);
        const bool converted = std::string(c.sample).find("pptx/") != 0;
        if (converted && c.expected && !libreOffice)
            continue;
        Error error;
        auto document = importFileData(Data::contentsOfFile(path), &error);
        if (c.expected) {
            ASSERT_TRUE(document) << c.sample << ": " << error.failureReason;
            std::string missing;
            for (const auto& line : missingParagraphs(c.expected, *document, c.notShown))
                missing += line + "\n";
            EXPECT_EQ(missing, "") << c.sample << " gave:\n" << testsupport::mapText(*document);
        } else {
            EXPECT_FALSE(document) << c.sample;
            EXPECT_NE(error.failureReason.find(c.reason), std::string::npos) << c.sample << ": " << error.failureReason;
        }
    }
}

// A Word 2 document is no compound file: its header alone sends it to LibreOffice, never to the XML readers,
// and an encrypted one is refused unread. Other binary data is refused by what it is.
TEST(OfficeSamples, Word2AndOtherBinaryFilesAreRecognisedByTheirHeaders) {
    const Data word2 = Data::contentsOfFile(testsupport::fixturePath("office-samples/word2-header.doc"));
    ASSERT_TRUE(officexml::hasWord2Header(word2));
    EXPECT_EQ(QXDocument::typeForContents(word2), QXOfficeBinaryDocumentType);
    auto bytes = word2.toVector();
    bytes[11] |= 0x01; // fEncrypted
    Error error;
    EXPECT_FALSE(importFileData(Data(bytes), &error));
    EXPECT_NE(error.failureReason.find("This Word document is protected by a password"), std::string::npos)
        << error.failureReason;
    if (testsupport::hasTool("soffice")) {
        // LibreOffice reads the header as a Word 2 document without text: an untitled centre without notes.
        error = {};
        auto document = importFileData(word2, &error);
        ASSERT_TRUE(document) << error.failureReason;
        ASSERT_EQ(document->rootBranches().size(), 1u);
        const auto& root = document->rootBranches().front();
        EXPECT_EQ(root->storedTitle(), "untitled");
        EXPECT_TRUE(root->textnotes().empty());
    }

    struct Case {
        std::string bytes;
        const char* type;
    } cases[] = {
        {std::string("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\x01", 20), QXUnknownBinaryType},
        {std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), QXUnknownBinaryType},
        {std::string("\x9B\xA5\x21\0\0\0\0\0", 8), QXUnknownBinaryType},
        {std::string("\0\1\2\3garbage", 11), QXUnknownBinaryType},
        {"<?xml version=\"1.0\"?><map/>", QXXMLDocument},
        {"\xEF\xBB\xBF<opml/>", QXXMLDocument},
        {std::string("<\0m\0a\0p\0/\0>\0", 12), QXXMLDocument},
        {"plain text\r\n\twith tabs", QXXMLDocument},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QXDocument::typeForContents(Data(c.bytes)), c.type) << c.bytes;
    auto document = std::make_shared<QXDocument>();
    error = {};
    EXPECT_FALSE(document->readFromData(Data(cases[0].bytes), QXUnknownBinaryType, &error));
    EXPECT_EQ(error.failureReason, "The file is a PDF document, which Plexmora cannot open.");
    EXPECT_EQ(QXDocument::unreadableBinaryDescription(Data(cases[2].bytes)),
              "a Word for Windows 1 document, a version too old to read");
}

// The encryption marks are read from the streams themselves, wherever the compound file keeps them: a Word
// header in the regular sectors, PowerPoint's current-user atom in the mini stream.
TEST(OfficeSamples, EncryptedFilesAreToldFromPlainOnesByTheirStreams) {
    if (testsupport::sharedDataPath("doc/tika/testWORD.doc").empty())
        GTEST_SKIP() << "the shared samples are not present";
    struct Case {
        const char* sample;
        std::optional<std::string> kind;
    } cases[] = {
        {"doc/tika/testWORD.doc", std::nullopt},
        {"doc/tika/testWORD6.doc", std::nullopt},
        {"doc/tika/testWORD_protected_passtika.doc", "Word document"},
        {"ppt/tika/testPPT.ppt", std::nullopt},
        {"ppt/tika/testPPT_protected_passtika.ppt", "PowerPoint presentation"},
    };
    for (const auto& c : cases) {
        const Data data = Data::contentsOfFile(testsupport::sharedDataPath(c.sample));
        auto names = officexml::compoundFileEntryNames(data);
        ASSERT_TRUE(names) << c.sample;
        EXPECT_EQ(officexml::passwordProtectedKind(data, *names), c.kind) << c.sample;
        // Cut anywhere, the file is read whole or not at all.
        for (size_t length : {size_t(600), data.length() / 2, data.length() - 1}) {
            const Data cut = data.subdata(0, length);
            if (auto cutNames = officexml::compoundFileEntryNames(cut))
                officexml::passwordProtectedKind(cut, *cutNames);
        }
    }
    auto user = officexml::compoundFileStreamPrefix(
        Data::contentsOfFile(testsupport::sharedDataPath("ppt/tika/testPPT.ppt")), "Current User", 64);
    ASSERT_TRUE(user);
    EXPECT_GE(user->size(), 16u);
}

// The presentation importer reads every text of a slide: shapes in groups
// at any depth, text boxes, tables and placeholders, in reading order.
TEST(OfficeSamples, PresentationImporterReadsEveryTextOfASlide) {
    if (testsupport::sharedDataPath("pptx/tika/testPPT_groups.pptx").empty() || !testsupport::hasTool("python3"))
        GTEST_SKIP() << "the shared samples or python3 are not present";
    const std::string script = std::string(PLEXMORA_SOURCE_DIR) + "/tests/officexml/office_text.py";
    for (const char* sample : {"pptx/tika/testPPT_groups.pptx", "pptx/python-pptx/tbl-cell.pptx",
                               "pptx/python-pptx/shp-groupshape.pptx", "pptx/python-pptx/shp-shapes.pptx",
                               "pptx/python-pptx/txt-text.pptx", "pptx/pandoc/basic.pptx"}) {
        const std::string path = testsupport::sharedDataPath(sample);
        auto document = importedDeck(sample);
        ASSERT_TRUE(document);
        const std::string text = normalizedText(testsupport::mapText(*document));
        std::istringstream expected(
            testsupport::commandOutput("python3 " + testsupport::shellQuoted(script) + " paragraphs " + testsupport::shellQuoted(path)));
        std::string missing;
        for (std::string line; std::getline(expected, line);)
            if (!normalizedText(line).empty() && text.find(normalizedText(line)) == std::string::npos)
                missing += line + "\n";
        EXPECT_EQ(missing, "") << sample;
    }
}

// The deck's second slide (its first is an empty title slide) holds its texts in groups nested two deep: they
// follow its title as notes in reading order.
TEST(OfficeSamples, GroupedTextsTitleTheSlideAndFollowInReadingOrder) {
    if (testsupport::sharedDataPath("pptx/tika/testPPT_groups.pptx").empty())
        GTEST_SKIP() << "the shared samples are not present";
    auto document = importedDeck("pptx/tika/testPPT_groups.pptx");
    ASSERT_TRUE(document);
    ASSERT_EQ(document->rootBranches().size(), 1u);
    ASSERT_EQ(document->rootBranches().front()->branches().size(), 1u);
    auto slide = document->rootBranches().front()->branches().front();
    EXPECT_EQ(slide->title(), "MyTitle");
    std::string notes;
    for (const auto& note : slide->textnotes())
        notes += normalizedText(note->text().string()) + "|";
    EXPECT_EQ(notes, "Text box3|Text box1|Text box2|Text box4|Text box5 tika link|WordArt1|WordArt2|Ungrouped text box|");
}

// What a slide holds that a map cannot show is named in a warning: the shape and its slide.
TEST(OfficeSamples, ShapesThatCannotBeBroughtAreNamed) {
    if (testsupport::sharedDataPath("pptx/python-pptx/shp-shapes.pptx").empty())
        GTEST_SKIP() << "the shared samples are not present";
    auto document = importedDeck("pptx/python-pptx/shp-shapes.pptx");
    ASSERT_TRUE(document);
    std::string warnings;
    for (const auto& warning : document->warnings())
        warnings += warning->message() + "\n";
    EXPECT_NE(warnings.find("The shape \"Chart 2\" on slide "), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("The shape \"Diagram 7\" on slide "), std::string::npos) << warnings;
}
