/*
 * Drives real documents through closing, saving, printing and importing without a user, and checks
 * both the returned answers and what ends up on disk. Alerts, panels and the progress window reach
 * a scripted callback held by the shared application, which answers in place of a click or lets
 * the session run on. That callback is shared state, so each script lives in its own scope and
 * ends before the next one is installed. Files go to a temporary folder per test. The last test
 * forks, because it needs a private file system that it can fill up.
 */
#include "../../apps/makewelcome/WelcomeDocument.h"

#include "DocumentTestSupport.h"
#include "document/QXDocument.h"
#include "document/QXPrintingViewOwner.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/PrintOperation.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/WindowDelegate.h"
#include "support/TestSupport.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

using documenttest::readFile;
using documenttest::rootTitle;
using testsupport::TemporaryFolder;

namespace {

// Installs a scripted responder for the test's length.
struct Responder {
    // The responder belongs to the one shared application, so it is in force for every modal
    // window until this object dies. Lambdas passed here capture locals by reference, so those
    // locals must be declared before the Responder and outlive it.
    explicit Responder(platform::Application::ModalResponder responder) {
        platform::Application::shared().setModalResponder(std::move(responder));
    }
    // Clears the responder instead of restoring an earlier one. Two of these must therefore not
    // overlap: the end of the inner one would leave the outer one without effect.
    ~Responder() { platform::Application::shared().setModalResponder(nullptr); }
};

// A saved document with one unsaved edit.
std::shared_ptr<QXDocument> editedDocument(const std::string& path) {
    // The order matters: the first save puts the original title on disk, and only then is the
    // title changed in memory. A later look at the file thus tells whether "Edited" was saved. The
    // change is counted by hand because no run loop pass happens here to close the edit's undo
    // group.
    auto document = QXDocument::withDocumentNode(welcome::makeDocument());
    EXPECT_TRUE(document->saveToURL(path, QXPlexmoraDocumentType, platform::SaveOperationType::SaveAs, nullptr));
    document->documentNode()->rootBranches().front()->setTitle("Edited");
    document->updateChangeCount(platform::DocumentChangeType::Done);
    return document;
}

// A page of fixed size, 200 by 100, with one filled square, so a print job has something to draw
// without a real map view.
class PageView : public platform::View {
public:
    PageView() : View(platform::Rect{0, 0, 200, 100}) {}
    void drawRect(const platform::Rect&) override {
        platform::Graphics::current()->setFillColor(platform::Color::rgb(0.8, 0.1, 0.1));
        platform::Graphics::current()->fillRect({10, 10, 50, 50});
    }
};

// A window controller that shows the document, may refuse to close its window and offers a printing view.
class MapWindowController : public platform::WindowController,
                            public platform::WindowDelegate,
                            public QXPrintingViewOwner {
public:
    MapWindowController()
        : WindowController(
              std::make_shared<platform::Window>(platform::Rect{0, 0, 200, 100}, platform::Window::Titled)) {}
    // The flag is read at each call, so a test can refuse one close and allow the next with the
    // same controller.
    bool windowShouldClose(platform::Window&) override { return !refuses; }
    // Hands out the same view at each call; the controller keeps its own reference to it.
    std::shared_ptr<platform::View> printingView() override { return view; }
    bool refuses = false;
    std::shared_ptr<platform::View> view = std::make_shared<PageView>();
};

} // namespace

