#include "../ConverterTestSupport.h"

#include "converter/zvdx/ZV3NoteText.h"
#include "converter/zvdx/ZV3Packager.h"
#include "converter/zvdx/zv3_branch.h"
#include "core/CLData.h"
#include "core/CLFileWrapper.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"
#include "core/CLString.h"
#include "core/CLZipFileWrapper.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"
#include "support/TestSupport.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

std::string zv3ElementText(CLString* string) {
    return string ? string->UTF8String() : "(none)";
}

XMLElement* parse(const std::string& xml) {
    XMLDocument* document = XMLDocument::alloc()->initWithXMLStringOptionsError(xml.c_str(), 0, nullptr);
    document->autorelease();
    return document->rootElement();
}

std::string zv3ElementXml(XMLNode* node) {
    return zv3ElementText(node->XMLString());
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

class ZV3ElementTest : public CoreTest {
protected:
    testsupport::TemporaryFolder folder;
};

} // namespace

TEST_F(ZV3ElementTest, PropertyRules) {
    // Two entries of one name: the first is read, and a write replaces both so the written value
    // is what comes back.
    zv3_node node(parse("<branch><properties.list><p n=\"a\" v=\"1\"/><p n=\"b\" v=\"2\"/><p n=\"a\" v=\"3\"/>"
                        "</properties.list></branch>"));
    EXPECT_EQ(zv3ElementText(node.propertyValue("a")), "1");
    node.setPropertyValue("a", "4");
    EXPECT_EQ(zv3ElementText(node.propertyValue("a")), "4");
    EXPECT_EQ(zv3ElementXml(node.obj()), "<branch><properties.list><p n=\"b\" v=\"2\"/><p n=\"a\" v=\"4\"/>"
                               "</properties.list></branch>");
    // Type only when given, attributes in the order n, t, v; empty values are kept.
    node.setPropertyValue("c", "#FF0000", "c");
    node.setPropertyValue("d", "");
    EXPECT_EQ(zv3ElementText(node.propertyType("c")), "#FF0000" == std::string() ? "" : "c");
    EXPECT_EQ(zv3ElementText(node.propertyValue("d", "default")), "");
    EXPECT_EQ(zv3ElementText(node.propertyValue("missing", "default")), "default");
    EXPECT_EQ(node.propertyValue("missing"), nullptr);
    // Removing the last property leaves the list.
    zv3_node single(parse("<x><properties.list><p n=\"a\" v=\"1\"/></properties.list></x>"));
    single.removeProperty("a");
    EXPECT_EQ(zv3ElementXml(single.obj()), "<x><properties.list/></x>");
    // A value with an apostrophe and markup stays text.
    single.setPropertyValue("it's", "<a & 'b'>");
    EXPECT_EQ(zv3ElementText(single.propertyValue("it's")), "<a & 'b'>");
}

TEST_F(ZV3ElementTest, IdentifiersAndFlags) {
    zv3_node node(parse("<hyperlink/>"));
    CLString* oid = node.uid();
    EXPECT_EQ(zv3ElementText(oid).size(), 38u);
    EXPECT_EQ(zv3ElementText(node.uid()), zv3ElementText(oid));
    EXPECT_EQ(zv3ElementText(oid), zv3ElementText(oid->uppercaseString()));

    // Export flag: absent means included; true on an included element writes nothing.
    EXPECT_TRUE(node.includeInExport());
    node.setIncludeInExport(true);
    EXPECT_EQ(node.propertyValue("hyperlink.export"), nullptr);
    node.setIncludeInExport(false);
    EXPECT_FALSE(node.includeInExport());
    node.setIncludeInExport(true);
    EXPECT_EQ(zv3ElementText(node.propertyValue("hyperlink.export")), "-1");
    // Button flag: only 2 is a button; clearing an unset flag writes nothing, a set one writes 1.
    node.setIsButton(false);
    EXPECT_EQ(node.propertyValue("hyperlink.exporttype"), nullptr);
    node.setIsButton(true);
    EXPECT_TRUE(node.isButton());
    node.setIsButton(false);
    EXPECT_EQ(zv3ElementText(node.propertyValue("hyperlink.exporttype")), "1");
    EXPECT_FALSE(node.isButton());

    zv3_branch branch(parse("<branch/>"));
    for (const auto& [value, included] :
         std::vector<std::pair<const char*, bool>>{{"0", false}, {"-1", true}, {"7", true}}) {
        branch.setPropertyValue("branch.export", value);
        EXPECT_EQ(branch.includeInExport(), included) << value;
    }
    EXPECT_EQ(branch.priority(), 500);
    EXPECT_EQ(branch.percentcomplete(), 0);

    struct Case {
        const char* in;
        const char* out;
    };
    const Case guids[] = {
        {"0123456789abcdef0123456789abcdef", "{01234567-89ab-cdef-0123-456789abcdef}"},
        {"01234567-89AB-CDEF-0123-456789ABCDEF", "{01234567-89AB-CDEF-0123-456789ABCDEF}"},
        {"{anything}", "{anything}"},
        {"0123456789abcdef0123456789abcdeg", "0123456789abcdef0123456789abcdeg"},
        {"short", "short"},
    };
    for (const Case& test : guids)
        EXPECT_EQ(zv3ElementText(UUID2GUID(test.in)), test.out) << test.in;
    EXPECT_EQ(UUID2GUID(nullptr), nullptr);
}

