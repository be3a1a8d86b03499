/*
 * Exercises QXDocument from type recognition through opening, saving, reverting and planning,
 * mostly on real files in a temporary folder. Helpers build packages with chosen entries or the
 * example's bytes; the tests open them and compare root title, type, URL, warnings and error text.
 * Questions to the user are answered by a modal responder on the shared Application, which is
 * global state, so whoever sets one clears it again. Several tests keep the old node or the old
 * bytes at hand to show that a failed operation changed neither the document nor the file.
 */
#include "../../apps/makewelcome/WelcomeDocument.h"

#include "DocumentTestSupport.h"
#include "canvas/QXLayoutContext.h"
#include "document/QXDocument.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "project/QXProjectModelGlue.h"
#include "support/TestSupport.h"
#include "utilities/HSZipArchive.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using documenttest::readFile;
using documenttest::rootTitle;
using testsupport::TemporaryFolder;

namespace {

// Builds and zips a new example map on each call. The check is an EXPECT because gtest's ASSERT
// macros return without a value and cannot be used in a function that returns one.
platform::Data welcomeBytes() {
    auto data = welcome::makeDocument()->zipData();
    EXPECT_TRUE(data.has_value());
    return *data;
}

// Each entry holds the same stub, so two such packages differ in their entry names alone, and so
// must any difference in how they are recognized.
platform::Data zipWith(std::initializer_list<const char*> entries) {
    HSZipArchive archive;
    for (auto* name : entries)
        archive.setDataForFilePath(platform::Data::fromString("<x/>"), name);
    return archive.getZipData().take();
}

void writeFile(const std::string& path, const platform::Data& data) {
    // ASSERT leaves this helper and not the calling test, which carries on with the failure
    // recorded.
    ASSERT_TRUE(data.writeToFile(path, false, nullptr));
}

// Answers every alert with the given button.
struct ScriptedAnswer {
    // The responder belongs to the whole application, so two of these must not overlap: the first
    // one destroyed would clear the other's answer too.
    explicit ScriptedAnswer(int64_t code) {
        // The code is captured by value because the responder is called after this constructor has
        // returned.
        platform::Application::shared().setModalResponder([code](platform::Window&) { return code; });
    }
    ~ScriptedAnswer() { platform::Application::shared().setModalResponder(nullptr); }
};

} // namespace

// The expected type only decides between candidates that the entries allow. A package with
// contents.xml alone comes back as QXPlexmoraDocumentType even when the Windows type was asked
// for, while one with both entries comes back as whichever was asked for. No match gives nullopt,
// and that by itself is not a broken document: only data that is no package, asked for as the
// native type, is reported so.
TEST(QXDocumentTypes, RecognizesPackagesByTheirEntries) {
    struct Case {
        platform::Data data;
        const char* expected;
        std::optional<std::string> result;
        // Whether the reason must be exactly "broken document"; rows with false also prove that
        // this reason is absent.
        bool broken;
    } cases[] = {
        {zipWith({"contents.xml"}), QXPlexmoraDocumentType, QXPlexmoraDocumentType, false},
        {zipWith({"contents.xml"}), QXPlexmoraWindowsDocumentType, QXPlexmoraDocumentType, false},
        {zipWith({"PlexmoraData"}), QXPlexmoraDocumentType, QXPlexmoraWindowsDocumentType, false},
        {zipWith({"contents.xml", "PlexmoraData"}), QXPlexmoraDocumentType, QXPlexmoraDocumentType, false},
        {zipWith({"contents.xml", "PlexmoraData"}), QXPlexmoraWindowsDocumentType, QXPlexmoraWindowsDocumentType,
         false},
        {zipWith({"other.txt"}), QXPlexmoraDocumentType, std::nullopt, false},
        {platform::Data::fromString("<opml/>"), QXPlexmoraDocumentType, std::nullopt, true},
        {zipWith({"contents.xml"}), QXPlexmoraStyleType, std::nullopt, false},
        {platform::Data::fromString("<opml/>"), "OPML Document", std::nullopt, false},
    };
    for (auto& c : cases) {
        platform::Error error;
        EXPECT_EQ(QXDocument::recognizeTypeForData(c.data, c.expected, &error), c.result) << c.expected;
        EXPECT_EQ(error.failureReason == "broken document", c.broken) << c.expected;
    }
}

