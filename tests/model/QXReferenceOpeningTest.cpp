// Opening references: what is handed to the desktop's opener (a stub xdg-open on PATH that records its
// arguments), what the user is asked, packed files as private copies that flow back into the package, and
// what the application's windows are asked to show.
#include "model/QXReferenceNode.h"

#include "model/QXBranchNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXReferenceHost.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using Result = QXReferenceOpener::Result;

namespace {

struct RecordingHost : QXReferenceHost {
    std::vector<std::shared_ptr<QXReferenceNode>> notes;
    std::vector<std::shared_ptr<QXNode>> selected;
    std::vector<std::string> openedDocuments;
    std::shared_ptr<QXDocumentNode> otherDocument;
    bool grant = true;
    bool openTextNoteEditorWithReference(const std::shared_ptr<QXReferenceNode>& reference) override {
        notes.push_back(reference);
        return true;
    }
    void selectNode(const std::shared_ptr<QXNode>& node) override { selected.push_back(node); }
    bool grantAccessToReference(const std::shared_ptr<QXReferenceNode>&) override { return grant; }
    QXDocumentNode* openDocumentAtPath(const std::string& path) override {
        openedDocuments.push_back(path);
        return otherDocument.get();
    }
    void selectNodeInDocument(QXDocumentNode* document, const std::shared_ptr<QXNode>& node) override {
        if (document == otherDocument.get())
            selected.push_back(node);
    }
};

struct QXReferenceOpeningTest : ::testing::Test {
    testsupport::TemporaryFolder folder;
    testsupport::ScopedEnvironment cache{"XDG_CACHE_HOME", folder.file("cache")};
    testsupport::ScopedEnvironment path{"PATH", folder.file("bin") + ":" + std::getenv("PATH")};
    testsupport::ScopedEnvironment exitCode{"STUB_EXIT", "0"};
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    std::shared_ptr<QXDocumentNode> document = std::make_shared<QXDocumentNode>();
    std::shared_ptr<QXBranchNode> branch = std::make_shared<QXBranchNode>();
    int64_t answer = platform::AlertFirstButtonReturn;
    std::vector<std::string> alerts;

    QXReferenceOpeningTest() {
        fs::create_directories(folder.path() / "bin");
        std::ofstream(folder.file("bin/xdg-open")) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '"
                                                   << folder.file("opened.log") << "'; done\nexit $STUB_EXIT\n";
        fs::permissions(folder.file("bin/xdg-open"), fs::perms::owner_all);
        platform::Application::shared().setModalResponder([this](platform::Window& panel) -> std::optional<int64_t> {
            if (auto* alert = platform::Alert::alertOfWindow(panel))
                alerts.push_back(alert->messageText());
            return answer;
        });
        QXReferenceNode::setHost(host);
        document->addRootBranch(branch);
    }
    ~QXReferenceOpeningTest() override {
        platform::RunLoop::main().runUntilIdle();
        QXReferenceNode::setHost(nullptr);
        platform::Application::shared().setModalResponder(nullptr);
    }
    // The arguments xdg-open was started with, one per start.
    std::vector<std::string> opened() const {
        std::vector<std::string> lines;
        std::ifstream log(folder.file("opened.log"));
        for (std::string line; std::getline(log, line);)
            lines.push_back(line);
        return lines;
    }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(folder.file(name)) << text;
        return folder.file(name);
    }
    std::shared_ptr<QXReferenceNode> attachment(int32_t subtype, const std::string& target) {
        auto reference = branch->addAttachmentWithType(subtype);
        reference->setTargetRef(target);
        return reference;
    }
    std::string pack(const std::string& name, const std::string& text) {
        return document->addInternalResourcePreferedName(platform::Data(std::string_view(text)), name);
    }
};

