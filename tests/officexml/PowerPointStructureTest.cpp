/*
 * Builds and edits presentations through the Office package model and checks the result both in
 * memory and with outside tools. The first two tests open a sample deck, add parts made from XML,
 * and follow the numbers, ids and relationships that the package assigns. The remaining tests feed
 * fixed values to the helpers below that level: unit conversion, link kinds, export tags and
 * DrawingML text. Shape ids come from the global ShapeIndex and bookmark ids from a running
 * generator, so expectations on them are relative to a value read first or to a lower bound. Tests
 * that need the sample or LibreOffice skip when it is not there.
 */
#include "OfficeTestSupport.h"

#include "importexport/HSPowerPointUtility.h"
#include "officexml/CurrentOfficePackage.h"
#include "officexml/HSOfficePackage.h"
#include "officexml/HSPowerPointShape.h"
#include "officexml/OfficePackageConstants.h"
#include "officexml/OfficeXPath.h"
#include "officexml/QXExportXMLTemplateManager.h"
#include "officexml/QXIEOffice.h"
#include "platform/text/MutableAttributedString.h"

#include <gtest/gtest.h>

using namespace platform;
using testsupport::sharedDataPath;

namespace {

// Produces the smallest slide the tests need: a shape tree with only its group properties, to
// which one title shape is appended. The element found by lastElement must refer into the
// document, because the shape is added through it and the document is what gets returned. Creating
// the shape also advances the global ShapeIndex.
XMLDocument slideDocument(const std::string& title) {
    XMLDocument document = XMLDocument::withXMLString(
        "<p:sld xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
        "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:cSld><p:spTree>"
        "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>"
        "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>");
    XMLElement tree = officexml::lastElement(document, "//p:spTree");
    tree.addChild(powerPoint_createTextShapeWithString(title, "Title", "title", 0));
    return document;
}

// Reads the ids in the order of the presentation's slide list, not in the order of the part names.
// They stay text here, so callers convert them before doing arithmetic.
std::vector<std::string> slideIds(HSOfficePackagePart& presentation) {
    std::vector<std::string> ids;
    for (const XMLNode& node : officexml::nodes(presentation.XMLPartDocument(), "//p:sldIdLst/p:sldId/@id"))
        ids.push_back(node.stringValue());
    return ids;
}

} // namespace

