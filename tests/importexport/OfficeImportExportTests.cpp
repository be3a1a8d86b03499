#include "ImportHelpers.h"

#include "support/MapText.h"

#include "importexport/ExportOptions.h"
#include "importexport/QXDOCXDocumentImporter.h"
#include "importexport/QXOfficeExport.h"
#include "importexport/QXPowerPointDocumentImporter.h"
#include "importexport/QXZVDXDocumentImporter.h"
#include "platform/foundation/Exception.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/TextField.h"
#include "utilities/HSZipArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace importtest;
using testsupport::TemporaryFolder;

namespace {

const char WelcomeMap[] = "examples/welcome.zvd";

std::shared_ptr<QXDocumentNode> welcome() {
    return QXDocumentNode::withZipData(platform::Data::contentsOfFile(WelcomeMap), nullptr);
}

// Imports through the registry with a source name, as the document does.
Imported importAs(const platform::Data& data, const std::string& type, const std::string& name,
                  const std::function<void(QXDocumentImporter&)>& prepare = {}) {
    registerImporters();
    Imported result;
    auto importer = QXDocumentImporter::importerWithDocumentData(data, type, &result.error);
    if (!importer)
        return result;
    EXPECT_TRUE(importer->isAsynchonus());
    importer->setSourceName(name);
    if (prepare)
        prepare(*importer);
    result.document = importer->generateDocumentNode();
    if (!result.document)
        result.error = importer->lastError();
    return result;
}

// The outline with trailing spaces of titles dropped (Word keeps a space after a bookmark).
std::string trimmedOutline(QXDocumentNode& document) {
    std::string text;
    walk(document, [&](QXBranchNode& branch) {
        std::string title = branch.title();
        while (!title.empty() && title.back() == ' ')
            title.pop_back();
        text += std::string(branch.level() * 2, ' ') + title + "\n";
    });
    return text;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Scripted answers for alerts and panels; each alert's title is noted.
class ScriptedUI {
public:
    explicit ScriptedUI(std::function<std::optional<int64_t>(platform::Window&)> answer) {
        platform::Application::shared().setModalResponder([this, answer](platform::Window& window) {
            if (auto* alert = platform::Alert::alertOfWindow(window)) {
                alerts.push_back(alert->messageText());
            }
            return answer(window);
        });
    }
    ~ScriptedUI() { platform::Application::shared().setModalResponder(nullptr); }
    std::vector<std::string> alerts;
};

} // namespace

TEST(ConverterImport, RefusesWhatIsNotItsFormat) {
    registerImporters();
    const platform::Data welcomeData = platform::Data::contentsOfFile(WelcomeMap);
    struct Case {
        platform::Data data;
        const char* type;
        std::string reason;
    } cases[] = {
        // Refused before any zip parsing, with the protected-document text.
        {platform::Data(std::string("HLBLOWFISH") + std::string(welcomeData.view())), QXWindowsDocumentType,
         "The document is protected by a password and cannot be opened."},
        {platform::Data("HLBLOW"), QXWindowsDocumentType, "Unsupported format or broken document content"},
        {welcomeData, QXWordDocumentType, "Unsupported format"},
        {welcomeData, QXPowerPointDocumentType, "Unsupported format"},
        {welcomeData, QXWindowsDocumentType, "Unsupported format"},
        {platform::Data("plain text"), QXWordDocumentType, "Unsupported format or broken document content"},
    };
    for (const auto& c : cases) {
        platform::Error error;
        EXPECT_FALSE(QXDocumentImporter::importerWithDocumentData(c.data, c.type, &error)) << c.type;
        EXPECT_EQ(error.failureReason, c.reason) << c.type;
    }
    const auto word = sharedData("docx/pandoc/headers.docx");
    if (!word.empty()) {
        platform::Error error;
        EXPECT_FALSE(QXDocumentImporter::importerWithDocumentData(word, QXPowerPointDocumentType, &error));
        EXPECT_EQ(error.failureReason, "Unsupported format");
    }
}

TEST(ConverterImport, SharedWordAndPowerPointSamples) {
    struct Case {
        const char* file;
        const char* type;
        const char* outline;
    } cases[] = {
        {"docx/pandoc/headers.docx", QXWordDocumentType,
         "headers\n  A Test of Headers\n    Second Level\n      Third level\n        Fourth level\n"
         "          Fifth level\n            Sixth level\n              Seventh level\n"},
        {"docx/python-docx/par-known-styles.docx", QXWordDocumentType, "no specified style\n  Heading 1\n"},
        {"docx/python-docx/tbl-2x2-table.docx", QXWordDocumentType, "tbl-2x2-table\n"},
        {"pptx/python-pptx/sld-slides.pptx", QXPowerPointDocumentType, "Slide 0\n  Slide 1\n  Slide 2\n"},
        {"pptx/pandoc/basic.pptx", QXPowerPointDocumentType,
         "LLMs\n  Everworker venn \ndiagram\n  Table\n  Smart Art\n"}, // a line break in the title
        {"pptx/pandoc/speaker-notes-output.pptx", QXPowerPointDocumentType,
         "Here is a slide.\n  A page with no speaker notes\n  A page with two notes.\n  Strip links and footnotes.\n"},
    };
    for (const auto& c : cases) {
        const auto data = sharedData(c.file);
        if (data.empty())
            GTEST_SKIP() << "shared samples not present";
        const std::string stem = std::filesystem::path(c.file).stem().string();
        auto imported = importAs(data, c.type, stem);
        ASSERT_TRUE(imported.document) << c.file << ": " << imported.error.failureReason;
        EXPECT_EQ(trimmedOutline(*imported.document), c.outline) << c.file;
    }
}

// The text without white space: line breaks, tabs and blanks differ between a paragraph and its note.
std::string withoutSpace(const std::string& text) {
    std::string out;
    for (unsigned char c : text)
        if (!std::isspace(c))
            out += char(c);
    return out;
}

// Every Word and PowerPoint sample of the shared files through the converter, the application's path for them:
// the text of every paragraph (as Python's zipfile and ElementTree read it) is somewhere in the map.
TEST(ConverterImport, EveryParagraphOfTheSharedSamplesArrives) {
    if (testsupport::sharedDataPath("docx").empty())
        GTEST_SKIP() << "shared samples not present";
    if (!testsupport::hasTool("python3"))
        GTEST_SKIP() << "python3 reads the reference text";
    const std::string script = std::string(PLEXMORA_SOURCE_DIR) + "/tests/officexml/office_text.py";
    struct Case {
        std::string folder;
        const char* type;
    };
    for (const Case& c : {Case{"docx", QXWordDocumentType}, Case{"pptx", QXPowerPointDocumentType}}) {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(testsupport::sharedDataPath(c.folder)))
            if (entry.path().extension() == "." + c.folder)
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            auto imported = importAs(platform::Data::contentsOfFile(file.string()), c.type, file.stem().string());
            ASSERT_TRUE(imported.document) << file << ": " << imported.error.failureReason;
            const std::string text = withoutSpace(testsupport::mapText(*imported.document));
            bool ok = false;
            std::istringstream paragraphs(testsupport::commandOutput(
                "python3 " + testsupport::shellQuoted(script) + " paragraphs " + testsupport::shellQuoted(file.string()),
                &ok));
            ASSERT_TRUE(ok) << file;
            for (std::string paragraph; std::getline(paragraphs, paragraph);)
                EXPECT_NE(text.find(withoutSpace(paragraph)), std::string::npos) << file.filename() << ": " << paragraph;
        }
    }
}