std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST_F(QXReferenceOpeningTest, WhatIsHandedToTheDesktop) {
    const std::string report = write("report.txt", "text");
    const std::string program = write("tool.sh", "#!/bin/sh\n");
    fs::permissions(program, fs::perms::owner_all);
    const std::string cacheRoot = folder.file("cache") + "/plexmora/Opened/";
    struct Case {
        const char* name;
        int32_t subtype;
        std::string target;
        Result result;
        std::string opened; // prefix of what xdg-open got; empty: not started
        size_t questions;   // alerts shown
    } cases[] = {
        {"web address", QXAttachmentWeb, "https://example.org/a b?q=\xC3\xA9", Result::Opened,
         "https://example.org/a%20b?q=%C3%A9", 0},
        {"mail address", QXAttachmentMail, "mailto:ada@example.org", Result::Opened, "mailto:ada@example.org", 0},
        {"file", QXAttachmentText, "file:" + report, Result::Opened, "file://" + report, 1},
        {"executable refused", QXAttachmentFile, "file:" + program, Result::Refused, "", 1},
        {"missing file", QXAttachmentFile, "file:" + folder.file("gone.txt"), Result::Missing, "", 1},
        {"packed file", QXAttachmentText, pack("notes.txt", "packed notes"), Result::Opened, "file://" + cacheRoot, 1},
        {"packed desktop entry refused", QXAttachmentFile, pack("run.desktop", "[Desktop Entry]"), Result::Refused,
         "", 1},
        {"packed entry that is gone", QXAttachmentFile, "local:Resources/none.txt", Result::Missing, "", 1},
    };
    for (const auto& c : cases) {
        fs::remove(folder.file("opened.log"));
        alerts.clear();
        auto reference = attachment(c.subtype, c.target);
        EXPECT_EQ(reference->execute(), c.result) << c.name;
        const auto arguments = opened();
        if (c.opened.empty()) {
            EXPECT_TRUE(arguments.empty()) << c.name;
        } else {
            ASSERT_EQ(arguments.size(), 1u) << c.name;
            EXPECT_TRUE(arguments[0].starts_with(c.opened)) << c.name << ": " << arguments[0];
        }
        EXPECT_EQ(alerts.size(), c.questions) << c.name;
    }
}

TEST_F(QXReferenceOpeningTest, TheUserDecidesAndAFailedOpenIsReported) {
    auto reference = attachment(QXAttachmentText, "file:" + write("report.txt", "text"));
    answer = platform::AlertSecondButtonReturn;
    EXPECT_EQ(reference->execute(), Result::Declined);
    EXPECT_TRUE(opened().empty());

    answer = platform::AlertFirstButtonReturn;
    testsupport::ScopedEnvironment failing("STUB_EXIT", "3");
    alerts.clear();
    EXPECT_EQ(reference->execute(), Result::Nothing);
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[1], platform::Bundle::main().localizedString("ApplicationNotFoundTitle", {}));
}