TEST(QXDocumentOpening, OpensEachTypeByItsContentsWhateverItsName) {
    TemporaryFolder folder;
    auto opml = testsupport::sharedDataPath("opml/holllo-opml/valid_opml_1_0.opml");
    struct Case {
        std::string name;
        platform::Data data;
        // False in every row: native bytes keep their file URL even when the file is called
        // map.opml, so the name alone does not turn an opening into an import.
        bool untitled;
    } cases[] = {
        {"map.zvd", welcomeBytes(), false}, {"map.ZVD", welcomeBytes(), false},  {"map.opml", welcomeBytes(), false},
        {"map", welcomeBytes(), false},     {"map.zvdx", welcomeBytes(), false},
    };
    for (auto& c : cases) {
        writeFile(folder.file(c.name), c.data);
        platform::Error error;
        auto document = QXDocument::withContentsOfFile(folder.file(c.name), &error);
        ASSERT_TRUE(document) << c.name << ": " << error.localizedDescription();
        EXPECT_EQ(document->fileType(), QXPlexmoraDocumentType) << c.name;
        EXPECT_EQ(document->fileURL().empty(), c.untitled) << c.name;
        EXPECT_EQ(rootTitle(*document), "Welcome to Plexmora") << c.name;
        // Compared by address: the node has to record into the document's own undo manager, or
        // edits to the map could not be undone through the document.
        EXPECT_EQ(document->documentNode()->undoManager(), &document->undoManager()) << c.name;
    }
    // A map of another format opens untitled, named after its file.
    if (auto mm = testsupport::sharedDataPath("freemind/freemind-mmx/testmap.mm"); !mm.empty()) {
        const auto freemind = folder.file("Holiday plans.mm");
        std::filesystem::copy_file(mm, freemind);
        platform::Error error;
        auto imported = QXDocument::withContentsOfFile(freemind, &error);
        ASSERT_TRUE(imported) << error.localizedDescription();
        EXPECT_TRUE(imported->fileURL().empty());
        // The extension is dropped for an untitled import, whereas a saved document shows it, as
        // in "saved.zvd".
        EXPECT_EQ(imported->displayName(), "Holiday plans");
    }
    // The skip comes after the checks that do not need this sample, so they still run where it is
    // absent.
    if (opml.empty())
        GTEST_SKIP() << "no shared OPML sample";
    for (auto name : {"outline.zvd", "outline.txt", "outline"}) {
        // The same OPML bytes under three names, none ending in .opml, so the importer has to be
        // found from the content.
        std::filesystem::copy_file(opml, folder.file(name));
        platform::Error error;
        auto document = QXDocument::withContentsOfFile(folder.file(name), &error);
        ASSERT_TRUE(document) << name << ": " << error.localizedDescription();
        // An imported file becomes an untitled native document: the next save asks for a place.
        EXPECT_TRUE(document->fileURL().empty()) << name;
        // Its links still resolve from the file it was read from.
        EXPECT_EQ(document->documentNode()->workingPath(), folder.file(name)) << name;
        EXPECT_EQ(document->fileType(), QXPlexmoraDocumentType) << name;
        EXPECT_FALSE(document->documentNode()->rootBranches().empty()) << name;
    }
}

