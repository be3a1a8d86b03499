#include "../ConverterTestSupport.h"

#include "converter/MMDocument.h"
#include "converter/qx_branch.h"
#include "converter/qx_reference.h"
#include "converter/qx_style.h"
#include "core/CLData.h"
#include "core/CLFileWrapper.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"
#include "core/CLNumber.h"
#include "core/CLString.h"
#include "core/CLZipFileWrapper.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

std::string zv3ConversionText(CLString* string) {
    return string ? string->UTF8String() : "";
}

CLData* zv3ConversionData(const std::string& bytes) {
    return CLData::dataWithBytesLength(bytes.data(), bytes.size());
}

CLFileWrapper* file(const char* name, const std::string& bytes) {
    CLFileWrapper* wrapper = CLFileWrapper::alloc()->initRegularFileWithContents(zv3ConversionData(bytes))->autorelease();
    wrapper->setPreferredFilename(name);
    wrapper->setFilename(name);
    return wrapper;
}

std::string attribute(XMLElement* element, const char* name) {
    return zv3ConversionText(element->stringValueForAttributeName(name));
}

// An attribute with its default when absent.
std::string flag(XMLElement* element, const char* name, const char* fallback) {
    CLString* value = element->stringValueForAttributeName(name);
    return value ? zv3ConversionText(value) : fallback;
}

std::string zv3ConversionChildTitle(XMLElement* element) {
    XMLElement* title = element->firstElementForName("title");
    return title ? zv3ConversionText(title->stringValue()) : attribute(element, "title");
}

std::string bytesOf(CLFileWrapper* package, const std::string& target) {
    if (!target.starts_with("local:"))
        return "";
    CLFileWrapper* entry = package->lookupFileWrapperAtPath(target.substr(6).c_str());
    if (entry && entry->isDirectory())
        entry = entry->lookupFilename("TXT.rtf");
    CLData* contents = entry ? entry->regularFileContents() : nullptr;
    return contents ? std::string(static_cast<const char*>(contents->bytes()), contents->length()) : "(missing)";
}

