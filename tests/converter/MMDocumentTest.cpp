#include "ConverterTestSupport.h"

#include "converter/MMDocument.h"
#include "converter/QXCalendar.h"
#include "converter/QXDailyCalendar.h"
#include "converter/QXProjectCalendar.h"
#include "converter/qx_branch.h"
#include "converter/qx_reference.h"
#include "converter/qx_style.h"
#include "core/CLData.h"
#include "core/CLFileWrapper.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"
#include "core/CLNumber.h"
#include "core/CLZipFileWrapper.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"
#include "support/TestSupport.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <map>

namespace {

std::string mmDocumentText(CLString* string) {
    return string ? string->UTF8String() : "(none)";
}

// The names of an element's child elements, joined by blanks.
std::string childNames(XMLElement* element) {
    std::string names;
    CLArray* children = element->children();
    for (size_t i = 0; i < children->count(); ++i) {
        auto* child = static_cast<XMLElement*>(children->objectAtIndex(i));
        names += (names.empty() ? "" : " ") + mmDocumentText(child->name());
        if (CLString* uid = child->stringValueForAttributeName("uid"))
            names += std::string("#") + uid->UTF8String();
    }
    return names;
}

// The node's XML text (the core hands the caller its own reference).
std::string xml(XMLNode* node) {
    CLString* string = node->XMLString();
    std::string result = mmDocumentText(string);
    string->release();
    return result;
}

CLData* data(const std::string& bytes) {
    return CLData::dataWithBytesLength(bytes.data(), bytes.size());
}

class MMDocumentTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        job = QXConverter::alloc()->init()->autorelease();
        job->setPropertyString(qxcvt::InputFilePath, folder.file("doc.zvd").c_str());
    }
    MMDocument* documentWith(std::initializer_list<std::pair<const char*, std::string>> parts) {
        auto* package = static_cast<CLZipFileWrapper*>(
            CLZipFileWrapper::alloc()->initDirectoryWithFileWrappers(nullptr)->autorelease());
        for (const auto& [name, bytes] : parts) {
            CLFileWrapper* file = package->addFileWrapperAtPath(name);
            file->setRegularFileContents(data(bytes));
        }
        package->setPreferredFilename("doc.zvd");
        MMDocument* document = MMDocument::alloc()->initWithFormatConverter(nullptr, job)->autorelease();
        document->setFileWrapper(package);
        return document;
    }
    MMDocument* documentWithContents(const std::string& body, const std::string& attributes = "") {
        return documentWith({{"contents.xml", "<document" + attributes + ">" + body + "</document>"}});
    }
    std::string part(MMDocument* document, const char* path) {
        CLFileWrapper* file = document->fileWrapper()->lookupFileWrapperAtPath(path);
        CLData* contents = file ? file->regularFileContents() : nullptr;
        return contents ? std::string(static_cast<const char*>(contents->bytes()), contents->length()) : "(none)";
    }
    testsupport::TemporaryFolder folder;
    QXConverter* job = nullptr;
};

} // namespace

TEST_F(MMDocumentTest, TimescaleAndCalendar) {
    MMDocument* document = documentWithContents("<branch uid='a'/>");
    EXPECT_EQ(document->timescale(), nullptr);
    EXPECT_STREQ(document->calendar()->calendarIdentifier()->UTF8String(), "standard");
    document->setTimescale("daily");
    EXPECT_EQ(childNames(document->contentsRoot()), "timescale branch#a");
    XMLElement* timescale = document->contentsRoot()->firstElementForName("timescale");
    EXPECT_EQ(xml(timescale), "<timescale type=\"daily\"/>");
    EXPECT_NE(dynamic_cast<QXDailyCalendar*>(document->calendar()), nullptr);
    document->setCalendar(QXProjectCalendar::alloc()->init()->autorelease());
    EXPECT_EQ(mmDocumentText(document->timescale()), "projectmanagement");
    document->setCalendar(QXCalendar::calendarWithIdentifier("lunar"));
    EXPECT_EQ(mmDocumentText(document->timescale()), "standard");
    document->setCalendar(nullptr);
    EXPECT_EQ(mmDocumentText(document->timescale()), "standard");

    MMDocument* empty = documentWith({});
    EXPECT_EQ(raisedText([&] { empty->timescale(); }), invalidArgument("doc"));
    EXPECT_EQ(raisedText([&] { empty->addRootBranchWithTitle("x"); }), invalidArgument("doc && title"));
    EXPECT_EQ(raisedText([&] { empty->branchForId("x"); }), invalidArgument("doc && uid"));
}