TEST(QXDocumentClosing, AsksAboutUnsavedChangesAndActsOnTheAnswer) {
    TemporaryFolder folder;
    struct Case {
        int64_t answer;
        bool closes;
        std::string onDisk;
    } cases[] = {
        {platform::AlertFirstButtonReturn, true, "Edited"},                // Save
        {platform::AlertSecondButtonReturn, false, "Welcome to Plexmora"}, // Cancel
        {platform::AlertThirdButtonReturn, true, "Welcome to Plexmora"},   // Don't Save
    };
    // Each answer gets a file of its own, named after the answer's number, so what one case saved
    // cannot pass for the result of another.
    for (auto& c : cases) {
        auto path = folder.file("closing-" + std::to_string(c.answer) + ".zvd");
        auto document = editedDocument(path);
        std::string asked;
        // The message is recorded only when the window belongs to an alert, but the answer goes to
        // any modal window that appears. If no alert came up, "asked" stays empty and the search
        // for the document's name below would fail.
        Responder responder([&](platform::Window& window) -> std::optional<int64_t> {
            if (auto* alert = platform::Alert::alertOfWindow(window)) {
                asked = alert->messageText();
                EXPECT_EQ(alert->buttons().size(), 3u);
            }
            return c.answer;
        });
        EXPECT_EQ(document->canCloseDocument(), c.closes) << c.answer;
        EXPECT_NE(asked.find(document->displayName()), std::string::npos) << asked;
        // The file is read afresh because the document in memory carries the title "Edited" in all
        // three cases. Only the copy on disk tells Save from Cancel and Don't Save.
        auto reopened = QXDocument::withContentsOfFile(path, nullptr);
        ASSERT_TRUE(reopened);
        EXPECT_EQ(rootTitle(*reopened), c.onDisk) << c.answer;
    }
    // Nothing to ask about: no alert at all.
    auto clean = QXDocument::withDocumentNode(welcome::makeDocument());
    int asked = 0;
    // Answers Cancel, so an unexpected question would show twice: in the counter and in a refused
    // close.
    Responder responder([&](platform::Window&) -> std::optional<int64_t> {
        ++asked;
        return platform::AlertSecondButtonReturn;
    });
    EXPECT_TRUE(clean->canCloseDocument());
    EXPECT_EQ(asked, 0);
}

TEST(QXDocumentClosing, AnEditCountsUntilItIsUndone) {
    TemporaryFolder folder;
    auto document = QXDocument::withDocumentNode(welcome::makeDocument());
    ASSERT_TRUE(document->saveToURL(folder.file("map.zvd"), QXPlexmoraDocumentType, platform::SaveOperationType::SaveAs,
                                    nullptr));
    EXPECT_FALSE(document->isDocumentEdited());
    document->documentNode()->rootBranches().front()->setTitle("Edited");
    platform::RunLoop::main().runUntilIdle(); // the edit's undo group closes at the end of the pass
    EXPECT_TRUE(document->isDocumentEdited());
    // The counter runs through the whole sequence: the edited document asks once (1), and after
    // the undo the close succeeds with the counter still at 1, so the script's Cancel was not
    // consulted again.
    int asked = 0;
    {
        Responder responder([&](platform::Window&) -> std::optional<int64_t> {
            ++asked;
            return platform::AlertSecondButtonReturn;
        });
        EXPECT_FALSE(document->canCloseDocument());
        EXPECT_EQ(asked, 1);
        document->undoManager().undo();
        EXPECT_FALSE(document->isDocumentEdited());
        EXPECT_TRUE(document->canCloseDocument());
        EXPECT_EQ(asked, 1);
        // Redo moves away from the saved state again, so the document must count as edited once
        // more although nothing new was typed.
        document->undoManager().redo();
        EXPECT_TRUE(document->isDocumentEdited());
    }
}

TEST(QXDocumentClosing, AFailedOrCancelledSaveKeepsTheDocumentOpen) {
    TemporaryFolder folder;
    // Untitled: "Save" opens the save panel, which is cancelled.
    auto untitled = QXDocument::withDocumentNode(welcome::makeDocument());
    // Marks the document as changed without any edit, which is enough to make closing ask.
    untitled->updateChangeCount(platform::DocumentChangeType::Done);
    platform::DocumentController::sharedDocumentController().addDocument(untitled);
    {
        // Two windows come in turn: the alert gets its first button, Save, which leads to the save
        // panel, and that gets Cancel. The panel is tested for first, and whatever else appears
        // falls through to the Save answer.
        Responder responder([](platform::Window& window) -> std::optional<int64_t> {
            if (dynamic_cast<platform::SavePanel*>(&window))
                return platform::ModalResponseCancel;
            return platform::AlertFirstButtonReturn;
        });
        EXPECT_FALSE(untitled->closeDocumentAfterAsking());
    }
    EXPECT_EQ(platform::DocumentController::sharedDocumentController().documentForURL(""), nullptr);
    // The file's folder went away: the save fails, its error is shown, the document stays.
    auto path = folder.file("gone/map.zvd");
    // The folder must exist while the helper makes its first save; it is removed afterwards so
    // that only the second save, the one started by closing, fails.
    std::filesystem::create_directory(folder.file("gone"));
    auto document = editedDocument(path);
    std::filesystem::remove_all(folder.file("gone"));
    std::vector<std::string> shown;
    {
        Responder responder([&](platform::Window& window) -> std::optional<int64_t> {
            if (auto* alert = platform::Alert::alertOfWindow(window))
                shown.push_back(alert->messageText() + " " + alert->informativeText());
            return platform::AlertFirstButtonReturn;
        });
        EXPECT_FALSE(document->canCloseDocument());
    }
    // Two alerts are expected: the question about unsaved changes, then the error of the failed
    // save. Both are answered with their first button. The document must still count as edited, or
    // the next close would drop the changes without asking.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(document->isDocumentEdited());
    // A window that refuses to close keeps the document open without asking anything.
    auto controller = std::make_shared<MapWindowController>();
    document->addWindowController(controller);
    controller->refuses = true;
    // Emptied so that the check below sees only questions asked from here on.
    shown.clear();
    {
        Responder responder([&](platform::Window&) -> std::optional<int64_t> {
            shown.push_back("asked");
            return platform::AlertThirdButtonReturn;
        });
        EXPECT_FALSE(document->canCloseDocument());
        EXPECT_TRUE(shown.empty());
        // With the refusal lifted, the same unsaved document does close, since the script now
        // answers Don't Save. This shows that the window's refusal alone held it open before.
        controller->refuses = false;
        EXPECT_TRUE(document->canCloseDocument());
    }
    // The shared controller outlives this test, so the document is taken out again to keep it from
    // showing up in later tests of the same process.
    platform::DocumentController::sharedDocumentController().removeDocument(untitled.get());
}

