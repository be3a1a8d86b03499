#include "converter/ConverterTestSupport.h"

#include "converter/office/QXPPTNumbering.h"
#include "converter/office/QXPPTXMLPackager.h"
#include "converter/office/QXPPTXMLSupport.h"
#include "converter/office/qx_PPTXML_export.h"
#include "converter/office/qx_PPTXML_import.h"
#include "core/CLAttributedString.h"
#include "core/CLColor.h"
#include "core/CLData.h"
#include "core/CLFileWrapper.h"
#include "core/CLFont.h"
#include "core/CLMutableDictionary.h"
#include "core/CLZipFileWrapper.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <map>

using testsupport::commandOutput;
using testsupport::shellQuoted;

namespace {

const char Scripts[] = "tests/converter/pptx/";

// A native map package holding the given contents and, when given, document styles and a preview picture
// under that entry name.
void writeMap(const std::string& path, const std::string& contents, const std::string& styles = "",
              const char* preview = nullptr) {
    auto* zip = CLZipFileWrapper::alloc()->initWithPath((converterResources() + "/zvd/template.zvd").c_str());
    zip->autorelease();
    zip->lookupFileWrapperAtPath("contents.xml")
        ->setRegularFileContents(CLData::dataWithBytesLength(contents.data(), contents.size()));
    if (!styles.empty()) {
        CLFileWrapper* file = zip->lookupFileWrapperAtPath("document.styles.xml");
        if (!file)
            file = zip->addFileWrapperAtPath("document.styles.xml");
        file->setRegularFileContents(CLData::dataWithBytesLength(styles.data(), styles.size()));
    }
    const std::string rtf = "{\\rtf1\\ansi Hello notes}";
    zip->addFileWrapperAtPath("note.rtf")->setRegularFileContents(CLData::dataWithBytesLength(rtf.data(), rtf.size()));
    for (const char* resource : {"Resources/tall.png", "Resources/wide.png"}) {
        // A PNG header is all the picture code reads: 300 by 400 and 400 by 300 pixels.
        const bool tall = std::string(resource).find("tall") != std::string::npos;
        std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
        const unsigned w = tall ? 300 : 400, h = tall ? 400 : 300;
        for (unsigned value : {w, h})
            for (int shift = 24; shift >= 0; shift -= 8)
                png += static_cast<char>((value >> shift) & 0xFF);
        png += std::string("\x08\x02\0\0\0\0\0\0\0", 9);
        zip->addFileWrapperAtPath(resource)->setRegularFileContents(
            CLData::dataWithBytesLength(png.data(), png.size()));
    }
    if (preview) {
        CLData* tall = zip->lookupFileWrapperAtPath("Resources/wide.png")->regularFileContents();
        zip->addFileWrapperAtPath(preview)->setRegularFileContents(tall);
    }
    ASSERT_TRUE(zip->writeToFileAtomicallyUpdateFilenames(path.c_str(), true, false));
}

std::string branch(const std::string& uid, int level, const std::string& title, const std::string& inside = "") {
    return "<branch uid=\"" + uid + "\" level=\"" + std::to_string(level) + "\" export=\"1\"><title>" + title +
           "</title>" + inside + "</branch>";
}

std::string document(const std::string& branches) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><document uid=\"{D0C00000-0000-0000-0000-000000000001}\" "
           "author=\"Ann\" title=\"\"><timescale type=\"standard\"/>" +
           branches + "</document>";
}

// Root(A(A1), B) with a comment on A.
std::string tree() {
    return document(branch("{A0000000-0000-0000-0000-000000000000}", 0, "Root",
                           branch("{A0000000-0000-0000-0000-00000000000A}", 1, "A",
                                  "<comment export=\"1\"><title>Say &lt;this&gt;</title></comment>" +
                                      branch("{A0000000-0000-0000-0000-0000000000A1}", 2, "A1")) +
                               branch("{A0000000-0000-0000-0000-00000000000B}", 1, "B")));
}

struct Conversion {
    int64_t result = -1;
    std::string error;
    std::vector<std::string> warnings;
};

Conversion pptxConvert(const std::string& input, const std::string& output, const std::map<std::string, int>& options = {},
                   const std::map<std::string, std::string>& strings = {}, ScriptedHost* givenHost = nullptr) {
    QXCvtContext* context = makeContext(input, output);
    const std::string extension = output.substr(output.rfind('.') + 1);
    if (extension == "pptx" || extension == "potx" || extension == "ppsx") {
        QXCvtSetPropertyStr(context, qxcvt::TemplateFilePath,
                            (converterResources() + "/office/pptx/template.pptx").c_str());
        QXCvtSetPropertyStr(context, qxcvt::TemplateFileFormat, "PPTX");
    }
    for (const auto& [key, value] : options)
        QXCvtSetPropertyInt(context, key.c_str(), value);
    for (const auto& [key, value] : strings)
        QXCvtSetPropertyStr(context, key.c_str(), value.c_str());
    ScriptedHost ownHost;
    ScriptedHost& host = givenHost ? *givenHost : ownHost;
    Conversion conversion;
    EXPECT_EQ(QXCvtRun(context), QXCVT_OK);
    conversion.result = host.run(context);
    conversion.error = propertyText(context, qxcvt::Error);
    for (int64_t i = 0; i < QXCvtGetPropertyCount(context, qxcvt::Warnings); ++i)
        conversion.warnings.emplace_back(QXCvtGetPropertyStrWithIndex(context, qxcvt::Warnings, i, ""));
    QXCvtContextRelease(context);
    return conversion;
}