TEST(QXDocumentOpening, RefusesDamagedFilesAndFilesThatAreNoDocument) {
    TemporaryFolder folder;
    // The cut below is measured from the first place the entry name occurs: with the name at 100
    // and 10100 bytes in all, (100 + 10100) / 2 = 5100 bytes are kept. A zip archive stores its
    // central directory at the end, so it goes with the tail and the map has to be recovered
    // without it.
    auto whole = welcomeBytes();
    struct Case {
        const char* name;
        platform::Data data;
    } cases[] = {
        // cut halfway between the start of contents.xml and the end: the map is read, later parts are lost
        {"cut.zvd", platform::Data(whole.bytes(), (whole.string().find("contents.xml") + whole.size()) / 2)},
        {"empty.zvd", platform::Data()},
        {"noise.zvd", platform::Data::fromString(std::string(300, '\x7f'))},
        {"foreign.zip", zipWith({"hello.txt"})},
        {"text.txt", platform::Data::fromString("just some words\n")},
        {"notmap.xml", platform::Data::fromString("<?xml version=\"1.0\"?><recipe><step/></recipe>")},
    };
    for (auto& c : cases) {
        auto path = folder.file(c.name);
        writeFile(path, c.data);
        // A new error for each case, so that a reason left by the previous one cannot satisfy the
        // check.
        platform::Error error;
        auto document = QXDocument::withContentsOfFile(path, &error);
        // A damaged package may open with what it still holds, but never as if whole.
        if (document)
            EXPECT_FALSE(document->documentNode()->warnings().empty()) << c.name;
        else
            EXPECT_FALSE(error.localizedDescription().empty()) << c.name;
        // Only the cut package still yields a document; the other rows must be refused outright.
        EXPECT_EQ(bool(document), std::string(c.name) == "cut.zvd") << c.name;
        // Opening must not write to the file, and this holds for refused files as well as for the
        // one that opens.
        EXPECT_TRUE(readFile(path) == c.data) << c.name << " changed on disk";
    }
    platform::Error error;
    // The path of a folder and the path of a file that does not exist are both refused.
    EXPECT_FALSE(QXDocument::withContentsOfFile(folder.path().string(), &error));
    EXPECT_FALSE(QXDocument::withContentsOfFile(folder.file("missing.zvd"), &error));
}

// A package read on a worker thread and finished on this one opens as the same file opened here does; a file that
// is no native package is left to the usual opening, without an error.
TEST(QXDocumentOpening, AReadOnAWorkerThreadOpensAsTheUsualOpening) {
    TemporaryFolder folder;
    auto whole = welcomeBytes();
    struct Case {
        const char* name;
        platform::Data data;
        bool native;
    } cases[] = {
        {"whole.zvd", whole, true},
        {"cut.zvd", platform::Data(whole.bytes(), (whole.string().find("contents.xml") + whole.size()) / 2), true},
        {"foreign.zvd", zipWith({"hello.txt"}), false},
        {"outline.zvd", platform::Data::fromString("<?xml version=\"1.0\"?><opml version=\"2.0\"><body/></opml>"), false},
        {"noise.zvd", platform::Data::fromString(std::string(300, '\x7f')), false},
    };
    for (auto& c : cases) {
        auto path = folder.file(c.name);
        writeFile(path, c.data);
        bool native = false;
        platform::Error error;
        std::shared_ptr<QXDocumentNode> node;
        // Joining at once means the thread's writes to node, native and error are finished and
        // visible before they are read here, so no lock is needed.
        std::thread([&] { node = QXDocument::readNativeNode(path, native, &error); }).join();
        EXPECT_EQ(native, c.native) << c.name;
        platform::Error usualError;
        auto usual = QXDocument::withContentsOfFile(path, &usualError);
        // Here a null node comes with an empty error, which tells the caller to try the usual
        // opening and not to report a failure.
        if (!native) {
            EXPECT_FALSE(node) << c.name;
            EXPECT_TRUE(error.localizedDescription().empty()) << c.name;
            continue;
        }
        // Both ways must agree on whether the file opens at all before the two documents can be
        // compared.
        ASSERT_EQ(bool(node), bool(usual)) << c.name;
        // Null with native set means a package that could not be read, and then both ways have to
        // give the same message.
        if (!node) {
            EXPECT_EQ(error.localizedDescription(), usualError.localizedDescription()) << c.name;
            continue;
        }
        auto document = QXDocument::withReadNode(path, node);
        EXPECT_EQ(document->fileURL(), usual->fileURL()) << c.name;
        EXPECT_EQ(document->fileType(), usual->fileType()) << c.name;
        EXPECT_EQ(rootTitle(*document), rootTitle(*usual)) << c.name;
        EXPECT_EQ(document->documentNode()->warnings().size(), usual->documentNode()->warnings().size()) << c.name;
        EXPECT_FALSE(document->isDocumentEdited()) << c.name;
    }
    // Starts as true so that the check below proves the call resets it. A missing file does set
    // the error, unlike a readable file that is no native package.
    bool native = true;
    platform::Error error;
    EXPECT_FALSE(QXDocument::readNativeNode(folder.file("missing.zvd"), native, &error));
    EXPECT_FALSE(native);
    EXPECT_FALSE(error.localizedDescription().empty());
}