// Every field of a native package that the cross-platform format carries, branch by branch. Not
// carried, so left out: the identifiers of notes, pictures, comments and references (the package
// makes new ones), positions of floating items, the level and modification attributes, and a note's
// file name.
std::vector<std::string> describe(const std::string& path) {
    auto* package =
        static_cast<CLZipFileWrapper*>(CLZipFileWrapper::alloc()->initWithPath(path.c_str())->autorelease());
    CLData* contents = package->lookupFileWrapperAtPath("contents.xml")->regularFileContents();
    XMLDocument* document = XMLDocument::alloc()->initWithDataOptionsError(contents, 0, nullptr)->autorelease();
    XMLElement* root = document->rootElement();
    std::vector<std::string> lines;
    for (const char* name : {"title", "author", "subject", "company", "keywords", "comments", "uid"})
        lines.push_back(std::string("document ") + name + "=" + attribute(root, name));
    std::function<void(XMLElement*, const std::string&)> walk = [&](XMLElement* branch, const std::string& indent) {
        std::string line = indent + "branch " + zv3ConversionChildTitle(branch) + " uid=" + attribute(branch, "uid") +
                           " export=" + flag(branch, "export", "1");
        lines.push_back(line);
        // The package keeps each kind in its own list, files apart from links: the order within a kind
        // is carried, the order between kinds is not.
        const std::string in = indent + "  ";
        const char* const kinds[] = {"comment", "icon", "picture", "note", "connection", "file", "link", "branch"};
        for (const char* wanted : kinds) {
            CLArray* children = branch->children();
            for (size_t i = 0; i < children->count(); ++i) {
                auto* child = dynamic_cast<XMLElement*>(children->objectAtIndex(i));
                if (!child || child->kind() != XMLElementKind)
                    continue;
                std::string kind = zv3ConversionText(child->name());
                if (kind == "reference") {
                    const std::string type = attribute(child, "type");
                    kind = type == "web" || type == "mail" ? "link" : "file";
                }
                if (kind != wanted)
                    continue;
                if (kind == "branch")
                    walk(child, in);
                else if (kind == "comment")
                    lines.push_back(in + "comment " + zv3ConversionChildTitle(child));
                else if (kind == "icon")
                    lines.push_back(in + "icon " + attribute(child, "name"));
                else if (kind == "picture")
                    lines.push_back(in + "picture export=" + flag(child, "export", "1") +
                                    " bytes=" + std::to_string(bytesOf(package, attribute(child, "target")).size()));
                else if (kind == "note")
                    lines.push_back(in + "note " + zv3ConversionChildTitle(child) + " export=" + flag(child, "export", "1") +
                                    " body=" + bytesOf(package, attribute(child, "target")));
                else if (kind == "connection")
                    lines.push_back(in + "connection " + attribute(child, "target") + " label=" + zv3ConversionChildTitle(child) +
                                    " uid=" + attribute(child, "uid") + " export=" + flag(child, "export", "1"));
                else
                    lines.push_back(in + "reference " + zv3ConversionChildTitle(child) + " " + attribute(child, "type") + " " +
                                    attribute(child, "target") + " export=" + flag(child, "export", "1") +
                                    " button=" + flag(child, "showAsButton", "0"));
            }
        }
    };
    CLArray* children = root->children();
    for (size_t i = 0; i < children->count(); ++i) {
        auto* child = dynamic_cast<XMLElement*>(children->objectAtIndex(i));
        if (!child || child->kind() != XMLElementKind)
            continue;
        const std::string kind = zv3ConversionText(child->name());
        if (kind == "branch") {
            walk(child, "");
        } else if (kind == "comment" || kind == "picture") {
            XMLElement* connection = child->firstElementForName("connection");
            lines.push_back("floating " + kind + " " + zv3ConversionChildTitle(child) + " export=" + flag(child, "export", "1") +
                            " on=" + (connection ? attribute(connection, "target") : "document") +
                            (kind == "picture"
                                 ? " bytes=" + std::to_string(bytesOf(package, attribute(child, "target")).size())
                                 : ""));
        } else if (kind == "iconitem") {
            lines.push_back("iconitem " + attribute(child, "uid") +
                            " bytes=" + std::to_string(bytesOf(package, attribute(child, "target")).size()));
        }
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

class ZV3ConversionTest : public CoreTest {
protected:
    testsupport::TemporaryFolder folder;

    // Runs one conversion; returns the job's result and fills `error` with its message.
    int64_t convert(const std::string& input, const std::string& output, std::string* error = nullptr,
                    std::function<void(QXCvtContext*)> change = nullptr, ScriptedHost* givenHost = nullptr) {
        QXCvtContext* context = makeContext(input, output);
        QXCvtSetPropertyInt(context, "msword-textnote-keephtml", 1);
        if (change)
            change(context);
        ScriptedHost ownHost;
        ScriptedHost& host = givenHost ? *givenHost : ownHost;
        EXPECT_EQ(QXCvtRun(context), QXCVT_OK);
        const int64_t result = host.run(context);
        if (error)
            *error = propertyText(context, qxcvt::Error);
        QXCvtContextRelease(context);
        return result;
    }

    // The welcome document with every other kind of content the converter's native document holds.
    std::string richDocument() {
        QXConverter* job = QXConverter::alloc()->init()->autorelease();
        auto* package = static_cast<CLZipFileWrapper*>(
            CLZipFileWrapper::alloc()->initWithPath(welcomeDocument().c_str())->autorelease());
        MMDocument* document = MMDocument::alloc()->initWithFormatConverter(nullptr, job)->autorelease();
        document->setFileWrapper(package);
        qx_branch root(static_cast<XMLElement*>(document->rootBranches()->objectAtIndex(0)));
        qx_branch extra(root.addBranchWithTitle("Extra 'quoted' & <marked>"));
        extra.setIncludeInExport(false);
        extra.setUid("{E0000000-0000-0000-0000-000000000001}");
        qx_style own(document->styleNodeForUIDAndLayoutCreatesIfNeeded(extra.uid(), "document.styles", true));
        own.setStringValueForStyleAttributeName("0", "branch.text.font.bold", nullptr);
        own.setStringValueForStyleAttributeName("16", "branch.text.font.size", nullptr);
        qx_style left(document->styleNodeForUIDAndLayoutCreatesIfNeeded(extra.uid(), "rightleft.style", true));
        left.setStringValueForStyleAttributeName("8", "branch.line.type", nullptr);
        extra.setComment("Two\nlines");
        XMLElement* html = document->addTextNoteTitleFileWrapper("Html note", file("n.html", "<p>Hello</p>"), true);
        extra.addTextNote(html);
        XMLElement* rtf =
            document->addTextNoteTitleFileWrapper("Rtf note", file("n.rtf", "{\\rtf1\\ansi \\b\nBold \\'e9}"), false);
        qx_reference(rtf).setIncludeInExport(false);
        extra.addTextNote(rtf);
        CLFileWrapper* rtfd = CLFileWrapper::alloc()->initDirectoryWithFileWrappers(nullptr)->autorelease();
        rtfd->addFileWrapper(file("TXT.rtf", "{\\rtf1\\ansi Look: {{\\NeXTGraphic pic.png \\width320 \\height240}\xAC} "
                                             "caf\xE9}"));
        rtfd->addFileWrapper(file("pic.png", "PICTUREBYTES"));
        extra.addTextNote(document->addTextNoteTitleFileWrapper("With a picture", rtfd, false));
        qx_reference button(extra.addHyperlink("Button", "https://example.org/b"));
        button.setIsButton(true);
        qx_reference mail(extra.addHyperlink("Mail", "someone@example.org"));
        mail.setIncludeInExport(false);
        qx_reference connection(
            extra.addConnection("labelled", qx_branch(root.obj()).uid() ? root.uid() : CLString::string()));
        connection.setUid("{11111111-2222-3333-4444-555555555555}");
        connection.setIncludeInExport(false);
        qx_reference floating(document->addFloatingPictureWithTitleFile("Floating", file("f.png", "PNGBYTES")));
        floating.connectToBranch(extra.obj());
        document->addFloatingPictureWithTitleFile("On the document", file("d.png", "DOCPICTURE"));
        qx_reference(document->addFloatingComment("Off")).setIncludeInExport(false);
        document->setDocumentSubject("Subject");
        qx_style collapsed(document->styleForBranchCreatesIfNeeded(extra.obj(), "document.styles", true));
        collapsed.setStringValueForStyleAttributeName("1", "branch.collapsed", nullptr);
        CLMutableDictionary* settings = document->uiSettings(true);
        settings->setObjectForKey(CLNumber::numberWithInt(6), cl_string("view").clString());
        settings->setObjectForKey(extra.uid(), cl_string("focusUID").clString());
        settings->setObjectForKey(CLNumber::numberWithBool(true), cl_string("QXLegendShow").clString());
        document->commitAllDocuments();
        const std::string path = folder.file("rich.zvd");
        EXPECT_TRUE(package->writeToFileAtomicallyUpdateFilenames(path.c_str(), true, true));
        return path;
    }
};

void writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    auto* package = static_cast<CLZipFileWrapper*>(CLZipFileWrapper::alloc()->initDirectoryWithFileWrappers(nullptr));
    for (const auto& [name, bytes] : entries)
        package->addFileWrapperAtPath(name.c_str())->setRegularFileContents(zv3ConversionData(bytes));
    package->writeToFileAtomicallyUpdateFilenames(path.c_str(), true, true);
    package->release();
}

std::string branchXML(const std::string& title, const std::string& extra = "", const std::string& oid = "") {
    return "<branch" + (oid.empty() ? "" : " OId=\"" + oid + "\"") +
           "><branchcontent.list><branchtext><properties.list><p n=\"branchtext.text\" v=\"" + title +
           "\"/></properties.list></branchtext></branchcontent.list>" + extra + "</branch>";
}

std::string mainPart(const std::string& branches, const std::string& documentAttributes = " OId=\"{D}\"") {
    return "<HLDocument3><document" + documentAttributes + "><docnode><subbranches.list>" + branches +
           "</subbranches.list></docnode></document></HLDocument3>";
}

} // namespace

