/*
 * Tests the conversion between attributed strings and the RTF that Word exchanges, in both
 * directions. Most cases build a text with a picture or a citation link, write it with
 * wordRTFWithDocumentAttributes, look for the exact group or field in the raw RTF, then read it
 * back with attributedStringFromWordRTFData, so a failure shows which direction broke. The
 * hexadecimal and picture-range functions beneath are also tested alone. Two tests compare with
 * outside readers and writers, and skip themselves when the shared files or LibreOffice are
 * absent.
 */
#include "utilities/QXCitations.h"
#include "importexport/WordRTFConverter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Graphics.h"
#include "platform/text/TextAttachment.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using platform::AttributedString;
using platform::Data;
using platform::MutableAttributedString;

namespace {

// The drawing callback is empty, so the size is what the tests can recognise. One point becomes
// one pixel: 30 by 20 points comes back as 30 by 20 pixels.
Data pngOfSize(double width, double height) {
    platform::Image image = platform::Image::withSize({width, height}, false, [](const platform::Rect&) {});
    return image.pngRepresentation();
}

// "Before <picture> after" with a picture of the given size in points.
MutableAttributedString textWithPicture(double width, double height) {
    MutableAttributedString text(AttributedString("Before "));
    platform::TextAttributes picture;
    picture.attachment = std::make_shared<platform::TextAttachment>(
        platform::TextAttachment::withContents("photo.png", pngOfSize(width, height)));
    // U+FFFC is the placeholder character that carries the attachment, so the picture takes up one
    // position in the string and shows up as that character in the expected texts.
    text.appendString(u"\uFFFC", picture);
    text.appendString(" after", {});
    return text;
}

MutableAttributedString citedText(const std::string& source, const std::string& info, const std::string& shown) {
    MutableAttributedString text(AttributedString("As shown "));
    platform::TextAttributes link;
    // Source and info travel inside the link's URL, with the citation UID left empty. The URL is
    // dereferenced unchecked, so source must be one for which a URL can be made.
    link.link = platform::TextLink{*citationURLForSourceUIDCitationUIDInfo(source, {}, info), true};
    text.appendString(shown, link);
    text.appendString(".", {});
    return text;
}

std::vector<platform::AttachmentRef> attachments(const AttributedString& text) {
    std::vector<platform::AttachmentRef> found;
    text.enumerateAttribute(platform::Attribute::Attachment, text.fullRange(),
                            [&](const platform::AttributeValue& value, platform::Range, bool&) {
                                // Runs without an attachment are visited too; the type test and
                                // the null test leave them out.
                                if (auto* attachment = std::get_if<platform::AttachmentRef>(&value);
                                    attachment && *attachment)
                                    found.push_back(*attachment);
                            });
    return found;
}

// The text holds one attachment "Picture0.png" of that pixel size.
void expectOnePicture0(const AttributedString& text, int width, int height) {
    auto pictures = attachments(text);
    // Guards the index below. A failed ASSERT in a helper returns from the helper alone, so the
    // calling test carries on.
    ASSERT_EQ(pictures.size(), 1u);
    // The name comes from the reader, which numbers pictures from 0; the photo.png given when
    // writing is not kept.
    EXPECT_EQ(pictures[0]->fileName, "Picture0.png");
    int pixelsWide = 0, pixelsHigh = 0;
    ASSERT_TRUE(platform::imagePixelSize(pictures[0]->contents, pixelsWide, pixelsHigh));
    EXPECT_EQ(pixelsWide, width);
    EXPECT_EQ(pixelsHigh, height);
}

// Runs LibreOffice headless on a file; the converted file's path, or empty when it did not convert.
std::string libreOffice(const std::string& file, const std::string& format, const std::string& folder) {
    bool ok = false;
    std::string out = testsupport::commandOutput(
        testsupport::libreOfficeCommand(folder + "/profile") + " --convert-to " + testsupport::shellQuoted(format) + " --outdir " + testsupport::shellQuoted(folder) +
            " " + testsupport::shellQuoted(file) + " 2>&1",
        &ok);
    // The format may name a filter after a colon: "rtf:Rich Text Format" gives the extension rtf.
    // In "odt" find returns npos, and substr then takes the whole string.
    const std::string extension = format.substr(0, format.find(':'));
    const std::string result =
        (std::filesystem::path(folder) / (std::filesystem::path(file).stem().string() + "." + extension)).string();
    // A successful exit is not taken as proof of a conversion; the output file, such as ours.odt
    // for ours.rtf, has to exist as well.
    return ok && std::filesystem::exists(result) ? result : std::string();
}

} // namespace