std::string script(const char* name, const std::string& file) {
    bool ok = false;
    std::string output = commandOutput("python3 " + std::string(Scripts) + name + " " + shellQuoted(file), &ok);
    EXPECT_TRUE(ok) << name << " " << file;
    return output;
}

// An XPath over one part of a package, with xmllint; the prefixes a, p and r are declared.
std::string xpath(const std::string& package, const std::string& part, const std::string& expression) {
    std::string value =
        commandOutput("unzip -p " + shellQuoted(package) + " " + shellQuoted(part) + " | xmllint --xpath " +
                      shellQuoted("string(" + expression + ")") + " - 2>/dev/null");
    if (!value.empty() && value.back() == '\n')
        value.pop_back();
    return value;
}

std::string ns(const std::string& expression) {
    // xmllint cannot bind prefixes on the command line: a:x becomes *[local-name()='x'].
    std::string result;
    size_t i = 0;
    while (i < expression.size()) {
        if ((expression.compare(i, 2, "a:") == 0 || expression.compare(i, 2, "p:") == 0) &&
            (i == 0 || expression[i - 1] == '/' || expression[i - 1] == '[' || expression[i - 1] == '(')) {
            size_t end = expression.find_first_of("/[]()=@ ", i + 2);
            if (end == std::string::npos)
                end = expression.size();
            result += "*[local-name()='" + expression.substr(i + 2, end - i - 2) + "']";
            i = end;
        } else {
            result += expression[i++];
        }
    }
    return result;
}

std::string partXPath(const std::string& package, const std::string& part, const std::string& expression) {
    return xpath(package, part, ns(expression));
}

class PPTXSupport : public CoreTest {};

class PPTXConversionTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        if (!testsupport::hasTool("python3") || !testsupport::hasTool("xmllint") || !testsupport::hasTool("unzip"))
            GTEST_SKIP() << "python3, xmllint or unzip missing";
    }
    testsupport::TemporaryFolder folder;
};

} // namespace

TEST_F(PPTXSupport, RomanAndLetterLabels) {
    struct Case {
        int n;
        const char* letters;
        const char* roman;
    } romans[] = {{1, "ivx", "i"},
                  {4, "ivx", "iv"},
                  {14, "ivx", "xiv"},
                  {40, "ivx", "xl"},
                  {49, "ivx", "xlix"},
                  {99, "ivx", "xcix"},
                  {400, "IVX", "CD"},
                  {1994, "IVX", "MCMXCIV"},
                  {40, "IVX", "XL"},
                  {0, "ivx", ""},
                  {3888, "ivx", "mmmdccclxxxviii"}};
    for (const Case& c : romans) {
        char label[48];
        _fmt_i(label, c.n, c.letters);
        EXPECT_STREQ(label, c.roman) << c.n;
    }
    const std::pair<int, const char*> letters[] = {{0, "a"},   {25, "z"},  {26, "aa"}, {27, "ab"},
                                                   {51, "az"}, {52, "ba"}, {-1, ""}};
    for (const auto& [n, text] : letters) {
        char label[48];
        _fmt_a(label, n, "az");
        EXPECT_STREQ(label, text) << n;
    }
}

TEST_F(PPTXSupport, UserTextNeverFillsAPlaceholder) {
    const std::string snippet = "<x id=\"__ID__\" name=\"__NAME__\" rel=\"__REL__\"/>";
    EXPECT_EQ(
        pptx::fill(snippet, {{"__ID__", "7"}, {"__NAME__", pptx::escaped("a __REL__ & \"b\"")}, {"__REL__", "rId3"}}),
        "<x id=\"7\" name=\"a __REL__ &amp; &quot;b&quot;\" rel=\"rId3\"/>");
    // The longer of two placeholders sharing a start wins.
    EXPECT_EQ(pptx::fill("__VIDEO__ID2__/__VIDEO__ID__", {{"__VIDEO__ID__", "1"}, {"__VIDEO__ID2__", "2"}}), "2/1");
    EXPECT_EQ(pptx::relativePath("/ppt/slides", "/ppt/media/image1.png"), "../media/image1.png");
    EXPECT_EQ(pptx::resolvePath("/ppt/slides", "../media/image1.png"), "/ppt/media/image1.png");
}