// Files LibreOffice writes: a Word document from HTML headings and a presentation from a flat ODP deck.
TEST(ConverterImport, DocumentsWrittenByLibreOffice) {
    if (!testsupport::hasTool("soffice"))
        GTEST_SKIP() << "LibreOffice is not installed";
    TemporaryFolder folder;
    std::ofstream(folder.file("plan.html"))
        << "<html><body><h1>Harbour plan</h1><p>Why the harbour grows.</p><h2>Dredging</h2><p>Depth 12 m.</p>"
           "<h2>New quay</h2><h1>Budget</h1><h1>Timeline</h1></body></html>";
    std::ofstream(folder.file("deck.fodp")) << R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.3"
 office:mimetype="application/vnd.oasis.opendocument.presentation"><office:body><office:presentation>
<draw:page draw:name="p1"><draw:frame presentation:class="title" svg:x="1cm" svg:y="1cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>Harbour plan</text:p></draw:text-box></draw:frame>
<draw:frame presentation:class="outline" svg:x="1cm" svg:y="5cm" svg:width="20cm" svg:height="10cm"><draw:text-box><text:list><text:list-item><text:p>Dredging</text:p></text:list-item><text:list-item><text:p>New quay</text:p></text:list-item></text:list></draw:text-box></draw:frame></draw:page>
<draw:page draw:name="p2"><draw:frame presentation:class="title" svg:x="1cm" svg:y="1cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>Budget</text:p></draw:text-box></draw:frame></draw:page>
<draw:page draw:name="p3"><draw:frame presentation:class="title" svg:x="1cm" svg:y="1cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>Timeline</text:p></draw:text-box></draw:frame></draw:page>
</office:presentation></office:body></office:document>)";
    const std::string soffice = "cd " + testsupport::shellQuoted(folder.path().string()) +
                                " && " + testsupport::libreOfficeCommand(folder.file("profile")) + " --convert-to ";
    bool converted = false;
    testsupport::commandOutput(soffice + "'docx:MS Word 2007 XML' plan.html >/dev/null 2>&1", &converted);
    ASSERT_TRUE(converted);
    testsupport::commandOutput(soffice + "pptx deck.fodp >/dev/null 2>&1", &converted);
    ASSERT_TRUE(converted);

    auto word = importAs(platform::Data::contentsOfFile(folder.file("plan.docx")), QXWordDocumentType, "plan");
    ASSERT_TRUE(word.document) << word.error.failureReason;
    EXPECT_EQ(trimmedOutline(*word.document),
              "plan\n  Harbour plan\n    Dredging\n    New quay\n  Budget\n  Timeline\n");
    // The paragraphs under the headings are the branches' notes.
    size_t notes = 0;
    walk(*word.document, [&](QXBranchNode& branch) { notes += branch.textnotes().size(); });
    EXPECT_EQ(notes, 2u);

    auto slides = importAs(platform::Data::contentsOfFile(folder.file("deck.pptx")), QXPowerPointDocumentType, "deck");
    ASSERT_TRUE(slides.document) << slides.error.failureReason;
    EXPECT_EQ(trimmedOutline(*slides.document), "Harbour plan\n  Budget\n  Timeline\n");
}