// A map laid out apart waits in the document for the first view of its layout, once; one of another layout or of
// another node is dropped.
TEST(QXDocumentOpening, AMapLaidOutApartGoesOnceToAViewOfItsLayout) {
    TemporaryFolder folder;
    const auto path = folder.file("map.zvd");
    writeFile(path, welcomeBytes());
    // Each call reads the file anew, which the last part depends on: it pairs a context laid out
    // for one node with the node of another read.
    auto read = [&] {
        bool native = false;
        auto node = QXDocument::readNativeNode(path, native, nullptr);
        // EXPECT, since ASSERT cannot be used in a lambda that returns a value.
        EXPECT_TRUE(node);
        return node;
    };
    auto node = read();
    auto laidOut = QXLayoutContext::createLaidOut(node, node->layoutForName("mindmap"));
    auto document = QXDocument::withReadNode(path, node, laidOut);
    EXPECT_FALSE(document->takeLaidOutContext("topdown"));
    // The request for "topdown" already used up the waiting context, so asking for the right
    // layout afterwards comes too late.
    EXPECT_FALSE(document->takeLaidOutContext("mindmap")) << "dropped for the other layout";
    // The test still holds the context through laidOut, so an empty documentNode shows that it was
    // told to let go and was not merely released.
    EXPECT_FALSE(laidOut->documentNode()) << "a dropped context lets the document go";

    node = read();
    laidOut = QXLayoutContext::createLaidOut(node, node->layoutForName("mindmap"));
    document = QXDocument::withReadNode(path, node, laidOut);
    // The very object that was passed in comes back, not a copy or a new layout; the next call
    // gets nothing.
    EXPECT_EQ(document->takeLaidOutContext("mindmap"), laidOut);
    EXPECT_FALSE(document->takeLaidOutContext("mindmap"));
    // The document has handed this context over and no view has taken it up, so the test ends it
    // itself.
    laidOut->invalidate();

    auto other = read();
    laidOut = QXLayoutContext::createLaidOut(other, other->layoutForName("mindmap"));
    // The layout name matches this time, so the differing node is the only reason for the context
    // to be dropped.
    document = QXDocument::withReadNode(path, read(), laidOut);
    EXPECT_FALSE(document->takeLaidOutContext("mindmap"));
    EXPECT_FALSE(laidOut->documentNode());
}