TEST_F(PPTXConversionTest, TextBecomesDrawingML) {
    QXConverter* job = QXConverter::alloc()->init()->autorelease();
    auto* packager = static_cast<QXPPTXMLPackager*>(QXPackager::packagerWithFormatConverter("PPTX", job));
    ASSERT_NE(packager, nullptr);
    qx_PPTXML_export exporter(job, nullptr, packager);
    auto text = [&](CLObject* value, const char* type) {
        XMLElement* shape = exporter.textShapeWithString(value, "Shape", type, 2, nullptr);
        return shape ? pptx::xmlText(shape->firstElementForName("p:txBody")) : "(none)";
    };
    auto count = [](const std::string& xml, const std::string& part) {
        size_t n = 0;
        for (size_t at = xml.find(part); at != std::string::npos; at = xml.find(part, at + 1))
            ++n;
        return n;
    };
    std::string body = text(CLString::stringWithCString("A\r\nB"), "body");
    EXPECT_EQ(count(body, "<a:p>"), 2u);
    EXPECT_EQ(count(body, "sz=\"1200\""), 2u);
    EXPECT_EQ(body.find('\r'), std::string::npos);
    std::string title = text(CLString::stringWithCString("A\nB"), "title");
    EXPECT_EQ(count(title, "<a:rPr"), 0u);
    // A line separator breaks the line inside its paragraph.
    std::string separated = text(CLString::stringWithUTF8String("One\xE2\x80\xA8Two"), "title");
    EXPECT_EQ(count(separated, "<a:p>"), 1u);
    EXPECT_NE(separated.find("One</a:t></a:r><a:br/><a:r><a:t xml:space=\"preserve\">Two"), std::string::npos)
        << separated;
    // An empty text still gives the one paragraph a text body needs.
    EXPECT_EQ(count(text(CLString::stringWithCString(""), "body"), "<a:p>"), 1u);
    EXPECT_EQ(text(CLData::dataWithBytesLength("no rtf", 6), "body"), "(none)");

    CLFont* font = CLFont::alloc()->initWithNameSize("Helvetica", 18)->autorelease();
    font->setTraits(CLFont::kBoldTrait);
    CLMutableDictionary* attributes = CLMutableDictionary::dictionaryWithCapacity(2);
    attributes->setObjectForKey(font, CLFontAttributeName.clString());
    attributes->setObjectForKey(CLColor::colorWithRedGreenBlue(1, 0, 0), CLForegroundColorAttributeName.clString());
    auto* attributed = CLAttributedString::alloc()->initWithStringAttributes("Red", attributes)->autorelease();
    std::string styled = text(attributed, "body");
    for (const char* part : {"b=\"1\"", "sz=\"1800\"", "<a:srgbClr val=\"FF0000\"/>", "typeface=\"Helvetica\""})
        EXPECT_NE(styled.find(part), std::string::npos) << part << " in " << styled;
    EXPECT_LT(styled.find("a:solidFill"), styled.find("a:latin"));
}

// Export then import restores the tree, with the bullets option, or a flat list without it.
TEST_F(PPTXConversionTest, RoundTripRestoresTheTree) {
    const std::string map = folder.file("map.zvd"), pptx = folder.file("map.pptx");
    writeMap(map, tree());
    Conversion exported = pptxConvert(map, pptx, {{"powerpoint-branch-comments", 1}});
    ASSERT_EQ(exported.result, QXCVT_RESULT_SUCCESS) << exported.error;
    ASSERT_TRUE(commandOutput("unzip -tq " + shellQuoted(pptx)).find("No errors") != std::string::npos);
    EXPECT_EQ(script("check-pptx.py", pptx), "title: Root\ntitle: A\ntitle: A1\ntitle: B\n");
    // Every XML part parses with xmllint too.
    bool ok = false;
    commandOutput("cd " + shellQuoted(folder.path().string()) +
                      " && mkdir x && cd x && unzip -q ../map.pptx && "
                      "find . -name '*.xml' -o -name '*.rels' | xargs xmllint --noout",
                  &ok);
    EXPECT_TRUE(ok);

    const std::string tree = "Root\n  A | Say <this>\n    A1\n  B\n";
    const std::string back = folder.file("back.zvd");
    ASSERT_EQ(pptxConvert(pptx, back, {{"powerpoint-bullets-branches", 1}}).result, QXCVT_RESULT_SUCCESS);
    EXPECT_EQ(script("outline.py", back), tree);
    ASSERT_EQ(pptxConvert(pptx, back, {{"powerpoint-bullets-branches", 0}}).result, QXCVT_RESULT_SUCCESS);
    EXPECT_EQ(script("outline.py", back), "Root [1 notes]\n  A | Say <this> [1 notes]\n  A1\n  B\n");

    // A template or slide show reads the same way.
    commandOutput("cd " + shellQuoted(folder.path().string()) +
                  "/x && sed -i "
                  "'s/presentationml.presentation.main/presentationml.slideshow.main/' '[Content_Types].xml' && "
                  "zip -qr ../show.ppsx .");
    if (std::filesystem::exists(folder.file("show.ppsx"))) {
        ASSERT_EQ(pptxConvert(folder.file("show.ppsx"), back, {{"powerpoint-bullets-branches", 1}}).result,
                  QXCVT_RESULT_SUCCESS);
        EXPECT_EQ(script("outline.py", back), tree);
    }
}

TEST_F(PPTXConversionTest, NumberedTitlesGoOutAndComeBack) {
    const std::string map = folder.file("map.zvd"), pptx = folder.file("map.pptx");
    writeMap(map, tree(),
             "<styles><style ref=\"{D0C00000-0000-0000-0000-000000000001}\"><a n=\"document.numbering\" v=\"1\"/>"
             "<a n=\"document.numbering.startlevel\" v=\"1\"/></style></styles>");
    ASSERT_EQ(pptxConvert(map, pptx).result, QXCVT_RESULT_SUCCESS);
    EXPECT_EQ(script("check-pptx.py", pptx), "title: Root\ntitle: 1. A\ntitle: 1.1. A1\ntitle: 2. B\n");
    EXPECT_EQ(partXPath(pptx, "ppt/slides/slide1.xml", "//p:nvGrpSpPr/p:cNvPr/@name"), "QX_ZV3NUMBERING_1_1_-1");
    // Numbered bullets carry the numbers and lose their bullet characters.
    EXPECT_EQ(partXPath(pptx, "ppt/slides/slide1.xml", "//p:sp[2]//a:p[2]/a:r/a:t"), "2. B");
    EXPECT_EQ(partXPath(pptx, "ppt/slides/slide1.xml", "count(//p:sp[2]//a:p/a:pPr/a:buNone)"), "2");

    const std::string back = folder.file("back.zvd");
    ASSERT_EQ(pptxConvert(pptx, back, {{"powerpoint-bullets-branches", 1}}).result, QXCVT_RESULT_SUCCESS);
    EXPECT_EQ(script("outline.py", back), "Root\n  A\n    A1\n  B\n");
}