TEST(QXDocumentSaving, TheSavePanelStartsWhereTheDocumentBelongs) {
    TemporaryFolder folder;
    // Moves the user's data folder into the temporary folder for the length of the test, so that
    // the user's real one is left alone.
    testsupport::ScopedEnvironment dataHome("XDG_DATA_HOME", folder.path().string());
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    // This preference is shared by the whole process; it is removed at the end of the test so that
    // later tests do not start with it.
    defaults.setObjectForKey(platform::PropertyValue(folder.path().string()), "QXLastDocumentFolder");
    auto document = QXDocument::withDocumentNode(welcome::makeDocument());
    std::string directory;
    std::vector<std::string> types;
    // Only records what the panel offers and then cancels, so nothing is written. Had no panel
    // opened, both variables would stay empty and the comparisons would fail.
    Responder responder([&](platform::Window& window) -> std::optional<int64_t> {
        if (auto* panel = dynamic_cast<platform::SavePanel*>(&window)) {
            directory = panel->directoryURL();
            types = panel->allowedFileTypes();
            EXPECT_TRUE(panel->canCreateDirectories());
        }
        return platform::ModalResponseCancel;
    });
    document->saveDocumentAs();
    EXPECT_EQ(directory, folder.path().string());
    EXPECT_EQ(types, std::vector<std::string>{"zvd"});
    // The same document becomes a style template, and the second panel overwrites the recorded
    // values. The expected type changes from "zvd" to "qxstyle", so a value left from the first
    // panel cannot pass.
    document->documentNode()->setStyleTemplate(true);
    document->saveDocumentAs();
    EXPECT_EQ(directory, QXDocument::userStylesFolder());
    EXPECT_EQ(types, std::vector<std::string>{"qxstyle"});
    defaults.removeObjectForKey("QXLastDocumentFolder");
}

TEST(QXDocumentPrinting, PrintsTheWindowsViewAndReportsToTheCaller) {
    TemporaryFolder folder;
    auto document = QXDocument::withDocumentNode(welcome::makeDocument());
    // An optional keeps "not called" apart from "called with false". The tests look at it right
    // after each print call, so the report has to arrive before that call returns.
    std::optional<bool> printed;
    platform::Error reported;
    auto report = [&](bool done, const platform::Error& error) {
        printed = done;
        reported = error;
    };
    auto info = document->printInfo();
    // Sends the job to a file, so no printer is needed and the result can be inspected.
    info.setJobDisposition(platform::PrintInfo::JobDisposition::Save);
    info.setSavePath(folder.file("map.pdf"));
    // No window offers a view: the caller hears why.
    document->printDocumentWithSettings(info, false, report);
    ASSERT_TRUE(printed.has_value());
    EXPECT_FALSE(*printed);
    EXPECT_FALSE(reported.localizedDescription().empty());

    auto controller = std::make_shared<MapWindowController>();
    document->addWindowController(controller);
    auto operation = document->printOperation();
    ASSERT_TRUE(operation);
    EXPECT_EQ(operation->jobTitle(), document->displayName());
    EXPECT_TRUE(operation->showsPrintPanel());
    // Forgets the first report, so that a second call which reports nothing is noticed.
    printed.reset();
    document->printDocumentWithSettings(info, false, report);
    ASSERT_TRUE(printed.has_value());
    EXPECT_TRUE(*printed) << reported.localizedDescription();
    ASSERT_TRUE(std::filesystem::exists(folder.file("map.pdf")));
    // The page count is checked only where the tool is installed; elsewhere the existence of the
    // file has to do. The newline in the pattern ends the number, so "Pages: 1" matches but
    // "Pages: 12" does not.
    if (testsupport::hasTool("pdfinfo")) {
        bool ok = false;
        auto output = testsupport::commandOutput("pdfinfo " + testsupport::shellQuoted(folder.file("map.pdf")), &ok);
        EXPECT_TRUE(ok) << output;
        EXPECT_TRUE(std::regex_search(output, std::regex("Pages: +1\n"))) << output;
    }
    // A cancelled job reports that nothing was printed.
    info.setJobDisposition(platform::PrintInfo::JobDisposition::Cancel);
    // The previous job left "printed" at true, so finding false here also proves that this job
    // reported.
    document->printDocumentWithSettings(info, false, report);
    EXPECT_FALSE(*printed);
}