TEST(QXDocumentOpening, AsksBeforeOpeningAPackageOfAnotherType) {
    TemporaryFolder folder;
    auto path = folder.file("cross.zvd");
    writeFile(path, zipWith({"PlexmoraData"}));
    {
        ScriptedAnswer cancel(platform::AlertSecondButtonReturn);
        auto document = QXDocument::withType(QXPlexmoraDocumentType, nullptr);
        auto node = document->documentNode();
        platform::Error error;
        // A cancelled read returns false and leaves the error's domain empty. Callers have to tell
        // this from a failure by looking at the error, not at the return value alone.
        EXPECT_FALSE(document->readFromData(readFile(path), QXPlexmoraDocumentType, &error));
        EXPECT_TRUE(error.domain.empty()) << "cancelling is no error";
        EXPECT_EQ(document->documentNode(), node);
    }
    {
        // Trying to open hands it to the importers; whatever they answer, a failed read keeps the old node.
        ScriptedAnswer tryIt(platform::AlertFirstButtonReturn);
        auto document = QXDocument::withType(QXPlexmoraDocumentType, nullptr);
        auto node = document->documentNode();
        platform::Error error;
        EXPECT_FALSE(document->readFromData(readFile(path), QXPlexmoraDocumentType, &error));
        // Unlike after a cancel, the user asked for the attempt, so its failure must come with a
        // message.
        EXPECT_FALSE(error.localizedDescription().empty());
        EXPECT_EQ(document->documentNode(), node);
    }
    // A package holding both parts is the type that was asked for: no question.
    ScriptedAnswer cancel(platform::AlertSecondButtonReturn);
    auto both = welcome::makeDocument();
    // Adds the second entry to a whole map, so the package fits both types and its contents can
    // really be read.
    both->setDataNamed(platform::Data::fromString("x"), "PlexmoraData");
    auto document = QXDocument::withType(QXPlexmoraDocumentType, nullptr);
    // The answer in force is cancel, so any question asked here would make the read fail; success
    // shows that there was none.
    EXPECT_TRUE(document->readFromData(*both->zipData(), QXPlexmoraDocumentType, nullptr));
}

// Making a document, reading into one and producing data each refuse an unknown type on their own,
// returning null, false and empty data. Reading words its reason differently, and the texts are
// matched exactly.
TEST(QXDocumentOpening, UnsupportedTypes) {
    platform::Error error;
    EXPECT_FALSE(QXDocument::withType("OPML Document", &error));
    EXPECT_EQ(error.failureReason, "Unsupported document type");
    auto document = QXDocument::withType(QXPlexmoraDocumentType, nullptr);
    ASSERT_TRUE(document);
    EXPECT_FALSE(document->readFromData(welcomeBytes(), "Bitmap Picture", &error));
    EXPECT_EQ(error.failureReason, "Document type is not supported.");
    error = {};
    EXPECT_TRUE(document->dataOfType("OPML Document", &error).empty());
    EXPECT_EQ(error.failureReason, "Unsupported document type");
}

TEST(QXDocumentSaving, SavesAsReopensAndUndoes) {
    TemporaryFolder folder;
    auto document = QXDocument::withDocumentNode(welcome::makeDocument());
    EXPECT_TRUE(document->fileURL().empty());
    // Until the first save the name comes from the node; afterwards it is the file's name, as
    // checked below.
    EXPECT_EQ(document->displayName(), document->documentNode()->documentName());
    auto root = document->documentNode()->rootBranches().front();
    root->setTitle("Renamed");
    ASSERT_TRUE(document->undoManager().canUndo());
    auto path = folder.file("saved.zvd");
    platform::Error error;
    ASSERT_TRUE(document->saveToURL(path, QXPlexmoraDocumentType, platform::SaveOperationType::SaveAs, &error))
        << error.localizedDescription();
    EXPECT_EQ(document->fileURL(), path);
    EXPECT_EQ(document->displayName(), "saved.zvd");
    auto reopened = QXDocument::withContentsOfFile(path, &error);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(rootTitle(*reopened), "Renamed");
    // Saving keeps the undo stack: the rename made before the save can still be taken back, while
    // the file on disk holds "Renamed".
    document->undoManager().undo();
    EXPECT_EQ(root->title(), "Welcome to Plexmora");
}

