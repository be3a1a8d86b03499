/*
 * Exercises the cycle in which a map's linked files are packed into its package and written out
 * again, through the document's methods, the program's command line and the import of foreign
 * files. On packing, a "file:" reference to a chosen file turns into an internal one; on unpacking
 * the document it points to a file on disk again, while files left out keep their links
 * throughout. LinkedMap supplies a saved map with a known order of links, which the tests address
 * by index. Results are compared by file contents more than by name, because packing may rename
 * entries that collide. Each test works in its own temporary folder.
 */
#include "document/QXDocument.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXReferenceNode.h"
#include "platform/ui/Application.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::TemporaryFolder;
namespace fs = std::filesystem;

namespace {

// A failed read is recorded but does not stop the caller, which then goes on with whatever the
// data object holds. The bytes come back as a std::string so that text and binary files compare
// alike.
std::string contents(const fs::path& path) {
    platform::Data data;
    EXPECT_TRUE(platform::Data::readFile(path.string(), data, false, nullptr)) << path;
    return std::string(data.view());
}

// Creates the missing parent folders first, so callers can name nested paths freely. A failed
// ASSERT leaves just this helper, not the test that called it; it also requires the void return
// type.
void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(platform::Data::fromString(text).writeToFile(path.string(), false, nullptr));
}

// A map in `folder/map.zvd` linking a/photo.png, b/photo.png (same name, other bytes), c/notes.txt, a missing
// file, and a private file outside the map's folder.
struct LinkedMap {
    // Attachment order is part of the contract: 0 and 1 are the two photos, 2 the notes, 3 the
    // missing file, 4 the private one, and tests index their targets that way. Failures are
    // reported with EXPECT because ASSERT cannot return from a constructor.
    explicit LinkedMap(const TemporaryFolder& folder)
        : root(folder.path() / "maps"), outside(folder.path() / "private" / "secret.txt") {
        write(root / "a" / "photo.png", "first photo");
        write(root / "b" / "photo.png", "second photo");
        write(root / "c" / "notes.txt", "notes");
        write(outside, "not to be sent");
        auto node = std::make_shared<QXDocumentNode>();
        auto branch = std::make_shared<QXBranchNode>();
        node->addRootBranch(branch);
        branch->setTitle("Linked");
        // gone/missing.txt is never written, so its link dangles from the start. The private file
        // does exist, which means that only its location sets it apart from the first three.
        for (auto target : {root / "a" / "photo.png", root / "b" / "photo.png", root / "c" / "notes.txt",
                            root / "gone" / "missing.txt", outside}) {
            auto attachment = branch->addAttachmentWithType(QXAttachmentFile);
            attachment->setTargetRef("file:" + target.string());
        }
        document = QXDocument::withDocumentNode(node);
        path = (root / "map.zvd").string();
        // The save gives the map a place on disk. The command-line test passes this path to the
        // program, and the folder around it decides which links count as belonging to the map.
        EXPECT_TRUE(document->saveToURL(path, QXPlexmoraDocumentType, platform::SaveOperationType::SaveAs, nullptr));
    }
    fs::path root, outside;
    std::string path;
    std::shared_ptr<QXDocument> document;
};

// Keys are paths relative to the folder, such as "a/photo.png", so equal names in different
// subfolders stay apart. Directories are skipped, and a folder without files yields an empty map.
std::map<std::string, std::string> folderContents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = contents(entry.path());
    return files;
}

} // namespace