// The worked values of the parts: ids, layouts, notes, fitting, buttons and their grid.
TEST_F(PPTXConversionTest, PartsCarryTheirIdsAndGeometry) {
    const std::string buttons = [] {
        std::string all;
        for (const char* title : {"R&amp;D __BUTTON__LINK__ID__", "Two", "Three", "Four"})
            all += std::string("<reference title=\"") + title +
                   "\" export=\"1\" showAsButton=\"1\" type=\"web\" target=\"https://example.org/\"/>";
        // Left out of the export: no fifth button.
        return all +
               "<reference title=\"Hidden\" export=\"0\" showAsButton=\"1\" type=\"web\" target=\"https://x.org/\"/>";
    }();
    const std::string map = folder.file("map.zvd"), pptx = folder.file("map.pptx");
    writeMap(map,
             document(branch("{B0000000-0000-0000-0000-000000000000}", 0, "Root",
                             "<picture uid=\"{P1}\" export=\"1\" title=\"__IMAGE__PART__RELATIONSHIP__ID__ &lt;x&gt;\" "
                             "target=\"local:Resources/tall.png\"/>" +
                                 buttons + "<comment export=\"1\"><title>Spoken</title></comment>" +
                                 "<connection export=\"1\" target=\"branch:{B0000000-0000-0000-0000-0000000000C0}\"/>" +
                                 branch("{B0000000-0000-0000-0000-0000000000C0}", 1, ""))));
    Conversion exported = pptxConvert(
        map, pptx,
        {{"powerpoint-branch-pictures", 2}, {"powerpoint-branch-comments", 1}, {"powerpoint-branch-connections", 1}});
    ASSERT_EQ(exported.result, QXCVT_RESULT_SUCCESS) << exported.error;
    // The untitled branch has no slide: its connection makes no jump, only a warning.
    EXPECT_EQ(script("check-pptx.py", pptx), "title: Root\n");
    ASSERT_EQ(exported.warnings.size(), 1u);
    EXPECT_EQ(exported.warnings[0], "Branch Connection target untitled not found ");

    const std::string slide = "ppt/slides/slide1.xml";
    EXPECT_EQ(partXPath(pptx, "ppt/presentation.xml", "//p:sldIdLst/p:sldId[1]/@id"), "256");
    EXPECT_EQ(partXPath(pptx, "ppt/slideMasters/slideMaster1.xml", "//p:sldLayoutId[2]/@id"), "2147483650");
    EXPECT_EQ(partXPath(pptx, "ppt/slideMasters/slideMaster1.xml", "//p:sldLayoutId[3]/@id"), "2147483651");
    EXPECT_EQ(partXPath(pptx, "ppt/slides/_rels/slide1.xml.rels", "//*[contains(@Type,'slideLayout')]/@Target"),
              "../slideLayouts/slideLayout2.xml");
    EXPECT_EQ(partXPath(pptx, "ppt/notesSlides/notesSlide1.xml", "//a:t"), "Spoken");

    // The tall picture fills the height of the layout's picture frame at its own aspect.
    const std::string picture = "//p:pic[starts-with(p:nvPicPr/p:cNvPr/@name,'_QX_{P1}_branch_64_64')]";
    EXPECT_EQ(partXPath(pptx, slide, picture + "//a:off/@x"), "6172200");
    EXPECT_EQ(partXPath(pptx, slide, picture + "//a:ext/@cx"), "1800000");
    EXPECT_EQ(partXPath(pptx, slide, picture + "//a:ext/@cy"), "2400000");
    // User text stays text, even when it reads like a placeholder.
    EXPECT_EQ(partXPath(pptx, slide, picture + "/p:nvPicPr/p:cNvPr/@descr"), "__IMAGE__PART__RELATIONSHIP__ID__ <x>");
    EXPECT_EQ(partXPath(pptx, slide, picture + "//a:blip/@*[local-name()='embed']").substr(0, 3), "rId");

    // Buttons: ids and numbers of this job, three columns, rows that do not overlap.
    const char* const names[] = {"_QX_Button51", "_QX_Button52", "_QX_Button53", "_QX_Button54"};
    const char* const offsets[][2] = {
        {"0", "5600000"}, {"4574880", "5600000"}, {"9149761", "5600000"}, {"0", "6248000"}};
    for (int i = 0; i < 4; ++i) {
        const std::string button = "//p:sp[p:nvSpPr/p:cNvPr/@name='" + std::string(names[i]) + "']";
        EXPECT_EQ(partXPath(pptx, slide, button + "//a:off/@x"), offsets[i][0]) << names[i];
        EXPECT_EQ(partXPath(pptx, slide, button + "//a:off/@y"), offsets[i][1]) << names[i];
        EXPECT_EQ(partXPath(pptx, slide, button + "//a:ext/@cx"), "4574880");
        EXPECT_EQ(partXPath(pptx, slide, button + "//a:ext/@cy"), "648000");
    }
    EXPECT_EQ(partXPath(pptx, slide, "//p:sp[p:nvSpPr/p:cNvPr/@name='_QX_Button51']//a:t"), "R&D __BUTTON__LINK__ID__");
    EXPECT_EQ(partXPath(pptx, slide, "count(//p:sp[starts-with(p:nvSpPr/p:cNvPr/@name,'_QX_Button')])"), "4");
    // Shape ids start again with every job.
    const std::string firstIds = partXPath(pptx, slide, "//p:pic/p:nvPicPr/p:cNvPr/@id");
    EXPECT_EQ(firstIds, "106");
    ASSERT_EQ(pptxConvert(map, folder.file("again.pptx"),
                      {{"powerpoint-branch-pictures", 2},
                       {"powerpoint-branch-comments", 1},
                       {"powerpoint-branch-connections", 1}})
                  .result,
              QXCVT_RESULT_SUCCESS);
    EXPECT_EQ(partXPath(folder.file("again.pptx"), slide, "//p:pic/p:nvPicPr/p:cNvPr/@id"), firstIds);

    // The buttons come back as buttons.
    const std::string back = folder.file("back.zvd");
    ASSERT_EQ(pptxConvert(pptx, back).result, QXCVT_RESULT_SUCCESS);
    EXPECT_EQ(commandOutput("unzip -p " + shellQuoted(back) +
                            " contents.xml | xmllint --xpath 'count(//reference[@showAsButton=\"1\"])' -"),
              "4\n");
}

