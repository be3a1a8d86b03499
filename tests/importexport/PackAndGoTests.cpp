/*
 * Saves small maps through QXPackAndGoConverter and judges the result from outside: by the entry
 * names Python lists, by reopening the packed documents, and by what the user would have been
 * shown. Maps are imported from XML text whose attachments point at files written just before, so
 * a test can break a link by deleting or moving a file between the import and the save.
 * ScriptedProgress takes the place of the user and records labels and questions, while the last
 * two tests go through real alerts and the progress panel. Where work folders are counted, the
 * temporary folder is redirected before the first count.
 */
#include "ConvertHost.h"
#include "ImportHelpers.h"
#include "converter/QXConverter.h"
#include "converter/QXCvt.h"
#include "importexport/QXPackAndGoConverter.h"
#include "model/QXReferenceNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Data.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/TestSupport.h"
#include "utilities/HSZipArchive.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

// A map whose branch links three files in two folders of `root`.
std::shared_ptr<QXDocumentNode> linkedMap(const fs::path& root) {
    fs::create_directories(root / "files/docs");
    fs::create_directories(root / "files/pics");
    platform::Data("hello").writeToFile((root / "files/docs/a.txt").string());
    platform::Data("world").writeToFile((root / "files/docs/b.txt").string());
    platform::Data("PIC").writeToFile((root / "files/pics/c.dat").string());
    // The attachments carry absolute paths below root/files, so links break as soon as a test
    // removes or renames something there. Their order here is the order in which resolvedContents
    // later reports them: a, b, c.
    std::string items;
    for (const char* file : {"docs/a.txt", "docs/b.txt", "pics/c.dat"})
        items += "<hlzv:ResourceItem><hlzv:Attachment Path=\"" + (root / "files" / file).string() +
                 "\"/></hlzv:ResourceItem>";
    auto imported = importtest::importText(
        "<hlzv:Plexmora xmlns:hlzv=\"http://www.plexmora.com/xml/PlexmoraXML\"><hlzv:Roots><hlzv:Branch Id=\"a\">"
        "<hlzv:BranchText>Trip</hlzv:BranchText><hlzv:BranchResources>" +
            items + "</hlzv:BranchResources></hlzv:Branch></hlzv:Roots></hlzv:Plexmora>",
        "Plexmora XML Document");
    // The import error is dropped here. Callers assert on the pointer before they use it.
    return imported.document;
}