// Packs three of the four available files into a new package, reopens it, and then takes the files
// out in two ways: as a plain export that leaves the document packed, and as an unpacked copy of
// the document whose links lead to the written files.
TEST(QXDocumentPacking, PacksOnlyChosenFilesAndUnpacksThemFileByFile) {
    TemporaryFolder folder;
    LinkedMap map(folder);
    auto chosen = map.document->linkedFiles();
    EXPECT_EQ(chosen.size(), 4u) << "the missing file is no candidate";
    // The candidates are plain paths without the "file:" prefix, so the private file is removed by
    // its bare path. Four candidates less this one leave three to pack.
    std::erase(chosen, map.outside.string());
    auto packed = (folder.path() / "packed.zvd").string();
    platform::Error error;
    ASSERT_TRUE(map.document->packDocument(chosen, packed, &error)) << error.localizedDescription();
    // Writing the package to a path of its own must leave no undo step in the open document.
    EXPECT_FALSE(map.document->undoManager().canUndo());

    // The checks that follow read the package back from disk, so they cover what was written and
    // not just the state in memory.
    auto reopened = QXDocument::withContentsOfFile(packed, &error);
    ASSERT_TRUE(reopened) << error.localizedDescription();
    EXPECT_TRUE(reopened->isDocumentPacked());
    std::vector<std::string> targets;
    for (auto& attachment : reopened->documentNode()->rootBranches().front()->attachments())
        targets.push_back(attachment->targetRef());
    // Stops here if a link was lost, because the fixed indexes below would otherwise run past the
    // end of the vector.
    ASSERT_EQ(targets.size(), 5u);
    EXPECT_TRUE(QXDocumentNode::isInternalResource(targets[0]));
    EXPECT_TRUE(QXDocumentNode::isInternalResource(targets[1]));
    EXPECT_NE(targets[0], targets[1]) << "colliding names get entries of their own";
    EXPECT_TRUE(QXDocumentNode::isInternalResource(targets[2]));
    // A link to a missing file survives packing unchanged, so it can work again once the file is
    // back.
    EXPECT_EQ(targets[3], "file:" + (map.root / "gone" / "missing.txt").string());
    EXPECT_EQ(targets[4], "file:" + map.outside.string()) << "an unchosen file stays a link";

    // Written out without changing the document: each packed file once, byte for byte.
    auto out = folder.path() / "out";
    // The target folder has to exist beforehand; the next test shows that unpacking into a folder
    // that is not there is refused.
    fs::create_directory(out);
    ASSERT_TRUE(reopened->unpackResourcesToFolder(out.string(), &error)) << error.localizedDescription();
    // A multiset ignores the entry names, which may have changed for the two photos, yet still
    // notices a file that was written twice or left out.
    std::multiset<std::string> unpacked, originals = {"first photo", "second photo", "notes"};
    for (auto& [name, text] : folderContents(out))
        unpacked.insert(text);
    EXPECT_EQ(unpacked, originals);
    EXPECT_TRUE(reopened->isDocumentPacked());

    // Unpacking the document points its references at the written files.
    auto extracted = folder.path() / "extracted";
    fs::create_directory(extracted);
    auto unpackedMap = (folder.path() / "unpacked.zvd").string();
    ASSERT_TRUE(reopened->unpackDocumentWithFolder(extracted.string(), unpackedMap, &error))
        << error.localizedDescription();
    auto again = QXDocument::withContentsOfFile(unpackedMap, &error);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->isDocumentPacked());
    // Three of the five targets should lie in the extraction folder. The missing and the private
    // file are still links elsewhere, and the parent folder check passes over them. Cutting five
    // characters removes the "file:" prefix.
    for (auto& attachment : again->documentNode()->rootBranches().front()->attachments()) {
        auto target = attachment->targetRef();
        ASSERT_TRUE(target.starts_with("file:")) << target;
        auto file = fs::path(target.substr(5));
        if (file.parent_path() == extracted) {
            EXPECT_TRUE(originals.count(contents(file))) << file;
        }
    }
    // Backs up the loop above, which would also pass if no target pointed into the folder at all.
    EXPECT_EQ(folderContents(extracted).size(), 3u);
}