TEST_F(ZV3ConversionTest, RoundTripKeepsEveryCarriedField) {
    const std::string source = richDocument();
    std::string error;
    ASSERT_EQ(convert(source, folder.file("rich.zvdx"), &error), QXCVT_RESULT_SUCCESS) << error;
    ASSERT_EQ(convert(folder.file("rich.zvdx"), folder.file("back.zvd"), &error), QXCVT_RESULT_SUCCESS) << error;

    std::vector<std::string> expected = describe(source);
    std::vector<std::string> actual = describe(folder.file("back.zvd"));
    // Branches without an identifier get the one the package gave them; the rest must match.
    for (std::vector<std::string>* lines : {&expected, &actual}) {
        for (std::string& line : *lines) {
            const size_t uid = line.find(" uid=");
            if (uid != std::string::npos && line.find("branch ") != std::string::npos)
                line.erase(uid, line.find(" export=", uid) - uid);
        }
    }
    EXPECT_EQ(joined(actual), joined(expected));

    // Branch identifiers and the connection's target survive.
    const std::string back = joined(describe(folder.file("back.zvd")));
    EXPECT_NE(back.find("connection branch:{38FECEAA-1501-479D-A721-4F2E93FB090D}"), std::string::npos);
    EXPECT_NE(back.find("uid={38FECEAA-1501-479D-A721-4F2E93FB090D}"), std::string::npos);
    EXPECT_NE(back.find("note With a picture export=1 body={\\rtf1\\ansi Look: {{\\NeXTGraphic pic.png \\width320 "
                        "\\height240}\xAC} caf\xE9}"),
              std::string::npos)
        << back;

    // The package itself validates as XML and carries the export and button flags.
    auto* package = static_cast<CLZipFileWrapper*>(
        CLZipFileWrapper::alloc()->initWithPath(folder.file("rich.zvdx").c_str())->autorelease());
    CLData* main = package->lookupFilename("PlexmoraData")->regularFileContents();
    const std::string xml(static_cast<const char*>(main->bytes()), main->length());
    for (const char* mark :
         {"<LinkedFiles.list><filehandle ", "streamname=\"Resources\\pic.png\"", "<p n=\"branch.export\" v=\"0\"/>",
          "<p n=\"hyperlink.exporttype\" v=\"2\"/>", "<p n=\"branchrelation.export\" v=\"0\"/>",
          "<p n=\"branchtextnote.text\" v=\"Html note\"/>", "OId=\"{821F17D8-78DE-44F9-A0DC-7E4C9834E735}\""})
        EXPECT_NE(xml.find(mark), std::string::npos) << mark;
    EXPECT_EQ(xml.find("untitled"), std::string::npos);

    // Level styles and a branch's own styles in two layouts, an explicit "off" among them.
    auto* result = static_cast<CLZipFileWrapper*>(
        CLZipFileWrapper::alloc()->initWithPath(folder.file("back.zvd").c_str())->autorelease());
    auto part = [&](const char* name) {
        CLData* bytes = result->lookupFileWrapperAtPath(name)->regularFileContents();
        return std::string(static_cast<const char*>(bytes->bytes()), bytes->length());
    };
    const std::string document = part("document.styles.xml");
    const size_t own = document.find("<style ref=\"{E0000000-0000-0000-0000-000000000001}\">");
    ASSERT_NE(own, std::string::npos) << document;
    const std::string ownStyle = document.substr(own, document.find("</style>", own) - own);
    EXPECT_NE(ownStyle.find("<a n=\"branch.text.font.bold\" v=\"0\"/>"), std::string::npos) << ownStyle;
    EXPECT_NE(ownStyle.find("<a n=\"branch.text.font.size\" v=\"16\"/>"), std::string::npos) << ownStyle;
    const std::string root = document.substr(document.find("<rootbranch>"));
    EXPECT_EQ(root.find("<a n=\"branch.text.font.bold\" v=\"1\"/>"), root.find("<a n=\"branch.text.font.bold\""));
    EXPECT_NE(root.substr(0, root.find("</rootbranch>")).find("<a n=\"branch.text.font.size\" v=\"18\"/>"),
              std::string::npos);
    EXPECT_NE(part("rightleft.styles.xml").find("<a n=\"branch.line.type\" v=\"8\"/>"), std::string::npos);
    EXPECT_NE(ownStyle.find("<a n=\"branch.collapsed\" v=\"1\"/>"), std::string::npos) << ownStyle;
    // View settings travel through the package's "user.styles".
    const std::string settings = part("ui-state.plist");
    for (const char* expected : {"<key>view</key>", "<string>6</string>", "<string>left</string>",
                                 "<string>{E0000000-0000-0000-0000-000000000001}</string>", "<key>QXLegendShow</key>"})
        EXPECT_NE(settings.find(expected), std::string::npos) << expected << "\n" << settings;
    CLData* user = package->lookupFilename("user.styles")->regularFileContents();
    const std::string userStyles(static_cast<const char*>(user->bytes()), user->length());
    EXPECT_NE(userStyles.find("<p n=\"branch.collapsed\" v=\"-1\"/>"), std::string::npos) << userStyles;
}