// Entry names as Python's zipfile lists them, sorted.
std::set<std::string> zipNames(const std::string& path) {
    bool ok = false;
    // Listing by Python keeps the check independent of HSZipArchive, which the tests use elsewhere
    // to read the same zips. The path travels as a quoted argument rather than inside the script
    // text, so blanks or quotes in it cannot alter the script.
    std::string out = testsupport::commandOutput(
        "python3 -c 'import sys,zipfile; print(\"\\n\".join(zipfile.ZipFile(sys.argv[1]).namelist()))' " +
            testsupport::shellQuoted(path),
        &ok);
    // This is an EXPECT because gtest's fatal assertions need a function that returns void. After
    // a failed command the output is still split and returned.
    EXPECT_TRUE(ok) << out;
    std::set<std::string> names;
    size_t start = 0;
    // For "a\nb\n" the loop takes 0 to 1, then 2 to 3, and stops at 4. Empty lines are skipped,
    // and a last line without a newline is still taken. Being a set, the result hides the order of
    // entries and would hide a name listed twice.
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos)
            end = out.size();
        if (end > start)
            names.insert(out.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

void unzipTo(const std::string& zip, const fs::path& folder) {
    bool ok = false;
    std::string out = testsupport::commandOutput("python3 -m zipfile -e " + testsupport::shellQuoted(zip) + " " +
                                                     testsupport::shellQuoted(folder.string()),
                                                 &ok);
    // A failure leaves only this helper; the calling test goes on to its next check.
    ASSERT_TRUE(ok) << out;
}

// The file contents each attachment of the first root branch resolves to, in order.
std::vector<std::string> resolvedContents(QXDocumentNode& document) {
    std::vector<std::string> contents;
    // at(0) throws when the map has no root branch, which fails the test instead of reading past
    // the end.
    for (const auto& attachment : document.rootBranches().at(0)->attachments()) {
        auto data = attachment->targetData();
        // The placeholder keeps the position of a link that did not resolve, so a failed
        // comparison shows which one it was.
        contents.push_back(data ? data->string() : "<unresolved>");
    }
    return contents;
}

// The cross-platform package converted back to a native file at `nativePath`.
bool convertBack(const std::string& zvdx, const std::string& nativePath) {
    QXCvtContext* context = QXCvtContextCreate();
    // Kept in a named variable because a pointer into it is handed to the context below and has to
    // stay valid during the run.
    const std::string resources = platform::Bundle::main().resourcePath() + "/converter";
    QXCvtSetPropertyStr(context, qxcvt::ResourcesFilePath, resources.c_str());
    QXCvtSetPropertyStr(context, qxcvt::InputFileFormat, "application/plexmora");
    QXCvtSetPropertyStr(context, qxcvt::InputFilePath, zvdx.c_str());
    QXCvtSetPropertyStr(context, qxcvt::OutputFileFormat, "application/plexmoramac");
    QXCvtSetPropertyStr(context, qxcvt::OutputFilePath, nativePath.c_str());
    // The host takes over only after QXCvtRun returned QXCVT_OK; otherwise -1 becomes the result.
    // The result is stored rather than returned at once, so that the context is released on both
    // paths.
    const int64_t result = QXCvtRun(context) == QXCVT_OK ? ConvertHost({}).run(context, false) : -1;
    QXCvtContextRelease(context);
    return result == QXCVT_RESULT_SUCCESS;
}

// Scripted answers and a record of what the packaging showed.
class ScriptedProgress : public QXPackAndGoConverter::Progress {
public:
    // Given to each missing file the packaging asks about, so one test run cannot mix answers.
    QXAdditionalFoldersCopier::Answer fileAnswer = QXAdditionalFoldersCopier::Answer::Continue;
    // When set, the cancel comes while linked files are copied, after the preparing steps have
    // run.
    bool cancelOnCopy = false;
    // Both lists keep the order of the calls; labels is also what checkpoint looks at to see which
    // step is running.
    std::vector<std::string> labels, missing;

    void setLabel(const std::string& label) override { labels.push_back(label); }
    bool checkpoint() override {
        // The empty test has to come first, since back() on an empty vector is undefined. Once
        // set, m_cancelled is not cleared, so later checkpoints also return false and isCancelled
        // agrees with them.
        if (cancelOnCopy && !labels.empty() && labels.back().starts_with("Copying "))
            m_cancelled = true;
        return !m_cancelled;
    }
    bool isCancelled() const override { return m_cancelled; }
    QXAdditionalFoldersCopier::Answer fileNotFound(const std::string& path, bool offerSkipAll) override {
        // The packaging is expected not to offer skipping all missing files, which matches the two
        // buttons of the alert tested further down.
        EXPECT_FALSE(offerSkipAll);
        missing.push_back(path);
        return fileAnswer;
    }

private:
    bool m_cancelled = false;
};

// Turns the outcome of a save into a string: the reason of the exception, or an empty string when
// the save returned normally. Exceptions of other types pass through and fail the test.
std::string reasonOf(QXPackAndGoConverter& converter, const std::string& destination) {
    try {
        converter.savePackAndGoFile(destination);
    } catch (const QXPackAndGoExportException& exception) {
        EXPECT_EQ(exception.name(), "QXPackAndGoExportException");
        return exception.reason();
    }
    return {};
}

// Points the temporary folder into a folder of the test's own, so that packagings run by other tests at the
// same time cannot change what workFolders counts.
testsupport::ScopedEnvironment privateTemporaryFolder(const fs::path& inside) {
    // The folder must exist before TMPDIR names it, because fs::temp_directory_path, used by
    // workFolders, reports an error for a path that is no directory. Callers keep the returned
    // object in a local variable until the test ends.
    fs::create_directories(inside / "tmp");
    return testsupport::ScopedEnvironment("TMPDIR", (inside / "tmp").string());
}

// No work folder of a packaging is left in the temporary folder.
size_t workFolders() {
    size_t count = 0;
    // The comparison yields true or false, which adds 1 or 0. Callers compare a count from before
    // with one from after, so folders that were there at the start do no harm.
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
        count += entry.path().filename().string().starts_with("_plexmora_pack_and_go_temp_folder");
    return count;
}

} // namespace