TEST(QXDocumentSaving, AFailedSaveLeavesTheOldFileAndSaysWhy) {
    TemporaryFolder folder;
    auto path = folder.file("kept.zvd");
    writeFile(path, welcomeBytes());
    auto before = readFile(path);
    auto document = QXDocument::withContentsOfFile(path, nullptr);
    ASSERT_TRUE(document);
    // The edit makes the document differ from the file, so a save that did get through would show
    // up when the bytes are compared with before.
    document->documentNode()->rootBranches().front()->setTitle("Never written");
    // The folder cannot take the temporary file: make it a file's child.
    writeFile(folder.file("plain"), platform::Data::fromString("x"));
    platform::Error error;
    // "plain" is a regular file, so nothing can be created beneath it, whatever rights the user
    // running the test has.
    EXPECT_FALSE(document->saveToURL(folder.file("plain/child.zvd"), QXPlexmoraDocumentType,
                                     platform::SaveOperationType::SaveAs, &error));
    EXPECT_FALSE(error.localizedDescription().empty());
    // A failed SaveAs must not move the document to the new URL, or the next plain save would aim
    // at the wrong file.
    EXPECT_EQ(document->fileURL(), path);
    // A folder standing where the file should go.
    std::filesystem::create_directory(folder.file("taken.zvd"));
    error = {};
    EXPECT_FALSE(document->saveToURL(folder.file("taken.zvd"), QXPlexmoraDocumentType,
                                     platform::SaveOperationType::SaveAs, &error));
    EXPECT_FALSE(error.localizedDescription().empty());
    EXPECT_TRUE(readFile(path) == before);
    // A read-only file is not replaced, whoever runs the save.
    ::chmod(path.c_str(), 0444);
    error = {};
    // Replacing a file by renaming another over it needs write access to the folder and not to the
    // file, so mode 0444 would not stop that by itself; the refusal has to come from a check in
    // the save.
    EXPECT_FALSE(document->saveToURL(path, QXPlexmoraDocumentType, platform::SaveOperationType::Save, &error));
    EXPECT_NE(error.failureReason.find("read-only"), std::string::npos) << error.failureReason;
    EXPECT_TRUE(readFile(path) == before);
}

TEST(QXDocumentSaving, KillingASaveLeavesTheOldOrTheNewFileWhole) {
    TemporaryFolder folder;
    auto path = folder.file("large.zvd");
    auto node = std::make_shared<QXDocumentNode>();
    auto root = std::make_shared<QXBranchNode>();
    node->addRootBranch(root);
    root->setTitle("old");
    // Many branches with long titles make each save take longer, so that a kill has a better
    // chance of landing in the middle of one.
    for (int i = 0; i < 3000; ++i)
        welcome::addBranch(*root, "Branch " + std::to_string(i) + std::string(40, 'x'));
    auto document = QXDocument::withDocumentNode(node);
    // Puts a whole file in place first. With a delay of 0 the child may die before it has written
    // anything, and the check still needs a file to open.
    ASSERT_TRUE(document->saveToURL(path, QXPlexmoraDocumentType, platform::SaveOperationType::SaveAs, nullptr));
    // Microseconds, from at once to 0.15 seconds, to hit different stages of the save and
    // different rounds of the loop.
    for (int delay : {0, 1000, 5000, 20000, 60000, 150000}) {
        // The child works on its own copy of the memory, so the titles it sets never reach this
        // process; the two share only the file.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The loop has no end, so the child never returns into the test run; only the signal
            // stops it.
            for (int round = 0;; ++round) {
                // Round 0 writes "new", round 1 "old", and so on. Successive saves thus differ,
                // and either title is a valid outcome.
                root->setTitle(round % 2 ? "old" : "new");
                document->saveToURL(path, QXPlexmoraDocumentType, platform::SaveOperationType::Save, nullptr);
            }
        }
        usleep(delay);
        // SIGKILL cannot be caught, so the child gets no chance to finish the save or clean up.
        kill(child, SIGKILL);
        // Waits until the child is really gone; otherwise it could still be saving while the file
        // is read below.
        waitpid(child, nullptr, 0);
        platform::Error error;
        auto reopened = QXDocument::withContentsOfFile(path, &error);
        ASSERT_TRUE(reopened) << "after " << delay << " us: " << error.localizedDescription();
        // Opening alone proves too little, as a damaged package may open with warnings. No
        // warnings and all 3000 branches together show that the file is whole.
        EXPECT_TRUE(reopened->documentNode()->warnings().empty()) << "after " << delay << " us";
        auto title = rootTitle(*reopened);
        EXPECT_TRUE(title == "old" || title == "new") << title;
        EXPECT_EQ(reopened->documentNode()->rootBranches().front()->branches().size(), 3000u);
    }
}