// The settings panel through the ui layer: the bullets switch and the external folder, ended by "Done".
TEST(ConverterImport, PowerPointSettingsPanel) {
    registerImporters();
    TemporaryFolder folder;
    const std::string pptx = folder.file("welcome.pptx");
    auto map = welcome();
    QXOfficeExport::saveAsPPTXFile(*map, pptx, {}, {});
    auto importer = QXDocumentImporter::importerWithDocumentData(platform::Data::contentsOfFile(pptx),
                                                                 QXPowerPointDocumentType, nullptr);
    ASSERT_TRUE(importer);
    auto* powerPoint = dynamic_cast<QXPowerPointDocumentImporter*>(importer.get());
    ASSERT_TRUE(powerPoint);
    EXPECT_FALSE(powerPoint->importBulletsAsSubbranches());
    auto panel = importer->settingsPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(importer->settingsPanel(), panel); // made once

    ScriptedUI ui([&](platform::Window& window) -> std::optional<int64_t> {
        if (auto* open = dynamic_cast<platform::OpenPanel*>(&window)) {
            EXPECT_TRUE(open->canChooseDirectories());
            open->setURLs({folder.path().string()});
            return platform::ModalResponseOK;
        }
        // The settings panel: tick the switch, choose the folder, then "Done".
        std::vector<platform::Button*> buttons;
        for (const auto& view : window.contentView()->subviews())
            if (auto* button = dynamic_cast<platform::Button*>(view.get()))
                buttons.push_back(button);
        EXPECT_EQ(buttons.size(), 3u);
        for (auto* button : buttons)
            button->performClick();
        return std::nullopt;
    });
    EXPECT_EQ(platform::Application::shared().runModalForWindow(*panel), platform::ModalResponseStop);
    EXPECT_TRUE(powerPoint->importBulletsAsSubbranches());
    EXPECT_EQ(importer->externalResourcePath(), folder.path().string());
    EXPECT_EQ(powerPoint->externalResourcesField()->stringValue(), folder.path().string());

    // With bullets as sub-branches the exported map comes back as the same tree.
    auto document = importer->generateDocumentNode();
    ASSERT_TRUE(document) << importer->lastError().failureReason;
    EXPECT_EQ(trimmedOutline(*document), trimmedOutline(*map));
}

