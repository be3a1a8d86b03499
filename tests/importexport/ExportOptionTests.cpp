/*
 * Checks the export option sets, the rules that map export types to allowed choices and file
 * extensions, and the RTF export from a small tree of branches to the written file. The option and
 * type tests compare fixed tables with what the accessors return. The RTF tests build a tree, turn
 * its root into an attributed string and look at that string's lines, links and attachments, or
 * write it to a temporary folder. The last test needs LibreOffice and pdftocairo, and measures the
 * picture on the rendered page.
 */
#include "ImportHelpers.h"

#include "importexport/ExportOptions.h"
#include "importexport/QXExportTypes.h"
#include "importexport/QXRTFExport.h"
#include "importexport/WordRTFConverter.h"
#include "model/QXConnectionNode.h"
#include "model/QXReferenceNode.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Image.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextUtilities.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

// A document with one root branch titled "Root". The index -1 given to the insertion appends, so
// children come out in the order in which a test adds them, which the expected section numbers
// rely on.
struct Tree {
    std::shared_ptr<QXDocumentNode> document = std::make_shared<QXDocumentNode>();
    std::shared_ptr<QXBranchNode> root;
    std::shared_ptr<QXBranchNode> add(const std::shared_ptr<QXBranchNode>& parent, const std::string& title) {
        auto branch = std::make_shared<QXBranchNode>();
        parent->insertBranchAtIndex(branch, -1);
        branch->setTitle(title);
        return branch;
    }
    Tree() {
        root = std::make_shared<QXBranchNode>();
        document->addRootBranch(root);
        root->setTitle("Root");
    }
};

// The lines of the text's plain string.
std::vector<std::string> lines(const platform::AttributedString& text) {
    // Empty lines between others are kept, but a final newline adds no entry: "a\n\nb\n" gives
    // "a", "" and "b".
    std::vector<std::string> result;
    std::string all = text.string(), line;
    for (char c : all) {
        if (c == '\n') {
            result.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty())
        result.push_back(line);
    return result;
}

} // namespace

TEST(ExportOptionSets, DefaultsAndEmptySets) {
    const ExportOptions word = wordExportOptions();
    EXPECT_EQ(word.size(), 28u);
    // The default theme is -1, while an empty set reads as 0 further down, so the two cases stay
    // distinguishable.
    EXPECT_EQ(wordExportOption_BibliographyTheme(word), -1);
    EXPECT_EQ(wordExportOption_numberingUntilLevel(word), 3);
    EXPECT_EQ(wordExportOption_TemplateFile(word), "Template.docx");
    EXPECT_EQ(wordExportOption_ExportAttachedPictureType(word), 2);
    EXPECT_TRUE(wordExportOption_ExportTableOfContents(word));
    EXPECT_FALSE(wordExportOption_UseCustomTemplate(word));
    EXPECT_FALSE(exportOptionBool(word, kWordExport_ExportDates));
    EXPECT_TRUE(exportOptionBool(word, kWordExport_ExportIcons));

    const ExportOptions picture = pictureExportOptions();
    EXPECT_FLOAT_EQ(pictureExportOption_Quality(picture), 70.0f);
    EXPECT_EQ(pictureExportOption_Format(picture), 1);
    EXPECT_TRUE(pictureExportOption_IncludeBranchConnections(picture));
    EXPECT_EQ(pictureExportOption_RootBranch(picture), "");
    EXPECT_EQ(
        pictureExportOption_RootBranch(pictureExportOptionsWithIncludeBranchConnections(1, 1, 1, 1, 1, 2, 50, "{id}")),
        "{id}");

    const ExportOptions rtf = rtfExportOptions();
    EXPECT_EQ(rtf.size(), 4u);
    EXPECT_EQ(rtfExportOption_NumberingUntil(rtf), 3);
    EXPECT_FALSE(rtfExportOption_ExportBranchConnections(rtf));

    // The numbering flag is stored as an integer and read as a bool.
    for (bool numbering : {true, false}) {
        auto ppt = powerPointExportOptionsWithTemplate("t.pptx", "", false, 1, 1, 1, 1, 1, 1, 1, 2, numbering);
        // The raw value is checked besides the accessor, because the accessor alone would not show
        // a change of the stored type.
        EXPECT_TRUE(ppt.at(kPowerPointExport_ExportNumbering).isInteger());
        EXPECT_EQ(ppt.at(kPowerPointExport_ExportNumbering).integerValue(), numbering ? 1 : 0);
        EXPECT_EQ(powerPointExportOption_ExportNumbering(ppt), numbering);
    }
    EXPECT_EQ(powerPointExportOption_TemplateFile(powerPointExportOptions()), "template.pptx");

    // A missing key reads as false, 0 or empty text and does not fall back to the defaults:
    // quality is 0 here, not 70, and the template name is empty, not "template.pptx".
    const ExportOptions empty;
    EXPECT_FALSE(wordExportOption_ExportMapView(empty));
    EXPECT_EQ(wordExportOption_BibliographyTheme(empty), 0);
    EXPECT_FLOAT_EQ(pictureExportOption_Quality(empty), 0.0f);
    EXPECT_EQ(powerPointExportOption_TemplateFile(empty), "");
    EXPECT_EQ(rtfExportOption_PictureExportMethod(empty), 0);
    // Hand-written sets may hold numbers as text.
    const ExportOptions texts{{kRTFExport_NumberingUntil, std::string("2")},
                              {kRTFExport_ExportMapView, std::string("1")}};
    EXPECT_EQ(rtfExportOption_NumberingUntil(texts), 2);
    EXPECT_TRUE(rtfExportOption_ExportMapView(texts));
}