TEST(PowerPointStructure, AddingSlidesAndALayoutToASampleOpensInLibreOffice) {
    std::string path = sharedDataPath("pptx/python-pptx/sld-slides.pptx");
    if (path.empty())
        GTEST_SKIP();
    auto package = HSOfficePackage::officePackageWithFilePath(path);
    ASSERT_TRUE(package);
    auto presentation = package->powerPoint_presentationPart();
    ASSERT_TRUE(presentation);
    const size_t slidesBefore = presentation->powerPoint_Slides().size();
    // The expected names further down rest on this count: with three slides in the sample, the
    // added one becomes slide4 and its notes page notesSlide4.
    ASSERT_EQ(slidesBefore, 3u);
    auto master = package->partsForContentType(kContentType_Openxmlformats_Presentationml_SlideMaster).back();
    XMLDocument layoutXML = XMLDocument::withContentsOfFile(officeXMLResourcePath("QXPPTLayout4.xml"));
    ASSERT_TRUE(layoutXML);
    auto layout = package->powerPoint_addLayoutWithXMLDocumentToMasterSlide(layoutXML, *master);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->partPath(), "/ppt/slideLayouts/slideLayout2.xml");
    auto slide = package->powerPoint_addSlideWithXMLDocumentLayoutPart(slideDocument("Added by the test"), *layout);
    ASSERT_TRUE(slide);
    EXPECT_EQ(slide->partPath(), "/ppt/slides/slide4.xml");
    // The lookup goes from the slide to the layout it refers to, and must give back the very part
    // that was passed in when the slide was added.
    EXPECT_EQ(slide->powerPoint_SlideLayout(), layout);
    auto slides = presentation->powerPoint_Slides();
    ASSERT_EQ(slides.size(), 4u);
    EXPECT_EQ(slides.back(), slide);
    auto ids = slideIds(*presentation);
    ASSERT_EQ(ids.size(), 4u);
    // Converted to numbers because the attributes are text: as strings, "99" would sort after
    // "100". If the third id were 258, the fourth would have to be 259.
    EXPECT_EQ(std::stoll(ids[3]), std::stoll(ids[2]) + 1);
    // The layout's id follows the master's highest.
    auto layoutIds = officexml::nodes(master->XMLPartDocument(), "//p:sldLayoutIdLst/p:sldLayoutId/@id");
    // Guards the index below: size() is unsigned, so subtracting 2 from a shorter list would wrap
    // around to a huge number.
    ASSERT_GE(layoutIds.size(), 2u);
    EXPECT_GT(std::stoll(layoutIds.back().stringValue()), std::stoll(layoutIds[layoutIds.size() - 2].stringValue()));
    // slideDocument supplies no notes, yet a notes page with the slide's number is expected to be
    // in the package after the slide was added.
    EXPECT_TRUE(package->partForPath("/ppt/notesSlides/notesSlide4.xml"));

    testsupport::TemporaryFolder folder;
    const std::string out = folder.file("added.pptx");
    ASSERT_TRUE(package->getZipData().writeToFile(out));
    // Read back through the model: the new parts, types and relationships are there.
    auto again = HSOfficePackage::officePackageWithFilePath(out);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->partForPath("/ppt/slides/slide4.xml")->contentType(), kContentType_Openxmlformats_Presentationml_Slide);
    EXPECT_EQ(again->powerPoint_presentationPart()->powerPoint_Slides().size(), 4u);
    // Python's zipfile and xmllint read every part.
    bool ok = false;
    // The steps are joined with &&, so the first one to fail makes ok false. testzip returns None
    // when no member has a bad checksum, and reading each member forces it to be decompressed. The
    // archive is unpacked into a new folder x so that xmllint can be given plain paths, and
    // [Content_Types].xml is quoted to keep the shell from treating the brackets as a pattern.
    std::string report = testsupport::commandOutput(
        "python3 -c 'import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); assert z.testzip() is None; "
        "[z.read(n) for n in z.namelist()]' " + testsupport::shellQuoted(out) + " && cd " +
        testsupport::shellQuoted(folder.path().string()) + " && mkdir x && cd x && python3 -m zipfile -e ../added.pptx . "
        "&& xmllint --noout ppt/slides/slide4.xml ppt/slideLayouts/slideLayout2.xml ppt/presentation.xml "
        "ppt/notesSlides/notesSlide4.xml '[Content_Types].xml' ppt/slides/_rels/slide4.xml.rels 2>&1",
        &ok);
    EXPECT_TRUE(ok) << report;
    // This comes last because the skip ends the test: the checks on the package above have already
    // run on machines without LibreOffice.
    auto pdf = libreOfficeConvert(out, "pdf", folder);
    if (!pdf)
        GTEST_SKIP() << "LibreOffice not available";
    // One page per slide: the three of the sample and the added one.
    EXPECT_EQ(pdfPageCount(*pdf), 4);
}

TEST(PowerPointStructure, NumbersAndIdsContinueFromTheHighest) {
    std::string path = sharedDataPath("pptx/python-pptx/sld-slides.pptx");
    if (path.empty())
        GTEST_SKIP();
    auto package = HSOfficePackage::officePackageWithFilePath(path);
    ASSERT_TRUE(package);
    // Take slide2 away: slides are slide1 and slide3, the next is slide4.
    package->deletePartWithPath("/ppt/slides/slide2.xml");
    auto layout = package->partsForContentType(kContentType_Openxmlformats_Presentationml_SlideLayout).front();
    auto slide = package->powerPoint_addSlideWithXMLDocumentLayoutPart(slideDocument("x"), *layout);
    ASSERT_TRUE(slide);
    // Two slides are left at this point, so a number taken from the count would give slide3, which
    // is still in use. Going on from the highest number gives slide4.
    EXPECT_EQ(slide->partPath(), "/ppt/slides/slide4.xml");
    // The missing slide2 is left out of the list.
    EXPECT_EQ(package->powerPoint_presentationPart()->powerPoint_Slides().size(), 3u);
    // A shape is added to the slide's tree; a part without a tree is left as it was.
    slide->powerPoint_addShape(powerPoint_createTextShapeWithText(std::string("Body"), "Box", "body", 1));
    EXPECT_TRUE(slide->powerPoint_SlideShapeByName("Box"));
    auto data = layout->data();
    auto notree = package->partForPath("/ppt/presProps.xml");
    // The comparison runs only if the sample has this part. Its data is fetched before the call,
    // so an accidental change by powerPoint_addShape would show.
    if (notree) {
        auto before = notree->data();
        notree->powerPoint_addShape(powerPoint_createTextShapeWithText(std::string("x"), "y", "body", 1));
        EXPECT_TRUE(notree->data() == before);
    }
}