TEST(QXDocumentOpening, ABackgroundImportShowsItsProgressAndCanBeCancelledOrEndedFromOutside) {
    TemporaryFolder folder;
    auto path = folder.file("outline.opml");
    ASSERT_TRUE(platform::Data::fromString("<?xml version=\"1.0\"?><opml version=\"1.0\"><head><title>T</title></head>"
                                           "<body><outline text=\"Imported\"><outline text=\"Child\"/></outline>"
                                           "</body></opml>")
                    .writeToFile(path));
    int panels = 0, bars = 0;
    {
        // Alerts are passed over so that the counter sees only the progress panel. Returning no
        // value leaves the session running, and the import itself has to end it.
        Responder responder([&](platform::Window& window) -> std::optional<int64_t> {
            if (platform::Alert::alertOfWindow(window))
                return std::nullopt;
            ++panels;
            // The shared progress panel: the type's label, a bar from 0 to 1, a Cancel button.
            for (const auto& view : window.contentView()->subviews()) {
                if (auto* label = dynamic_cast<platform::TextField*>(view.get()); label && !label->isHidden()) {
                    EXPECT_NE(label->stringValue().find("importing..."), std::string::npos) << label->stringValue();
                }
                if (auto* bar = dynamic_cast<platform::ProgressIndicator*>(view.get())) {
                    ++bars;
                    EXPECT_FALSE(bar->isIndeterminate());
                    EXPECT_EQ(bar->maxValue(), 1);
                }
                if (auto* button = dynamic_cast<platform::Button*>(view.get())) {
                    EXPECT_TRUE(!button->isHidden() && button->isEnabled());
                    EXPECT_EQ(button->title(), "Cancel");
                }
            }
            return std::nullopt; // the session runs on
        });
        platform::Error error;
        auto document = QXDocument::withContentsOfFile(path, &error);
        ASSERT_TRUE(document) << error.localizedDescription();
        EXPECT_EQ(rootTitle(*document), "Imported");
    }
    // One import must bring up one panel with one bar. Without these counts the checks inside the
    // script could pass simply because they did not run.
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(bars, 1);
    EXPECT_EQ(platform::Application::shared().modalWindow(), nullptr);
    // Cancel pressed while the panel is up: no document, an error callers pass over quietly, the worker joined
    // (also when it had finished first).
    {
        // The click happens inside the script, before the session goes on, and no answer is
        // returned. The session must therefore end through the button's own action and not through
        // a scripted result.
        Responder responder([](platform::Window& window) -> std::optional<int64_t> {
            for (const auto& view : window.contentView()->subviews())
                if (auto* button = dynamic_cast<platform::Button*>(view.get()); button && button->title() == "Cancel")
                    button->performClick();
            return std::nullopt;
        });
        platform::Error error;
        EXPECT_FALSE(QXDocument::withContentsOfFile(path, &error));
        EXPECT_TRUE(platform::isUserCancelledError(error)) << error.localizedDescription();
        EXPECT_EQ(platform::Application::shared().modalWindow(), nullptr);
    }
    // The session ended at once: no document, the worker joined, nothing left running.
    Responder responder([](platform::Window&) -> std::optional<int64_t> { return platform::ModalResponseAbort; });
    // Here the session gets an abort as its direct answer, with no button involved. Only the
    // missing document and the closed session are checked, not the kind of error.
    platform::Error error;
    EXPECT_FALSE(QXDocument::withContentsOfFile(path, &error));
    EXPECT_EQ(platform::Application::shared().modalWindow(), nullptr);
}