TEST_F(ZV3ElementTest, BranchContent) {
    zv3_branch branch(
        parse("<branch><branchcontent.list>"
              "<branchtext><properties.list><p n=\"branchtext.text\" v=\"first\"/></properties.list></branchtext>"
              "<branchtext><properties.list><p n=\"branchtext.text\" v=\"last\"/></properties.list></branchtext>"
              "</branchcontent.list></branch>"));
    EXPECT_EQ(zv3ElementText(branch.title()), "last");
    branch.setTitle("changed");
    EXPECT_EQ(zv3ElementText(branch.title()), "changed");
    EXPECT_EQ(
        zv3ElementText(zv3_node(static_cast<XMLElement*>(
                          zv3_node::elementsAtPath(branch.obj(), "branchcontent.list/branchtext")->objectAtIndex(0)))
                 .propertyValue("branchtext.text")),
        "first");

    branch.addIcon("a");
    branch.addIcon("b;c");
    EXPECT_EQ(zv3ElementText(branch.propertyValue("branch.icons")), "a;b;c");
    EXPECT_EQ(branch.icons()->count(), 3u);

    XMLElement* attachment = branch.addAttachment(nullptr, "/tmp/some \"q\"/file.txt", "file.txt", false);
    EXPECT_EQ(zv3ElementText(zv3_node(attachment).propertyValue("attachment.text")), "file.txt");
    XMLElement* handle = zv3_node::firstChild(attachment, "filehandle");
    EXPECT_EQ(zv3ElementText(handle->stringValueForAttributeName("filepath")), "\\tmp\\some q\\file.txt");
    EXPECT_EQ(zv3ElementText(attachment->stringValueForAttributeName("filehandle.ref")),
              zv3ElementText(handle->stringValueForAttributeName("OId")));
    EXPECT_EQ(handle->stringValueForAttributeName("streamname"), nullptr);

    XMLElement* picture = branch.addBranchPicture("pic", "x/y.png", "y.png", true);
    EXPECT_EQ(zv3ElementXml(zv3_node::firstChild(picture, "filehandle"))
                  .find("streamname=\"Resources\\y.png\" "
                        "filepath=\"Resources\\y.png\" "
                        "rel_filepath=\"y.png\" embed=\"-1\""),
              zv3ElementXml(zv3_node::firstChild(picture, "filehandle")).find("streamname"));
    EXPECT_EQ(branch.picture(), picture);

    XMLElement* relation = branch.addConnection("{T}", "");
    EXPECT_EQ(zv3_node(relation).propertyValue("branchrelation.text"), nullptr);
    EXPECT_EQ(branch.connections()->count(), 1u);
}