TEST_F(PPTXConversionTest, FailuresAreReported) {
    const std::string map = folder.file("map.zvd");
    writeMap(map, document(""));
    Conversion empty = pptxConvert(map, folder.file("empty.pptx"));
    EXPECT_EQ(empty.result, QXCVT_RESULT_FAILED);
    EXPECT_EQ(empty.error, "The map has no branch to export");
    // A template that is no presentation.
    writeMap(map, tree());
    QXCvtContext* context = makeContext(map, folder.file("x.pptx"));
    QXCvtSetPropertyStr(context, qxcvt::TemplateFilePath, map.c_str());
    QXCvtSetPropertyStr(context, qxcvt::TemplateFileFormat, "PPTX");
    ScriptedHost host;
    EXPECT_EQ(QXCvtRun(context), QXCVT_OK);
    EXPECT_EQ(host.run(context), QXCVT_RESULT_FAILED);
    EXPECT_EQ(propertyText(context, qxcvt::Error), "Not valid template document");
    QXCvtContextRelease(context);
    // A package that holds no presentation is refused on import too.
    const std::string renamed = folder.file("map-named.pptx");
    std::filesystem::copy_file(map, renamed);
    Conversion imported = pptxConvert(renamed, folder.file("back.zvd"));
    EXPECT_EQ(imported.result, QXCVT_RESULT_FAILED);
    EXPECT_EQ(imported.error, "The file is not a PowerPoint presentation");
}

// Slide text reaches notes as escaped HTML; outside relationships are never read from the disk.
TEST_F(PPTXConversionTest, ImportKeepsOutsideTextAndFilesOut) {
    const std::string map = folder.file("map.zvd"), pptx = folder.file("map.pptx");
    writeMap(map, tree());
    ASSERT_EQ(pptxConvert(map, pptx).result, QXCVT_RESULT_SUCCESS);
    std::ofstream(folder.file("secret.txt")) << "secret";
    const std::string script =
        "import zipfile,sys\n"
        "src=zipfile.ZipFile(sys.argv[1]); out=zipfile.ZipFile(sys.argv[2],'w')\n"
        "for i in src.infolist():\n"
        "  data=src.read(i.filename)\n"
        "  if i.filename=='ppt/slides/slide4.xml':\n"
        "    data=data.replace(b'</p:spTree>',b'<p:sp><p:nvSpPr><p:cNvPr id=\"90\" name=\"Text\"/><p:cNvSpPr/><p:nvPr/>"
        "</p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/><a:p><a:r><a:t>&lt;script&gt;x&lt;/script&gt;</a:t></a:r></a:p>"
        "</p:txBody></p:sp><p:pic><p:nvPicPr><p:cNvPr id=\"91\" name=\"_QX_Attachment\" descr=\"Clip\"/><p:cNvPicPr/>"
        "<p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed=\"rId99\"/></p:blipFill><p:spPr/></p:pic></p:spTree>')\n"
        "  if i.filename=='ppt/slides/_rels/slide4.xml.rels':\n"
        "    data=data.replace(b'</Relationships>',b'<Relationship Id=\"rId99\" Type=\"http://schemas.openxmlformats."
        "org/officeDocument/2006/relationships/image\" Target=\"../secret.txt\" TargetMode=\"External\"/>"
        "</Relationships>')\n"
        "  out.writestr(i.filename,data)\n"
        "out.close()\n";
    std::ofstream(folder.file("edit.py")) << script;
    bool ok = false;
    commandOutput("python3 " + shellQuoted(folder.file("edit.py")) + " " + shellQuoted(pptx) + " " +
                      shellQuoted(folder.file("edited.pptx")),
                  &ok);
    ASSERT_TRUE(ok);
    std::filesystem::create_directory(folder.file("out"));
    const std::string back = folder.file("back.zvd");
    ASSERT_EQ(
        pptxConvert(folder.file("edited.pptx"), back, {}, {{qxcvt::OutputResourcesFilePath, folder.file("out")}}).result,
        QXCVT_RESULT_SUCCESS);
    EXPECT_TRUE(std::filesystem::is_empty(folder.file("out")));
    const std::string contents = commandOutput("unzip -p " + shellQuoted(back) + " contents.xml");
    EXPECT_NE(contents.find("title=\"Clip\""), std::string::npos);
    EXPECT_EQ(commandOutput("unzip -p " + shellQuoted(back) + " | grep -cx secret"), "0\n");
    const std::string html = commandOutput("unzip -p " + shellQuoted(back) + " '*.html'");
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;"), std::string::npos) << html;
    EXPECT_EQ(qx_PPTXML_import::_pptx_wordMLToHTMLString(nullptr), "");
}