TEST(OfficeExport, ExportThenImportGivesTheSameTree) {
    TemporaryFolder folder;
    auto map = welcome();
    ASSERT_TRUE(map);
    const std::string expected = trimmedOutline(*map);
    QXOfficeExport::saveAsDOCXFile(*map, folder.file("w.docx"), {}, map->optionsForName("export.word"));
    QXOfficeExport::saveAsZVDXFile(*map, folder.file("w.zvdx"));
    auto word = importAs(platform::Data::contentsOfFile(folder.file("w.docx")), QXWordDocumentType, "w");
    ASSERT_TRUE(word.document) << word.error.failureReason;
    EXPECT_EQ(trimmedOutline(*word.document), expected);
    auto copy = importAs(platform::Data::contentsOfFile(folder.file("w.zvdx")), QXWindowsDocumentType, "w");
    ASSERT_TRUE(copy.document) << copy.error.failureReason;
    EXPECT_EQ(trimmedOutline(*copy.document), expected);
    // Nothing is left in the work folders.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.starts_with("plexmora-export-") && std::filesystem::exists(entry.path() / "w.zvd")) << name;
    }
}

// Presentations nobody here wrote, imported (their text boxes and tables become HTML notes) and exported to
// PowerPoint again: each note leaves as its text, never as its markup, whatever form the map stores it in.
TEST(OfficeExport, NotesOfSharedPresentationsLeaveAsText) {
    if (testsupport::sharedDataPath("pptx").empty())
        GTEST_SKIP() << "shared samples not present";
    if (!testsupport::hasTool("python3"))
        GTEST_SKIP() << "python3 reads the slides";
    const std::string script = std::string(PLEXMORA_SOURCE_DIR) + "/tests/officexml/office_text.py";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(testsupport::sharedDataPath("pptx")))
        if (entry.path().extension() == ".pptx")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    TemporaryFolder folder;
    size_t notes = 0;
    for (const auto& file : files) {
        auto imported = importAs(platform::Data::contentsOfFile(file.string()), QXPowerPointDocumentType,
                                 file.stem().string());
        ASSERT_TRUE(imported.document) << file << ": " << imported.error.failureReason;
        std::vector<std::string> texts;
        walk(*imported.document, [&](QXBranchNode& branch) {
            for (const auto& note : branch.textnotes())
                if (const std::string text = withoutSpace(note->text().string()); !text.empty())
                    texts.push_back(text);
        });
        notes += texts.size();
        auto options = QXOfficeExport::powerPointExportOptions(*imported.document);
        options[kPowerPointExport_ExportTextNotes] = true;
        const std::string pptx = folder.file(file.stem().string() + ".pptx");
        QXOfficeExport::saveAsPPTXFile(*imported.document, pptx, {}, options);
        bool ok = false;
        const std::string slides = testsupport::commandOutput(
            "python3 " + testsupport::shellQuoted(script) + " paragraphs " + testsupport::shellQuoted(pptx), &ok);
        ASSERT_TRUE(ok) << file;
        EXPECT_EQ(slides.find("<html"), std::string::npos) << file.filename();
        EXPECT_EQ(slides.find("<?xml"), std::string::npos) << file.filename();
        const std::string text = withoutSpace(slides);
        for (const auto& note : texts)
            EXPECT_NE(text.find(note), std::string::npos) << file.filename() << ": " << note;
    }
    EXPECT_GT(notes, 5u) << "the samples should bring notes";
}