TEST_F(MMDocumentTest, RootBranchesAndFloatingItems) {
    MMDocument* document =
        documentWithContents("<branch uid='a'/><branch uid=\"b'c\"><branch uid='d'/></branch><picture uid='p'/>");
    XMLElement* added = document->addRootBranchWithTitle("New");
    EXPECT_EQ(childNames(document->contentsRoot()),
              "branch#a branch#b'c " + std::string("branch#") + mmDocumentText(qx_node(added).uid()) + " picture#p");
    const std::string uid = mmDocumentText(qx_node(added).uid());
    ASSERT_EQ(uid.size(), 38u);
    for (size_t i = 0; i < uid.size(); ++i) {
        const char expected = i == 0 ? '{' : i == 37 ? '}' : (i == 9 || i == 14 || i == 19 || i == 24) ? '-' : 'h';
        if (expected == 'h')
            EXPECT_TRUE(std::isdigit(uid[i]) || (uid[i] >= 'A' && uid[i] <= 'F')) << uid;
        else
            EXPECT_EQ(uid[i], expected) << uid;
    }
    std::string written = xml(added);
    EXPECT_NE(written.find("level=\"0\""), std::string::npos);
    EXPECT_NE(written.find("export=\"1\""), std::string::npos);
    EXPECT_NE(written.find("<title xml:space=\"preserve\">New</title>"), std::string::npos) << written;

    // An identifier with an apostrophe is compared as it is, never put into a query.
    EXPECT_EQ(document->branchForId("b'c"), document->rootBranches()->objectAtIndex(1));
    EXPECT_EQ(mmDocumentText(qx_node(document->branchForId("d")).uid()), "d");
    EXPECT_EQ(document->branchForId("zz"), nullptr);

    // Floating pictures keep their order; comments follow them.
    MMDocument* floating = documentWithContents("<branch uid='a'/>");
    auto picture = [](const char* name) {
        CLFileWrapper* file = CLFileWrapper::alloc()->initRegularFileWithContents(data("PNG"))->autorelease();
        file->setPreferredFilename(name);
        return file;
    };
    XMLElement* first = floating->addFloatingPictureWithTitleFile("one", picture("1.png"));
    XMLElement* second = floating->addFloatingPictureWithTitleFile("two", picture("2.png"));
    XMLElement* comment1 = floating->addFloatingComment("c1");
    XMLElement* comment2 = floating->addFloatingComment("c2");
    CLArray* children = floating->contentsRoot()->children();
    ASSERT_EQ(children->count(), 5u);
    EXPECT_EQ(children->objectAtIndex(1), first);
    EXPECT_EQ(children->objectAtIndex(2), second);
    EXPECT_EQ(children->objectAtIndex(3), comment2);
    EXPECT_EQ(children->objectAtIndex(4), comment1);
    EXPECT_EQ(floating->floatingPictures()->count(), 2u);
    qx_reference(comment1).connectToBranch(floating->branchForId("a"));
    EXPECT_EQ(floating->floatingComments()->count(), 1u);
    EXPECT_EQ(qx_branch(floating->branchForId("a")).floatingComments()->objectAtIndex(0), comment1);
    // A connection without a target leaves the comment floating.
    MMDocument* loose = documentWithContents("<comment><connection/></comment><comment/>"
                                             "<comment><connection target='branch:a'/></comment>");
    EXPECT_EQ(loose->floatingComments()->count(), 2u);
    EXPECT_EQ(raisedText([&] { loose->addFloatingComment(""); }), invalidArgument("text && doc"));

    document->removeAllRootBranches();
    EXPECT_EQ(childNames(document->contentsRoot()), "picture#p");
}