TEST(PowerPointStructure, UnitsAndBookmarkIds) {
    // An inch is 914400 EMU and 2.54 cm, so one centimetre is 914400 / 2.54 = 360000 EMU.
    EXPECT_NEAR(QXIEOffice::emuFromSmForDpi(1, 96), 360000, 1);
    EXPECT_NEAR(QXIEOffice::emuFromPixelForDpi(96, 96), 914400, 1);
    // An area scales with the square of the resolution: (220 / 2.54)² is about 7502 pixels per
    // square centimetre, and 8 of those make 60016.
    EXPECT_NEAR(QXIEOffice::areaPixelFromAreaSmForDpi(8, 220), 60016, 1);
    Size size = QXIEOffice::sizePixelFromSizeSmForDpi({17, 20}, 96);
    EXPECT_NEAR(size.width, 642.5, 0.1);
    EXPECT_NEAR(size.height, 755.9, 0.1);
    // For column 1 the left edge equals one box width, 2541600 EMU, which fits columns counted
    // from zero. The top is the given 1000 plus 255600 EMU, less than the box height of 648000.
    Rect box = makefooterShapeRectForFoterColFooterRowFooterYForDpi(1, 1, 1000, 96);
    EXPECT_NEAR(box.size.width, 2541600, 2);
    EXPECT_NEAR(box.size.height, 648000, 2);
    EXPECT_NEAR(box.origin.x, 2541600, 2);
    EXPECT_NEAR(box.origin.y, 255600 + 1000, 2);
    // The generator keeps its state between calls, so the first id seen here depends on what ran
    // earlier in the process. Only the lower bound and the step of one are fixed.
    uint32_t first = QXIEOffice::generateBookmarkId();
    EXPECT_GE(first, 1001u);
    EXPECT_EQ(QXIEOffice::generateBookmarkId(), first + 1);
    testsupport::TemporaryFolder folder;
    // The folder case uses a directory that really exists, made by TemporaryFolder, while the
    // other file targets are not created here. The list also fixes that an upper-case PNG
    // extension is recognised, that a bare word gives 0, and that a drive path without a scheme
    // still counts as a file.
    struct Case {
        std::string target;
        int32_t kind;
    } cases[] = {{"mailto:a@b.org", 4}, {"http://x.org/a", 3}, {"file:" + folder.path().string(), 1},
                 {"file:/tmp/picture.PNG", 6}, {"word", 0}, {"C:\\data\\file.xyz", 2}, {"file:/a/b.mp3", 8}};
    for (const auto& c : cases)
        EXPECT_EQ(QXIEOffice::hyperlinkType(c.target), c.kind) << c.target;
}

TEST(PowerPointStructure, ExportTags) {
    // A floating tag carries four numbers after the name, x, y, width and height, so 10_20_300_10
    // splits into the offset (10, 20) and the size (300, 10).
    EXPECT_EQ(HSPowerPointUtility::nameFromQXExportTag("_QX_abc_floating_10_20_300_10"), "abc");
    EXPECT_EQ(HSPowerPointUtility::offsetFromQXExportTag("_QX_abc_floating_10_20_300_10"), Point(10, 20));
    EXPECT_EQ(HSPowerPointUtility::sizeFromQXExportTag("_QX_abc_floating_10_20_300_10"), Size(300, 10));
    EXPECT_EQ(HSPowerPointUtility::sizeFromQXExportTag("_QX_abc_branch_120_80"), Size(120, 80));
    // A branch tag has only a width and a height, so its offset is the zero point. That is also
    // the answer for a name that is no tag at all, so the offset alone cannot tell the two apart.
    EXPECT_EQ(HSPowerPointUtility::offsetFromQXExportTag("_QX_abc_branch_120_80"), Point());
    // For buttons the digits after the word become the name. Without digits the word itself is
    // returned.
    EXPECT_EQ(HSPowerPointUtility::nameFromQXExportTag("_QX_Button51"), "51");
    EXPECT_EQ(HSPowerPointUtility::nameFromQXExportTag("_QX_Button"), "Button");
    EXPECT_EQ(HSPowerPointUtility::nameFromQXExportTag("picture 1"), std::nullopt);
    EXPECT_EQ(HSPowerPointUtility::sizeFromQXExportTag("picture 1"), Size());
    EXPECT_EQ(HSPowerPointUtility::offsetFromQXExportTag("picture 1"), Point());
}

