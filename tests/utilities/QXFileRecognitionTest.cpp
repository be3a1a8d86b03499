#include "utilities/QXFileRecognition.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using platform::Data;

// Every kind a file may be, and the sentence for each that no reader takes.
TEST(QXFileRecognition, TellsEveryKindApartAndNamesWhatNoReaderTakes) {
    const Data welcome = Data::contentsOfFile(testsupport::fixturePath("model/welcome.zvd"));
    ASSERT_GT(welcome.length(), 100u);
    // The fixture's "contents.xml" begins at byte 313: cut before it, the package no longer tells its kind.
    const std::string cutBefore = std::string(welcome.view().substr(0, 300)),
                      cutAfter = std::string(welcome.view().substr(0, 2000));
    struct Case {
        const char* label;
        std::string bytes;
        QXFileKind kind;
        std::string refusal;
    } cases[] = {
        {"empty", "", QXFileKind::Empty, "The file is empty."},
        {"one byte", "x", QXFileKind::Text, ""},
        {"XML", "<?xml version=\"1.0\"?><map/>", QXFileKind::Text, ""},
        {"UTF-16 XML", std::string("<\0m\0a\0p\0/\0>\0", 12), QXFileKind::Text, ""},
        {"XML with a control character", "\n<map>\x01</map>", QXFileKind::Text, ""},
        {"native package", std::string(welcome.view()), QXFileKind::NativePackage, ""},
        {"native package cut before its main entry", cutBefore, QXFileKind::OtherZip,
         QXFileRecognition::damagedPackageReason()},
        {"native package cut after its main entry", cutAfter, QXFileKind::NativePackage, ""},
        {"zip that lost its directory and main entry", "PK\x03\x04" + std::string(40, '\0'), QXFileKind::OtherZip,
         QXFileRecognition::damagedPackageReason()},
        {"compound file", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'),
         QXFileKind::OfficeBinary, ""},
        {"Word 2 header", "\xDB\xA5\x2D" + std::string(61, '\0'), QXFileKind::OfficeBinary, ""},
        {"protected cross-platform document", "HLBLOWFISH" + std::string(22, '\0'), QXFileKind::ProtectedCrossPlatform,
         ""},
        {"PDF", "%PDF-1.4\n", QXFileKind::Unreadable, "The file is a PDF document, which Plexmora cannot open."},
        {"PNG", "\x89PNG\r\n\x1A\n", QXFileKind::Unreadable, "The file is a PNG picture, which Plexmora cannot open."},
        {"Word 1", std::string("\x9B\xA5\x21\0", 4), QXFileKind::Unreadable,
         "The file is a Word for Windows 1 document, a version too old to read, which Plexmora cannot open."},
        {"binary", std::string("\0\1\2\3garbage", 11), QXFileKind::Unreadable,
         "The file is binary data of an unknown kind, which Plexmora cannot open."},
    };
    for (const auto& c : cases) {
        const auto recognition = QXFileRecognition::ofData(Data(c.bytes));
        EXPECT_EQ(recognition.kind, c.kind) << c.label;
        EXPECT_EQ(recognition.refusal, c.refusal) << c.label;
        EXPECT_FALSE(recognition.description.empty()) << c.label;
    }
    // What programs that read only Plexmora documents say of the others.
    EXPECT_TRUE(QXFileRecognition::ofData(welcome).isPlexmoraDocument());
    EXPECT_EQ(QXFileRecognition::ofData(Data(std::string("x"))).notPlexmoraDocumentReason(),
              "The file is a text file, not a Plexmora document.");
    EXPECT_EQ(QXFileRecognition::ofData(Data(std::string())).notPlexmoraDocumentReason(), "The file is empty.");
}

TEST(QXFileRecognition, OfficePackagesOfOtherProgramsByTheirMainPart) {
    for (const auto& [sample, kind] : {std::pair{"docx/python-docx/par-hyperlinks.docx", QXFileKind::Word},
                                       std::pair{"pptx/python-pptx/txt-text.pptx", QXFileKind::PowerPoint}}) {
        const std::string path = testsupport::sharedDataPath(sample);
        if (path.empty())
            GTEST_SKIP() << "the shared samples are not present";
        EXPECT_EQ(QXFileRecognition::ofData(Data::contentsOfFile(path)).kind, kind) << sample;
    }
}