// Follows one package the whole way: save, entry names, relative links inside the cross-platform
// copy, then unpacking in another place where both documents must find their files.
TEST(PackAndGo, ZipHoldsTheDocumentsAndTheLinkedFoldersAndTheCopiesResolveElsewhere) {
    testsupport::TemporaryFolder folder;
    auto document = linkedMap(folder.path());
    ASSERT_TRUE(document);
    // Has to come before the first count, or the two counts would look at different folders.
    auto temporary = privateTemporaryFolder(folder.path());
    const size_t foldersBefore = workFolders();
    // A whole folder chosen by the user, with a subfolder and a link to a file outside it.
    fs::create_directories(folder.path() / "files/extra/sub");
    platform::Data("deep").writeToFile((folder.path() / "files/extra/sub/d.txt").string());
    // The link's target lies outside the chosen folder. Following it would bring in a second copy
    // of a.txt under another name.
    fs::create_symlink(folder.path() / "files/docs/a.txt", folder.path() / "files/extra/link.txt");
    const std::string extra = document->addAdditionalFolder((folder.path() / "files/extra").string());
    // The returned key leads to the folder's entry. The mark set here is looked up again after the
    // save to see that the entry came through unchanged.
    document->additionalFolders()[extra].mutableDictionary()["selected"] = 1;

    const std::string zip = folder.file("Trip.zip");
    {
        // The inner block limits the capture to the save, so messages from the later reading and
        // converting are not searched.
        testsupport::LogCapture log;
        QXPackAndGoConverter(*document).savePackAndGoFile(zip);
        // The link was copied as a link, not followed to the file it names.
        EXPECT_FALSE(log.contains("File exists")) << (log.lines().empty() ? "" : log.lines().front());
    }

    // Both documents take their base name from the zip, here Trip. Folders have entries of their
    // own ending in a slash, and extra/link.txt is absent because the zip gets no entry for the
    // link.
    EXPECT_EQ(zipNames(zip), (std::set<std::string>{"Trip.zvd", "Trip.zvdx", "docs/", "docs/a.txt", "docs/b.txt",
                                                    "pics/", "pics/c.dat", "extra/", "extra/sub/", "extra/sub/d.txt"}));
    EXPECT_EQ(workFolders(), foldersBefore);
    // The additional folders are the document's own again after the save.
    EXPECT_TRUE(document->additionalFolders()[extra].dictionaryValue().contains("selected"));

    // The cross-platform copy's relative links name the folders of the zip.
    auto outer = HSZipArchive::withFilePath(zip);
    ASSERT_TRUE(outer);
    // The .zvdx is an archive too, so its bytes are opened in memory as a second archive to reach
    // the PlexmoraData entry.
    auto inner = HSZipArchive::withData(*outer->dataByPath("Trip.zvdx"));
    ASSERT_TRUE(inner);
    const std::string data = inner->dataByPath("PlexmoraData")->string();
    std::set<std::string> relative;
    // The searched text rel_filepath=" is 14 characters long, so a value starts at at + 14 and
    // runs to the next quote. For docs\a.txt the quote is found at at + 24, which gives a length
    // of 10.
    for (size_t at = data.find("rel_filepath=\""); at != std::string::npos; at = data.find("rel_filepath=\"", at + 1))
        relative.insert(data.substr(at + 14, data.find('"', at + 14) - at - 14));
    // The links use backslashes although the zip entries use slashes. Nothing from extra appears,
    // since no branch links to a file there.
    EXPECT_EQ(relative, (std::set<std::string>{"docs\\a.txt", "docs\\b.txt", "pics\\c.dat"})) << data;

    // On another computer: the originals are gone, the unpacked copies are found beside the documents.
    fs::rename(folder.path() / "files", folder.path() / "gone");
    const fs::path elsewhere = folder.path() / "elsewhere";
    unzipTo(zip, elsewhere);
    EXPECT_EQ(platform::Data::contentsOfFile((elsewhere / "extra/sub/d.txt").string()).string(), "deep");

    // Opened by path rather than from data, because the linked files are to be found relative to
    // the place of the document.
    auto native = QXDocumentNode::withFilePath((elsewhere / "Trip.zvd").string(), nullptr);
    ASSERT_TRUE(native);
    EXPECT_EQ(resolvedContents(*native), (std::vector<std::string>{"hello", "world", "PIC"}));

    // The converted file is written next to the unpacked folders for the same reason: its links
    // are relative, and from another folder they would not resolve.
    const std::string back = (elsewhere / "FromCopy.zvd").string();
    ASSERT_TRUE(convertBack((elsewhere / "Trip.zvdx").string(), back));
    auto copy = QXDocumentNode::withFilePath(back, nullptr);
    ASSERT_TRUE(copy);
    // The two documents of the package must hold the same branches, so the native one serves as
    // the measure for the converted one.
    EXPECT_EQ(importtest::outline(*copy), importtest::outline(*native));
    EXPECT_EQ(resolvedContents(*copy), (std::vector<std::string>{"hello", "world", "PIC"}));
}