TEST(ExportOptionSets, TemplateLookUp) {
    platform::PropertyValue::Array none;
    EXPECT_EQ(indexOfExportTemplateByFileName(none, "a.dotx"), ExportTemplateNotFound);
    auto record = [](const std::string& name, const std::string& title) {
        return platform::PropertyValue(platform::PropertyValue::Dictionary{
            {kExportTemplateItemFileNameKey, name}, {kExportTemplateItemTemplateNameKey, title}});
    };
    // The name "b.dotm" occurs twice so that the look-up has to choose: the first match wins,
    // index 1 and not 2.
    platform::PropertyValue::Array list{record("a.dotx", "A"), record("b.dotm", "B"), record("b.dotm", "second B")};
    EXPECT_EQ(indexOfExportTemplateByFileName(list, "b.dotm"), 1u);
    EXPECT_EQ(indexOfExportTemplateByFileName(list, "c.dotx"), ExportTemplateNotFound);
    ASSERT_FALSE(wordExportTemplates().empty());
    ASSERT_FALSE(powerPointExportTemplates().empty());
    // The template that the default Word options name must be in the bundled list, and in first
    // place.
    EXPECT_EQ(indexOfExportTemplateByFileName(wordExportTemplates(), "Template.docx"), 0u);
}

TEST(ExportTypes, AllowedTypesAndTheProjectRule) {
    // Mask 0x373: 0, 1, 4, 5, 6, 8, 9; 7 only in time scale 6; 2 and 3 never.
    const bool expected[] = {true, true, false, false, true, true, true, false, true, true};
    // The mask splits into 0x300 for types 8 and 9, 0x70 for 4 to 6 and 0x3 for 0 and 1. Time
    // scale 6 adds type 7 and changes nothing else.
    for (int type = 0; type < 10; ++type) {
        EXPECT_EQ(QXExportTypes::isAllowedExportType(type, 0), expected[type]) << type;
        EXPECT_EQ(QXExportTypes::isAllowedExportType(type, 6), expected[type] || type == 7) << type;
    }
    // Numbers outside 0 to 9 are refused even in time scale 6, the scale that allows the most
    // types.
    for (int64_t type : {-1, 10, 12})
        EXPECT_FALSE(QXExportTypes::isAllowedExportType(type, 6)) << type;
    for (int scale : {0, 1, 2, 3, 4, 5})
        EXPECT_FALSE(QXExportTypes::isAllowedExportType(7, scale)) << scale;
}

// The expected values follow from two steps: the stored number is clamped to 0 to 9, then moved up
// to the next allowed type. So 12 becomes 9, and 2 passes over 3 to reach 4. A 7 stays in time
// scale 6 but becomes 8 in scale 0. With no stored view the result is 0.
TEST(ExportTypes, LastViewIsClampedToAnAllowedType) {
    const struct {
        std::optional<int64_t> lastView;
        int32_t timeScale;
        int32_t type;
    } cases[] = {{std::nullopt, 0, 0},
                 {12, 0, 9},
                 {-3, 0, 0},
                 {7, 0, 8},
                 {7, 6, 7},
                 {2, 0, 4},
                 {3, 6, 4},
                 {5, 0, 5},
                 {9, 6, 9},
                 {6, 0, 6}};
    // The -99 appears only in the failure message and marks the row without a stored view, since
    // no row uses that number.
    for (const auto& c : cases)
        EXPECT_EQ(QXExportTypes::initialExportType(c.lastView, c.timeScale), c.type)
            << c.lastView.value_or(-99) << " in " << c.timeScale;
}