// Covers the calls that must fail without side effects: unpacking a map that is not packed,
// missing or unsuitable target folders, and files that cannot be read. It also checks that packing
// twice is harmless to pending edits.
TEST(QXDocumentPacking, RefusalsAndBlockedFiles) {
    TemporaryFolder folder;
    LinkedMap map(folder);
    platform::Error error;
    // Not packed yet, or no folder: nothing happens.
    EXPECT_FALSE(map.document->unpackDocumentWithFolder(folder.path().string(), {}, &error));
    EXPECT_FALSE(map.document->unpackResourcesToFolder((folder.path() / "nowhere").string(), &error));
    EXPECT_FALSE(map.document->unpackResourcesToFolder(folder.path().string(), &error));
    // The error object is shared by the calls above, so this reads the reason of the last one. Its
    // folder exists, which leaves the absence of packed files as the cause.
    EXPECT_NE(error.failureReason.find("doesn't contain internal resources"), std::string::npos);

    // With an empty destination path the open document itself becomes packed, which the rest of
    // the test relies on.
    ASSERT_TRUE(map.document->packDocument(map.document->linkedFiles(), {}, &error));
    // The edit puts a step on the undo stack. If the second packing replaced the content or
    // cleared the stack, that step would be gone when canUndo is asked below.
    map.document->documentNode()->rootBranches().front()->setTitle("Edited");
    EXPECT_TRUE(map.document->packDocument({}, {}, &error)) << "a packed document is left as it is";
    EXPECT_TRUE(map.document->undoManager().canUndo());
    // An existing path is not enough: here it is a regular file where a folder is needed.
    write(folder.path() / "file", "x");
    EXPECT_FALSE(map.document->unpackDocumentWithFolder((folder.path() / "file").string(), {}, &error));
    auto readOnly = folder.path() / "readonly";
    fs::create_directory(readOnly);
    ::chmod(readOnly.c_str(), 0555);
    // Mode 0555 allows listing and entering the folder but not writing to it. The superuser is not
    // bound by these bits, so the check is skipped for root.
    if (::geteuid() != 0) {
        EXPECT_FALSE(map.document->unpackResourcesToFolder(readOnly.string(), &error));
        // A refused unpacking must not leave some of the files behind.
        EXPECT_TRUE(fs::is_empty(readOnly));
    }

    auto node = std::make_shared<QXDocumentNode>();
    auto branch = std::make_shared<QXBranchNode>();
    node->addRootBranch(branch);
    auto unreadable = folder.path() / "unreadable.txt";
    write(unreadable, "x");
    ::chmod(unreadable.c_str(), 0);
    // One attachment exists but has no read permission, the other points to nothing. A count of 1
    // therefore shows that a missing file is not reported as blocked. Root can read the first one,
    // so in that case only the missing file is checked.
    auto blocked = branch->addAttachmentWithType(QXAttachmentFile);
    blocked->setTargetRef("file:" + unreadable.string());
    branch->addAttachmentWithType(QXAttachmentFile)->setTargetRef("file:" + (folder.path() / "none").string());
    if (::geteuid() != 0)
        EXPECT_EQ(QXDocument::blockedResources(branch->attachments()).size(), 1u);
    else
        EXPECT_TRUE(QXDocument::blockedResources({branch->attachments()[1]}).empty());
}