TEST(PackAndGo, MapWithoutLinksHoldsExactlyTheTwoDocumentsAndReplacesTheOldZip) {
    testsupport::TemporaryFolder folder;
    auto imported = importtest::importText("<hlzv:Plexmora xmlns:hlzv=\"http://www.plexmora.com/xml/PlexmoraXML\">"
                                           "<hlzv:Roots><hlzv:Branch><hlzv:BranchText>Alone</hlzv:BranchText>"
                                           "</hlzv:Branch></hlzv:Roots></hlzv:Plexmora>",
                                           "Plexmora XML Document");
    ASSERT_TRUE(imported.document);
    const std::string zip = folder.file("Plain.zip");
    // Puts a file that is no zip at the destination, so the save has to replace it rather than add
    // to it.
    platform::Data("old contents").writeToFile(zip);
    ScriptedProgress progress;
    QXPackAndGoConverter(*imported.document, &progress).savePackAndGoFile(zip);
    EXPECT_EQ(zipNames(zip), (std::set<std::string>{"Plain.zvd", "Plain.zvdx"}));
    // With no links there is no label starting with "Copying ", the prefix ScriptedProgress waits
    // for. The rest are the fixed steps in their order.
    EXPECT_EQ(progress.labels,
              (std::vector<std::string>{"Preparing temporary folder", "Creating Plexmora Mac document file",
                                        "Creating Plexmora for Windows document file", "Compress Pack & Go file",
                                        "Removing temporary file"}));
}