TEST_F(ZV3ElementTest, FileHandlesReadOnlyInsideThePackageFolder) {
    const std::string base = folder.file("maps");
    writeFile(base + "/beside.png", "beside");
    writeFile(base + "/sub/deeper.png", "deeper");
    writeFile(folder.file("outside.png"), "outside");
    struct Case {
        std::string attributes;
        std::string expected;
    };
    const Case cases[] = {
        {"filepath=\"" + base + "/beside.png\" embed=\"0\"", base + "/beside.png"},
        {"filepath=\"C:\\old\\beside.png\" rel_filepath=\"beside.png\" embed=\"0\"", base + "/beside.png"},
        {"filepath=\"C:\\old\\deeper.png\" rel_filepath=\"sub\\deeper.png\" embed=\"0\"", base + "/sub/deeper.png"},
        // Absolute paths elsewhere and relative paths climbing out are refused.
        {"filepath=\"" + folder.file("outside.png") + "\" embed=\"0\"", "(none)"},
        {"filepath=\"C:\\x.png\" rel_filepath=\"..\\outside.png\" embed=\"0\"", "(none)"},
        {"filepath=\"" + base + "/../outside.png\" embed=\"0\"", "(none)"},
        {"filepath=\"/etc/passwd\" embed=\"0\"", "(none)"},
        // Embedded without a stream name is a linked file.
        {"filepath=\"beside.png\" embed=\"-1\"", base + "/beside.png"},
    };
    for (const Case& test : cases) {
        zv3_node handle(parse("<filehandle " + test.attributes + "/>"));
        EXPECT_EQ(zv3ElementText(handle.filePath(base, nullptr, nullptr)), test.expected) << test.attributes;
    }
    zv3_node embedded(
        parse("<x><filehandle streamname=\"Resources\\a.png\" filepath=\"Resources\\a.png\" embed=\"-1\"/></x>"));
    bool isEmbedded = false;
    EXPECT_EQ(zv3ElementText(embedded.filePath(base, &isEmbedded, nullptr)), "Resources/a.png");
    EXPECT_TRUE(isEmbedded);
    EXPECT_EQ(embedded.filePath(base, nullptr, nullptr), nullptr);
    EXPECT_EQ(zv3ElementText(zv3_node(parse("<filehandle filepath=\"C:\\dir\\f.txt\" embed=\"0\"/>")).linkedPath()),
              "C:/dir/f.txt");
}

TEST_F(ZV3ElementTest, PackagerResourcesAndParts) {
    QXConverter* job = QXConverter::alloc()->init()->autorelease();
    QXPackager* packager = ZV3Packager::alloc()->initWithFormatConverter("ZVDX", job)->autorelease();
    auto* package = ZV3Packager::blankPackage();
    packager->setFileWrapper(package);
    auto* zv3 = static_cast<ZV3Packager*>(packager);

    auto file = [](const char* name, const char* bytes) {
        CLFileWrapper* wrapper =
            CLFileWrapper::alloc()->initRegularFileWithContents(CLData::dataWithBytesLength(bytes, std::strlen(bytes)));
        wrapper->autorelease();
        wrapper->setPreferredFilename(name);
        return wrapper;
    };
    CLFileWrapper* first = zv3->addResource(file("a.png", "one"));
    EXPECT_EQ(zv3->addResource(file("a.png", "one")), first);
    EXPECT_EQ(zv3ElementText(zv3->addResource(file("a.png", "two"))->filename()), "a1.png");
    EXPECT_EQ(zv3->fileWrapper()->lookupFilename("Resources")->fileWrappers()->count(), 2u);
    EXPECT_EQ(zv3->resourceForName("a1.png") != nullptr, true);

    // Parts that must parse; writing nothing changes nothing.
    EXPECT_EQ(zv3->legendData(), nullptr);
    EXPECT_FALSE(zv3->setLegendData(nullptr));
    package->addRegularFileWithContentsPreferredFilename(CLData::dataWithBytesLength("", 0), "legend");
    const std::string failure = raisedText([&] { zv3->legendData(); });
    EXPECT_TRUE(failure.starts_with("ConverterException: Failed to load XML from ")) << failure;
    EXPECT_TRUE(failure.ends_with("legend\nthe part is empty or not XML")) << failure;
    EXPECT_TRUE(zv3->setLegendData(CLData::dataWithBytesLength("<legend/>", 9)));
    EXPECT_NE(zv3->legendData(), nullptr);

    // Document properties and identifier; absent properties read empty.
    EXPECT_EQ(zv3ElementText(zv3->documentCompany()), "");
    zv3->setDocumentCompany("Acme");
    EXPECT_EQ(zv3ElementText(zv3->documentCompany()), "Acme");
    zv3->setDocumentUID("{X}");
    EXPECT_EQ(zv3ElementText(zv3->documentUID()), "{X}");

    // Style groups are found by comparing names, apostrophes included.
    XMLElement* group = zv3->styleNodeForUIDAndLayoutCreatesIfNeeded("it's", "mindmap.styles", true);
    EXPECT_EQ(zv3->styleNodeForUIDAndLayout("it's", "mindmap.styles"), group);
    EXPECT_EQ(zv3->styleNodeForUIDAndLayout("its", "mindmap.styles"), nullptr);
    XMLElement* created = zv3->styleNodeForUIDAndLayoutCreatesIfNeeded("{B}", "new.styles", true);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(
        zv3ElementText(zv3->styleNodeForLayoutCreatesIfNeeded("new.styles", false)->stringValueForAttributeName("Owner.ref")),
        "{0354EE5D-B3E2-4560-A200-28C375DADF21}");
    EXPECT_NE(zv3->styleNodeForLevelAndLayoutCreatesIfNeeded("Level2", "mindmap.styles", false), nullptr);
    EXPECT_EQ(zv3->styleNodeForLevelAndLayoutCreatesIfNeeded("Level5", "mindmap.styles", false), nullptr);

    // A single file is not a package.
    EXPECT_EQ(raisedText([&] { zv3->setFileWrapper(file("PlexmoraData", "<HLDocument3/>")); }),
              "ConverterException: Invalid Plexmora file format");
}