// Presentations written by other programs, as outlines.
TEST_F(PPTXConversionTest, ImportsSharedSamples) {
    struct Sample {
        const char* file;
        const char* outline;
    } samples[] = {
        {"pptx/pandoc/speaker-notes-output.pptx",
         "Here is a slide. | Here is a note.//Here is some other formatting.\n  A page with no speaker notes\n"
         "  A page with two notes. | The first note div//The second note div\n"
         "  Strip links and footnotes. | No link here.//No note here.\n"},
        {"pptx/pandoc/basic.pptx", "LLMs [1 notes]\n  Everworker venn \ndiagram [5 notes]\n  Table [1 notes]\n  Smart Art\n"},
        {"pptx/python-pptx/tbl-cell.pptx", "Slide 0 [1 notes]\n  Slide 1 [2 notes]\n  Slide 2 [1 notes]\n"},
        {"pptx/python-pptx/sld-notes.pptx", "Slide 0 | Notes\n  Slide 1\n"},
        {"pptx/python-pptx/sld-slides.pptx", "Slide 0\n  Slide 1\n  Slide 2\n"},
        {"pptx/python-pptx/test.pptx", "Presentation Title Text [1 notes]\n"},
    };
    bool any = false;
    for (const Sample& sample : samples) {
        const std::string path = testsupport::sharedDataPath(sample.file);
        if (path.empty())
            continue;
        any = true;
        const std::string back = folder.file("sample.zvd");
        Conversion conversion = pptxConvert(path, back);
        ASSERT_EQ(conversion.result, QXCVT_RESULT_SUCCESS) << sample.file << ": " << conversion.error;
        EXPECT_EQ(script("outline.py", back), sample.outline) << sample.file;
        // Table cells keep their text, cell by cell.
        if (std::string(sample.file).ends_with("tbl-cell.pptx")) {
            EXPECT_NE(commandOutput("unzip -p " + shellQuoted(back) + " '*.html'").find("<td>unladen swallows</td>"),
                      std::string::npos);
        }
    }
    if (!any)
        GTEST_SKIP() << "shared samples missing";
}

// Pictures, floating items, attachments, buttons and connections leave with the slides and come back.
TEST_F(PPTXConversionTest, RoundTripCarriesBranchContent) {
    const std::string a = "{C0000000-0000-0000-0000-00000000000A}", b = "{C0000000-0000-0000-0000-00000000000B}";
    const std::string map = folder.file("map.zvd"), pptx = folder.file("map.pptx");
    writeMap(
        map,
        document(branch("{C0000000-0000-0000-0000-000000000000}", 0, "Root",
                        branch(a, 1, "A",
                               "<picture uid=\"{PA}\" export=\"1\" target=\"local:Resources/wide.png\"/>"
                               "<reference title=\"Site\" export=\"1\" type=\"web\" target=\"https://example.org/a\"/>"
                               "<reference title=\"Photo\" export=\"1\" type=\"picture\" "
                               "target=\"local:Resources/tall.png\"/>"
                               "<reference title=\"Go\" export=\"1\" showAsButton=\"1\" type=\"web\" "
                               "target=\"https://example.org/go\"/>"
                               "<connection export=\"1\" target=\"branch:" +
                                   b + "\"><title>To B</title></connection>") +
                            branch(b, 1, "B")) +
                 "<comment export=\"1\"><title>Floating words</title><connection target=\"branch:" + a +
                 "\"/></comment><picture uid=\"{FP}\" export=\"1\" target=\"local:Resources/tall.png\">"
                 "<connection target=\"branch:" +
                 a + "\"/></picture>"));
    Conversion exported = pptxConvert(map, pptx,
                                  {{"powerpoint-branch-pictures", 2},
                                   {"powerpoint-branch-floatingpictures", 1},
                                   {"powerpoint-branch-floatingcomments", 1},
                                   {"powerpoint-branch-connections", 1},
                                   {"powerpoint-attached-hypelink", 1},
                                   {"powerpoint-attached-image_in_document", 1}});
    ASSERT_EQ(exported.result, QXCVT_RESULT_SUCCESS) << exported.error;
    EXPECT_EQ(script("check-pptx.py", pptx), "title: Root\ntitle: A\ntitle: B\n");
    // The jump from A goes to B's slide; the picture slide uses the layout with a picture frame.
    EXPECT_EQ(partXPath(pptx, "ppt/slides/_rels/slide2.xml.rels",
                        "//*[contains(@Type,'/slide') and @Target='slide3.xml']/@Target"),
              "slide3.xml");
    EXPECT_EQ(partXPath(pptx, "ppt/slides/slide2.xml", "count(//p:pic)"), "3");

    const std::string back = folder.file("back.zvd");
    ASSERT_EQ(pptxConvert(pptx, back, {{"powerpoint-bullets-branches", 1}}).result, QXCVT_RESULT_SUCCESS);
    const std::string contents = commandOutput("unzip -p " + shellQuoted(back) + " contents.xml");
    auto count = [&](const std::string& expression) {
        std::ofstream(folder.file("contents.xml")) << contents;
        std::string value = commandOutput("xmllint --xpath " + shellQuoted("count(" + expression + ")") + " " +
                                          shellQuoted(folder.file("contents.xml")));
        return value.empty() ? value : value.substr(0, value.size() - 1);
    };
    const std::string branchA = "//branch[title='A']";
    EXPECT_EQ(count(branchA + "/picture"), "1");
    EXPECT_EQ(count(branchA + "/reference[@type='web' and @target='https://example.org/a' and @title='Site']"), "1");
    EXPECT_EQ(count(branchA + "/reference[@showAsButton='1' and @target='https://example.org/go']"), "1");
    EXPECT_EQ(count(branchA + "/reference[@title='Photo']"), "1");
    EXPECT_EQ(count(branchA + "/connection[title='To B' or @title='To B']"), "1");
    EXPECT_EQ(count("/document/comment[title='Floating words']/connection"), "1");
    EXPECT_EQ(count("/document/picture/connection"), "1");
}