// The save runs in a child with a tiny file system of its own (a user namespace mounts a 64 KiB tmpfs): the
// old file must stay whole and the error must say that the disk is full.
TEST(QXDocumentSaving, AFullFileSystemLeavesTheOldFileAndSaysWhy) {
    TemporaryFolder folder;
    auto mountPoint = folder.file("small");
    std::filesystem::create_directory(mountPoint);
    // Checks made in the child would not count in the parent's test run, so the child sends its
    // verdict as text through this pipe, starting with "skip", "fail" or "ok".
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        auto say = [&](const std::string& text) {
            (void)!write(report[1], text.data(), text.size());
            // Leaves at once, without running destructors or exit handlers. Otherwise the child's
            // copy of the temporary folder object would clean up the folder that the parent still
            // uses. It also means that code after a call to "say" is not reached.
            _exit(0);
        };
        // The ids must be read before the new user namespace is entered, because until they are
        // mapped there the calls return a placeholder id.
        uid_t uid = getuid();
        gid_t gid = getgid();
        // The new user namespace lets an ordinary user mount, and the new mount namespace keeps
        // the mount out of the parent's view. It vanishes when the child exits, so nothing has to
        // be unmounted.
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            say("skip: no user namespaces");
        auto writeText = [](const char* file, const std::string& text) {
            // Opened without creating, since these kernel files already exist. The text goes out
            // in a single write because an id map must be written in one piece.
            int fd = open(file, O_WRONLY);
            bool ok = fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
            if (fd >= 0)
                close(fd);
            return ok;
        };
        // The kernel refuses a group map from an unprivileged process until setgroups is denied,
        // so this comes first. Its result is not checked: if it mattered, the group map below
        // fails and the test is skipped.
        writeText("/proc/self/setgroups", "deny");
        // Maps the single id 0 inside to the caller's own id outside: for user 1000 the line reads
        // "0 1000 1".
        if (!writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1") ||
            mount("none", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
            say("skip: no tmpfs");
        auto path = mountPoint + "/map.zvd";
        auto small = QXDocument::withDocumentNode(welcome::makeDocument());
        if (!small->saveToURL(path, QXPlexmoraDocumentType, platform::SaveOperationType::SaveAs, nullptr))
            say("fail: the first save failed");
        auto before = readFile(path);
        // Fill the rest of the disk, then grow the document beyond it.
        platform::Data filler(std::vector<uint8_t>(64 * 1024, 'x'));
        // The filler is 65536 bytes, as large as the whole file system, and the map already takes
        // up part of it. It cannot fit completely, so the result is ignored.
        filler.writeToFile(mountPoint + "/filler", false, nullptr);
        auto root = small->documentNode()->rootBranches().front();
        // Numbered titles such as "Branch 2 15838" all differ, which makes the new map clearly
        // larger than the old one.
        for (int i = 0; i < 400; ++i)
            welcome::addBranch(*root, "Branch " + std::to_string(i) + " " + std::to_string(i * 7919));
        platform::Error error;
        if (small->saveToURL(path, QXPlexmoraDocumentType, platform::SaveOperationType::Save, &error))
            say("fail: the save reported success");
        if (!(readFile(path) == before))
            say("fail: the old file changed");
        // Only the map and the filler may remain; any other name means that the failed save left a
        // partial file behind.
        for (auto& entry : std::filesystem::directory_iterator(mountPoint))
            if (entry.path().filename() != "map.zvd" && entry.path().filename() != "filler")
                say("fail: left behind " + entry.path().string());
        say("ok: " + error.localizedDescription());
    }
    // The parent must drop its own writing end first, or the loop below would wait forever for the
    // end of the data.
    close(report[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    close(report[0]);
    int status = 0;
    // The child is collected before any skip or failed check can leave the test. Its status is not
    // examined: a child that died without a word leaves the text empty, which fails the "ok"
    // check.
    waitpid(child, &status, 0);
    if (text.starts_with("skip"))
        GTEST_SKIP() << text;
    ASSERT_TRUE(text.starts_with("ok")) << text;
    // This is the system's own wording for a full disk, so the cause must have survived from the
    // failed write up to the error shown to the user.
    EXPECT_NE(text.find("No space left on device"), std::string::npos) << text;
}