// A job that ends with an error is reported as the export's failure, and the destination keeps its old bytes.
TEST(OfficeExport, FailedExportLeavesTheDestinationAlone) {
    TemporaryFolder folder;
    auto map = welcome();
    struct Case {
        const char* file;
        QXOfficeExport::Options options;
        const char* exception;
        const char* reason;
    } cases[] = {
        {"old.docx",
         {{"WordExport_UseCustomTemplate", true}, {"WordExport_CustomTemplateFile", folder.file("none.dotx")}},
         "QXWordExportException",
         "Failed to write docx file"},
        {"old.pptx",
         {{"PowerPointExport_UseCustomTemplate", true},
          {"PowerPointExport_CustomTemplateFile", folder.file("none.potx")}},
         "QXPowerPointException",
         "Failed to write PowerPoint document"},
    };
    for (const auto& c : cases) {
        const std::string path = folder.file(c.file);
        std::ofstream(path) << "the user's old file";
        try {
            if (std::string(c.file).ends_with(".docx"))
                QXOfficeExport::saveAsDOCXFile(*map, path, {}, c.options);
            else
                QXOfficeExport::saveAsPPTXFile(*map, path, {}, c.options);
            ADD_FAILURE() << c.file << " exported";
        } catch (const platform::Exception& exception) {
            EXPECT_EQ(exception.name(), c.exception);
            EXPECT_EQ(exception.reason(), c.reason);
        }
        EXPECT_EQ(fileText(path), "the user's old file");
    }
}

