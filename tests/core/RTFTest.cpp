#include "CoreTestSupport.h"

#include "core/CLAttributedString.h"
#include "core/CLAttributesInfo.h"
#include "core/CLColor.h"
#include "core/CLFileWrapper.h"
#include "core/CLFont.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableAttributedString.h"
#include "core/CLMutableData.h"
#include "core/CLMutableDictionary.h"
#include "core/CLNumber.h"
#include "core/CLRTFUtility.h"
#include "core/RTFReader.h"
#include "core/RTFWriter.h"
#include "support/TestSupport.h"

#include <fstream>

namespace {

class RTFTest : public CoreTest {};

CLData* rtfDataOf(const std::string& bytes) {
    return CLData::dataWithBytesLength(bytes.data(), bytes.size());
}

std::string plain(const std::string& rtf) {
    CLString* text = CLRTFUtility::stringFromRTFData(rtfDataOf(rtf));
    return text ? text->UTF8String() : "<none>";
}

std::string rtfFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string sampleText(const char* name) {
    std::string path = testsupport::sharedDataPath(std::string("rtf/rtfparserkit/") + name);
    return path.empty() ? std::string() : plain(rtfFileText(path));
}

struct TextRun {
    uint64_t location, length;
    bool bold, italic;
    int underline, superscript;
};

std::vector<TextRun> runsOf(CLAttributedString* text) {
    std::vector<TextRun> runs;
    CLMutableArray* infos = text->_runs();
    for (size_t i = 0; i < infos->count(); ++i) {
        auto* info = static_cast<CLAttributesInfo*>(infos->objectAtIndex(i));
        CLDictionary* attributes = info->attributes();
        auto* font = static_cast<CLFont*>(attributes->objectForKey(CLFontAttributeName.clString()));
        auto* underline = static_cast<CLNumber*>(attributes->objectForKey(CLUnderlineStyleAttributeName.clString()));
        auto* superscript = static_cast<CLNumber*>(attributes->objectForKey(CLSuperscriptAttributeName.clString()));
        runs.push_back(TextRun{info->range().location, info->range().length, (font->traits() & 2) != 0,
                               (font->traits() & 1) != 0, underline->intValue(), superscript->intValue()});
    }
    return runs;
}

bool operator==(const TextRun& a, const TextRun& b) {
    return a.location == b.location && a.length == b.length && a.bold == b.bold && a.italic == b.italic &&
           a.underline == b.underline && a.superscript == b.superscript;
}

void PrintTo(const TextRun& run, std::ostream* out) {
    *out << "{" << run.location << "+" << run.length << (run.bold ? " b" : "") << (run.italic ? " i" : "") << " u"
         << run.underline << " s" << run.superscript << "}";
}

} // namespace

TEST_F(RTFTest, AttributedStrings) {
    CLAttributedString* abc = CLAttributedString::alloc()->initWithString("abc")->autorelease();
    CLRange range;
    EXPECT_EQ(abc->attributesAtIndexEffectiveRange(2, &range)->count(), 0u);
    EXPECT_EQ(range, (CLRange{0, 3}));
    EXPECT_EQ(raisedText([&] { abc->attributesAtIndexEffectiveRange(3, nullptr); }),
              invalidArgument("CLLocationInRange(location, CLMakeRange(0, _string->length()))"));

    CLMutableDictionary* bold = CLMutableDictionary::dictionaryWithCapacity(1);
    bold->setObjectForKey(CLNumber::numberWithInt(1), str("bold"));
    struct Case {
        const char* text;
        CLRange range;
        std::vector<CLRange> runs;
    } cases[] = {
        {"abcdef", {2, 2}, {{0, 2}, {2, 2}, {4, 2}}},
        {"abc", {0, 3}, {{0, 3}}},
        {"abcdef", {0, 2}, {{0, 2}, {2, 4}}},
        {"abcdef", {4, 2}, {{0, 4}, {4, 2}}},
    };
    for (const Case& c : cases) {
        CLMutableAttributedString* text = CLMutableAttributedString::alloc()->initWithString(c.text)->autorelease();
        EXPECT_EQ(raisedText([&] { text->setAttributesRange(bold, c.range); }), invalidArgument("_editing"));
        text->beginEditing();
        text->setAttributesRange(bold, c.range);
        EXPECT_EQ(raisedText([&] { text->copy(); }), invalidArgument("!_editing"));
        text->endEditing();
        std::vector<CLRange> runs;
        for (size_t i = 0; i < text->_runs()->count(); ++i)
            runs.push_back(static_cast<CLAttributesInfo*>(text->_runs()->objectAtIndex(i))->range());
        EXPECT_EQ(runs, c.runs) << c.text;
        EXPECT_EQ(text->attributesAtIndexEffectiveRange(c.range.location, nullptr)->count(), 1u);
        CLAttributedString* copy = text->copy()->autorelease();
        EXPECT_TRUE(copy->isEqualToAttributedString(text));
        EXPECT_FALSE(copy->isEqualToAttributedString(abc));
    }
    EXPECT_EQ(raisedText([] { CLMutableAttributedString::alloc()->init()->autorelease()->endEditing(); }),
              invalidArgument("_editing"));
}