TEST_F(ZV3ConversionTest, ProjectDocumentThroughTheJobs) {
    QXConverter* job = QXConverter::alloc()->init()->autorelease();
    auto* package = static_cast<CLZipFileWrapper*>(
        CLZipFileWrapper::alloc()->initWithPath(welcomeDocument().c_str())->autorelease());
    MMDocument* document = MMDocument::alloc()->initWithFormatConverter(nullptr, job)->autorelease();
    document->setFileWrapper(package);
    document->setTimescale("projectmanagement");
    XMLElement* ideas = document->branchForId("{38FECEAA-1501-479D-A721-4F2E93FB090D}");
    ASSERT_NE(ideas, nullptr);
    XMLElement* task = qx_branch(ideas).task("{T1}", true);
    for (const auto& [name, value] :
         std::vector<std::pair<const char*, const char*>>{{"start", "Y2027/1/4 9:30"},
                                                          {"startresolution", "4"},
                                                          {"end", "Y2027/1/15"},
                                                          {"endresolution", "2"},
                                                          {"duration", "PT80H00M00S"},
                                                          {"constraint.type", "4"},
                                                          {"constraint.date", "2027-01-04T00:00:00"},
                                                          {"hidden", "0"}})
        task->setStringValueForAttributeName(value, name);
    XMLElement* link = XMLNode::elementWithName("taskrelation");
    link->setStringValueForAttributeName("{L1}", "uid");
    link->setStringValueForAttributeName("{T0}", "predecessor.ref");
    link->setStringValueForAttributeName("3", "link.type");
    task->addChild(link);
    qx_branch(ideas).addTaskResource("{R1}");
    document->taskResource("{R1}", true)->setStringValueForAttributeName("Ann", "name");
    document->taskResource("{R2}", true)->setStringValueForAttributeName("Bob", "name");
    XMLElement* project = document->project("{P}", true);
    project->setStringValueForAttributeName("1", "ScheduleFromStart");
    XMLElement* calendar = XMLNode::elementWithName("calendar");
    calendar->setStringValueForAttributeName("{C1}", "uid");
    XMLElement* holiday = XMLNode::elementWithName("exceptionday");
    holiday->setStringValueForAttributeName("2027-01-01", "date");
    calendar->addChild(holiday);
    project->addChild(calendar);
    document->commitAllDocuments();
    const std::string source = folder.file("project.zvd");
    ASSERT_TRUE(package->writeToFileAtomicallyUpdateFilenames(source.c_str(), true, true));

    std::string error;
    ASSERT_EQ(convert(source, folder.file("project.zvdx"), &error), QXCVT_RESULT_SUCCESS) << error;
    ASSERT_EQ(convert(folder.file("project.zvdx"), folder.file("project-back.zvd"), &error), QXCVT_RESULT_SUCCESS)
        << error;
    auto* result = static_cast<CLZipFileWrapper*>(
        CLZipFileWrapper::alloc()->initWithPath(folder.file("project-back.zvd").c_str())->autorelease());
    CLData* contents = result->lookupFileWrapperAtPath("contents.xml")->regularFileContents();
    const std::string back(static_cast<const char*>(contents->bytes()), contents->length());
    for (const char* expected :
         {"<timescale type=\"projectmanagement\"/>",
          "<task uid=\"{T1}\" start=\"Y2027/1/4 9:30\" startresolution=\"4\" end=\"Y2027/1/15\" endresolution=\"2\" "
          "duration=\"PT80H00M00S\" constraint.type=\"4\" constraint.date=\"2027-01-04T00:00:00\" hidden=\"0\">"
          "<taskrelation uid=\"{L1}\" predecessor.ref=\"{T0}\" link.type=\"3\"/></task>",
          "target=\"resource:{R1}\"", "name=\"Bob\"", "uid=\"{P}\"", "ScheduleFromStart=\"1\"",
          "<calendar uid=\"{C1}\"><exceptionday date=\"2027-01-01\"/></calendar>"})
        EXPECT_NE(back.find(expected), std::string::npos) << expected << "\n" << back;
}