TEST_F(ZV3ElementTest, NotePicturesBetweenFieldAndAttachment) {
    struct Case {
        const char* name;
        std::string rtf;
        std::string relative;
        std::string expected;
    };
    const std::string field =
        "{\\sslinkpictw320\\sslinkpicth240{\\field{\\fldinst INCLUDEPICTURE pics\\\\\\\\a.png \\\\d}{\\fldrslt}}}";
    const Case cases[] = {
        {"sizes", "{\\rtf1 x " + field + " y}", "pics\\a.png",
         "{\\rtf1 x {{\\NeXTGraphic K \\width320 \\height240}\xAC} y}"},
        {"no sizes", "{\\rtf1 {{\\field{\\fldinst INCLUDEPICTURE a.png \\\\d}{\\fldrslt}}}}", "A.PNG",
         "{\\rtf1 {{\\NeXTGraphic K \\width1000 \\height1000}\xAC}}"},
        // Line breaks that end control words and 8-bit characters outside the group are kept.
        {"bytes kept",
         "{\\rtf1\\ansi\\ansicpg1252 \\b\nBold \xE9t\xE9\r\n{{\\field{\\fldinst INCLUDEPICTURE a.png "
         "\\\\d}{\\fld\r\nrslt}}}}",
         "a.png",
         "{\\rtf1\\ansi\\ansicpg1252 \\b\nBold \xE9t\xE9\r\n{{\\NeXTGraphic K \\width1000 \\height1000}\xAC}}"},
        {"not named", "{\\rtf1 " + field + "}", "b.png", "{\\rtf1 " + field + "}"},
        {"single backslash does not match",
         "{\\rtf1 {{\\field{\\fldinst INCLUDEPICTURE pics\\a.png \\\\d}{\\fldrslt}}}}", "pics\\a.png",
         "{\\rtf1 {{\\field{\\fldinst INCLUDEPICTURE pics\\a.png \\\\d}{\\fldrslt}}}}"},
    };
    for (const Case& test : cases) {
        std::string rtf = test.rtf;
        zv3note::fieldToAttachment(rtf, "K", test.relative);
        EXPECT_EQ(rtf, test.expected) << test.name;
    }

    std::string native = "{\\rtf1 a {{\\NeXTGraphic pic.png \\width320 \\height240}\xAC} b}";
    EXPECT_TRUE(zv3note::attachmentToField(native, "pic.png", "pic1.png"));
    EXPECT_EQ(native, "{\\rtf1 a {\\sslinkpictw320\\sslinkpicth240{\\field{\\fldinst INCLUDEPICTURE pic1.png "
                      "\\\\d}{\\fldrslt}}} b}");
    std::string unnamed = "{\\rtf1 nothing}";
    EXPECT_FALSE(zv3note::attachmentToField(unnamed, "pic.png", "x"));

    EXPECT_EQ(zv3note::withoutRTFDHeader(std::string("rtfd\0\0{\\rtf1 x}\0tail", 18)), "{\\rtf1 x}");
    EXPECT_EQ(zv3note::withoutRTFDHeader("rtfd12"), "rtfd12");
    EXPECT_EQ(zv3note::withoutRTFDHeader("{\\rtf1 plain}"), "{\\rtf1 plain}");
}