TEST_F(MMDocumentTest, PropertiesAndProjectData) {
    MMDocument* document = documentWithContents("<taskresource uid='r1'/>", " title='T' uid='{D}'");
    EXPECT_EQ(mmDocumentText(document->documentTitle()), "T");
    EXPECT_EQ(mmDocumentText(document->documentAuthor()), "");
    EXPECT_EQ(document->documentDate(), nullptr);
    document->setDocumentAuthor("Ann");
    document->setDocumentKeywords("a, b");
    EXPECT_EQ(mmDocumentText(document->documentAuthor()), "Ann");
    EXPECT_EQ(mmDocumentText(document->documentKeywords()), "a, b");
    EXPECT_EQ(mmDocumentText(document->documentUID()), "{D}");

    EXPECT_EQ(document->taskResource(nullptr, false), nullptr);
    EXPECT_EQ(document->taskResources()->count(), 1u);
    EXPECT_EQ(mmDocumentText(qx_node(document->taskResource("r1", false)).uid()), "r1");
    XMLElement* made = document->taskResource(nullptr, true);
    EXPECT_EQ(mmDocumentText(qx_node(made).uid()).size(), 38u);
    EXPECT_EQ(document->project(nullptr, false), nullptr);
    XMLElement* project = document->project("p1", true);
    EXPECT_EQ(document->project(nullptr, false), project);
    EXPECT_EQ(document->project("p2", false), nullptr);
    EXPECT_EQ(document->styleForBranch(project), nullptr);
}

TEST_F(MMDocumentTest, BranchHandle) {
    MMDocument* document = documentWithContents(
        "<branch uid='root' title='B'><title>A</title><note uid='n1'/><note uid='n2'/><branch uid='s1'>"
        "<branch uid='s2'><taskresource target='resource:'/><taskresource target='resource:r9'/>"
        "<task start='Y2014' end='Y2015' endresolution='2'/></branch></branch><branch uid='s3'/></branch>");
    qx_branch root(document->branchForId("root"));
    EXPECT_EQ(mmDocumentText(root.title()), "A");
    root.setTitle("C");
    EXPECT_EQ(root.attributeValue("title"), nullptr);
    EXPECT_EQ(mmDocumentText(root.title()), "C");
    EXPECT_EQ(root.priority(), 500);
    EXPECT_EQ(root.percentcomplete(), 0);
    EXPECT_TRUE(root.includeInExport());

    root.setComment("note this");
    XMLElement* comment = root.obj()->firstElementForName("comment");
    EXPECT_EQ(mmDocumentText(comment->stringValueForAttributeName("export")), "1");
    EXPECT_EQ(mmDocumentText(comment->firstElementForName("title")->stringValueForAttributeName("xml:space")), "preserve");
    root.setComment("changed");
    EXPECT_EQ(root.obj()->elementsForName("comment")->count(), 1u);
    EXPECT_EQ(mmDocumentText(root.comment()), "changed");

    root.addIcon("one");
    root.setIcons(CLArray::arrayWithObjects(str("two"), CLNumber::numberWithInt(3), str("three"), nullptr));
    EXPECT_EQ(texts(root.icons()), (std::vector<std::string>{"one", "two", "three"}));

    // A new note goes after the last comment, the last of the leading kinds (title, note, picture, icon,
    // comment) found, wherever the icons stand.
    XMLElement* note = document->addTextNoteTitleFileWrapper(
        "n", CLFileWrapper::alloc()->initRegularFileWithContents(data("<p/>"))->autorelease(), true);
    root.addTextNote(note);
    EXPECT_EQ(childNames(root.obj()), "title note#n1 note#n2 branch#s1 branch#s3 comment#" +
                                          mmDocumentText(comment->stringValueForAttributeName("uid")) + " note#" +
                                          mmDocumentText(qx_node(note).uid()) + " icon icon icon");

    qx_branch deep(document->branchForId("s2"));
    EXPECT_EQ(deep.rootBranch(), root.obj());
    EXPECT_EQ(root.rootBranch(), root.obj());
    EXPECT_EQ(mmDocumentText(qx_node(deep.parentBranch()).uid()), "s1");
    EXPECT_EQ(texts(deep.taskResources()), (std::vector<std::string>{"r9"}));
    CLString* resolution = str("kept");
    EXPECT_EQ(mmDocumentText(deep.startTaskDate(&resolution)), "Y2014");
    EXPECT_EQ(mmDocumentText(resolution), "kept");
    EXPECT_EQ(mmDocumentText(deep.endTaskDate(&resolution)), "Y2015");
    EXPECT_EQ(mmDocumentText(resolution), "2");
    EXPECT_FALSE(deep.IsManualTask());

    XMLElement* child = deep.addBranchWithTitle("kid");
    EXPECT_EQ(qx_branch(child).level(), deep.level() + 1);
    EXPECT_EQ(raisedText([&] { deep.addBranchWithTitle(""); }), invalidArgument("title"));
    EXPECT_EQ(raisedText([] { qx_branch().title(); }), invalidArgument("_instance"));
    EXPECT_EQ(mmDocumentText(qx_reference(deep.addConnection("", "s3")).target()), "branch:s3");
}

