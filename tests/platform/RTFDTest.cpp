/*
 * Writes one sample text with attachments as RTFD in its folder, single-file and in-memory forms,
 * reads it back and compares text, names and contents. Other tests read folders and byte strings
 * made by hand, to pin down the format and the way damage is reported. The tests look attachments
 * up by fixed positions, so changing the sample's text means changing those indexes too.
 */
#include "platform/text/AttributedString.h"

#include "platform/text/MutableAttributedString.h"

#include "AttributedStringTestSupport.h"

#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace platform;

namespace {

AttachmentRef attachment(const std::string& name, const std::string& bytes, double width = 0, double height = 0) {
    TextAttachment a = TextAttachment::withContents(name, Data(bytes));
    a.width = width;
    a.height = height;
    return std::make_shared<TextAttachment>(a);
}

// Text with two pictures of one name, a file that is not a picture, and formatting around them.
MutableAttributedString rtfdSample() {
    // These ten characters put the two pictures at 10 and 11. The 13 characters added after them
    // fill 12 to 24, which puts notes.txt at 25.
    MutableAttributedString text("Pictures: ");
    auto add = [&](const AttachmentRef& a) {
        TextAttributes attributes;
        attributes.attachment = a;
        attributes.font = FontDescriptor{"Helvetica", "", 12, true, false};
        // An attachment occupies one character, U+FFFC, and hangs on it as an attribute.
        text.appendString(std::u16string_view(u"\uFFFC"), attributes);
    };
    // The contents begin with the 8-byte PNG signature, which is why the folder test skips 8 bytes
    // before comparing the rest.
    add(attachment("photo.png", std::string("\x89PNG\r\n\x1a\n", 8) + "first", 40, 30));
    add(attachment("photo.png", std::string("\x89PNG\r\n\x1a\n", 8) + "second", 20, 10));
    text.appendString(std::string_view("\nand a file: "), {});
    add(attachment("notes.txt", "plain file"));
    text.appendString(std::string_view(" end\n"), {});
    return text;
}

} // namespace

TEST(RTFD, FolderFormRoundTrip) {
    testsupport::TemporaryFolder folder;
    std::string path = folder.file("Note.rtfd");
    MutableAttributedString text = rtfdSample();
    DocumentAttributes written;
    written.title = "Pictures";
    ASSERT_TRUE(text.writeRTFDFolder(path, text.fullRange(), written));
    EXPECT_TRUE(std::filesystem::exists(path + "/TXT.rtf"));
    EXPECT_EQ(Data::contentsOfFile(path + "/photo.png").string().substr(8), "first");
    // Two attachments share the name photo.png, so the second is written under a numbered name
    // instead of overwriting the first.
    EXPECT_EQ(Data::contentsOfFile(path + "/photo 2.png").string().substr(8), "second");
    EXPECT_EQ(Data::contentsOfFile(path + "/notes.txt").string(), "plain file");

    DocumentAttributes read;
    auto back = AttributedString::fromRTFDFolder(path, &read);
    ASSERT_TRUE(back);
    EXPECT_EQ(read.documentType, DocumentType::RTFD);
    EXPECT_EQ(read.title, "Pictures");
    EXPECT_EQ(back->string(), text.string());
    // Names made unique on writing come back as the files' names.
    EXPECT_EQ(back->attributesAtIndex(11).attachment->fileName, "photo 2.png");
    MutableAttributedString expected = text;
    // Copied before renaming, because the attachment is shared by pointer and a change in place
    // would alter the original text as well.
    TextAttachment renamed = *text.attributesAtIndex(11).attachment;
    renamed.fileName = "photo 2.png";
    expected.addAttribute(Attribute::Attachment, std::make_shared<TextAttachment>(renamed), {11, 1});
    EXPECT_EQ(*back, expected);
}

TEST(RTFD, SingleFileFormRoundTripAndDetection) {
    MutableAttributedString text = rtfdSample();
    Data flat = text.RTFDFromRange(text.fullRange());
    EXPECT_EQ(flat.view().substr(0, 4), "rtfd");
    DocumentAttributes read;
    // No document type is passed in, so the reader has to recognise the format from the data.
    auto back = AttributedString::fromData(flat, {}, &read);
    ASSERT_TRUE(back);
    EXPECT_EQ(read.documentType, DocumentType::RTFD);
    EXPECT_EQ(back->string(), text.string());
    EXPECT_EQ(back->attributesAtIndex(10).attachment->contents, text.attributesAtIndex(10).attachment->contents);
    EXPECT_EQ(back->attributesAtIndex(25).attachment->fileName, "notes.txt");

    DocumentAttributes rtfd;
    rtfd.documentType = DocumentType::RTFD;
    // Asking for the type through the general export call must give the same bytes as the
    // dedicated one.
    EXPECT_EQ(*text.dataFromRange(text.fullRange(), rtfd), flat);
}