TEST(OfficeExport, MissingAdditionalFilesAreAskedAbout) {
    TemporaryFolder folder;
    std::ofstream(folder.file("present.txt")) << "here";
    using platform::PropertyValue;
    QXOfficeExport::Options folders{
        {QXDocumentNode::QXAdditionalFoldersListKey, PropertyValue::Array{"gone", "files"}},
        {"gone", PropertyValue::Dictionary{{"selected", true}, {"path", folder.file("no-such-folder")}}},
        {"files",
         PropertyValue::Dictionary{
             {"files", PropertyValue::Array{folder.file("a.png"), "local:Resources/x.png", folder.file("present.txt"),
                                            folder.file("b.png"), folder.file("c.png")}},
             {"datas", PropertyValue::Dictionary{{folder.file("held.txt"), platform::Data("held")}}}}},
    };
    struct Case {
        std::vector<int64_t> answers; // per alert: 0 Continue, 1 Skip All Warnings, 2 Cancel
        size_t alerts;
        std::optional<std::string> reason;
    } cases[] = {
        {{0, 0, 0, 0}, 4, std::nullopt},  // the folder, then each missing file
        {{0, 1}, 2, std::nullopt},        // skip all: no alert after it
        {{0, 2}, 2, "Cancelled by user"}, // cancel at the first file
        {{2}, 1, "Cancelled by user"},    // cancel at the folder
    };
    for (const auto& c : cases) {
        TemporaryFolder work;
        size_t asked = 0;
        ScriptedUI ui([&](platform::Window&) -> std::optional<int64_t> {
            const int64_t answer = asked < c.answers.size() ? c.answers[asked] : 0;
            ++asked;
            return platform::AlertFirstButtonReturn + answer;
        });
        EXPECT_EQ(QXOfficeExport::copyAdditionalFolders(folders, work.path().string()), c.reason);
        ASSERT_EQ(ui.alerts.size(), c.alerts);
        EXPECT_EQ(ui.alerts[0], "Folder " + folder.file("no-such-folder") + " not found.");
        if (c.alerts > 1) {
            EXPECT_EQ(ui.alerts[1], "File " + folder.file("a.png") + " not found.");
        }
        if (!c.reason) {
            EXPECT_EQ(fileText((work.path() / "files" / "present.txt").string()), "here");
        }
    }

    // A cancelled export converts nothing and writes no file.
    auto map = welcome();
    map->setAdditionalFolders(folders);
    ScriptedUI ui([](platform::Window&) -> std::optional<int64_t> { return platform::AlertFirstButtonReturn + 2; });
    EXPECT_THROW(QXOfficeExport::saveAsDOCXFile(*map, folder.file("cancelled.docx"), {}, {}), platform::Exception);
    EXPECT_FALSE(std::filesystem::exists(folder.file("cancelled.docx")));

    // Without a window (a list for the messages given) nothing is asked: each missing item is listed and the
    // export goes on to write its file.
    for (const bool word : {true, false}) {
        ui.alerts.clear();
        std::vector<std::string> missing;
        const std::string path = folder.file(word ? "listed.docx" : "listed.pptx");
        if (word)
            QXOfficeExport::saveAsDOCXFile(*map, path, {}, {}, &missing);
        else
            QXOfficeExport::saveAsPPTXFile(*map, path, {}, {}, &missing);
        EXPECT_TRUE(ui.alerts.empty());
        EXPECT_EQ(missing, (std::vector<std::string>{"Folder " + folder.file("no-such-folder") + " not found.",
                                                     "File " + folder.file("a.png") + " not found.",
                                                     "File " + folder.file("b.png") + " not found.",
                                                     "File " + folder.file("c.png") + " not found."}));
        EXPECT_TRUE(std::filesystem::is_regular_file(path));
    }
}

TEST(OfficeExport, FilesOfTheDocumentsOwnFolderGoToTheWorkFolder) {
    TemporaryFolder folder;
    std::ofstream(folder.file("notes.txt")) << "beside the map";
    using platform::PropertyValue;
    QXOfficeExport::Options folders{
        {QXDocumentNode::QXAdditionalFoldersListKey, PropertyValue::Array{""}},
        {"", PropertyValue::Dictionary{{"path", folder.path().string()},
                                       {"files", PropertyValue::Array{folder.file("notes.txt")}}}},
    };
    TemporaryFolder work;
    EXPECT_EQ(QXOfficeExport::copyAdditionalFolders(folders, work.path().string()), std::nullopt);
    EXPECT_EQ(fileText((work.path() / "notes.txt").string()), "beside the map");
}