TEST_F(ZV3ConversionTest, EmbeddedAttachmentsGoToTheFolderTheHostGives) {
    const std::string attachment =
        "<attachment><filehandle streamname=\"Resources\\%s\" filepath=\"Resources\\%s\" "
        "embed=\"-1\"/><properties.list><p n=\"attachment.text\" v=\"%s\"/></properties.list>"
        "</attachment>";
    auto item = [&](const char* name) {
        std::string text = attachment;
        for (size_t at; (at = text.find("%s")) != std::string::npos;)
            text.replace(at, 2, name);
        return text;
    };
    const std::string input = folder.file("files.zvdx");
    writeZip(input, {{"PlexmoraData", mainPart(branchXML("b", "<branchresources.list>" + item("a.txt") + item("b.txt") +
                                                                  item("gone.txt") + "</branchresources.list>"))},
                     {"Resources/a.txt", "AAA"},
                     {"Resources/b.txt", "BBB"}});
    const std::string outputFolder = folder.file("extracted");
    ScriptedHost host;
    host.script[QXCVT_REQUEST_RESOURCES_FOLDER] = [&](QXCvtContext* context) {
        QXCvtSetPropertyStr(context, qxcvt::OutputResourcesFilePath, outputFolder.c_str());
        QXCvtSetPropertyInt(context, qxcvt::Result, QXCVT_RESULT_RUNNING);
    };
    std::string error;
    ASSERT_EQ(convert(input, folder.file("files.zvd"), &error, nullptr, &host), QXCVT_RESULT_SUCCESS) << error;
    EXPECT_EQ(std::count(host.seen.begin(), host.seen.end(), QXCVT_REQUEST_RESOURCES_FOLDER), 1);
    std::ifstream extracted(outputFolder + "/b.txt");
    std::string bytes((std::istreambuf_iterator<char>(extracted)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "BBB");
    const std::string outline = joined(describe(folder.file("files.zvd")));
    EXPECT_NE(outline.find("reference a.txt text file:" + outputFolder + "/a.txt"), std::string::npos) << outline;
    EXPECT_NE(outline.find("reference gone.txt text file:Resources/gone.txt"), std::string::npos) << outline;

    // A host that gives no folder cancels the conversion.
    ScriptedHost refusing;
    refusing.script[QXCVT_REQUEST_RESOURCES_FOLDER] = [](QXCvtContext* context) {
        QXCvtSetPropertyInt(context, qxcvt::Result, QXCVT_RESULT_RUNNING);
    };
    EXPECT_EQ(convert(input, folder.file("refused.zvd"), &error, nullptr, &refusing), QXCVT_RESULT_FAILED);
    EXPECT_NE(error.find("Cancel"), std::string::npos) << error;
}

TEST_F(ZV3ConversionTest, HtmlNotesByTheJobOption) {
    const std::string notes = "<branchresources.list><branchtextnote rtfstream=\"text\\{N1}.html\"><properties.list>"
                              "<p n=\"branchtextnote.text\" v=\"First\"/></properties.list></branchtextnote>"
                              "<branchtextnote rtfstream=\"text\\{N2}.rtf\"/></branchresources.list>";
    const std::string input = folder.file("notes.zvdx");
    writeZip(input, {{"PlexmoraData", mainPart(branchXML("b", notes))},
                     {"text/{N1}.html", "<p>Hi</p>"},
                     {"text/{N2}.rtf", "{\\rtf1 second}"}});
    for (int keep : {0, 1}) {
        ScriptedHost host;
        host.script[QXCVT_REQUEST_HTML2RTF] = [](QXCvtContext* context) {
            QXCvtSetPropertyStr(context, qxcvt::Html2Rtf, "{\\rtf1 converted}");
            QXCvtSetPropertyInt(context, qxcvt::Result, QXCVT_RESULT_RUNNING);
        };
        std::string error;
        const std::string output = folder.file("notes" + std::to_string(keep) + ".zvd");
        ASSERT_EQ(convert(
                      input, output, &error,
                      [&](QXCvtContext* context) { QXCvtSetPropertyInt(context, "msword-textnote-keephtml", keep); },
                      &host),
                  QXCVT_RESULT_SUCCESS)
            << error;
        const std::string outline = joined(describe(output));
        EXPECT_NE(
            outline.find(keep ? "note First export=1 body=<p>Hi</p>" : "note First export=1 body={\\rtf1 converted}"),
            std::string::npos)
            << outline;
        EXPECT_NE(outline.find("note  export=1 body={\\rtf1 second}"), std::string::npos) << outline;
        EXPECT_EQ(host.seen.size(), keep ? 0u : 1u);
    }
}

TEST_F(ZV3ConversionTest, HandMadePackages) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> entries;
        std::string error; // empty: the import succeeds
    };
    const std::string two = branchXML("One") + branchXML("Two");
    const Case cases[] = {
        {"no main part",
         {{"common.styles", "<HLDocument3/>"}},
         "EXCEPTION: InvalidArgumentException: Invalid parameter not satisfying: document"},
        {"main part not XML", {{"PlexmoraData", "<HLDocument3><document>"}}, "Failed to load XML from"},
        {"no root branch", {{"PlexmoraData", mainPart("")}}, "Could not find any root branch in ZV3 document"},
        {"no document element", {{"PlexmoraData", "<HLDocument3/>"}}, "Invalid parameter not satisfying: doc_el"},
        {"unknown time scale",
         {{"PlexmoraData", mainPart(two, " timescale=\"lunar\"")}},
         "Unknown timescale format 'lunar'"},
        {"legend empty", {{"PlexmoraData", mainPart(two)}, {"legend", ""}}, "Failed to load XML from"},
        {"user styles malformed",
         {{"PlexmoraData", mainPart(two)}, {"user.styles", "<HLDocument3>"}},
         "Failed to load XML from"},
        {"branch without title", {{"PlexmoraData", mainPart("<branch OId=\"{A}\"/>")}}, ""},
        {"duplicate parts and titles",
         {{"PlexmoraData", mainPart(branchXML("first", "<branchcontent.list/>") + branchXML("second"))},
          {"Resources", ""}},
         ""},
        {"note stream missing and broken references",
         {{"PlexmoraData",
           mainPart(branchXML(
               "n", "<branchresources.list><branchtextnote rtfstream=\"text\\{X}.rtf\"/>"
                    "<branchrelation/><floatingtext/><hyperlink/>"
                    "<attachment><filehandle filepath=\"/etc/passwd\" embed=\"0\"/></attachment>"
                    "<floatingpicture><properties.list><p n=\"floatingpicture.text\" v=\"t\"/></properties.list>"
                    "<filehandle filepath=\"/etc/hostname\" embed=\"0\"/></floatingpicture>"
                    "</branchresources.list>"))}},
         ""},
    };
    for (const Case& test : cases) {
        const std::string input = folder.file("case.zvdx"), output = folder.file("case.zvd");
        std::filesystem::remove(output);
        writeZip(input, test.entries);
        std::string error;
        const int64_t result = convert(input, output, &error);
        if (test.error.empty()) {
            EXPECT_EQ(result, QXCVT_RESULT_SUCCESS) << test.name << ": " << error;
        } else {
            EXPECT_EQ(result, QXCVT_RESULT_FAILED) << test.name;
            EXPECT_NE(error.find(test.error), std::string::npos) << test.name << ": " << error;
            EXPECT_FALSE(std::filesystem::exists(output)) << test.name;
        }
    }
    // The last case: nothing outside the package's folder came in, the linked attachment stays a link.
    const std::string outline = joined(describe(folder.file("case.zvd")));
    EXPECT_NE(outline.find("file file:/etc/passwd"), std::string::npos) << outline;
    EXPECT_EQ(outline.find("floating picture"), std::string::npos) << outline;
}