TEST(ExportTypes, ExtensionsFollowTheOptionSets) {
    Tree tree;
    auto& document = *tree.document;
    const std::pair<int, const char*> plain[] = {{1, "pptx"}, {6, "html"}, {7, "xml"}, {8, "xml"}, {9, "opml"}};
    for (const auto& [type, extension] : plain)
        EXPECT_EQ(QXExportTypes::fileExtensionForExportType(type, document), extension) << type;
    // A number past the last type gives an empty extension.
    EXPECT_EQ(QXExportTypes::fileExtensionForExportType(10, document), "");
    EXPECT_EQ(QXExportTypes::fileExtensionForExportType(0, document), "docx");
    // The template's extension decides, whatever its case: .dotm and .docm give docm, anything
    // else here, even a name without an extension, gives docx. Each round overwrites the entry in
    // the document's own set, which the next call reads.
    for (const auto& [file, extension] :
         {std::pair{"Report.DOTM", "docm"}, {"x.docm", "docm"}, {"x.dotx", "docx"}, {"x", "docx"}}) {
        document.optionsForName("export.word")[kWordExport_TemplateFile] = std::string(file);
        EXPECT_EQ(QXExportTypes::fileExtensionForExportType(0, document), extension) << file;
    }
    // These are the same numbers that writeToPath takes as its format: 0 for the rtfd folder, 1
    // for a single RTF file.
    for (const auto& [format, extension] : {std::pair{0, "rtfd"}, {1, "rtf"}}) {
        document.optionsForName("export.rtf")[RTFExportOutputFormatKey] = int64_t(format);
        EXPECT_EQ(QXExportTypes::fileExtensionForExportType(4, document), extension);
    }
    for (const auto& [format, extension] : {std::pair{0, "tiff"}, {1, "jpg"}, {2, "png"}, {3, "pdf"}}) {
        document.optionsForName("export.picture")[kPictureExport_PictureFormat] = int64_t(format);
        EXPECT_EQ(QXExportTypes::fileExtensionForExportType(5, document), extension);
    }
    // An empty RTF set takes the bundled defaults, which write plain RTF.
    Tree fresh;
    EXPECT_EQ(QXExportTypes::fileExtensionForExportType(4, *fresh.document), "rtf");
    // After the question the document's own set must hold the defaults, so asking for an extension
    // can change the document.
    EXPECT_FALSE(fresh.document->optionsForName("export.rtf").empty());
}

TEST(RTFExport, SectionNumbersAndConnections) {
    Tree tree;
    auto a = tree.add(tree.root, "A");
    auto a1 = tree.add(a, "A1");
    auto deep = tree.add(a1, "Deep");
    tree.add(deep, "Deeper");
    tree.add(a, "A2");
    auto hidden = tree.add(tree.root, "Hidden");
    // An excluded branch gets no heading and uses up no number, which is why B below is 2 and not
    // 3.
    hidden->setIncludeInExport(false);
    auto b = tree.add(tree.root, "B");
    // A forward reference (B is numbered later) and a reference to a branch that never gets a number.
    a->addConnection()->setTargetNode(b.get());
    a1->addConnection()->setTargetNode(deep.get());

    ExportOptions options{{kRTFExport_NumberingUntil, int64_t(2)}, {kRTFExport_ExportBranchConnections, true}};
    auto text = QXRTFExport::attributedStringForBranch(*tree.root, options, "");
    // Numbers stop at level 2: A1 is 1.1, while Deep on level 3 has none, and the root is never
    // numbered. A branch's references follow its heading and precede its children, so A's
    // reference needs B's number before B's heading is reached. The spaces fit a number that
    // brings its own trailing space: "2 " gives "section: 2  B", and an empty one leaves "section:
    // Deep".
    const std::vector<std::string> expected = {
        "Root", "1 A", "B: See section: 2  B", "1.1 A1", "Deep: See section:  Deep", "Deep", "Deeper", "1.2 A2", "2 B"};
    EXPECT_EQ(lines(text), expected);

    // Without numbering no heading has a number and every reference has an empty section.
    options[kRTFExport_NumberingUntil] = int64_t(0);
    text = QXRTFExport::attributedStringForBranch(*tree.root, options, "");
    const std::vector<std::string> unnumbered = {
        "Root", "A", "B: See section:  B", "A1", "Deep: See section:  Deep", "Deep", "Deeper", "A2", "B"};
    EXPECT_EQ(lines(text), unnumbered);
}