// Runs the built program as a child process, so argument handling and exit codes are covered
// together with packing. The second half feeds it a package built by hand whose entry names lead
// out of the target folder.
TEST(QXDocumentPacking, CommandLinePacksTheDocumentsFolderAndUnpacksInsideTheTarget) {
    TemporaryFolder folder;
    LinkedMap map(folder);
    // std::system returns a wait status, not the exit code, so it has to be decoded. A program
    // ended by a signal gives -1, which matches none of the expected codes. The output is
    // discarded.
    auto run = [](const std::string& arguments) {
        auto status = std::system((std::string(PLEXMORA_PROGRAM) + " " + arguments + " >/dev/null 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    using testsupport::shellQuoted;
    auto packed = (folder.path() / "sent.zvd").string();
    // This folder is not created here. The command is expected to succeed regardless, unlike the
    // unpackResourcesToFolder call on a missing folder in the previous test.
    auto received = folder.path() / "received";
    ASSERT_EQ(run("--pack " + shellQuoted(packed) + " " + shellQuoted(map.path)), 0);
    ASSERT_EQ(run("--unpack " + shellQuoted(received.string()) + " " + shellQuoted(packed)), 0);
    std::multiset<std::string> unpacked;
    for (auto& [name, text] : folderContents(received))
        unpacked.insert(text);
    EXPECT_EQ(unpacked, (std::multiset<std::string>{"first photo", "second photo", "notes"}))
        << "the file outside the map's folder is not sent";
    EXPECT_EQ(run("--unpack " + shellQuoted(received.string()) + " " + shellQuoted(map.path)), 1)
        << "nothing packed to unpack";
    // The folders "no/such" do not exist, so the package cannot be written and the program reports
    // 1.
    EXPECT_EQ(run("--pack " + shellQuoted((folder.path() / "no" / "such" / "dir.zvd").string()) + " " +
                  shellQuoted(map.path)),
              1);

    // A received package whose entries and targets climb out of the package.
    auto node = std::make_shared<QXDocumentNode>();
    // The package is put together from a bare node, because packDocument chooses entry names
    // itself and could not be made to produce these.
    auto branch = std::make_shared<QXBranchNode>();
    node->addRootBranch(branch);
    branch->setTitle("Hostile");
    // Unpacked by simple joining, the first name would go from target/Resources up to target and
    // then to deep, ending as deep/escape.txt. The second stands for the folder itself, and the
    // third starts at the file system root.
    for (auto name : {"Resources/../../escape.txt", "Resources/..", "/tmp/absolute.txt"}) {
        node->setDataNamed(platform::Data::fromString("payload"), name);
        branch->addAttachmentWithType(QXAttachmentFile)->setTargetRef(std::string("local:") + name);
    }
    // Set by hand since packDocument was not used; the node has to present itself as packed for
    // the unpacking to be tried.
    node->setDocumentPacked(true);
    auto hostile = (folder.path() / "hostile.zvd").string();
    ASSERT_TRUE(node->zipData()->writeToFile(hostile, false, nullptr));
    // Two levels deep, so that a file which climbs out still lands inside the temporary folder,
    // where the scan below finds it.
    auto target = folder.path() / "deep" / "target";
    fs::create_directories(target);
    // The exit code is ignored on purpose: skipping the entries and writing them under other names
    // are both acceptable. What counts is where the payload ends up.
    run("--unpack " + shellQuoted(target.string()) + " " + shellQuoted(hostile));
    // The whole content must equal "payload", so the package file, which merely contains it, does
    // not match. A match is allowed directly in the target folder and nowhere else.
    for (auto& entry : fs::recursive_directory_iterator(folder.path())) {
        if (entry.is_regular_file() && contents(entry.path()) == "payload") {
            EXPECT_EQ(entry.path().parent_path(), target) << entry.path();
        }
    }
    // Comparing the content keeps an unrelated file of that name from failing the test.
    EXPECT_FALSE(fs::exists("/tmp/absolute.txt") && contents("/tmp/absolute.txt") == "payload");
}

// An imported node packs what it links: asked unless silent; silently only files beside the imported file.
TEST(QXDocumentPacking, ImportedNodesArePackedIntoNewNodes) {
    TemporaryFolder folder;
    auto source = folder.path() / "import" / "outline.opml";
    // The content is never parsed here. The path alone matters, because it tells the import which
    // folder counts as being beside the imported file.
    write(source, "<opml/>");
    write(folder.path() / "import" / "beside.txt", "beside");
    write(folder.path() / "elsewhere" / "private.txt", "private");
    // Builds a fresh node per call, so that one import cannot influence the next. The links are
    // one file next to the source and one in another folder.
    auto imported = [&] {
        auto node = std::make_shared<QXDocumentNode>();
        auto branch = std::make_shared<QXBranchNode>();
        node->addRootBranch(branch);
        branch->setTitle("Imported");
        node->setWorkingPath(source.string());
        for (auto target : {folder.path() / "import" / "beside.txt", folder.path() / "elsewhere" / "private.txt"})
            branch->addAttachmentWithType(QXAttachmentFile)->setTargetRef("file:" + target.string());
        return node;
    };
    // Condenses each link into its scheme and the data it leads to. A "local:" target whose data
    // is "beside" becomes "local beside", and a link without data ends in "-".
    auto targets = [](QXDocumentNode& node) {
        std::vector<std::string> list;
        for (auto& attachment : node.rootBranches().front()->attachments()) {
            auto data = attachment->targetData();
            list.push_back(attachment->targetRef().substr(0, attachment->targetRef().find(':')) + " " +
                           (data ? std::string(data->view()) : std::string("-")));
        }
        return list;
    };
    int asked = 0;
    int64_t answer = platform::AlertSecondButtonReturn;
    // Answers modal questions in place of a user. The counter and the answer are captured by
    // reference, so each section below can change the reply and see how often it was asked.
    platform::Application::shared().setModalResponder([&](platform::Window&) -> std::optional<int64_t> {
        ++asked;
        return answer;
    });

    // Nothing linked: the node itself, packed, without a question.
    auto empty = std::make_shared<QXDocumentNode>();
    empty->addRootBranch(std::make_shared<QXBranchNode>());
    // With nothing to pack there is no reason for a copy: the same node comes back, changed in
    // place.
    EXPECT_EQ(QXDocument::importUnpackedDocument(empty, false), empty);
    EXPECT_TRUE(empty->isDocumentPacked());
    EXPECT_EQ(empty->saveOptions(), QXDocumentNode::SavePackLinkedFiles);
    EXPECT_EQ(asked, 0);

    // Asked and cancelled: none.
    EXPECT_EQ(QXDocument::importUnpackedDocument(imported(), false), nullptr);
    EXPECT_EQ(asked, 1);

    // Asked and agreed: every readable file is packed into a new node.
    answer = platform::AlertFirstButtonReturn;
    // Kept in a variable, unlike the other imports, to show afterwards that the node passed in was
    // neither returned nor altered.
    auto node = imported();
    platform::Error error;
    auto packed = QXDocument::importUnpackedDocument(node, false, &error);
    ASSERT_TRUE(packed) << error.localizedDescription();
    EXPECT_NE(packed, node);
    EXPECT_TRUE(packed->isDocumentPacked());
    EXPECT_EQ(packed->workingPath(), source.string());
    // Consent covers the private file too, although it lies outside the import folder.
    EXPECT_EQ(targets(*packed), (std::vector<std::string>{"local beside", "local private"}));
    EXPECT_EQ(node->saveOptions(), 0u);

    // Silent: the file elsewhere on the computer stays a link.
    asked = 0;
    auto quiet = QXDocument::importUnpackedDocument(imported(), true, &error);
    ASSERT_TRUE(quiet) << error.localizedDescription();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(targets(*quiet), (std::vector<std::string>{"local beside", "file private"}));

    // An unreadable file: the user may stop.
    if (::geteuid() != 0) {
        // The locked file lies beside the source, so even a silent import would want to pack it.
        // Silence suppresses the first question but not this one, hence one question and no result
        // on refusal.
        auto locked = folder.path() / "import" / "locked.txt";
        write(locked, "locked");
        ::chmod(locked.c_str(), 0);
        auto withLocked = imported();
        withLocked->rootBranches().front()->addAttachmentWithType(QXAttachmentFile)->setTargetRef("file:" +
                                                                                                   locked.string());
        answer = platform::AlertSecondButtonReturn;
        EXPECT_EQ(QXDocument::importUnpackedDocument(withLocked, true), nullptr);
        EXPECT_EQ(asked, 1);
    }
    // The responder refers to local variables of this test and must not outlive them in the shared
    // application object.
    platform::Application::shared().setModalResponder(nullptr);
}

// A removed note, picture and packed sound leave the saved package: no entry holds their text or bytes (read with
// Python's zipfile). Undo after the save brings them back whole, and the next save writes them again.
TEST(QXDocumentPacking, RemovedNotesPicturesAndSoundsLeaveTheSavedPackage) {
    if (!testsupport::hasTool("python3"))
        GTEST_SKIP() << "python3 missing";
    TemporaryFolder folder;
    const std::string secret = "The safe opens with 4711-0815";
    // A real image supplies binary content, so the search covers more than plain text.
    const std::string picture = contents(testsupport::fixturePath("ui/dataviews.png"));
    const std::string sound = "RIFF sound of the private meeting";
    write(folder.path() / "meeting.wav", sound);
    auto path = (folder.path() / "map.zvd").string();
    {
        // The inner block ends the life of the first document, so everything after it works from
        // the saved file alone.
        auto node = std::make_shared<QXDocumentNode>();
        auto branch = std::make_shared<QXBranchNode>();
        node->addRootBranch(branch);
        branch->setTitle("Kept");
        branch->addTextnote()->setTextString(secret);
        branch->addPicture()->addPictureDataWithPictureName(platform::Data(picture), "photo.png");
        auto attachment = branch->addAttachmentWithType(QXAttachmentSound);
        attachment->setTargetRef("file:" + (folder.path() / "meeting.wav").string());
        // Packs this one attachment directly, without packing the document as a whole. The save
        // would otherwise store just a link, and no sound bytes would be in the package.
        attachment->packResource();
        ASSERT_TRUE(QXDocumentNode::isInternalResource(attachment->targetRef())) << attachment->targetRef();
        auto document = QXDocument::withDocumentNode(node);
        ASSERT_TRUE(document->saveToURL(path, QXPlexmoraDocumentType, platform::SaveOperationType::SaveAs, nullptr));
    }
    // Which of the texts some entry of the saved package holds, and the entries' names.
    auto heldBy = [&](const std::string& file) {
        testsupport::TemporaryFolder scratch;
        std::vector<std::string> needles = {secret, picture, sound};
        // The files are named 0, 1 and 2, and the script maps the same indexes to "note",
        // "picture" and "sound". The order of the list must therefore match the order of those
        // words.
        for (size_t i = 0; i < needles.size(); ++i)
            write(scratch.path() / std::to_string(i), needles[i]);
        bool ok = false;
        std::string out = testsupport::commandOutput(
            "python3 -c 'import sys, zipfile, os\n"
            "z = zipfile.ZipFile(sys.argv[1])\n"
            "needles = [open(os.path.join(sys.argv[2], str(i)), \"rb\").read() for i in range(3)]\n"
            "parts = [z.read(n) for n in z.namelist()]\n"
            "print(\" \".join(\"note picture sound\".split()[i] for i in range(3) if any(needles[i] in p for p in parts)))' " +
                testsupport::shellQuoted(file) + " " + testsupport::shellQuoted(scratch.path().string()),
            &ok);
        EXPECT_TRUE(ok) << out;
        // Drops the trailing newline. If nothing was found the output is just a newline,
        // find_last_not_of returns npos, adding 1 wraps to 0, and the result is an empty string.
        return out.substr(0, out.find_last_not_of('\n') + 1);
    };
    // Proves that the search can find all three, so that an empty answer later means removal and
    // not a search that fails.
    ASSERT_EQ(heldBy(path), "note picture sound");

    platform::Error error;
    auto document = QXDocument::withContentsOfFile(path, &error);
    ASSERT_TRUE(document) << error.localizedDescription();
    auto branch = document->documentNode()->rootBranches().front();
    ASSERT_EQ(branch->textnotes().size(), 1u);
    ASSERT_EQ(branch->attachments().size(), 1u);
    ASSERT_TRUE(branch->picture());
    // Each removal one step, as the inspector's "-" buttons make them.
    auto& undo = document->undoManager();
    // Explicit groups replace the automatic ones, so each removal is one undo step and three undo
    // calls take back all of them.
    undo.setGroupsByEvent(false);
    for (auto remove : std::vector<std::function<void()>>{[&] { branch->removeReference(branch->textnotes().front()); },
                                                          [&] { branch->removePicture(); },
                                                          [&] { branch->removeReference(branch->attachments().front()); }}) {
        undo.beginUndoGrouping();
        remove();
        undo.endUndoGrouping();
    }
    // Saves over the same file while the removals can still be undone, so the undo stack has to
    // outlast the save.
    ASSERT_TRUE(document->saveToURL(path, QXPlexmoraDocumentType, platform::SaveOperationType::Save, &error))
        << error.localizedDescription();
    EXPECT_EQ(heldBy(path), "");
    bool ok = false;
    // The content search cannot see entry names, so these are listed separately; a leftover name
    // would still reveal what had been attached.
    const std::string names = testsupport::commandOutput("unzip -Z1 " + testsupport::shellQuoted(path), &ok);
    EXPECT_TRUE(ok) << names;
    EXPECT_EQ(names.find("photo.png"), std::string::npos) << names;
    EXPECT_EQ(names.find("meeting.wav"), std::string::npos) << names;

    // Undone after the save: whole again, and saved again.
    for (int step = 0; step < 3; ++step) {
        ASSERT_TRUE(undo.canUndo());
        undo.undo();
    }
    ASSERT_EQ(branch->textnotes().size(), 1u);
    EXPECT_EQ(branch->textnotes().front()->text().string(), secret);
    ASSERT_TRUE(branch->picture());
    ASSERT_EQ(branch->attachments().size(), 1u);
    // The package on disk no longer holds the sound at this point, so the bytes must come from
    // what the document kept in memory. Missing data turns into an empty string and fails the
    // comparison without a null access.
    auto bytes = branch->attachments().front()->targetData();
    EXPECT_EQ(bytes ? std::string(bytes->view()) : std::string(), sound);
    ASSERT_TRUE(document->saveToURL(path, QXPlexmoraDocumentType, platform::SaveOperationType::Save, &error))
        << error.localizedDescription();
    EXPECT_EQ(heldBy(path), "note picture sound");
    auto reopened = QXDocument::withContentsOfFile(path, &error);
    ASSERT_TRUE(reopened) << error.localizedDescription();
    auto again = reopened->documentNode()->rootBranches().front();
    ASSERT_EQ(again->textnotes().size(), 1u);
    EXPECT_EQ(again->textnotes().front()->text().string(), secret);
}