// A template that already has slides keeps them; new slides, jumps and notes follow them.
TEST_F(PPTXConversionTest, TemplateSlidesComeFirst) {
    const std::string map = folder.file("map.zvd"), first = folder.file("first.pptx"),
                      second = folder.file("second.pptx");
    writeMap(map, tree());
    ASSERT_EQ(pptxConvert(map, first, {{"powerpoint-branch-comments", 1}}).result, QXCVT_RESULT_SUCCESS);
    // A template (POTX) becomes a presentation.
    commandOutput("cd " + shellQuoted(folder.path().string()) +
                  " && mkdir t && cd t && unzip -q ../first.pptx && "
                  "sed -i 's/presentationml.presentation.main/presentationml.template.main/' '[Content_Types].xml' && "
                  "zip -qr ../first.potx .");
    ASSERT_TRUE(std::filesystem::exists(folder.file("first.potx")));
    QXCvtContext* context = makeContext(map, second);
    QXCvtSetPropertyStr(context, qxcvt::TemplateFilePath, folder.file("first.potx").c_str());
    QXCvtSetPropertyStr(context, qxcvt::TemplateFileFormat, "POTX");
    QXCvtSetPropertyInt(context, "powerpoint-branch-comments", 1);
    ScriptedHost host;
    EXPECT_EQ(QXCvtRun(context), QXCVT_OK);
    ASSERT_EQ(host.run(context), QXCVT_RESULT_SUCCESS) << propertyText(context, qxcvt::Error);
    QXCvtContextRelease(context);
    EXPECT_EQ(script("check-pptx.py", second),
              "title: Root\ntitle: A\ntitle: A1\ntitle: B\ntitle: Root\ntitle: A\ntitle: A1\ntitle: B\n");
    EXPECT_EQ(
        commandOutput("unzip -p " + shellQuoted(second) + " '\\[Content_Types\\].xml' | grep -c presentation.main"),
        "1\n");
    // A's comment is on the notes page of A's new slide, slide 6.
    EXPECT_EQ(partXPath(second, "ppt/slides/_rels/slide6.xml.rels", "//*[contains(@Type,'notesSlide')]/@Target"),
              "../notesSlides/notesSlide6.xml");
    EXPECT_EQ(partXPath(second, "ppt/notesSlides/notesSlide6.xml", "//a:t"), "Say <this>");
    // Each slide's notes come back through its own relationship.
    const std::string back = folder.file("back.zvd");
    ASSERT_EQ(pptxConvert(second, back).result, QXCVT_RESULT_SUCCESS);
    EXPECT_EQ(script("outline.py", back),
              "Root [1 notes]\n  A | Say <this> [1 notes]\n  A1\n  B\n  Root [1 notes]\n  A | Say <this> [1 notes]\n"
              "  A1\n  B\n");
}