TEST(QXDocumentReverting, AFailedRevertLeavesTheDocumentAsItWas) {
    TemporaryFolder folder;
    auto path = folder.file("revert.zvd");
    auto original = welcomeBytes();
    writeFile(path, original);
    auto document = QXDocument::withContentsOfFile(path, nullptr);
    ASSERT_TRUE(document);
    auto node = document->documentNode();
    node->rootBranches().front()->setTitle("Edited");
    platform::Error error;
    // Two kinds of bad content: bytes that are no archive, and a sound archive without a map in
    // it.
    for (auto& bad : {platform::Data::fromString("not a package"), zipWith({"hello.txt"})}) {
        writeFile(path, bad);
        error = {};
        EXPECT_FALSE(document->revertToContentsOfURL(path, QXPlexmoraDocumentType, &error));
        EXPECT_FALSE(error.localizedDescription().empty());
    }
    std::filesystem::remove(path);
    EXPECT_FALSE(document->revertToContentsOfURL(path, QXPlexmoraDocumentType, &error));
    // The same node object and not just an equal one, with its edit and its undo step intact: new
    // content must be read successfully before the old is given up.
    EXPECT_EQ(document->documentNode(), node);
    EXPECT_EQ(rootTitle(*document), "Edited");
    EXPECT_TRUE(document->undoManager().canUndo());

    writeFile(path, original);
    ASSERT_TRUE(document->revertToContentsOfURL(path, QXPlexmoraDocumentType, &error));
    EXPECT_NE(document->documentNode(), node);
    EXPECT_EQ(rootTitle(*document), "Welcome to Plexmora");
    // The undo steps belong to the replaced node's edits and would make no sense on the new one.
    EXPECT_FALSE(document->undoManager().canUndo());
    EXPECT_EQ(document->documentNode()->undoManager(), &document->undoManager());
    // The old node may still be held, as it is here, so it must let go of the undo manager that
    // now serves the new node.
    EXPECT_EQ(node->undoManager(), nullptr);
}

TEST(QXDocumentSaving, TemplatesAreCopiesInTheTemplatesFolder) {
    TemporaryFolder folder;
    // XDG_DATA_HOME names the base folder for a user's data, so this keeps the template out of the
    // real one. It has to be set before the templates folder is asked for.
    testsupport::ScopedEnvironment dataHome("XDG_DATA_HOME", folder.path().string());
    auto document = QXDocument::withDocumentNode(welcome::makeDocument());
    // Marks the document as edited, so the check further down can show that saving a template does
    // not clear the mark.
    document->updateChangeCount(platform::DocumentChangeType::Done);
    // The responder captures this by reference, so the path is filled in after it is installed and
    // changed again for the second save.
    std::string chosen;
    int posted = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(nullptr, "QXDocumentWasSavedAsTemplate",
                                                                           document.get(), [&](auto&) { ++posted; });
    platform::Application::shared().setModalResponder([&](platform::Window& window) -> std::optional<int64_t> {
        if (auto* panel = dynamic_cast<platform::SavePanel*>(&window)) {
            EXPECT_EQ(panel->directoryURL(), QXDocument::userTemplatesFolder());
            panel->setURL(chosen);
            return platform::ModalResponseOK;
        }
        // Any other window gets its first button, so an alert does not wait for a user.
        return platform::AlertFirstButtonReturn;
    });
    chosen = (std::filesystem::path(QXDocument::userTemplatesFolder()) / "Mine.zvd").string();
    EXPECT_TRUE(document->saveDocumentAsTemplate());
    EXPECT_EQ(posted, 1);
    auto copy = QXDocument::withContentsOfFile(chosen, nullptr);
    ASSERT_TRUE(copy);
    EXPECT_EQ(rootTitle(*copy), "Welcome to Plexmora");
    // The template is only a copy: the document does not take on its URL and stays untitled and
    // edited.
    EXPECT_TRUE(document->fileURL().empty());
    EXPECT_TRUE(document->isDocumentEdited());

    chosen = (folder.path() / "no" / "such" / "folder" / "T.zvd").string();
    EXPECT_FALSE(document->saveDocumentAsTemplate());
    // Still 1: the notification stands for a template that was written, so a failed save must not
    // post it.
    EXPECT_EQ(posted, 1);
    platform::Application::shared().setModalResponder(nullptr);
    // The callback writes to a local of this test, so it must be gone before the test returns.
    platform::NotificationCenter::defaultCenter().removeObserverWithToken(token);
}