TEST_F(RTFTest, FontsAndColours) {
    CLFont* font = CLFont::alloc()->initWithNameSize("Verdana", 12.7f)->autorelease();
    EXPECT_EQ(font->pointSize(), 12.0f);
    EXPECT_STREQ(font->description()->UTF8String(), "CLFont Verdana - 12.000000");
    CLColor* half = CLColor::colorWithRedGreenBlue(0.5f, 0, 1);
    EXPECT_STREQ(CLColor::hexRGBFromColor(half, "#")->UTF8String(), "#7F00FF");
    EXPECT_STREQ(CLColor::hexRGBFromColor(nullptr, "#")->UTF8String(), "");
    EXPECT_EQ(half->alphaComponent(), 1.0f);
    EXPECT_EQ(half->numberOfComponents(), 3);
    CLColor* seeThrough = half->colorWithAlphaComponent(0.25f);
    EXPECT_EQ(seeThrough->alphaComponent(), 0.25f);
    EXPECT_STREQ(seeThrough->description()->UTF8String(), "CLColor RGBA 0.500,0.000,1.000,0.250");
    EXPECT_STREQ(half->colorSpaceName()->UTF8String(), "CLRGBColorSpace");
}

TEST_F(RTFTest, ReaderTextAndProperties) {
    std::string hello = "{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Helvetica;}\\f0\\pard Hello \\b World\\b0 !\\par}";
    EXPECT_EQ(plain(hello), "Hello World!\n");
    CLAttributedString* text = CLRTFUtility::textFromRTFData(rtfDataOf(hello));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(runsOf(text), (std::vector<TextRun>{
                                {0, 6, false, false, 0, 0}, {6, 5, true, false, 0, 0}, {11, 2, false, false, 0, 0}}));
    auto* font = static_cast<CLFont*>(
        text->attributesAtIndexEffectiveRange(0, nullptr)->objectForKey(CLFontAttributeName.clString()));
    EXPECT_STREQ(font->fontName()->UTF8String(), "Verdana");
    EXPECT_EQ(font->pointSize(), 12.0f);

    struct Case {
        const char* rtf;
        const char* text;
    } cases[] = {
        {"{\\rtf1{\\*\\generator Writer 1.0;}{\\info{\\title T}}Body}", "Body"},
        {"{\\rtf1 \\'41}", "A"},
        {"{\\rtf1 \\u8364 ?\\u65 ?}", "\xE2\x82\xAC"
                                      "A"},
        {"{\\rtf1 \\{ \\} \\\\}", "{ } \\"},
        {"{\\rtf1 {\\b bold} plain}", "bold plain"},
        {"{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'80}", "caf\xC3\xA9 \xE2\x82\xAC"},
        {"{\\rtf1\\ansi\\ansicpg1252 raw \xE9}", "raw \xC3\xA9"},
        {"{\\rtf1\\ansi\\ansicpg1251 \\'c0}", "\xD0\x90"},
        {"{\\rtf1\\ansi\\ansicpg1252 \\'81}", "\xEF\xBF\xBD"},
        {"{\\rtf1\\uc1 \\u233\\'e9 x}", "\xC3\xA9 x"},
        {"{\\rtf1\\uc2 \\u233 ab c}", "\xC3\xA9 c"},
        {"{\\rtf1\\uc0 \\u233 ab}", "\xC3\xA9"
                                    "ab"},
        {"{\\rtf1 {\\uc0 \\u233}\\u233?}", "\xC3\xA9\xC3\xA9"},
        {"{\\rtf1 \\u-3913?}", "\xEF\x82\xB7"},
        {"{\\rtf1\\uc0 \\u55357\\uc1 \\u56832\\'3f end}", "\xF0\x9F\x98\x80 end"},
        {"{\\rtf1 \\u55357?x}", "\xEF\xBF\xBDx"},
        {"{\\rtf1 one\\par}\r\n\0", "one\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plain(std::string(c.rtf, strlen(c.rtf) + (strchr(c.rtf, '\r') ? 1 : 0))), c.text) << c.rtf;

    struct Failure {
        const char* rtf;
        int error;
    } failures[] = {
        {"}{\\rtf1 a}", RTFReader::ecStackUnderflow}, {"{\\rtf1 a", RTFReader::ecUnmatchedBrace},
        {"{\\rtf1 \\'4G}", RTFReader::ecInvalidHex},  {"{\\rtf1 a\\", RTFReader::ecEndOfFile},
        {"{\\rtf1 \\b-", RTFReader::ecEndOfFile},
    };
    for (const Failure& f : failures) {
        RTFReader* reader = RTFReader::alloc()->initWithRTFData(rtfDataOf(f.rtf))->autorelease();
        EXPECT_EQ(reader->parse(), f.error) << f.rtf;
        EXPECT_EQ(RTFReader::alloc()->initWithRTFData(rtfDataOf(f.rtf))->autorelease()->text(), nullptr) << f.rtf;
    }
    CLAttributedString* one = CLRTFUtility::textFromRTFData(rtfDataOf("{\\rtf1 \\i x}"));
    EXPECT_EQ(runsOf(one), (std::vector<TextRun>{{0, 1, false, true, 0, 0}}));
    CLAttributedString* styled =
        CLRTFUtility::textFromRTFData(rtfDataOf("{\\rtf1 a{\\ul b}{\\sub c}{\\super d}\\ulnone e}"));
    EXPECT_EQ(runsOf(styled), (std::vector<TextRun>{{0, 1, false, false, 0, 0},
                                                    {1, 1, false, false, 1, 0},
                                                    {2, 1, false, false, 0, -1},
                                                    {3, 1, false, false, 0, 1},
                                                    {4, 1, false, false, 0, 0}}));
    CLAttributedString* empty = CLRTFUtility::textFromRTFData(rtfDataOf("{\\rtf1 }"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->length(), 0u);
    CLAttributedString* substituted =
        CLAttributedString::alloc()->initWithRTFDocumentAttributes(rtfDataOf(hello), nullptr)->autorelease();
    EXPECT_STREQ(substituted->string()->UTF8String(), "Hello World!\n");
}

TEST_F(RTFTest, ReaderSpecialCharactersTablesAndDocumentEnd) {
    struct Case {
        const char* rtf;
        const char* text;
    } cases[] = {
        // Text after the closing brace, a stray brace included, is not part of the document.
        {"{\\rtf1 a}}", "a"},
        {"{\\rtf1 a\\par}}}\r\n", "a\n"},
        {"{\\rtf1 a}trailing {\\b text}", "a"},
        {"{\\rtf1 \\trowd a\\cell b\\cell\\row c\\cell\\row}", "a\tb\t\nc\t\n"},
        {"{\\rtf1 1\\endash 2\\emdash 3\\bullet}", "1\u20132\u20143\u2022"},
        {"{\\rtf1 \\lquote a\\rquote  \\ldblquote b\\rdblquote}", "\u2018a\u2019 \u201Cb\u201D"},
        {"{\\rtf1 a\\~b\\_c\\-d}", "a\u00A0b\u2011c\u00ADd"},
        {"{\\rtf1 \\ldblquote q\\rdblquote\\tab\\line}", "\u201Cq\u201D\t\n"},
        // Ignorable destinations show nothing, whatever keyword names them.
        {"{\\rtf1 a{\\*\\unknownword hidden}b}", "ab"},
        {"{\\rtf1 a{\\*\\b hidden}b}", "ab"},
        {"{\\rtf1 a{\\*\\par hidden}b}", "ab"},
        {"{\\rtf1 a{\\*\\f1 hidden}b}", "ab"},
        {"{\\rtf1 a{\\*\\bkmkstart mark}{\\*\\bkmkend mark}b}", "ab"},
        // Written without the backslash before "*", or without "*" at all, a destination still shows nothing;
        // a "*" that is text stays.
        {"{\\rtf1 {*\\generator Riched20 10.0;}a}", "a"},
        {"{\\rtf1 {\\generator Riched20 10.0;}a}", "a"},
        {"{\\rtf1 {\\field{\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}}", "link"},
        {"{\\rtf1 a*b {* c}}", "a*b * c"},
        // Cells of nested tables end like cells of the outer one.
        {"{\\rtf1 \\trowd a\\cell {\\pard x\\nestcell y\\nestcell{\\*\\nesttableprops\\trowd\\nestrow}}\\cell\\row}",
         "a\tx\ty\t\t\n"},
        // Control words longer than 32 letters match nothing, even when they begin like one.
        {"{\\rtf1 \\parxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx x}", "x"},
        // A \\' interrupted by a group starts again with two digits.
        {"{\\rtf1 \\'4{\\'41}4142434445464748}", "AA42434445464748"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plain(c.rtf), c.text) << c.rtf;

    // Groups nested far deeper than any document are read without exhausting memory.
    std::string deep = "{\\rtf1 " + std::string(100000, '{') + "x" + std::string(100000, '}') + "}";
    EXPECT_EQ(plain(deep), "x");
    EXPECT_EQ(RTFReader::alloc()->initWithRTFData(rtfDataOf("{\\rtf1 " + std::string(5000, '{')))->autorelease()->parse(),
              RTFReader::ecUnmatchedBrace);
    EXPECT_EQ(plain("{\\rtf1 " + std::string(2000, '{') + std::string(2001, '}') + "}"), "");
    std::string longKeyword = "{\\rtf1 \\" + std::string(1 << 20, 'a') + " y}";
    EXPECT_EQ(plain(longKeyword), "y");
}

TEST_F(RTFTest, FileWrittenByAnOfficeSuite) {
    std::string libreOffice = plain(rtfFileText(testsupport::fixturePath("core/rtf/libreoffice-styled.rtf")));
    EXPECT_EQ(libreOffice,
              "Plain bold italic under x2 y3\nCaf\xC3\xA9 \xE2\x82\xAC \xCE\xB1\xCE\xB2 \xF0\x9F\x98\x80 end\n");
    CLAttributedString* styled =
        CLRTFUtility::textFromRTFData(rtfDataOf(rtfFileText(testsupport::fixturePath("core/rtf/libreoffice-styled.rtf"))));
    std::vector<TextRun> runs = runsOf(styled);
    EXPECT_NE(std::find(runs.begin(), runs.end(), TextRun{6, 4, true, false, 0, 0}), runs.end());
    EXPECT_NE(std::find(runs.begin(), runs.end(), TextRun{11, 6, false, true, 0, 0}), runs.end());
    EXPECT_NE(std::find(runs.begin(), runs.end(), TextRun{18, 5, false, false, 1, 0}), runs.end());
}

TEST_F(RTFTest, SharedSampleFiles) {
    if (testsupport::sharedDataPath("rtf/rtfparserkit").empty())
        GTEST_SKIP() << "the shared RTF samples are not present";
    struct Case {
        const char* file;
        const char* text;
    } cases[] = {
        {"testGreekEncoding.rtf", "Unicode \xE2\x82\xAC\xCE\xA9\n"},
        {"testMultiByteHex.rtf",
         "\xE3\x81\x8A\xE5\x85\x83\xE6\xB0\x97\xE3\x81\xA7\xE3\x81\x99\xE3\x81\x8B\xEF\xBC\x9F\n"},
        {"testHex.rtf", "ABC\n"},
        {"testJapaneseJisEncodingTwoFonts.rtf", "\xE4\xB8\xAD\xE5\x9C\x8B"},
        {"test10007Encoding.rtf", "\xD0\x9A\xD0\xBE\xD0\xBC\xD0\xBC\xD0\xB0\xD0\xBD\xD0\xB4\xD0\xB0 "
                                  "\xD1\x80\xD0\xB0\xD0\xB7\xD1\x80\xD0\xB0\xD0\xB1"
                                  "\xD0\xBE\xD1\x82\xD1\x87\xD0\xB8\xD0\xBA\xD0\xBE\xD0\xB2 \n"},
        {"test950Encoding.rtf", "Test Text\nCopyright \xC2\xA9 2004-2013 Test Project"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sampleText(c.file), c.text) << c.file;
    std::string unicode = sampleText("testUnicode.rtf");
    EXPECT_NE(unicode.find("Johann Strau\xC3\x9F\n"), std::string::npos);
    EXPECT_NE(unicode.find("\xE4\xB8\xAD\xE5\x9B\xBD"), std::string::npos);
    EXPECT_NE(sampleText("testNegativeUnicode.rtf").find("F700\xEF\x9C\x80\xEF\x9C\x81"), std::string::npos);
    EXPECT_EQ(sampleText("testTextConversion.rtf"),
              rtfFileText(testsupport::sharedDataPath("rtf/rtfparserkit/testTextConversion.txt")));
    for (const char* file :
         {"testKoreanEncoding.rtf", "testNecCharacters.rtf", "test10001Encoding.rtf", "test874Encoding.rtf",
          "test437Encoding.rtf", "testUpr.rtf", "testStyles.rtf", "testTurkishEncoding.rtf", "testSpecialChars.rtf",
          "testJapaneseUtf8Encoding.rtf", "testJapaneseJisEncoding.rtf", "testEncodingParse.rtf", "testRawParse.rtf",
          "testDefaultEncodingParse.rtf", "testGitHubIssue6.rtf", "test10001Encoding.rtf"}) {
        std::string text = sampleText(file);
        EXPECT_NE(text, "<none>") << file;
    }
}

TEST_F(RTFTest, WriterGoldenStrings) {
    RTFWriter* writer = RTFWriter::alloc()->init()->autorelease();
    EXPECT_TRUE(writer->isEmpty());
    EXPECT_EQ(writer->fontNumber("Arial"), 0);
    EXPECT_EQ(writer->fontNumber("Arial"), 0);
    writer->push("Hi");
    CLData* data = writer->rtfData();
    EXPECT_EQ(std::string(static_cast<const char*>(data->bytes()), data->length()),
              "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\\f0\\fsroman\\fcharset0 Arial;}Hi}");
    EXPECT_EQ(writer->colorNumber(255, 255, 255), 2);
    EXPECT_EQ(writer->colorNumber(1, 2, 3), 3);
    EXPECT_EQ(writer->colorNumber("blue"), 4);
    EXPECT_EQ(writer->colorNumber("Blue"), 1);
    data = writer->rtfData();
    EXPECT_EQ(std::string(static_cast<const char*>(data->bytes()), data->length()),
              "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\\f0\\fsroman\\fcharset0 Arial;}{\\colortbl;\\red0\\green0\\blue0;"
              "\\red255\\green255\\blue255;\\red1\\green2\\blue3;\\red0\\green0\\blue255;}Hi}");

    struct Case {
        const char* text;
        const char* rtf;
    } cases[] = {
        {"a{b}c\\d", "a\\{b\\}c\\\\d"},
        {"caf\xC3\xA9", "caf\\uc0\\u233 "},
        {"a\r\nb", "a\\\r\nb"},
        {"a\rb\r", "a\\\r\nb\\\r\n"},
        {"a\nb\tc\x01", "a\\\r\nb\tc"},
        {"\xE2\x82\xAC\xEF\xBC\x9F", "\\uc0\\u8364 \\u-225 "},
        {"\xF0\x9F\x98\x80", "\\uc0\\u-10179 \\u-8704 "},
    };
    for (const Case& c : cases) {
        writer->clearAll();
        writer->typeText(c.text);
        data = writer->rtfData();
        EXPECT_EQ(std::string(static_cast<const char*>(data->bytes()), data->length()),
                  std::string("{\\rtf1\\ansi\\ansicpg1252") + c.rtf + "}")
            << c.text;
    }
    writer->clearAll();
    writer->typeText("\xC3\xA9");
    writer->typeText("\xC3\xA9");
    data = writer->rtfData();
    std::string twice(static_cast<const char*>(data->bytes()), data->length());
    EXPECT_EQ(twice, "{\\rtf1\\ansi\\ansicpg1252\\uc0\\u233 \\uc0\\u233 }");
    EXPECT_EQ(plain(twice), "\xC3\xA9\xC3\xA9");
    writer->clearAll();
    writer->typeText("\xF0\x9F\x98\x80 \xEF\xBC\x9F");
    data = writer->rtfData();
    EXPECT_EQ(plain(std::string(static_cast<const char*>(data->bytes()), data->length())),
              "\xF0\x9F\x98\x80 \xEF\xBC\x9F");
}

TEST_F(RTFTest, WriterTextOutsideWindows1252) {
    struct Case {
        const char* font;
        const char* body;
        const char* rtf;
    } cases[] = {
        {"\u5B8B\u4F53", "x",
         "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\\f0\\fsroman\\fcharset0 \\uc0\\u23435 \\u20307 ;}x}"},
        {"Caf\u00E9 {A;B}", "caf\u00E9 \u20AC",
         "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\\f0\\fsroman\\fcharset0 Caf\\uc0\\u233  \\{A\\'3bB\\};}caf\xE9 \x80}"},
        {"Arial", "\u03A9 \U0001F600",
         "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\\f0\\fsroman\\fcharset0 Arial;}"
         "\\uc0\\u937  \\uc0\\u-10179 \\u-8704 }"},
    };
    for (const Case& c : cases) {
        RTFWriter* writer = RTFWriter::alloc()->init()->autorelease();
        writer->fontNumber(c.font);
        writer->push(c.body);
        CLData* data = writer->rtfData();
        ASSERT_NE(data, nullptr) << c.font;
        std::string rtf(static_cast<const char*>(data->bytes()), data->length());
        EXPECT_EQ(rtf, c.rtf) << c.font;
        EXPECT_EQ(plain(rtf), c.body) << c.font;
    }
}

TEST_F(RTFTest, PackagesToSelfContainedRTF) {
    CLFileWrapper* plainFile = CLRTFUtility::rtf_QXRTFFileWrapperFromWordRTF(rtfDataOf("{\\rtf1 x}"));
    ASSERT_NE(plainFile, nullptr);
    EXPECT_EQ(CLRTFUtility::rtf_QXRTFFileWrapperFromWordRTF(rtfDataOf("")), nullptr);
    EXPECT_TRUE(CLRTFUtility::rtf_wordRTFFromQXRTFFileWrapper(plainFile)->isEqualToData(rtfDataOf("{\\rtf1 x}")));
    EXPECT_EQ(raisedText([] { CLRTFUtility::rtf_wordRTFFromQXRTFFileWrapper(nullptr); }), invalidArgument("file"));

    CLFileWrapper* package = CLFileWrapper::alloc()->initDirectoryWithFileWrappers(nullptr)->autorelease();
    package->addRegularFileWithContentsPreferredFilename(rtfDataOf("{\\rtf1 no pictures \xE9}"), "TXT.rtf");
    EXPECT_TRUE(
        CLRTFUtility::rtf_wordRTFFromQXRTFFileWrapper(package)->isEqualToData(rtfDataOf("{\\rtf1 no pictures \xE9}")));

    CLFileWrapper* pictures = CLFileWrapper::alloc()->initDirectoryWithFileWrappers(nullptr)->autorelease();
    pictures->addRegularFileWithContentsPreferredFilename(
        rtfDataOf("{\\rtf1 caf\xE9 {{\\NeXTGraphic shot.png \\width1280 \\height960}\xAC}"
               " and {{\\NeXTGraphic movie.mov \\width20 \\height20}\xAC}.}"),
        "TXT.rtf");
    pictures->addRegularFileWithContentsPreferredFilename(rtfDataOf(std::string("\x89PN\x00\xFF", 5)), "shot.png");
    pictures->addRegularFileWithContentsPreferredFilename(rtfDataOf("mov"), "movie.mov");
    CLData* word = CLRTFUtility::rtf_wordRTFFromQXRTFFileWrapper(pictures);
    EXPECT_EQ(std::string(static_cast<const char*>(word->bytes()), word->length()),
              "{\\rtf1 caf\xE9 {\\pict\\picscalex100\\picscaley100\\piccropl0\\piccropr0\\piccropt0\\piccropb0"
              "\\picw64\\pich48\\picwgoal1280\\pichgoal960\\pngblip 89504e00ff} and .}");
    // Bytes that Windows-1252 leaves undefined stay as they are; the tags around them are still converted,
    // also one whose picture name is written in the code page.
    struct Bytewise {
        std::string rtf, expected;
    } bytewise[] = {
        {"{\\rtf1 \x81\x8D\x8F\x90\x9D {{\\NeXTGraphic shot.png \\width20 \\height20}\xAC}\x80}",
         "{\\rtf1 \x81\x8D\x8F\x90\x9D {\\pict\\picscalex100\\picscaley100\\piccropl0\\piccropr0\\piccropt0"
         "\\piccropb0\\picw1\\pich1\\picwgoal20\\pichgoal20\\pngblip 89504e00ff}\x80}"},
        {"\x9D{{\\NeXTGraphic caf\xE9.png \\width40 \\height40}\xAC}",
         "\x9D{\\pict\\picscalex100\\picscaley100\\piccropl0\\piccropr0\\piccropt0\\piccropb0\\picw2\\pich2"
         "\\picwgoal40\\pichgoal40\\pngblip 00}"},
        {"{{\\NeXTGraphic movie.mov \\width20 \\height20}\xAC}\x81", "\x81"},
    };
    for (const Bytewise& c : bytewise) {
        CLFileWrapper* odd = CLFileWrapper::alloc()->initDirectoryWithFileWrappers(nullptr)->autorelease();
        odd->addRegularFileWithContentsPreferredFilename(rtfDataOf(c.rtf), "TXT.rtf");
        odd->addRegularFileWithContentsPreferredFilename(rtfDataOf(std::string("\x89PN\x00\xFF", 5)), "shot.png");
        odd->addRegularFileWithContentsPreferredFilename(rtfDataOf(std::string("\x00", 1)), "caf\xC3\xA9.png");
        odd->addRegularFileWithContentsPreferredFilename(rtfDataOf("mov"), "movie.mov");
        CLData* converted = CLRTFUtility::rtf_wordRTFFromQXRTFFileWrapper(odd);
        ASSERT_NE(converted, nullptr) << c.rtf;
        EXPECT_EQ(std::string(static_cast<const char*>(converted->bytes()), converted->length()), c.expected) << c.rtf;
    }
    CLFileWrapper* missing = CLFileWrapper::alloc()->initDirectoryWithFileWrappers(nullptr)->autorelease();
    missing->addRegularFileWithContentsPreferredFilename(rtfDataOf("{{\\NeXTGraphic gone.png \\width1 \\height1}\xAC}"),
                                                         "TXT.rtf");
    EXPECT_EQ(raisedText([&] { CLRTFUtility::rtf_wordRTFFromQXRTFFileWrapper(missing); }),
              invalidArgument("picData && type"));
    CLDictionary* attributes = reinterpret_cast<CLDictionary*>(1);
    EXPECT_STREQ(CLRTFUtility::stringFromRTFDataAttributes(rtfDataOf("{\\rtf1 t}"), &attributes)->UTF8String(), "t");
    EXPECT_EQ(attributes, nullptr);
}