// The map preview leads as slide 1; branch slides, jumps and notes count it, and the import skips it. Packages
// keep the preview as "preview"; older ones as "preview.png".
TEST_F(PPTXConversionTest, MapPreviewSlideLeads) {
    const std::string map = folder.file("map.zvd"), pptx = folder.file("map.pptx");
    for (const char* entry : {"preview", "preview.png"}) {
        writeMap(map, tree(), "", entry);
        Conversion exported =
            pptxConvert(map, pptx, {{"powerpoint-mindmap_preview", 1}, {"powerpoint-branch-comments", 1}});
        ASSERT_EQ(exported.result, QXCVT_RESULT_SUCCESS) << entry << ": " << exported.error;
        EXPECT_EQ(script("check-pptx.py", pptx), "title: Root\ntitle: Root\ntitle: A\ntitle: A1\ntitle: B\n") << entry;
        EXPECT_EQ(partXPath(pptx, "ppt/slides/slide1.xml", "/p:sld/p:cSld/@name"), "_QX_mindmap_") << entry;
        EXPECT_EQ(partXPath(pptx, "ppt/slides/slide1.xml", "//p:pic/p:nvPicPr/p:cNvPr/@name"), "QX__map__preview")
            << entry;
        EXPECT_EQ(partXPath(pptx, "ppt/notesSlides/notesSlide3.xml", "//a:t"), "Say <this>") << entry;
    }
    const std::string back = folder.file("back.zvd");
    ASSERT_EQ(pptxConvert(pptx, back, {{"powerpoint-bullets-branches", 1}}).result, QXCVT_RESULT_SUCCESS);
    EXPECT_EQ(script("outline.py", back), "Root\n  A | Say <this>\n    A1\n  B\n");

    // Without a picture of the map there is no preview slide.
    writeMap(map, tree());
    ASSERT_EQ(pptxConvert(map, pptx, {{"powerpoint-mindmap_preview", 1}}).result, QXCVT_RESULT_SUCCESS);
    EXPECT_EQ(script("check-pptx.py", pptx), "title: Root\ntitle: A\ntitle: A1\ntitle: B\n");
}

// Text notes, videos and floating comments on one slide, in the grid below the body placeholder.
TEST_F(PPTXConversionTest, NotesVideosAndCommentsShareTheSlide) {
    const std::string map = folder.file("map.zvd"), pptx = folder.file("map.pptx");
    writeMap(map,
             document(branch("{E0000000-0000-0000-0000-000000000000}", 0, "Root",
                             "<note uid=\"{N1}\" export=\"1\" target=\"local:note.rtf\"/>"
                             "<reference title=\"One\" export=\"1\" type=\"video\" target=\"file:///tmp/clip1.mov\"/>"
                             "<reference title=\"Two\" export=\"1\" type=\"video\" "
                             "target=\"https://example.org/clip2.mp4\"/>") +
                      "<comment uid=\"{CM}\" export=\"1\"><title>Aside</title><connection "
                      "target=\"branch:{E0000000-0000-0000-0000-000000000000}\"/></comment>"));
    std::string png;
    {
        CLZipFileWrapper* zip = CLZipFileWrapper::alloc()->initWithPath(map.c_str());
        CLData* data = zip->lookupFileWrapperAtPath("Resources/wide.png")->regularFileContents();
        png.assign(static_cast<const char*>(data->bytes()), data->length());
        zip->release();
    }
    std::ofstream(folder.file("preview.png"), std::ios::binary) << png;
    ScriptedHost host;
    std::vector<std::string> asked;
    host.script[QXCVT_REQUEST_MISSING_IMAGE] = [&](QXCvtContext* c) {
        asked.push_back(propertyText(c, qxcvt::MissingImageURI));
        if (asked.back().starts_with("qxcvt://VideoPreview/"))
            QXCvtSetPropertyStr(c, qxcvt::MissingImageURI, folder.file("preview.png").c_str());
        QXCvtSetPropertyInt(c, qxcvt::Result, QXCVT_RESULT_RUNNING);
    };
    Conversion exported = pptxConvert(map, pptx,
                                  {{"powerpoint-branch-textnotes", 1},
                                   {"powerpoint-attached-video_in_document", 1},
                                   {"powerpoint-branch-floatingcomments", 1}},
                                  {}, &host);
    ASSERT_EQ(exported.result, QXCVT_RESULT_SUCCESS) << exported.error;
    EXPECT_EQ(asked, (std::vector<std::string>{"qxcvt://VideoPreview/file:///tmp/clip1.mov",
                                               "qxcvt://VideoPreview/https://example.org/clip2.mp4"}));
    EXPECT_EQ(script("check-pptx.py", pptx), "title: Root\n");
    const std::string slide = "ppt/slides/slide1.xml";
    EXPECT_EQ(partXPath(pptx, slide, "count(//p:timing)"), "1");
    EXPECT_EQ(partXPath(pptx, slide, "count(//p:timing//p:video)"), "2");
    EXPECT_EQ(partXPath(pptx, slide, "count(//p:pic[p:nvPicPr/p:cNvPr/@name='_QX_Attachment'])"), "2");
    const std::string note = "//p:sp[p:nvSpPr/p:cNvPr/@name='Branch notes']";
    EXPECT_EQ(partXPath(pptx, slide, note + "//a:t"), "Hello notes");
    EXPECT_EQ(partXPath(pptx, slide, note + "//p:ph/@idx"), "1");
    EXPECT_EQ(partXPath(pptx, slide, note + "//a:off/@y"), "1825625");
    const std::string comment = "//p:sp[p:nvSpPr/p:cNvPr/@name='_QX_{CM}_Comment_0_0_1_10']";
    EXPECT_EQ(partXPath(pptx, slide, comment + "//a:t"), "Aside");
    EXPECT_EQ(partXPath(pptx, slide, comment + "//p:ph/@idx"), "3");
    EXPECT_EQ(partXPath(pptx, slide, comment + "//a:off/@x"), "4574880");
    EXPECT_EQ(
        partXPath(pptx, "ppt/slides/_rels/slide1.xml.rels",
                  "//*[substring(@Type, string-length(@Type) - 5) = '/video' and @TargetMode='External'][1]/@Target"),
        "file:///tmp/clip1.mov");
}