TEST(PackAndGo, FailuresRaiseTheirReasonAndLeaveNoZip) {
    testsupport::TemporaryFolder folder;
    auto temporary = privateTemporaryFolder(folder.path());
    const size_t foldersBefore = workFolders();
    // An empty folderKey leaves the document's folders as they are, and an empty destination means
    // Out.zip in the work folder of that case.
    struct Case {
        const char* name;
        std::string folderKey; // an additional folder named by the document
        bool cancelOnCopy;
        QXAdditionalFoldersCopier::Answer missingFile;
        std::string destination;
        std::string reason;
    };
    // The parent folders are not created, so the archive cannot be opened for writing.
    const std::string missingFolder = folder.file("no/such/folder/Out.zip");
    // In "a/../../escape" the first ".." undoes "a" and the second leaves the package folder,
    // although the name starts harmlessly. The reason must quote the key exactly as the document
    // has it, not a shortened path.
    const std::vector<Case> cases = {
        {"unwritable destination", "", false, QXAdditionalFoldersCopier::Answer::Continue, missingFolder,
         "Failed to create ZIP archive"},
        {"parent folder name", "../escape", false, QXAdditionalFoldersCopier::Answer::Continue, "",
         "Failed to create directory ../escape"},
        {"absolute name", "/tmp/escape", false, QXAdditionalFoldersCopier::Answer::Continue, "",
         "Failed to create directory /tmp/escape"},
        {"inner parent name", "a/../../escape", false, QXAdditionalFoldersCopier::Answer::Continue, "",
         "Failed to create directory a/../../escape"},
        {"cancel button while copying", "", true, QXAdditionalFoldersCopier::Answer::Continue, "", "Cancelled by user"},
        {"cancel at a missing file", "", false, QXAdditionalFoldersCopier::Answer::Cancel, "", "Cancelled by user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case keeps files of one case from showing up in the checks of
        // the next.
        testsupport::TemporaryFolder work;
        auto document = linkedMap(work.path());
        ASSERT_TRUE(document);
        // The file is gone in all the cases, but the Continue answer lets the packaging go past
        // it. That leaves each case its own cause of failure, and the last one fails through its
        // answer.
        fs::remove(work.path() / "files/pics/c.dat");
        auto& folders = document->additionalFolders();
        if (!c.folderKey.empty()) {
            // The name goes to the front of the list, ahead of the folders already in it.
            auto& list = folders[QXDocumentNode::QXAdditionalFoldersListKey].mutableArray();
            list.insert(list.begin(), platform::PropertyValue(c.folderKey));
            // The entry lists a file that exists, so the case can fail over the folder's name and
            // not over a missing file.
            folders[c.folderKey] = platform::PropertyValue::Dictionary{
                {"files", platform::PropertyValue::Array{(work.path() / "files/docs/a.txt").string()}}};
        }
        ScriptedProgress progress;
        progress.cancelOnCopy = c.cancelOnCopy;
        progress.fileAnswer = c.missingFile;
        const std::string destination = c.destination.empty() ? work.file("Out.zip") : c.destination;
        QXPackAndGoConverter converter(*document, &progress);
        EXPECT_EQ(reasonOf(converter, destination), c.reason);
        EXPECT_FALSE(fs::exists(destination));
        // These two look at places where a folder name could have led out of the package. A
        // correct reason alone would not show that nothing was created first.
        EXPECT_FALSE(fs::exists(work.path() / "escape"));
        EXPECT_FALSE(fs::exists("/tmp/escape"));
        // Cleaning up is the last step shown even when the save fails, whether by an error or by a
        // cancel.
        EXPECT_EQ(progress.labels.back(), "Removing temporary file");
    }
    // Counted once after the loop, so a single work folder left by one of the six failures is
    // enough to fail.
    EXPECT_EQ(workFolders(), foldersBefore);
}

TEST(PackAndGo, MissingFileAnsweredContinueIsLeftOut) {
    testsupport::TemporaryFolder folder;
    auto document = linkedMap(folder.path());
    ASSERT_TRUE(document);
    fs::remove(folder.path() / "files/docs/b.txt");
    ScriptedProgress progress;
    const std::string zip = folder.file("Out.zip");
    QXPackAndGoConverter(*document, &progress).savePackAndGoFile(zip);
    // One missing file gives one question, with the full path of the original.
    EXPECT_EQ(progress.missing, (std::vector<std::string>{(folder.path() / "files/docs/b.txt").string()}));
    // The folder docs stays because a.txt is still in it; only the missing file has no entry.
    EXPECT_EQ(zipNames(zip),
              (std::set<std::string>{"Out.zvd", "Out.zvdx", "docs/", "docs/a.txt", "pics/", "pics/c.dat"}));
}

TEST(PackAndGo, WindowsPackageHoldsThePackedDocumentAndItsCopy) {
    testsupport::TemporaryFolder folder;
    auto document = linkedMap(folder.path());
    ASSERT_TRUE(document);
    QXPackAndGoConverter converter(*document);
    // A destination whose name does not end in zip is refused by the return value, not by an
    // exception, and nothing is written.
    EXPECT_FALSE(converter.saveWindowsPackageToFile(folder.file("Out.zvdx")));
    EXPECT_FALSE(fs::exists(folder.file("Out.zvdx")));

    // The capital letters check that the extension is compared without regard to case.
    const std::string zip = folder.file("Out.ZIP");
    ASSERT_TRUE(converter.saveWindowsPackageToFile(zip));
    // Unlike savePackAndGoFile, this form puts no folders beside the documents.
    EXPECT_EQ(zipNames(zip), (std::set<std::string>{"Out.zvd", "Out.zvdx"}));
    // The native copy carries the linked files inside; the document itself is left unpacked.
    auto archive = HSZipArchive::withFilePath(zip);
    ASSERT_TRUE(archive);
    auto native = QXDocumentNode::withZipData(*archive->dataByPath("Out.zvd"), nullptr);
    ASSERT_TRUE(native);
    EXPECT_EQ(resolvedContents(*native), (std::vector<std::string>{"hello", "world", "PIC"}));
    // The contents alone would not prove the packing, because the originals are still on disk and
    // hold the same text. This flag tells a packed document from one that follows its links.
    EXPECT_TRUE(native->isDocumentPacked());
    EXPECT_FALSE(document->isDocumentPacked());
}

// Without a progress of its own the packaging asks with alerts: two buttons for a missing file.
TEST(PackAndGo, MissingFilesAreAskedAboutWithAnAlert) {
    testsupport::TemporaryFolder folder;
    auto document = linkedMap(folder.path());
    ASSERT_TRUE(document);
    fs::remove(folder.path() / "files/docs/b.txt");
    fs::remove(folder.path() / "files/pics/c.dat");
    // The first button is Continue and the next value stands for the second button, Cancel.
    for (int64_t answer : {int64_t(platform::AlertFirstButtonReturn), int64_t(platform::AlertFirstButtonReturn + 1)}) {
        SCOPED_TRACE(answer);
        std::vector<std::string> asked;
        platform::Application::shared().setModalResponder([&](platform::Window& window) -> std::optional<int64_t> {
            platform::Alert* alert = platform::Alert::alertOfWindow(window);
            // Windows other than alerts get no answer, so only the questions are recorded and
            // decided here.
            if (!alert)
                return std::nullopt;
            std::string buttons;
            for (const auto& button : alert->buttons())
                buttons += "[" + button->title() + "]";
            asked.push_back(alert->messageText() + " " + buttons);
            return answer;
        });
        const std::string zip = folder.file("Out.zip");
        QXPackAndGoConverter converter(*document);
        const std::string reason = reasonOf(converter, zip);
        // The responder refers to asked and answer, which end with this pass of the loop, so it
        // must be taken away before then.
        platform::Application::shared().setModalResponder({});
        const std::string b = (folder.path() / "files/docs/b.txt").string();
        const std::string c = (folder.path() / "files/pics/c.dat").string();
        if (answer == platform::AlertFirstButtonReturn) {
            EXPECT_EQ(reason, "");
            EXPECT_EQ(asked, (std::vector<std::string>{"File " + b + " not found. [Continue][Cancel]",
                                                       "File " + c + " not found. [Continue][Cancel]"}));
            // pics has no entry at all, since its single file was left out.
            EXPECT_EQ(zipNames(zip), (std::set<std::string>{"Out.zvd", "Out.zvdx", "docs/", "docs/a.txt"}));
        } else {
            // Cancel ends the walk: the second file is not asked about.
            EXPECT_EQ(reason, "Cancelled by user");
            EXPECT_EQ(asked, (std::vector<std::string>{"File " + b + " not found. [Continue][Cancel]"}));
        }
        // Gives the next pass a clean start. After a cancelled save there is no file, and
        // fs::remove then just returns false.
        fs::remove(zip);
    }
}

// The progress panel shows the steps in front while the packaging works, and its cancel button stops it.
TEST(PackAndGo, ProgressPanelShowsTheStepsAndItsCancelButtonStops) {
    testsupport::TemporaryFolder folder;
    auto document = linkedMap(folder.path());
    ASSERT_TRUE(document);
    auto& application = platform::Application::shared();
    {
        // The block ends the life of this progress, which must also end the modal state checked
        // after it.
        QXPackAndGoConverter::PanelProgress progress;
        auto& panel = progress.session().panel();
        EXPECT_TRUE(panel.window()->isVisible());
        EXPECT_EQ(application.modalWindow(), panel.window().get());
        EXPECT_FALSE(panel.cancelButton().isHidden());
        EXPECT_TRUE(panel.imageView().image());
        QXPackAndGoConverter(*document, &progress).savePackAndGoFile(folder.file("Done.zip"));
        // Once the save has returned, the panel still shows the label of the last step.
        EXPECT_EQ(panel.labelTextField().stringValue(), "Removing temporary file");
    }
    EXPECT_EQ(application.modalWindow(), nullptr);
    EXPECT_TRUE(fs::exists(folder.file("Done.zip")));

    // A person presses cancel while the session runs.
    QXPackAndGoConverter::PanelProgress progress;
    // The responder presses the button itself and returns no value, so the stop comes from the
    // panel's cancel button and not from a modal answer.
    application.setModalResponder([&](platform::Window&) -> std::optional<int64_t> {
        progress.session().panel().cancelButton().performClick();
        return std::nullopt;
    });
    QXPackAndGoConverter converter(*document, &progress);
    EXPECT_EQ(reasonOf(converter, folder.file("Stopped.zip")), "Cancelled by user");
    // The responder refers to progress, so it is removed while progress still exists.
    application.setModalResponder(nullptr);
    EXPECT_FALSE(fs::exists(folder.file("Stopped.zip")));
}