TEST(RTFExport, AttachmentsBecomeLinks) {
    Tree tree;
    auto a = tree.add(tree.root, "A");
    // With both a title and a target, the target follows in angle brackets. Without a title the
    // target stands alone and is still a link; without a target the title is plain text.
    const struct {
        int32_t subtype;
        const char* title;
        const char* target;
        const char* shown;
        const char* link;
    } cases[] = {
        {QXAttachmentWeb, "Site", "https://example.org/", "Site <https://example.org/>", "https://example.org/"},
        {QXAttachmentFile, "", "file:/tmp/a.txt", "file:/tmp/a.txt", "file:/tmp/a.txt"},
        {QXAttachmentWeb, "Only title", "", "Only title", nullptr},
    };
    for (const auto& c : cases) {
        auto attachment = a->addAttachmentWithType(c.subtype);
        attachment->setTitle(c.title);
        attachment->setTargetRef(c.target);
    }
    ExportOptions options{{kRTFExport_IncludeHyperlinks, true}};
    auto text = QXRTFExport::attributedStringForBranch(*tree.root, options, "");
    const std::string all = text.string();
    for (const auto& c : cases) {
        const auto at = all.find(c.shown);
        ASSERT_NE(at, std::string::npos) << c.shown;
        // The search gives an offset in UTF-8 bytes, but attributes are indexed in UTF-16 units,
        // so the text before the match is measured again. An "é" there would count as two bytes
        // but one unit.
        const auto& attributes = text.attributesAtIndex(platform::utf16Length(all.substr(0, at)));
        if (c.link) {
            ASSERT_TRUE(attributes.link.has_value()) << c.shown;
            EXPECT_EQ(attributes.link->target, c.link);
        } else {
            EXPECT_FALSE(attributes.link.has_value()) << c.shown;
        }
    }
    // Without the option no link is written.
    EXPECT_EQ(lines(QXRTFExport::attributedStringForBranch(*tree.root, {}, "")),
              (std::vector<std::string>{"Root", "A"}));
}

TEST(RTFExport, PicturesNumberOnAcrossExportsAndFilesAreWritten) {
    testsupport::TemporaryFolder folder;
    Tree tree;
    tree.add(tree.root, "A");
    platform::Image image = platform::Image::withSize({8, 6}, false, [](const platform::Rect&) {});
    const platform::Data jpeg = image.jpegRepresentation();
    ExportOptions options{{kRTFExport_ExportMapView, true}};
    // Each call makes a new export of the same tree and picture and collects the file names of its
    // attachments, so that two exports can be compared.
    auto names = [&] {
        auto text = QXRTFExport::attributedStringForBranch(*tree.root, options, "", jpeg);
        std::vector<std::string> found;
        text.enumerateAttributes(text.fullRange(),
                                 [&](const platform::TextAttributes& attributes, platform::Range, bool&) {
                                     if (attributes.attachment)
                                         found.push_back(attributes.attachment->fileName);
                                 });
        return found;
    };
    auto first = names(), second = names();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(first[0], second[0]);
    // The picture was handed over as JPEG, yet its name ends in .png; the \pngblip check below
    // shows that the RTF holds PNG data too.
    EXPECT_TRUE(first[0].starts_with("image") && first[0].ends_with(".png")) << first[0];

    auto text = QXRTFExport::attributedStringForBranch(*tree.root, options, "", jpeg);
    const std::string rtf = folder.file("out.rtf"), rtfd = folder.file("out.rtfd");
    ASSERT_TRUE(QXRTFExport::writeToPath(text, 1, rtf));
    ASSERT_TRUE(QXRTFExport::writeToPath(text, 0, rtfd));
    EXPECT_TRUE(std::filesystem::is_regular_file(rtf));
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(rtfd) / "TXT.rtf"));
    const platform::Data data = platform::Data::contentsOfFile(rtf);
    EXPECT_NE(data.view().find("\\pngblip"), std::string::npos);
    platform::Error error;
    // The folder "none" does not exist. Writing there must return false instead of creating it.
    EXPECT_FALSE(QXRTFExport::writeToPath(text, 1, folder.file("none/out.rtf"), &error));
}