TEST(PowerPointStructure, DrawingMLText) {
    XMLElement body("p:txBody");
    // The element stands alone, outside a slide that would declare the prefix, so it has to carry
    // the namespace for its a: children itself.
    body.addNamespace("a", officexml::officeNamespaces().at("a"));
    _pptx_textToDrawingML(std::string("one\n\nthree\n"), body);
    // Line ends separate paragraphs: "one", an empty one and "three". The final line end opens no
    // fourth paragraph, which is why it is missing when the text is read back.
    EXPECT_EQ(body.childElements().size(), 3u);
    EXPECT_EQ(_pptx_wordMLToString(body), "one\n\nthree");

    MutableAttributedString text("Red bold\n\nx");
    TextAttributes red;
    red.font = FontDescriptor{"Helvetica", "", 12, true, true};
    red.foregroundColor = Color::rgb(1, 0, 0);
    red.underlineStyle = 0x109;
    red.superscript = -1;
    // The range covers the eight characters of "Red bold" and leaves the line ends and the "x"
    // without attributes.
    text.setAttributes(red, {0, 8});
    XMLElement attributed("p:txBody");
    attributed.addNamespace("a", officexml::officeNamespaces().at("a"));
    _pptx_textToDrawingML(AttributedString(text), attributed);
    auto paragraphs = attributed.childElements();
    ASSERT_EQ(paragraphs.size(), 3u);
    XMLElement rPr = officexml::lastElement(paragraphs[0], "a:r/a:rPr");
    ASSERT_TRUE(rPr);
    EXPECT_EQ(rPr.attributeValue("b"), "1");
    EXPECT_EQ(rPr.attributeValue("i"), "1");
    // DrawingML gives font sizes in hundredths of a point, so 12 points become 1200. The baseline
    // is in thousandths of a percent, so -25000 lowers the text by a quarter.
    EXPECT_EQ(rPr.attributeValue("sz"), "1200");
    EXPECT_EQ(rPr.attributeValue("u"), "dottedHeavy");
    EXPECT_EQ(rPr.attributeValue("baseline"), "-25000");
    EXPECT_EQ(officexml::lastString(rPr, "a:solidFill/a:srgbClr/@val"), "FF0000");
    EXPECT_TRUE(officexml::lastString(rPr, "a:latin/@typeface"));
    // The empty paragraph gets no run, only the properties of its end mark.
    EXPECT_EQ(paragraphs[1].childElements().size(), 1u);
    EXPECT_EQ(paragraphs[1].childElements()[0].name(), "a:endParaRPr");

    // Read before the shapes are made, because earlier tests may have advanced the counter. Each
    // creation takes the next number, so the order of the next two calls decides which shape gets
    // which id.
    int32_t before = ShapeIndex;
    XMLElement box = powerPoint_createTextShapeWithText(std::string(), "Notes", "body", 2);
    XMLElement placeholder = powerPoint_createTextShapeWithString(std::string(), "Title", "title", 1);
    EXPECT_EQ(officexml::lastString(box, "p:nvSpPr/p:cNvPr/@id"), std::to_string(before + 1));
    EXPECT_EQ(officexml::lastString(placeholder, "p:nvSpPr/p:cNvPr/@id"), std::to_string(before + 2));
    // The two builders differ in kind: the WithText one makes a free text box without a
    // placeholder, the WithString one makes a placeholder whose idx is the last argument.
    EXPECT_EQ(officexml::lastString(box, "p:nvSpPr/p:cNvSpPr/@txBox"), "1");
    EXPECT_EQ(officexml::nodes(box, "p:nvSpPr/p:nvPr/*").size(), 0u);
    EXPECT_EQ(officexml::lastString(placeholder, "p:nvSpPr/p:nvPr/p:ph/@idx"), "1");
    EXPECT_EQ(officexml::nodes(placeholder, "p:txBody/a:p").size(), 0u);
    // A shape without a stored position reads as the zero rectangle.
    EXPECT_EQ(powerPoint_ShapeRect(placeholder), Rect());
    setPowerPoint_ShapeRect(placeholder, {{10.7, 20}, {300, 400.9}});
    // Fractions are cut off, not rounded: 10.7 becomes 10 and 400.9 becomes 400.
    EXPECT_EQ(powerPoint_ShapeRect(placeholder), Rect({10, 20}, {300, 400}));
}