TEST(OfficeExport, OptionsBecomeJobProperties) {
    auto word = QXOfficeExport::wordProperties({});
    EXPECT_EQ(word.size(), 28u);
    EXPECT_EQ(word["msword-numbering_until"], 2);
    EXPECT_EQ(word["msword-branch-textnotes"], 1);
    EXPECT_EQ(word["msword-branch-textnotes_altchunks"], 1);
    EXPECT_EQ(word["msword-attached-image_as_hypelink"], 0);
    EXPECT_EQ(word["msword-attached-image_in_document"], 0);
    EXPECT_EQ(word["msword-bibliography"], 0);
    word = QXOfficeExport::wordProperties({{"WordExport_ExportAttachedPictureType", 2},
                                           {"WordExport_ExportBibliography", "1"},
                                           {"WordExport_ExportTextNotes", false}});
    EXPECT_EQ(word["msword-attached-image_as_hypelink"], 0);
    EXPECT_EQ(word["msword-attached-image_in_document"], 1);
    EXPECT_EQ(word["msword-bibliography"], 1);
    EXPECT_EQ(word["msword-citations"], 1);
    EXPECT_EQ(word["msword-branch-textnotes"], 0);

    auto slides = QXOfficeExport::powerPointProperties({});
    EXPECT_EQ(slides.size(), 17u);
    EXPECT_EQ(slides["powerpoint-mindmap_preview"], 0);
    EXPECT_EQ(slides["powerpoint-empty-slide"], 1);
    // An empty option set of a document is filled from the bundled defaults, in place; a set with entries is
    // left as it is.
    auto map = welcome();
    auto& options = QXOfficeExport::powerPointExportOptions(*map);
    EXPECT_EQ(&options, &map->optionsForName("export.powerpoint"));
    EXPECT_EQ(options.size(), 15u);
    map->optionsForName("export.powerpoint") = {{"PowerPointExport_ExportMapView", 1}};
    EXPECT_EQ(QXOfficeExport::powerPointExportOptions(*map).size(), 1u);
    slides = QXOfficeExport::powerPointProperties({{"PowerPointExportOption_VideoExportMethod", 1}});
    EXPECT_EQ(slides["powerpoint-attached-video_as_hypelink"], 1);
    EXPECT_EQ(slides["powerpoint-attached-video_in_document"], 0);
}

// Embedded attachments of a cross-platform document are written into a folder the user chooses; cancelling
// the question fails the import with the job's own message.
TEST(ConverterImport, CrossPlatformAttachmentsAskForAFolder) {
    const std::string branch =
        "<branch><branchcontent.list><branchtext><properties.list><p n=\"branchtext.text\" v=\"Files\"/>"
        "</properties.list></branchtext></branchcontent.list><branchresources.list><attachment><filehandle "
        "streamname=\"Resources\\b.txt\" filepath=\"Resources\\b.txt\" embed=\"-1\"/><properties.list>"
        "<p n=\"attachment.text\" v=\"b.txt\"/></properties.list></attachment></branchresources.list></branch>";
    HSZipArchive archive;
    archive.setDataForFilePath(platform::Data("<HLDocument3><document OId=\"{D}\"><docnode><subbranches.list>" +
                                              branch + "</subbranches.list></docnode></document></HLDocument3>"),
                               "PlexmoraData");
    archive.setDataForFilePath(platform::Data("BBB"), "Resources/b.txt");
    const platform::Data zvdx = archive.getZipData().take();
    TemporaryFolder folder;
    for (bool chosen : {false, true}) {
        int asked = 0;
        ScriptedUI ui([&](platform::Window& window) -> std::optional<int64_t> {
            auto* panel = dynamic_cast<platform::OpenPanel*>(&window);
            EXPECT_TRUE(panel);
            ++asked;
            if (!chosen || !panel)
                return platform::ModalResponseCancel;
            panel->setURLs({folder.path().string()});
            return platform::ModalResponseOK;
        });
        auto imported = importAs(zvdx, QXWindowsDocumentType, "files");
        EXPECT_EQ(asked, 1);
        if (!chosen) {
            EXPECT_FALSE(imported.document);
            EXPECT_NE(imported.error.failureReason.find("Cancel"), std::string::npos) << imported.error.failureReason;
            continue;
        }
        ASSERT_TRUE(imported.document) << imported.error.failureReason;
        EXPECT_EQ(trimmedOutline(*imported.document), "Files\n");
        EXPECT_EQ(fileText(folder.file("b.txt")), "BBB");
    }
}