// A map picture wider than the page is shown at the printable width: LibreOffice lays the RTF out on its page and
// the picture's box in the PDF it makes lies within the margins.
TEST(RTFExport, TheMapPictureFitsThePrintableWidth) {
    if (!testsupport::hasTool("soffice") || !testsupport::hasTool("pdftocairo"))
        GTEST_SKIP() << "LibreOffice or pdftocairo is not installed";
    Tree tree;
    tree.add(tree.root, "Child");
    // The width of 1200 is also used further down to recognise the picture in the SVG and to work
    // out its drawn size.
    const auto map = platform::Image::withSize({1200, 300}, false, [](const platform::Rect& rect) {
        auto* graphics = platform::Graphics::current();
        graphics->setFillColor(platform::Color::rgb(0.2, 0.4, 0.8));
        graphics->fillRect(rect);
    });
    ExportOptions options = rtfExportOptions();
    options[kRTFExport_ExportMapView] = true;
    const auto text = QXRTFExport::attributedStringForBranch(*tree.root, options, "", map.pngRepresentation());
    testsupport::TemporaryFolder folder;
    ASSERT_TRUE(QXRTFExport::writeToPath(text, 1, folder.file("map.rtf")));
    bool done = false;
    // LibreOffice puts the PDF into its working directory, hence the cd. The profile lies in the
    // temporary folder as well, so it goes away with it.
    testsupport::commandOutput("cd " + testsupport::shellQuoted(folder.path().string()) +
                                   " && " + testsupport::libreOfficeCommand(folder.file("profile")) +
                                   " --convert-to pdf map.rtf >/dev/null 2>&1",
                               &done);
    ASSERT_TRUE(done);
    testsupport::commandOutput("pdftocairo -svg -f 1 -l 1 " + testsupport::shellQuoted(folder.file("map.pdf")) + " " +
                                   testsupport::shellQuoted(folder.file("page.svg")),
                               &done);
    ASSERT_TRUE(done);
    // The picture 1200 pixels wide and where it is drawn: <use xlink:href="#imageN" transform="matrix(a,b,c,d,x,y)"/>.
    const std::string svg = platform::Data::contentsOfFile(folder.file("page.svg")).string();
    const size_t image = svg.find("<image id=\"");
    ASSERT_NE(image, std::string::npos) << "no picture on the page";
    // The 11 is the length of the searched text up to and including the opening quote, so the id
    // starts there.
    const size_t idEnd = svg.find('"', image + 11);
    const std::string id = svg.substr(image + 11, idEnd - image - 11);
    // The drawn width is worked out as 1200 times the scale, which holds only if the picture was
    // embedded at its full pixel width.
    ASSERT_NE(svg.find("width=\"1200\"", image), std::string::npos);
    const size_t use = svg.find("xlink:href=\"#" + id + "\" transform=\"matrix(");
    ASSERT_NE(use, std::string::npos);
    double a = 0, b = 0, c = 0, d = 0, x = 0, y = 0;
    // The 7 skips "matrix(". Of the six numbers, a and d are the horizontal and vertical scale, x
    // and y the position.
    ASSERT_EQ(std::sscanf(svg.c_str() + svg.find("matrix(", use) + 7, "%lf,%lf,%lf,%lf,%lf,%lf", &a, &b, &c, &d, &x, &y),
              6);
    const auto page = QXRTFExport::pageAttributes();
    // The margins and the SVG coordinates share one unit, and the tolerances absorb rounding. With
    // a printable width of 468, for example, a would be 0.39, since 1200 times 0.39 is 468, and
    // the height would be 300 times 0.39, or 117.
    EXPECT_GE(x, *page.leftMargin - 1);
    EXPECT_LE(x + 1200 * a, *page.paperWidth - *page.rightMargin + 1);
    EXPECT_NEAR(1200 * a, *page.paperWidth - *page.leftMargin - *page.rightMargin, 2);
    EXPECT_NEAR(300 * d, 300 * a, 1) << "the picture keeps its proportions";
}