TEST_F(MMDocumentTest, AttachmentsAndHyperlinks) {
    MMDocument* document = documentWithContents("<branch uid='b'/>");
    qx_branch branch(document->branchForId("b"));
    qx_reference windows(branch.addAttachment("", "C:\\a.doc", ""));
    EXPECT_EQ(mmDocumentText(windows.title()), "attachment");
    EXPECT_EQ(mmDocumentText(windows.target()), "file:C:\\a.doc");
    EXPECT_EQ(windows.attributeValue("type"), nullptr);
    EXPECT_EQ(mmDocumentText(qx_reference(branch.addAttachment("x", "local:{A}.png", "picture")).target()), "local:{A}.png");
    EXPECT_EQ(raisedText([&] { branch.addAttachment("x", "", "file"); }), invalidArgument("target"));

    // Only a bare e-mail address becomes a mail link.
    const struct {
        const char* address;
        const char* target;
        const char* type;
    } links[] = {
        {"ann@example.org", "mailto:ann@example.org", "mail"},
        {"mailto:ann@example.org", "mailto:ann@example.org", "web"},
        {"http://user@example.org/x", "http://user@example.org/x", "web"},
        {"ann@localhost", "ann@localhost", "web"},
        {"a@b@example.org", "a@b@example.org", "web"},
        {"https://example.org/a b", "https://example.org/a b", "web"},
        {"/tmp/a b.pdf", "file:///tmp/a%20b.pdf", "web"},
    };
    for (const auto& link : links) {
        qx_reference reference(branch.addHyperlink("t", link.address));
        EXPECT_EQ(mmDocumentText(reference.target()), link.target) << link.address;
        EXPECT_EQ(mmDocumentText(reference.type()), link.type) << link.address;
    }

    CLFileWrapper* file = CLFileWrapper::alloc()->initRegularFileWithContents(data("bytes"))->autorelease();
    file->setPreferredFilename("report.pdf");
    qx_reference packed(branch.addAttachmentFile("Report", file, document));
    EXPECT_EQ(mmDocumentText(packed.target()), "local:report.pdf");
    EXPECT_EQ(part(document, "report.pdf"), "bytes");
}

TEST_F(MMDocumentTest, ReplacingAPictureRemovesItsFile) {
    MMDocument* document = documentWithContents("<branch uid='b'/>");
    qx_branch branch(document->branchForId("b"));
    CLFileWrapper* image = CLFileWrapper::alloc()->initRegularFileWithContents(data("JPEG"))->autorelease();
    image->setPreferredFilename("photo.jpeg");
    image->metadata()->setObjectForKey(str("From metadata"), str("title"));
    qx_reference first(branch.setPictureTitlePackage(image, "", document));
    const std::string firstName = mmDocumentText(first.target()).substr(6);
    EXPECT_EQ(firstName, mmDocumentText(first.uid()) + ".jpeg");
    EXPECT_EQ(mmDocumentText(first.title()), "From metadata");
    EXPECT_EQ(part(document, firstName.c_str()), "JPEG");

    qx_reference second(branch.setPictureTitlePackage(image, "Again", document));
    EXPECT_EQ(second.obj(), first.obj());
    EXPECT_EQ(part(document, firstName.c_str()), "(none)");
    EXPECT_EQ(part(document, mmDocumentText(second.target()).substr(6).c_str()), "JPEG");

    branch.setPictureTitlePackage(nullptr, "", document);
    EXPECT_EQ(branch.picture(), nullptr);
    EXPECT_EQ(document->fileWrapper()->fileWrappers()->count(), 1u);
}