// A save while a field's text is edited ends the edit first, as leaving the field would: the field keeps what was
// typed, and the file is written.
TEST(QXDocumentSaving, ASaveDuringTextEditingEndsTheEditFirst) {
    TemporaryFolder folder;
    auto path = folder.file("editing.zvd");
    auto document = QXDocument::withDocumentNode(welcome::makeDocument());
    auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 300, 200}, platform::Window::Titled);
    window->makeKeyAndOrderFront();
    auto field = platform::TextField::textFieldWithString("title");
    field->setFrame({10, 10, 150, 22});
    window->contentView()->addSubview(field);
    // Becoming first responder is what gives the field its editor; without one there would be no
    // edit for the save to end.
    ASSERT_TRUE(window->makeFirstResponder(field.get()));
    ASSERT_NE(field->currentEditor(), nullptr);
    field->currentEditor()->insertText("typed");
    // Read back from the editor instead of assumed, because the result depends on the selection:
    // the insertion may replace "title" or be added to it.
    const std::string typed = field->currentEditor()->string();
    // If the text had not changed, the field's value after the save would prove nothing.
    ASSERT_NE(typed, "title");
    platform::Error error;
    EXPECT_TRUE(document->saveToURL(path, QXPlexmoraDocumentType, platform::SaveOperationType::SaveAs, &error))
        << error.failureReason;
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(field->currentEditor(), nullptr);
    EXPECT_NE(window->firstResponder(), field.get());
    EXPECT_EQ(field->stringValue(), typed);
    window->close();
}

// A project opens planned: a copy of the example whose summary is stored as ending on its first day shows the plan's
// end once the run loop has turned, and the planning is no edit.
TEST(QXDocumentOpening, AProjectIsPlannedOnceItIsRead) {
    // The project glue has to be installed before the document is read, since the test expects the
    // read to lead to planning.
    QXProjectModelGlue::install();
    // A relative path, so the test has to run from the folder that contains examples.
    auto example = HSZipArchive::withFilePath("examples/project.zvd");
    ASSERT_TRUE(example);
    std::string contents = example->dataByPath("contents.xml").value().string();
    const std::string planned = "end=\"Y2026/4/30 17:0:0\"";
    // Takes the first match, as a parent's tag opens before those of its children; the root's end
    // date is checked below.
    const size_t rootEnd = contents.find(planned);
    ASSERT_NE(rootEnd, std::string::npos);
    // With 3/2 stored in the file, an end of 4/30 seen later can only have come from planning.
    contents.replace(rootEnd, planned.size(), "end=\"Y2026/3/2 17:0:0\"");
    example->setDataForFilePath(platform::Data(contents), "contents.xml");

    auto document = QXDocument::withType(QXPlexmoraDocumentType, nullptr);
    ASSERT_TRUE(document->readFromData(example->getZipData().take(), QXPlexmoraDocumentType, nullptr));
    auto root = document->documentNode()->rootBranches().front();
    EXPECT_EQ(root->title(), "Website relaunch");
    // Planning is put off to the run loop, so the end date is looked at only after the loop has
    // nothing left to do.
    platform::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(root->endDate());
    EXPECT_EQ(root->endDate()->stringRepresentation(), "Y2026/4/30 17:0:0");
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_FALSE(document->undoManager().canUndo());
}