TEST_F(ZV3ConversionTest, ImportDetails) {
    const std::string branches =
        branchXML("One",
                  "<properties.list><p n=\"branch.export\" v=\"0\"/><p n=\"branch.icons\" v=\"a;b\"/></properties.list>"
                  "<branchresources.list><hyperlink><properties.list><p n=\"hyperlink.url\" v=\"https://x.org\"/>"
                  "<p n=\"hyperlink.exporttype\" v=\"2\"/></properties.list></hyperlink>"
                  "<branchrelation OId=\"{R}\" target=\"{C}\"/></branchresources.list>",
                  "{A}") +
        branchXML("Two", "", "{B}") + branchXML("Three", "", "{C}");
    const std::string input = folder.file("in.zvdx");
    writeZip(input,
             {{"PlexmoraData", mainPart(branches, "")},
              {"user.styles", "<HLDocument3><stylegroup><properties.list><propertygroup n=\"{A}\"><properties.list>"
                              "<p n=\"branch.collapsed\" v=\"-1\"/></properties.list></propertygroup>"
                              "<propertygroup n=\"{B}\"><properties.list><p n=\"branch.collapsed\" v=\"1\"/>"
                              "</properties.list></propertygroup></properties.list></stylegroup></HLDocument3>"},
              {"citations", "<citations/>"}});
    std::string error;
    ASSERT_EQ(convert(input, folder.file("out.zvd"), &error), QXCVT_RESULT_SUCCESS) << error;
    const std::string outline = joined(describe(folder.file("out.zvd")));
    EXPECT_NE(outline.find("branch One uid={A} export=0"), std::string::npos) << outline;
    EXPECT_NE(outline.find("  icon a\n  icon b\n"), std::string::npos) << outline;
    EXPECT_NE(outline.find("reference https://x.org web https://x.org export=1 button=1"), std::string::npos)
        << outline;
    EXPECT_NE(outline.find("connection branch:{C} label= uid={R}"), std::string::npos) << outline;
    // The document gets an identifier even when the package has none.
    EXPECT_EQ(outline.find("document uid=\n"), std::string::npos) << outline;

    auto* package = static_cast<CLZipFileWrapper*>(
        CLZipFileWrapper::alloc()->initWithPath(folder.file("out.zvd").c_str())->autorelease());
    auto part = [&](const char* name) {
        CLFileWrapper* entry = package->lookupFileWrapperAtPath(name);
        CLData* bytes = entry ? entry->regularFileContents() : nullptr;
        return bytes ? std::string(static_cast<const char*>(bytes->bytes()), bytes->length()) : std::string();
    };
    // Root offsets from the second root branch on; only "-1" collapses; citations need sources.
    const std::string mindmap = part("mindmap.styles.xml");
    EXPECT_NE(mindmap.find("{0, -200.00}"), std::string::npos);
    EXPECT_NE(mindmap.find("{0, -400.00}"), std::string::npos);
    const std::string document = part("document.styles.xml");
    EXPECT_NE(document.find("branch.collapsed"), std::string::npos);
    EXPECT_EQ(document.find("\"{B}\""), std::string::npos);
    EXPECT_EQ(part("citations.xml").find("<citations/>"), std::string::npos);
}