TEST_F(MMDocumentTest, ReferenceAndStyleHandles) {
    MMDocument* document = documentWithContents("<picture/><comment/><branch uid='b'/>");
    qx_reference picture(document->contentsRoot()->firstElementForName("picture"));
    EXPECT_EQ(mmDocumentText(picture.title()), "untitled");
    picture.setTitle("P");
    EXPECT_EQ(xml(picture.obj()), "<picture title=\"P\"/>");
    qx_reference comment(document->contentsRoot()->firstElementForName("comment"));
    comment.setTitle("C");
    EXPECT_EQ(xml(comment.obj()), "<comment><title xml:space=\"preserve\">C</title></comment>");
    const struct {
        const char* target;
        int location;
    } locations[] = {{"https://x", 2}, {"local:{A}", 4}, {"BRANCH:x", 0}, {"", 0},     {"file:/a", 1},
                     {"mailto:a", 3},  {"mmc:x", 5},     {"branch:x", 6}, {"ftp:x", 2}};
    for (const auto& test : locations) {
        picture.setTarget(test.target);
        EXPECT_EQ(picture.location(), test.location) << test.target;
    }
    picture.setType("sound");
    EXPECT_EQ(picture.subtype(), 8);
    picture.setType("Sound");
    EXPECT_EQ(picture.subtype(), 0);
    EXPECT_FALSE(picture.isButton());
    picture.setIsButton(true);
    EXPECT_TRUE(picture.isButton());
    comment.connectToBranch(document->branchForId("b"));
    comment.connectToBranch(document->rootBranches()->objectAtIndex(0) == nullptr ? nullptr
                                                                                  : document->branchForId("b"));
    EXPECT_EQ(comment.obj()->elementsForName("connection")->count(), 1u);
    EXPECT_EQ(mmDocumentText(comment.obj()->firstElementForName("connection")->stringValueForAttributeName("target")),
              "branch:b");

    XMLElement* styleElement = XMLNode::elementWithName("style");
    qx_style style(styleElement);
    style.setStringValueForStyleAttributeName("s", "x", "s");
    style.setStringValueForStyleAttributeName("1", "x", "i");
    EXPECT_EQ(xml(styleElement), "<style><a n=\"x\" v=\"1\" t=\"s\"/></style>");
    const struct {
        const char* stored;
        const char* fractions;
        const char* hex;
    } colours[] = {{"#FF8000", "1.000000,0.501961,0.000000", "#FF8000"},
                   {"#80FF0000", "1.000000,0.000000,0.000000,0.501961", "#80FF0000"},
                   {"#FFF", "1.000000,1.000000,1.000000", "#FFFFFF"}};
    for (const auto& colour : colours) {
        style.setColorValueForStyleAttributeName(colour.stored, "c", "c");
        EXPECT_EQ(mmDocumentText(style.stringValueForStyleAttributeName("c")), colour.fractions);
        EXPECT_EQ(mmDocumentText(style.hexColorValueForStyleAttributeName("c")), colour.hex);
    }
    style.setColorValueForStyleAttributeName("0.2,0.4", "c", "c");
    EXPECT_EQ(mmDocumentText(style.hexColorValueForStyleAttributeName("c")), "0.2,0.4");
    CLString* type = str("untouched");
    EXPECT_EQ(style.colorValueForStyleAttributeName("none", &type), nullptr);
    EXPECT_EQ(mmDocumentText(type), "untouched");
}