TEST(WordRTF, PictureBecomesAPNGGroupAndComesBackAsPicture0) {
    auto rtf = wordRTFWithDocumentAttributes(textWithPicture(30, 20));
    ASSERT_TRUE(rtf);
    const std::string text = rtf->string();
    // picw and pich hold the size in pixels, while the goal sizes are in twips, 20 to a point: 30
    // points give 600 and 20 give 400. The data after the line break starts with the PNG
    // signature.
    EXPECT_NE(text.find("{\\pict\\picscalex100\\picscaley100\\piccropl0\\piccropr0\\piccropt0\\piccropb0\\picw30"
                        "\\pich20\\picwgoal600\\pichgoal400\\pngblip\n89504e47"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("NeXTGraphic"), std::string::npos);

    auto back = attributedStringFromWordRTFData(*rtf);
    ASSERT_TRUE(back);
    expectOnePicture0(*back, 30, 20);
    EXPECT_EQ(back->string(), "Before \uFFFC after");
}

TEST(WordRTF, CitationLinkBecomesAFieldAndComesBack) {
    struct Case {
        const char* source;
        bool readBack;
    };
    // The sources cover a braced identifier, a plain tag and a tag with an underscore. The last is
    // written like the others but not recognised on reading.
    for (const Case& c : {Case{"{6F9619FF-8B86-D011}", true}, Case{"Smith2019", true}, Case{"smith_2019", false}}) {
        SCOPED_TRACE(c.source);
        auto rtf = wordRTFWithDocumentAttributes(citedText(c.source, "12", "(Smith, p. 12)"));
        ASSERT_TRUE(rtf);
        std::string escapedSource = c.source;
        // A bare brace would open or close an RTF group, so the writer puts a backslash before
        // both: {6F…} appears as \{6F…\}. The substr drops the first and last character before the
        // escaped pair is added.
        if (escapedSource.front() == '{')
            escapedSource = "\\{" + escapedSource.substr(1, escapedSource.size() - 2) + "\\}";
        // Four backslashes in this literal are two in the RTF, which is one escaped backslash
        // there; the field instruction itself thus reads \p 12, with the info as its argument.
        EXPECT_NE(rtf->string().find("{\\field\\fldlock{\\*\\fldinst CITATION " + escapedSource +
                                     " \\\\p 12}{\\fldrslt (Smith, p. 12)}}"),
                  std::string::npos)
            << rtf->string();

        auto back = attributedStringFromWordRTFData(*rtf);
        ASSERT_TRUE(back);
        if (!c.readBack) {
            // The whole field is dropped, its visible result included, so the text around it
            // closes up.
            EXPECT_EQ(back->string(), "As shown .");
            continue;
        }
        EXPECT_EQ(back->string(), "As shown (Smith, p. 12).");
        platform::Range run;
        // Index 9 is the first character after "As shown ". The link run must cover the shown text
        // exactly, 14 characters, without taking in the full stop.
        auto value = back->attributeAtIndex(platform::Attribute::Link, 9, &run);
        auto* link = std::get_if<platform::TextLink>(&value);
        ASSERT_TRUE(link);
        EXPECT_EQ(run.length, std::string("(Smith, p. 12)").size());
        std::string source, citation, info;
        ASSERT_TRUE(getSourceUIDCitationUIDInfo(link->target, &source, &citation, &info));
        EXPECT_EQ(source, c.source);
        EXPECT_EQ(citation, "");
        EXPECT_EQ(info, "12");
    }
}

TEST(WordRTF, UnlockedFieldsWhenTheUserAsks) {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setBoolForKey(true, QXDisableCitationRTFLockKey);
    auto rtf = wordRTFWithDocumentAttributes(citedText("Smith2019", "", "(Smith)"));
    // The defaults are shared by the whole process. The key goes before the first ASSERT, so that
    // a failure cannot leave later tests with unlocked fields.
    defaults.removeObjectForKey(QXDisableCitationRTFLockKey);
    ASSERT_TRUE(rtf);
    // Without the lock the fldlock word is missing. An empty info still leaves the \p switch, with
    // nothing after it.
    EXPECT_NE(rtf->string().find("{\\field{\\*\\fldinst CITATION Smith2019 \\\\p }{\\fldrslt (Smith)}}"),
              std::string::npos)
        << rtf->string();
}

TEST(WordRTF, HexadecimalData) {
    struct Case {
        const char* text;
        std::optional<std::vector<uint8_t>> bytes;
    };
    // Characters that are no hexadecimal digits are skipped, then the digits are paired: "0A ff",
    // a line break and "{c3}" give three bytes, and "0g0" loses its g and gives the single byte
    // 00. An odd count, as in "abc", yields no data, whereas an empty text yields data of length
    // zero.
    const std::vector<Case> cases = {
        {"0a1B", std::vector<uint8_t>{0x0a, 0x1b}},
        {"0A ff\r\n{c3}", std::vector<uint8_t>{0x0a, 0xff, 0xc3}},
        {"", std::vector<uint8_t>{}},
        {"abc", std::nullopt},
        {"0g0", std::vector<uint8_t>{0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto data = dataWithHexString(c.text);
        // Fatal on a mismatch, so that c.bytes holds a value wherever data does.
        ASSERT_EQ(data.has_value(), c.bytes.has_value());
        if (data) {
            EXPECT_EQ(data->toVector(), *c.bytes);
        }
    }
    EXPECT_EQ(hexStringWithData(Data(std::vector<uint8_t>{0x00, 0xab, 0x7f})), "00ab7f");
}

TEST(WordRTF, PictureGroupsAreFoundAcrossNestedAndEscapedBraces) {
    const std::string png = hexStringWithData(pngOfSize(4, 3));
    struct Case {
        const char* name;
        std::string rtf;
        std::string group; // empty: none
        bool picture;
    };
    // The sv value ends in an escaped brace, which must not count as closing a group. The three
    // braces after it close sv, sp and picprop, leaving pict open for pngblip and the digits;
    // counting the escaped one would end the group too early.
    const std::string shape = "{\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn a}{\\sv \\}}}}\\pngblip\r\n" + png + "}}";
    // A shape picture is preferred even when another pict group stands before it. Finding a group
    // and decoding it are separate: the JPEG group and the one with a single digit have a range
    // but give no image. For an unclosed group the range covers the opening "{\pict" and no more.
    const std::vector<Case> cases = {
        {"shape picture first", "{\\rtf1 x{\\pict\\jpegblip 00}" + shape + "}", shape, true},
        {"plain group", "{\\rtf1 {\\pict\\picw4\\pngblip " + png + "}}", "{\\pict\\picw4\\pngblip " + png + "}", true},
        {"another blip", "{\\rtf1 {\\pict\\jpegblip\n" + png + "}}", "{\\pict\\jpegblip\n" + png + "}", false},
        {"odd digits", "{\\rtf1 {\\pict\\pngblip\n0}}", "{\\pict\\pngblip\n0}", false},
        {"unclosed", "{\\rtf1 {\\pict\\pngblip 00", "{\\pict", false},
        {"none", "{\\rtf1 plain}", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Range range = rangeOfWordRTFImage(c.rtf);
        if (c.group.empty()) {
            EXPECT_EQ(range.location, platform::Range::NotFound);
            continue;
        }
        ASSERT_NE(range.location, platform::Range::NotFound);
        EXPECT_EQ(c.rtf.substr(range.location, range.length), c.group);
        auto image = wordRTFImageFromRange(c.rtf, range);
        EXPECT_EQ(image.has_value(), c.picture);
        if (image) {
            EXPECT_EQ(image->size().width, 4);
        }
    }
}

TEST(WordRTF, ListDefinitionsGoBulletsStay) {
    MutableAttributedString text;
    platform::TextAttributes item;
    platform::ParagraphStyle style;
    // The style declares a list, but the markers are also in the text as tab, bullet, tab. The RTF
    // must hold neither the list table nor an ls1 reference to it, and the typed bullets must
    // survive the round trip.
    style.textLists.push_back({"{disc}", 0, 1});
    item.paragraphStyle = style;
    text.appendString(u"\t\u2022\tFirst\n\t\u2022\tSecond\n", item);
    auto rtf = wordRTFWithDocumentAttributes(text);
    ASSERT_TRUE(rtf);
    EXPECT_EQ(rtf->string().find("\\listtable"), std::string::npos) << rtf->string();
    EXPECT_EQ(rtf->string().find("\\ls1"), std::string::npos);
    auto back = attributedStringFromWordRTFData(*rtf);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->string(), "\t\u2022\tFirst\n\t\u2022\tSecond\n");
}

// Files nobody here wrote: every plain RTF reads as the platform reader reads it, hexadecimal escapes included.
TEST(WordRTF, SharedRTFFilesReadLikeThePlatformReader) {
    const std::string folder = testsupport::sharedDataPath("rtf/rtfparserkit");
    if (folder.empty())
        GTEST_SKIP() << "shared RTF files not present";
    for (const char* name : {"testHex.rtf", "testTextConversion.rtf", "testSpecialChars.rtf", "testUnicode.rtf"}) {
        SCOPED_TRACE(name);
        Data data = Data::contentsOfFile(folder + "/" + name);
        platform::DocumentReadingOptions options;
        options.documentType = platform::DocumentType::RTF;
        // The platform reader gets the same bytes, so its result is the expected value and none is
        // written down here.
        auto expected = AttributedString::fromData(data, options);
        auto read = attributedStringFromWordRTFData(data);
        ASSERT_TRUE(expected && read);
        EXPECT_EQ(read->string(), expected->string());
    }
    const std::string conversion = Data::contentsOfFile(folder + "/testTextConversion.txt").string();
    auto read = attributedStringFromWordRTFData(Data::contentsOfFile(folder + "/testTextConversion.rtf"));
    ASSERT_TRUE(read);
    // Looks for the first 40 characters alone, anywhere in the plain text version, so later
    // differences in layout do not count.
    EXPECT_NE(conversion.find(read->string().substr(0, 40)), std::string::npos);
}

// LibreOffice reads the picture and the citation we write, and we read the picture LibreOffice writes.
TEST(WordRTF, PicturesBetweenLibreOfficeAndUs) {
    if (!testsupport::hasTool("soffice"))
        GTEST_SKIP() << "LibreOffice not installed";
    testsupport::TemporaryFolder folder;
    auto rtf = wordRTFWithDocumentAttributes(textWithPicture(30, 20));
    ASSERT_TRUE(rtf);
    ASSERT_TRUE(rtf->writeToFile(folder.file("ours.rtf")));
    const std::string odt = libreOffice(folder.file("ours.rtf"), "odt", folder.path().string());
    ASSERT_FALSE(odt.empty());
    bool ok = false;
    // Prints the number of files under Pictures/ in the ODT, followed by the widths found in its
    // content. The space in the expected "1 " is there only if at least one width follows the
    // count.
    std::string frames = testsupport::commandOutput(
        "python3 -c 'import sys,zipfile,re; z=zipfile.ZipFile(sys.argv[1]); c=z.read(\"content.xml\").decode();"
        " print(len([n for n in z.namelist() if n.startswith(\"Pictures/\")]), *re.findall(\"svg:width=.([0-9.]+)\", "
        "c))' " +
            testsupport::shellQuoted(odt),
        &ok);
    ASSERT_TRUE(ok) << frames;
    // One picture, 30 points wide (LibreOffice gives the width in inches or centimetres).
    EXPECT_TRUE(frames.starts_with("1 ")) << frames;

    const std::string html = folder.file("theirs.html");
    ASSERT_TRUE(pngOfSize(30, 20).writeToFile(folder.file("p.png")));
    // The image is named relative to the page, so p.png has to lie in the same folder as the HTML
    // file.
    ASSERT_TRUE(Data("<html><body><p>Before <img src=\"p.png\" width=\"30\" height=\"20\"> after</p></body></html>")
                    .writeToFile(html));
    const std::string theirs = libreOffice(html, "rtf:Rich Text Format", (folder.path() / "out").string());
    ASSERT_FALSE(theirs.empty());
    auto read = attributedStringFromWordRTFData(Data::contentsOfFile(theirs));
    ASSERT_TRUE(read);
    expectOnePicture0(*read, 30, 20);
    EXPECT_NE(read->string().find("Before"), std::string::npos);

    // A citation field shows its result.
    auto cited = wordRTFWithDocumentAttributes(citedText("{6F9619FF-8B86}", "12", "(Smith, p. 12)"));
    ASSERT_TRUE(cited && cited->writeToFile(folder.file("cited.rtf")));
    const std::string plain = libreOffice(folder.file("cited.rtf"), "txt:Text", folder.path().string());
    ASSERT_FALSE(plain.empty());
    EXPECT_NE(Data::contentsOfFile(plain).string().find("As shown (Smith, p. 12)."), std::string::npos)
        << Data::contentsOfFile(plain).string();
}

// Text outside ASCII passes through the code-page-1252 handling: as escapes in the RTF, whole when read back,
// beside a picture and inside a citation.
TEST(WordRTF, EscapedCharactersSurviveBesidePicturesAndCitations) {
    // The accented letters and the dash exist in code page 1252, the Chinese character does not,
    // so both kinds of escape are needed.
    MutableAttributedString text(AttributedString("Caf\u00E9 \u2013 na\u00EFve \u4E2D "));
    text.appendAttributedString(textWithPicture(4, 3));
    text.appendAttributedString(citedText("Mueller2020", "S. 7", "(M\u00FCller \u2013 7)"));
    auto rtf = wordRTFWithDocumentAttributes(text);
    ASSERT_TRUE(rtf);
    for (uint8_t byte : rtf->span())
        ASSERT_LT(byte, 0x80) << "the RTF escapes every character outside ASCII";
    auto back = attributedStringFromWordRTFData(*rtf);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->string(), "Caf\u00E9 \u2013 na\u00EFve \u4E2D Before \uFFFC afterAs shown (M\u00FCller \u2013 7).");
    platform::Range run;
    // Counted from the end, the last characters are "7", ")" and "."; the third from last
    // therefore lies inside the link, whatever comes before it.
    auto value = back->attributeAtIndex(platform::Attribute::Link, back->length() - 3, &run);
    auto* link = std::get_if<platform::TextLink>(&value);
    ASSERT_TRUE(link);
    std::string source, info;
    ASSERT_TRUE(getSourceUIDCitationUIDInfo(link->target, &source, nullptr, &info));
    EXPECT_EQ(source, "Mueller2020");
    EXPECT_EQ(info, "S. 7");
}