TEST_F(QXReferenceOpeningTest, APackedFileIsCopiedOnceAndItsEditsReturnToThePackage) {
    auto reference = attachment(QXAttachmentText, pack("notes.txt", "first"));
    ASSERT_EQ(reference->execute(), Result::Opened);
    const std::string copy = reference->externalPath();
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(fs::path(copy).filename(), "notes.txt");
    EXPECT_EQ(contentsOf(copy), "first");
    // Readable by the owner only, and never a program.
    EXPECT_EQ(fs::status(copy).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(fs::path(copy).parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);

    // The user edits the copy; opening again hands over the same file.
    std::ofstream(copy, std::ios::trunc) << "edited";
    fs::last_write_time(copy, fs::last_write_time(copy) + std::chrono::seconds(2));
    ASSERT_EQ(reference->execute(), Result::Opened);
    EXPECT_EQ(reference->externalPath(), copy);
    EXPECT_EQ(contentsOf(copy), "edited");
    EXPECT_EQ(document->internalResourceForName("notes.txt")->string(), "first");
    // Writing the document takes the edit back, once.
    (void)reference->XMLElement();
    EXPECT_EQ(document->internalResourceForName("notes.txt")->string(), "edited");
    EXPECT_EQ(reference->externalModifiedDate(), platform::FileManager::defaultManager().attributesOfItem(copy)->modificationDate);

    // A copy removed behind the reference's back is written anew.
    fs::remove(copy);
    ASSERT_EQ(reference->execute(), Result::Opened);
    EXPECT_EQ(contentsOf(reference->externalPath()), "edited");
}

TEST_F(QXReferenceOpeningTest, APackedNameCannotLeaveThePrivateFolder) {
    document->setDataNamed(platform::Data(std::string_view("x")), "Resources/..");
    auto reference = attachment(QXAttachmentFile, "local:Resources/..");
    EXPECT_EQ(reference->execute(), Result::Opened);
    const std::string root = folder.file("cache") + "/plexmora/Opened/";
    ASSERT_TRUE(reference->externalPath().starts_with(root)) << reference->externalPath();
    EXPECT_EQ(fs::path(reference->externalPath()).filename(), "attachment");
}

TEST_F(QXReferenceOpeningTest, NotesAndBranchesAreShownByTheWindow) {
    auto note = std::make_shared<QXReferenceNode>();
    note->setType(QXReferenceTextNote);
    branch->addReference(note);
    EXPECT_EQ(note->execute(), Result::ShownNote);
    EXPECT_TRUE(host->notes.empty()); // after a zero delay
    platform::RunLoop::main().runUntilIdle();
    ASSERT_EQ(host->notes.size(), 1u);
    EXPECT_EQ(host->notes[0], note);

    auto other = std::make_shared<QXBranchNode>();
    document->addRootBranch(other);
    auto link = attachment(QXAttachmentNone, "branch:" + other->uniqueId());
    EXPECT_EQ(link->execute(), Result::Opened);
    ASSERT_EQ(host->selected.size(), 1u);
    EXPECT_EQ(host->selected[0], other);
    EXPECT_TRUE(opened().empty());
    EXPECT_TRUE(alerts.empty());
}

TEST_F(QXReferenceOpeningTest, FollowingAConnectionExpandsTheTargetsAncestorsOnly) {
    auto middle = std::make_shared<QXBranchNode>(), target = std::make_shared<QXBranchNode>();
    branch->insertBranchAtIndex(middle, 0);
    middle->insertBranchAtIndex(target, 0);
    for (auto* node : {branch.get(), middle.get(), target.get()})
        node->style()->setBranchCollapsed(true);
    auto connection = std::make_shared<QXConnectionNode>();
    document->rootBranches().back()->addReference(connection);
    connection->setTargetNode(target.get());
    EXPECT_EQ(connection->execute(), Result::Opened);
    EXPECT_FALSE(branch->style()->branchCollapsed());
    EXPECT_FALSE(middle->style()->branchCollapsed());
    EXPECT_TRUE(target->style()->branchCollapsed());
    ASSERT_EQ(host->selected.size(), 1u);
    EXPECT_EQ(host->selected[0], target);
}

TEST_F(QXReferenceOpeningTest, AConnectionIntoAnotherDocumentOpensItThere) {
    host->otherDocument = std::make_shared<QXDocumentNode>();
    auto there = std::make_shared<QXBranchNode>();
    host->otherDocument->addRootBranch(there);
    auto connection = std::make_shared<QXConnectionNode>();
    branch->addReference(connection);
    connection->setTargetRef("branch:" + there->uniqueId());
    connection->setRelatedLink(std::make_shared<QXReferenceNode>());
    connection->relatedLink()->setFilePath(folder.file("other.zvd"));

    host->grant = false;
    EXPECT_EQ(connection->execute(), Result::Declined);
    EXPECT_TRUE(host->openedDocuments.empty());

    host->grant = true;
    EXPECT_EQ(connection->execute(), Result::Opened);
    ASSERT_EQ(host->openedDocuments.size(), 1u);
    EXPECT_EQ(host->openedDocuments[0], folder.file("other.zvd"));
    ASSERT_EQ(host->selected.size(), 1u);
    EXPECT_EQ(host->selected[0], there);
}