TEST_F(MMDocumentTest, StylePartsUseTheApplicationNames) {
    const std::string mindmap = "<styles><canvas/><style ref='{A}'><a n='k' v='1'/></style>"
                                "<style ref='{A}'><a n='k' v='2'/></style></styles>";
    MMDocument* document = documentWith({{"contents.xml", "<document uid='{D}'/>"},
                                         {"mindmap.styles.xml", mindmap},
                                         {"leftright.styles.xml", "<styles><canvas/></styles>"},
                                         {"left.styles.xml", "<styles><mainbranch/></styles>"}});
    document->preloadStyles();
    EXPECT_NE(document->styleDocumentForLayoutCreatesIfNeeded("mindmap.styles", false), nullptr);
    // The left-right layout reads the part the application writes; an older name still serves.
    XMLDocument* leftright = document->styleDocumentForLayoutCreatesIfNeeded("leftright.styles", false);
    ASSERT_NE(leftright, nullptr);
    EXPECT_EQ(document->pathForDocument(leftright)->UTF8String(), std::string("leftright.styles.xml"));
    XMLDocument* rightleft = document->styleDocumentForLayoutCreatesIfNeeded("rightleft.style", false);
    ASSERT_NE(rightleft, nullptr);
    EXPECT_EQ(document->pathForDocument(rightleft)->UTF8String(), std::string("left.styles.xml"));
    EXPECT_EQ(document->styleDocumentForLayoutCreatesIfNeeded("rightleft.styles", false), nullptr);
    EXPECT_EQ(mmDocumentText(qx_style(document->styleNodeForUID("{A}")).stringValueForStyleAttributeName("k")), "2");

    // A new right-to-left part gets the application's name and the skeleton.
    MMDocument* fresh = documentWith({{"contents.xml", "<document uid='{D}'/>"}});
    XMLDocument* made = fresh->styleDocumentForLayoutCreatesIfNeeded("rightleft.style", true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(childNames(made->rootElement()),
              "canvas rootbranch mainbranch subbranch subsubbranch subsubsubbranch picture comment connection");
    XMLDocument* other = fresh->styleDocumentForLayoutCreatesIfNeeded("timeline1.styles", true);
    EXPECT_NE(other, nullptr);
    EXPECT_EQ(fresh->styleDocumentForLayoutCreatesIfNeeded("timeline1.styles", false), nullptr);
    fresh->commitAllDocuments();
    EXPECT_NE(part(fresh, "rightleft.styles.xml").find("xsi:noNamespaceSchemaLocation=\"styles.xsd\""),
              std::string::npos);
    EXPECT_NE(part(fresh, "timeline1.styles.xml"), "(none)");

    // Numbering lives in the document's own style.
    EXPECT_EQ(fresh->numbering(), 0);
    EXPECT_EQ(fresh->numberingStartLevel(), 1);
    fresh->setNumbering(3);
    fresh->setNumberingStartLevel(2);
    EXPECT_EQ(fresh->numbering(), 3);
    EXPECT_EQ(fresh->numberingStartLevel(), 2);
    fresh->commitAllDocuments();
    EXPECT_NE(part(fresh, "document.styles.xml").find("<style ref=\"{D}\"><a n=\"document.numbering\" v=\"3\"/>"),
              std::string::npos)
        << part(fresh, "document.styles.xml");
    MMDocument* anonymous = documentWith({{"contents.xml", "<document/>"}});
    anonymous->setNumbering(3);
    anonymous->setDocumentBaseStyle("", "mindmap.styles");
    EXPECT_EQ(anonymous->fileWrapper()->fileWrappers()->count(), 1u);
    anonymous->setDocumentBaseStyle("Classic", "mindmap.styles");
    EXPECT_EQ(mmDocumentText(anonymous->documentBaseStyle("mindmap.styles")), "Classic");
    XMLElement* branch = anonymous->addRootBranchWithTitle("b");
    XMLElement* style = anonymous->styleForBranchCreatesIfNeeded(branch, "mindmap.styles", true);
    EXPECT_EQ(anonymous->styleForBranchCreatesIfNeeded(branch, "mindmap.styles", false), style);
    EXPECT_EQ(raisedText([&] { anonymous->styleForBranchCreatesIfNeeded(nullptr, "mindmap.styles", true); }),
              invalidArgument("branch"));
}

TEST_F(MMDocumentTest, PackedFilesAndTheirLookup) {
    MMDocument* document = documentWith({{"contents.xml", "<document/>"}, {"Resources/pic_001", "R"}, {"x", "X"}});
    CLFileWrapper* html = CLFileWrapper::alloc()->initRegularFileWithContents(data("<p/>"))->autorelease();
    qx_reference note(document->addTextNoteTitleFileWrapper("", html, true));
    EXPECT_EQ(mmDocumentText(note.target()), "local:" + mmDocumentText(note.uid()) + ".html");
    EXPECT_EQ(part(document, (mmDocumentText(note.uid()) + ".html").c_str()), "<p/>");
    CLFileWrapper* folderWrapper = CLFileWrapper::alloc()->initDirectoryWithFileWrappers(nullptr)->autorelease();
    folderWrapper->addRegularFileWithContentsPreferredFilename(data("{\\rtf1}"), "TXT.rtf");
    EXPECT_TRUE(mmDocumentText(qx_reference(document->addTextNoteTitleFileWrapper("t", folderWrapper, false)).target())
                    .ends_with(".rtfd"));
    EXPECT_EQ(raisedText([&] { document->addTextNoteTitleFileWrapper("t", nullptr, false); }), invalidArgument("file"));

    const struct {
        const char* name;
        const char* suffix;
    } pictures[] = {{"photo.jpeg", ".jpeg"}, {nullptr, ""}, {"photo", "."}};
    for (const auto& test : pictures) {
        CLFileWrapper* image = CLFileWrapper::alloc()->initRegularFileWithContents(data("I"))->autorelease();
        if (test.name)
            image->setPreferredFilename(test.name);
        qx_reference item(document->addIconItemPictureWithTitleFile(nullptr, "icon", image));
        const std::string target = mmDocumentText(item.target());
        EXPECT_EQ(item.uid(), nullptr);
        EXPECT_EQ(target.size(), 6 + 38 + std::strlen(test.suffix)) << target;
        EXPECT_TRUE(target.starts_with("local:{") && target.ends_with(std::string("}") + test.suffix)) << target;
    }
    EXPECT_EQ(document->addFloatingPictureWithTitleFile(
                  "x", CLFileWrapper::alloc()->initRegularFileWithContents(nullptr)->autorelease()),
              nullptr);
    EXPECT_EQ(raisedText([&] { document->addFloatingPictureWithTitleFile("x", nullptr); }), invalidArgument("img"));
    EXPECT_EQ(document->iconItems()->count(), 3u);

    // "local:" names a packed file by its full path.
    EXPECT_EQ(document->lookupFile("local:"), nullptr);
    EXPECT_NE(document->lookupFile("local:Resources/pic_001"), nullptr);
    EXPECT_EQ(document->lookupFile("local:pic_001"), nullptr);
    EXPECT_NE(document->lookupFile("local:x"), nullptr);
    EXPECT_EQ(document->lookupFile("local:Resources/x"), nullptr);
    EXPECT_EQ(raisedText([&] { document->lookupFile(nullptr); }), invalidArgument("uri"));

    // Files on disk only from the document's own folder and below.
    std::filesystem::create_directories(folder.path() / "sub dir");
    std::ofstream(folder.file("sub dir/a b.png")) << "inside";
    std::ofstream(folder.file("near.txt")) << "near";
    testsupport::TemporaryFolder elsewhere;
    std::ofstream(elsewhere.file("secret.txt")) << "outside";
    const std::string inside = folder.file("sub dir/a b.png");
    EXPECT_NE(document->lookupFile("file:" + inside), nullptr);
    EXPECT_NE(document->lookupFile("file://" + folder.path().string() + "/sub%20dir/a%20b.png"), nullptr);
    EXPECT_NE(document->lookupFile("file:near.txt"), nullptr);
    EXPECT_EQ(document->lookupFile("file:" + elsewhere.file("secret.txt")), nullptr);
    EXPECT_EQ(document->lookupFile("file:" + folder.path().string() + "/../" + elsewhere.path().filename().string() +
                                   "/secret.txt"),
              nullptr);
    EXPECT_EQ(document->lookupFile("file:///etc/passwd"), nullptr);
    EXPECT_EQ(document->lookupFile(inside), nullptr);
    CLFileWrapper* found = document->lookupFile("file:" + inside);
    EXPECT_EQ(std::string(static_cast<const char*>(found->regularFileContents()->bytes()), 6), "inside");
}

TEST_F(MMDocumentTest, RawPartsAndInterfaceState) {
    MMDocument* document = documentWith({{"contents.xml", "<document/>"}, {"citations.xml", "<broken"}});
    EXPECT_EQ(document->legendData(), nullptr);
    EXPECT_TRUE(document->setLegendData(data("<legend>1</legend>")));
    EXPECT_TRUE(document->setLegendData(data("<legend>2</legend>")));
    EXPECT_EQ(part(document, "legend.xml"), "<legend>2</legend>");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(document->setBibliographySourcesData(nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a part the source lacks is no error";
    EXPECT_EQ(document->bibliographySources(), nullptr);
    EXPECT_TRUE(document->setBibliographySourcesData(data("<sources/>")));
    EXPECT_STREQ(document->bibliographySources()->rootElement()->name()->UTF8String(), "sources");
    const std::string failure = raisedText([&] { document->bibliographyCitations(); });
    EXPECT_TRUE(failure.starts_with("CLMMDocumentException: Failed to load XML from ")) << failure;
    EXPECT_NE(failure.find("citations.xml\nline 1: "), std::string::npos) << failure;
    EXPECT_EQ(failure.find("CLError"), std::string::npos) << failure;

    EXPECT_EQ(document->uiSettings(false), nullptr);
    CLMutableDictionary* settings = document->uiSettings(true);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(document->uiSettings(false), settings);
    document->commitAllDocuments();
    EXPECT_NE(part(document, "ui-state.plist").find("<dict/>"), std::string::npos) << part(document, "ui-state.plist");
    settings->setObjectForKey(CLNumber::numberWithInt(2), str("view"));
    document->commitAllDocuments();

    MMDocument* reread =
        documentWith({{"contents.xml", "<document/>"}, {"ui-state.plist", part(document, "ui-state.plist")}});
    EXPECT_EQ(static_cast<CLNumber*>(reread->uiSettings(false)->objectForKey(str("view")))->intValue(), 2);
    MMDocument* garbage =
        documentWith({{"contents.xml", "<document/>"}, {"ui-state.plist", "<plist><array/></plist>"}});
    EXPECT_EQ(garbage->uiSettings(false)->count(), 0u);
}

// A document built through the converter from the blank template is a valid native package.
TEST_F(MMDocumentTest, BuiltPartsValidateAgainstTheSchemas) {
    if (!hasTool("xmllint") || !hasTool("unzip"))
        GTEST_SKIP() << "xmllint or unzip missing";
    job->setPropertyString(qxcvt::ResourcesFilePath, converterResources().c_str());
    job->setPropertyString(qxcvt::InputFilePath, welcomeDocument().c_str());
    job->setPropertyString(qxcvt::OutputFilePath, folder.file("built.zvd").c_str());
    ASSERT_EQ(job->prepare(), 0) << mmDocumentText(job->propertyString(qxcvt::Error));
    MMDocument* document = job->document();
    document->setCalendar(QXCalendar::calendarWithIdentifier("historic"));
    document->setDocumentTitle("Built <here> & \"there\"");
    qx_branch root(document->addRootBranchWithTitle("Root"));
    qx_branch child(root.addBranchWithTitle("Child"));
    child.setComment("A comment");
    child.addIcon("star");
    child.setDates("Y-44/3/15", "Y-44/3/16", "");
    root.addHyperlink("Mail", "ann@example.org");
    root.addAttachment("Doc", "/tmp/a b.pdf", "");
    root.addTextNote(document->addTextNoteTitleFileWrapper(
        "Note", CLFileWrapper::alloc()->initRegularFileWithContents(data("<p>n</p>"))->autorelease(), true));
    CLFileWrapper* image = CLFileWrapper::alloc()->initRegularFileWithContents(data("PNG"))->autorelease();
    image->setPreferredFilename("p.png");
    child.setPictureTitlePackage(image, "Picture", document);
    qx_reference(document->addFloatingComment("Floating")).connectToBranch(child.obj());
    document->addFloatingPictureWithTitleFile("Floating picture", image);
    qx_style(document->styleNodeForUIDCreatesIfNeeded(qx_node(child.obj()).uid(), true))
        .setColorValueForStyleAttributeName("#FF8000", "branch.fill.color", "c");
    document->setNumbering(1);
    document->setDocumentBaseStyle("Classic", "mindmap.styles");
    document->uiSettings(true)->setObjectForKey(CLNumber::numberWithInt(1), str("view"));
    document->commitAllDocuments();
    ASSERT_TRUE(document->writeToFile(folder.file("built.zvd")));

    const std::string package = shellQuoted(folder.file("built.zvd"));
    for (const auto& [part, schema] : std::map<std::string, std::string>{{"contents.xml", "contents.xsd"},
                                                                         {"document.styles.xml", "styles.xsd"},
                                                                         {"mindmap.styles.xml", "styles.xsd"}}) {
        const std::string extracted = folder.file(part);
        bool ok = false;
        commandOutput("unzip -p " + package + " " + part + " > " + shellQuoted(extracted), &ok);
        ASSERT_TRUE(ok) << part;
        std::string output = commandOutput(
            "xmllint --noout --schema resources/XMLSchema/" + schema + " " + shellQuoted(extracted) + " 2>&1", &ok);
        EXPECT_TRUE(ok) << part << ": " << output;
    }
    EXPECT_NE(commandOutput("cat " + shellQuoted(folder.file("contents.xml")))
                  .find("title=\"Built &lt;here&gt; &amp; &quot;there&quot;\""),
              std::string::npos);
    std::string plist = commandOutput("unzip -p " + package + " ui-state.plist");
    EXPECT_NE(plist.find("<key>view</key>"), std::string::npos) << plist;
}