TEST(RTFD, ReadsFoldersWrittenByHand) {
    testsupport::TemporaryFolder folder;
    std::string path = folder.file("hand.rtfd");
    std::filesystem::create_directory(path);
    // The size in the graphic group is in twips, 20 to a point, so \width640 becomes 32 points.
    // The picture file below is a bare signature with no dimensions, so the width has to come from
    // here. The \xAC byte after the inner group is the attachment's placeholder character.
    Data(std::string_view("{\\rtf1\\ansi a{{\\NeXTGraphic pic.png \\width640 \\height480\n}\xAC}b"
                          "{{\\NeXTGraphic missing.png \\width20 \\height20\n}\xAC}c}"))
        .writeToFile(path + "/TXT.rtf");
    Data(std::string("\x89PNG\r\n\x1a\n", 8)).writeToFile(path + "/pic.png");
    auto text = AttributedString::fromRTFDFolder(path);
    ASSERT_TRUE(text);
    // The literal is split because b and c are hex digits and would otherwise be read as part of
    // the \xBC escape.
    EXPECT_EQ(text->string(), "a\xEF\xBF\xBC"
                              "b\xEF\xBF\xBC"
                              "c");
    AttachmentRef picture = text->attributesAtIndex(1).attachment;
    EXPECT_EQ(picture->type, "image/png");
    EXPECT_EQ(picture->width, 32);
    AttachmentRef missing = text->attributesAtIndex(3).attachment;
    EXPECT_EQ(missing->fileName, "missing.png"); // kept by name
    EXPECT_TRUE(missing->contents.empty());
}

TEST(RTFD, FilesInMemory) {
    MutableAttributedString text = rtfdSample();
    std::map<std::string, Data> files = text.RTFDFilesFromRange(text.fullRange());
    std::vector<std::string> names;
    for (auto& [name, contents] : files)
        names.push_back(name);
    // The map sorts names by byte: capital T comes before the small letters, and the space in
    // "photo 2.png" (0x20) before the dot in "photo.png" (0x2E).
    EXPECT_EQ(names, (std::vector<std::string>{"TXT.rtf", "notes.txt", "photo 2.png", "photo.png"}));
    auto back = AttributedString::fromRTFDFiles(files);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->string(), text.string());
    files.erase("photo.png");
    back = AttributedString::fromRTFDFiles(files);
    ASSERT_TRUE(back); // a missing file keeps its name
    EXPECT_EQ(back->attributesAtIndex(10).attachment->fileName, "photo.png");
    // A lost attachment is tolerated, but TXT.rtf holds the text itself, so without it there is
    // nothing to return.
    files.erase("TXT.rtf");
    Error error;
    EXPECT_FALSE(AttributedString::fromRTFDFiles(files, nullptr, &error));
    EXPECT_EQ(error.failureReason, "The RTFD document has no TXT.rtf.");
}

TEST(RTFD, DamagedDocumentsFailClearly) {
    // The length is explicit because the version number ends in NUL bytes that a plain literal
    // conversion would drop. Numbers are four bytes, lowest first. A file entry has a name length,
    // the name, a content length and the contents, as in 05 00 00 00, a.png, 01 00 00 00, x.
    std::string header = std::string("rtfd\x01\0\0\0", 8);
    const std::string cases[] = {
        "rtfd",
        std::string("rtfd\x02\0\0\0\0\0\0\0", 12),                               // unknown version
        header + std::string("\x01\0\0\0", 4),                                   // a file promised, none there
        header + std::string("\x01\0\0\0\xFF\xFF\xFF\xFF", 8) + "x",             // name past the end
        header + std::string("\x01\0\0\0\x07\0\0\0TXT.rtf\xFF\xFF\xFF\x7F", 15), // bytes past the end
        header + std::string("\x01\0\0\0\x05\0\0\0a.png\x01\0\0\0x", 18),        // no TXT.rtf
        header + std::string("\x01\0\0\0\x07\0\0\0TXT.rtf\x02\0\0\0hi", 17),     // TXT.rtf is not RTF
    };
    for (const std::string& bytes : cases) {
        Error error;
        EXPECT_FALSE(AttributedString::fromData(Data(bytes), {}, nullptr, &error)) << bytes.size();
        EXPECT_EQ(error.domain, "PlatformTextErrorDomain");
    }

    testsupport::TemporaryFolder folder;
    Error error;
    EXPECT_FALSE(AttributedString::fromRTFDFolder(folder.file("absent.rtfd"), nullptr, &error));
    EXPECT_FALSE(error.description.empty());
    // A regular file cannot contain a folder, so writing to a path beneath it must fail.
    Data(std::string_view("x")).writeToFile(folder.file("file"));
    MutableAttributedString text = rtfdSample();
    EXPECT_FALSE(text.writeRTFDFolder(folder.file("file") + "/inside.rtfd", text.fullRange(), {}, &error));
}

TEST(RTFD, FolderReadingLeavesLinksOut) {
    testsupport::TemporaryFolder folder;
    std::string path = folder.file("linked.rtfd");
    std::filesystem::create_directory(path);
    Data(std::string_view("{\\rtf1\\ansi a{{\\NeXTGraphic secret.txt \\width20 \\height20\n}\xAC}}"))
        .writeToFile(path + "/TXT.rtf");
    Data(std::string_view("outside")).writeToFile(folder.file("secret"));
    // The link sits inside the document folder but points to a file outside it. Reading must not
    // follow it: the attachment keeps its name and stays empty, just as if the file were missing.
    std::filesystem::create_symlink(folder.file("secret"), path + "/secret.txt");
    auto text = AttributedString::fromRTFDFolder(path);
    ASSERT_TRUE(text);
    AttachmentRef attachment = text->attributesAtIndex(1).attachment;
    ASSERT_TRUE(attachment);
    EXPECT_EQ(attachment->fileName, "secret.txt");
    EXPECT_TRUE(attachment->contents.empty());
}
