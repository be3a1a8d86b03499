#include "utilities/HSZipArchive.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/FileWrapper.h"
#include "support/TestSupport.h"
#include "utilities/AssertionReason.h"
#include "utilities/ZipTestSupport.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using platform::Data;
using ziptest::dataOf;
using ziptest::RawEntry;

namespace {

std::shared_ptr<HSZipArchive> archiveOf(const std::vector<RawEntry>& entries, const std::string& tail = {}) {
    std::string bytes;
    for (const auto& entry : entries)
        bytes += entry.encode();
    return HSZipArchive::withData(dataOf(bytes + tail));
}

std::vector<std::string> namesOf(const HSZipArchive& archive) {
    std::vector<std::string> names;
    for (const auto& item : archive.archiveItems())
        names.push_back(item->name());
    return names;
}

std::string textOf(const std::optional<Data>& data) {
    return data ? data->string() : "<none>";
}

} // namespace

TEST(HSZipArchive, LookupEdgeCases) {
    enum class Lookup { Path, Name };
    struct Case {
        std::vector<RawEntry> entries;
        Lookup lookup;
        std::string query;
        std::string expected;
    };
    auto e = RawEntry::stored;
    const std::vector<Case> cases = {
        // Backslashes in stored names read as "/".
        {{e("Images\\a.png", "png")}, Lookup::Path, "Images/a.png", "png"},
        {{e("Images\\a.png", "png")}, Lookup::Name, "a.png", "png"},
        // Path lookup ignores case and the entry's leading and trailing "/", but not the argument's.
        {{e("CONTENTS.XML", "upper")}, Lookup::Path, "contents.xml", "upper"},
        {{e("/contents.xml", "rooted")}, Lookup::Path, "contents.xml", "rooted"},
        {{e("contents.xml", "plain")}, Lookup::Path, "/contents.xml", "<none>"},
        {{e("Resources/A.PNG", "A")}, Lookup::Name, "a.png", "A"},
        {{e("Resources/A.PNG", "A")}, Lookup::Path, "a.png", "<none>"},
        // Duplicates: the first in the buffer wins for every lookup.
        {{e("dup.txt", "first"), e("dup.txt", "second")}, Lookup::Path, "dup.txt", "first"},
        {{e("x/dup.txt", "first"), e("dup.txt", "second")}, Lookup::Name, "DUP.TXT", "first"},
        {{e("a.txt", "a")}, Lookup::Path, "missing.txt", "<none>"},
        {{e("a.txt", "")}, Lookup::Path, "a.txt", ""},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        auto archive = archiveOf(c.entries);
        ASSERT_TRUE(archive) << i;
        auto found = c.lookup == Lookup::Path ? archive->dataByPath(c.query) : archive->dataByName(c.query);
        EXPECT_EQ(textOf(found), c.expected) << "case " << i << ": " << c.query;
        if (c.lookup == Lookup::Path) {
            EXPECT_EQ(archive->hasItemByFilePath(c.query), c.expected != "<none>") << i;
        }
    }
    EXPECT_EQ(namesOf(*archiveOf({e("Images\\a.png", "png")})), std::vector<std::string>{"Images/a.png"});
}

TEST(HSZipArchive, EntriesAreViewsIntoTheBuffer) {
    std::string bytes = RawEntry::stored("a.txt", "hello").encode();
    Data buffer = dataOf(bytes);
    auto archive = HSZipArchive::withData(buffer);
    ASSERT_EQ(archive->archiveItems().size(), 1u);
    EXPECT_TRUE(archive->archiveItems()[0]->data().sharesStorageWith(buffer));
    EXPECT_EQ(archive->compressionLevel(), 0);
}

TEST(HSZipArchive, ShortOrForeignBuffersOpenWithoutEntries) {
    std::string header = RawEntry::stored("a", "b").encode();
    // Up to the header and its one-byte name less one: each buffer is allocated to its exact length, so a
    // read beyond it shows under the address sanitizer.
    for (size_t length = 1; length <= 30; ++length) {
        auto archive = HSZipArchive::withData(Data(header.data(), length));
        ASSERT_TRUE(archive) << length;
        EXPECT_TRUE(archive->archiveItems().empty());
    }
    auto archive = HSZipArchive::withData(dataOf(std::string(4000, 'P')));
    ASSERT_TRUE(archive);
    EXPECT_TRUE(archive->archiveItems().empty());
}

TEST(HSZipArchive, DataDescriptorIsTheFirstWhoseSizeMatches) {
    // The entry's bytes hold a descriptor signature whose size word does not match; it is stepped over.
    std::string contents = "ab";
    contents += "PK\x07\x08";
    ziptest::putLE(contents, 0, 4);
    ziptest::putLE(contents, 999, 4);
    ziptest::putLE(contents, 999, 4);
    contents += "cd";
    RawEntry described;
    described.name = "described.bin";
    described.bytes = contents;
    described.flags = 8;
    std::string descriptor = "PK\x07\x08";
    ziptest::putLE(descriptor, ziptest::crcOf(contents), 4);
    ziptest::putLE(descriptor, contents.size(), 4);
    ziptest::putLE(descriptor, contents.size(), 4);
    std::string bytes = described.encode() + descriptor + RawEntry::stored("next.txt", "next").encode();

    auto archive = HSZipArchive::withData(dataOf(bytes));
    ASSERT_EQ(namesOf(*archive), (std::vector<std::string>{"described.bin", "next.txt"}));
    const SZipFileHeader* header = archive->archiveItems()[0]->fileHeader();
    EXPECT_EQ(header->DataDescriptor.CompressedSize, contents.size());
    EXPECT_EQ(header->DataDescriptor.UncompressedSize, contents.size());
    EXPECT_EQ(textOf(archive->dataByPath("described.bin")), contents);
    EXPECT_EQ(textOf(archive->dataByPath("next.txt")), "next");

    // Written back, the CRC and sizes stand in the local header and the flag no longer announces a descriptor.
    auto rewritten = HSZipArchive::withData(archive->getZipData().take());
    ASSERT_EQ(namesOf(*rewritten), namesOf(*archive));
    EXPECT_EQ(rewritten->archiveItems()[0]->fileHeader()->GeneralBitFlag & 8, 0);
    EXPECT_EQ(textOf(rewritten->dataByPath("described.bin")), contents);

    // Archives saved with the flag but without a descriptor still read whole when the sizes are given.
    RawEntry flagged = RawEntry::stored("flagged.txt", "flagged");
    flagged.flags = 8;
    auto older = HSZipArchive::withData(dataOf(flagged.encode() + RawEntry::stored("next.txt", "next").encode()));
    EXPECT_EQ(namesOf(*older), (std::vector<std::string>{"flagged.txt", "next.txt"}));
    EXPECT_EQ(textOf(older->dataByPath("flagged.txt")), "flagged");
}

TEST(HSZipArchive, SerialisingAnEmptyArchiveGivesTheEndRecordOnly) {
    HSZipArchive archive;
    platform::MutableData bytes = archive.getZipData();
    std::string expected = "PK\5\6" + std::string(18, '\0');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.bytes()), bytes.length()), expected);
}

TEST(HSZipArchive, AddingAFileAddsItsFolderEntriesOnce) {
    HSZipArchive archive;
    archive.setDataForFilePath(dataOf("png bytes"), "Resources/a.png");
    archive.setDataForFilePath(dataOf("more"), "Resources/b.png");
    archive.setDataForFilePath(dataOf("case"), "resources/c.png");
    archive.setDataForFilePath(dataOf("deep"), "a/b/c.txt");
    archive.setDataForFileName(dataOf("top"), "top.txt");
    EXPECT_EQ(namesOf(archive), (std::vector<std::string>{"Resources/", "Resources/a.png", "Resources/b.png",
                                                          "resources/c.png", "a/", "a/b/", "a/b/c.txt", "top.txt"}));
    const auto& folder = *archive.archiveItems()[0];
    EXPECT_EQ(folder.fileHeader()->VersionToExtract, 10);
    EXPECT_EQ(folder.fileHeader()->CompressionMethod, 0);
    EXPECT_TRUE(folder.data().empty());
    const auto& file = *archive.archiveItems()[1];
    EXPECT_EQ(file.fileHeader()->VersionToExtract, 20);
    EXPECT_EQ(file.fileHeader()->CompressionMethod, 8);
    EXPECT_EQ(file.fileHeader()->FilenameLength, 15);
    EXPECT_EQ(textOf(archive.dataByPath("Resources/a.png")), "png bytes");

    // Serialised and read back, everything survives and the stored bytes are not recompressed.
    platform::MutableData written = archive.getZipData();
    auto back = HSZipArchive::withData(written.copy());
    ASSERT_TRUE(back);
    EXPECT_EQ(namesOf(*back), namesOf(archive));
    EXPECT_EQ(textOf(back->dataByPath("a/b/c.txt")), "deep");
    EXPECT_EQ(back->archiveItems()[1]->data(), archive.archiveItems()[1]->data());
    EXPECT_EQ(archive.archiveItems()[1]->headerOffset(), 30u + 10u);
}

TEST(HSZipArchive, ReplacingContentsKeepsNamePlaceAndHeader) {
    RawEntry first = RawEntry::stored("first.txt", "one");
    first.flags = 0x0800;
    RawEntry second = RawEntry::stored("Doc.XML", "<old/>");
    second.flags = 0x0800;
    std::string bytes = first.encode() + second.encode();
    ziptest::patchLE(bytes, first.encode().size() + 10, 0x5a2b1c3d); // time and date of the second entry
    auto archive = HSZipArchive::withData(dataOf(bytes));
    archive->setDataForFilePath(dataOf("<new/>"), "doc.xml");
    ASSERT_EQ(namesOf(*archive), (std::vector<std::string>{"first.txt", "Doc.XML"}));
    const SZipFileHeader* header = archive->archiveItems()[1]->fileHeader();
    EXPECT_EQ(header->VersionToExtract, 20);
    EXPECT_EQ(header->GeneralBitFlag, 0x0800);
    EXPECT_EQ(header->LastModFileTime, 0x1c3d);
    EXPECT_EQ(header->LastModFileDate, 0x5a2b);
    EXPECT_EQ(header->CompressionMethod, 8);
    auto back = HSZipArchive::withData(archive->getZipData().take());
    EXPECT_EQ(textOf(back->dataByPath("Doc.xml")), "<new/>");
    EXPECT_EQ(textOf(back->dataByPath("first.txt")), "one");
}

TEST(HSZipArchive, RemovingTakesOutTheFirstEntryFoundByPath) {
    auto e = RawEntry::stored;
    struct Case {
        std::string path;
        bool removed;
        std::vector<std::string> remaining;
    };
    const std::vector<Case> cases = {
        {"LEGEND.xml", true, {"contents.xml", "Resources/", "Resources/legend.xml", "legend.xml", "/tail.txt"}},
        {"tail.txt", true, {"contents.xml", "Legend.xml", "Resources/", "Resources/legend.xml", "legend.xml"}},
        {"Resources/legend.xml", true, {"contents.xml", "Legend.xml", "Resources/", "legend.xml", "/tail.txt"}},
        {"Resources", true, {"contents.xml", "Legend.xml", "Resources/legend.xml", "legend.xml", "/tail.txt"}},
        {"missing.xml",
         false,
         {"contents.xml", "Legend.xml", "Resources/", "Resources/legend.xml", "legend.xml", "/tail.txt"}},
        {"/legend.xml",
         false,
         {"contents.xml", "Legend.xml", "Resources/", "Resources/legend.xml", "legend.xml", "/tail.txt"}},
    };
    for (const Case& c : cases) {
        auto archive = archiveOf({e("contents.xml", "c"), e("Legend.xml", "first"), e("Resources/", ""),
                                  e("Resources/legend.xml", "packed"), e("legend.xml", "second"), e("/tail.txt", "t")});
        EXPECT_EQ(archive->removeItemByFilePath(c.path), c.removed) << c.path;
        EXPECT_EQ(namesOf(*archive), c.remaining) << c.path;
    }

    // The next duplicate is found afterwards, and the serialised archive holds only what is left.
    auto archive = archiveOf({e("dup.txt", "first"), e("keep.txt", "k"), e("dup.txt", "second")});
    ASSERT_TRUE(archive->removeItemByFilePath("dup.txt"));
    EXPECT_EQ(textOf(archive->dataByPath("dup.txt")), "second");
    ASSERT_TRUE(archive->removeItemByFilePath("dup.txt"));
    EXPECT_FALSE(archive->removeItemByFilePath("dup.txt"));
    auto back = HSZipArchive::withData(archive->getZipData().take());
    ASSERT_TRUE(back);
    EXPECT_EQ(namesOf(*back), std::vector<std::string>{"keep.txt"});
    EXPECT_EQ(textOf(back->dataByPath("keep.txt")), "k");

    // An archive made in memory: its added entries go the same way.
    HSZipArchive made;
    made.setDataForFilePath(dataOf("x"), "a/x.txt");
    EXPECT_TRUE(made.removeItemByFilePath("a/x.txt"));
    EXPECT_EQ(namesOf(made), std::vector<std::string>{"a/"});
}

// The stamp that lets a caller skip looking up again an entry it found with contents: it changes with every
// entry taken out or emptied, in whichever way, and with nothing else; no two archives share one.
TEST(HSZipArchive, KeptEntriesStampChangesWhenAnEntryGoesOrIsEmptied) {
    struct Case {
        const char* change;
        std::function<void(HSZipArchive&)> apply;
        bool changes;
    };
    const std::vector<Case> cases = {
        {"removing an entry", [](HSZipArchive& a) { a.removeItemByFilePath("notes/b.html"); }, true},
        {"removing a missing entry", [](HSZipArchive& a) { a.removeItemByFilePath("missing.txt"); }, false},
        {"emptying an entry by path", [](HSZipArchive& a) { a.setDataForFilePath(Data(), "notes/b.html"); }, true},
        {"emptying an entry by name", [](HSZipArchive& a) { a.setDataForFileName(Data(), "b.html"); }, true},
        {"emptying an entry concurrently",
         [](HSZipArchive& a) { a.setDataForFilePathConcurrently(Data(), "notes/b.html"); },
         true},
        {"adding an empty entry", [](HSZipArchive& a) { a.setDataForFilePath(Data(), "new.txt"); }, true},
        {"replacing contents", [](HSZipArchive& a) { a.setDataForFilePath(dataOf("new"), "notes/b.html"); }, false},
        {"replacing large contents concurrently",
         [](HSZipArchive& a) { a.setDataForFilePathConcurrently(dataOf(ziptest::words(1 << 20, 2)), "a.xml"); },
         false},
        {"adding an entry", [](HSZipArchive& a) { a.setDataForFilePath(dataOf("x"), "more/new.txt"); }, false},
        {"serialising", [](HSZipArchive& a) { a.getZipData({"a.xml"}); }, false},
        {"reading", [](HSZipArchive& a) { a.dataByPath("notes/b.html"); }, false},
    };
    for (const Case& c : cases) {
        auto archive = archiveOf({RawEntry::stored("a.xml", "<a/>"), RawEntry::stored("notes/b.html", "<p>b</p>")});
        const uint64_t before = archive->keptEntriesStamp();
        c.apply(*archive);
        EXPECT_EQ(archive->keptEntriesStamp() != before, c.changes) << c.change;
    }
    HSZipArchive one, other;
    EXPECT_NE(one.keptEntriesStamp(), other.keptEntriesStamp());
    EXPECT_NE(one.keptEntriesStamp(), 0u);
    // A stamp an archive had is never another's later.
    const uint64_t earlier = one.keptEntriesStamp();
    one.setDataForFilePath(Data(), "empty.txt");
    EXPECT_NE(HSZipArchive().keptEntriesStamp(), earlier);
}

TEST(HSZipArchive, MatchingAndExtensions) {
    auto e = RawEntry::stored;
    auto archive = archiveOf({e("contents.xml", "c"), e("Resources/", ""), e("Resources/a.PNG", "a"), e("preview", "p"),
                              e("Resources/b.png", "b"), e("odd.png/", "")});
    EXPECT_EQ(archive->firstFileMatch("\\.png$").value_or("<none>"), "Resources/b.png");
    EXPECT_EQ(archive->firstFileMatch("(PNG|xml)").value_or("<none>"), "contents.xml");
    EXPECT_FALSE(archive->firstFileMatch("^nothing"));
    EXPECT_EQ(archive->filePathsByFileExtension("png"),
              (std::vector<std::string>{"Resources/a.PNG", "Resources/b.png", "odd.png/"}));
    EXPECT_TRUE(archive->filePathsByFileExtension("jpg").empty());
    EXPECT_TRUE(archive->filePathsByFileExtension("").size() == 2u); // "Resources/" and "preview"
}

TEST(HSZipArchive, FolderEntriesDecompressToSerialisedFolders) {
    auto e = RawEntry::stored;
    auto archive = archiveOf({e("Resources/", ""), e("Resources/a.txt", "a"), e("Resources/sub/", ""),
                              e("Resources/sub/b.txt", "b"), e("Resources/", ""), e("Other/c.txt", "c")});
    auto data = archive->dataByPath("Resources");
    ASSERT_TRUE(data);
    auto folder = platform::FileWrapper::withSerializedRepresentation(*data);
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->isDirectory());
    EXPECT_EQ(folder->preferredFilename(), "Resources");
    const auto& children = folder->fileWrappers();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children.at("a.txt")->regularFileContents().string(), "a");
    EXPECT_EQ(children.at("b.txt")->regularFileContents().string(), "b");
    auto sub = platform::FileWrapper::withSerializedRepresentation(children.at("sub")->regularFileContents());
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->fileWrappers().at("b.txt")->regularFileContents().string(), "b");
}

TEST(HSZipArchive, OpeningFailuresAreLogged) {
    testsupport::TemporaryFolder folder;
    std::string empty = folder.file("empty.zip");
    Data().writeToFile(empty);
    struct Case {
        std::function<std::shared_ptr<HSZipArchive>()> open;
        std::string logged;
    };
    const std::vector<Case> cases = {
        {[] { return HSZipArchive::withFilePath("/nonexistent/a.zip"); },
         "ZipFile '/nonexistent/a.zip'. Cannot load file."},
        {[&] { return HSZipArchive::withFilePath(empty); }, "ZipFile '" + empty + "'. Cannot load file."},
        {[&] { return HSZipArchive::withFilePath(folder.path().string()); }, "Cannot load file."},
        // A device is refused before it is read: this one would never end.
        {[] { return HSZipArchive::withFilePath("/dev/zero"); },
         "ZipFile '/dev/zero'. Cannot load file. It is not a regular file."},
        {[] { return HSZipArchive::withData(Data()); }, "ZipFile: Cannot load data."},
    };
    for (const auto& c : cases) {
        testsupport::LogCapture log;
        EXPECT_FALSE(c.open());
        EXPECT_TRUE(log.contains(c.logged)) << c.logged;
    }

    std::string good = folder.file("good.zip");
    dataOf(RawEntry::stored("a.txt", "a").encode()).writeToFile(good);
    auto archive = HSZipArchive::withFilePath(good);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->path(), good);
    EXPECT_EQ(archive->compressionLevel(), -1);
    EXPECT_EQ(textOf(archive->dataByName("A.TXT")), "a");
}

TEST(HSZipArchive, ProgrammingErrorsAreAssertionFailures) {
    HSZipArchive archive;
    EXPECT_EQ(assertionReason([&] { archive.firstFileMatch("(unclosed"); }).substr(0, 12), "regex error ");
}

TEST(HSZipArchive, UnknownCompressionMethodsGiveNoDataAndAReason) {
    for (uint16_t method : {12, 14, 99}) {
        RawEntry odd = RawEntry::stored("odd.bin", "x");
        odd.method = method;
        auto archive = archiveOf({odd, RawEntry::stored("folder/", ""), RawEntry::stored("folder/odd.bin", "y")});
        testsupport::LogCapture log;
        EXPECT_FALSE(archive->dataByPath("odd.bin")) << method;
        EXPECT_TRUE(log.contains("unsupported compression method " + std::to_string(method)));
        EXPECT_EQ(archive->damagedItems(),
                  std::vector<std::string>{"The entry \"odd.bin\" is damaged (unsupported compression method " +
                                           std::to_string(method) + ")."});
        // A folder holding it still serialises, without the entry it cannot read.
        EXPECT_TRUE(archive->dataByPath("folder"));
    }
}

TEST(HSZipArchive, CompressionLevelIsClampedAndStored) {
    HSZipArchive archive;
    EXPECT_EQ(archive.compressionLevel(), 0);
    archive.setCompressionLevel(20);
    EXPECT_EQ(archive.compressionLevel(), 9);
    archive.setCompressionLevel(-7);
    EXPECT_EQ(archive.compressionLevel(), -1);
}

TEST(HSZipArchive, DamagedEntriesGiveNoDataAndALoggedLine) {
    HSZipArchive writer;
    const std::string text = ziptest::words(20000, 1);
    writer.setDataForFilePath(dataOf(text), "doc.xml");
    writer.setDataForFilePath(dataOf("second"), "second.txt");
    const std::string good = writer.getZipData().take().string();
    const uint32_t compressed = static_cast<uint32_t>(writer.archiveItems()[0]->data().length());
    const size_t dataStart = 30 + 7;

    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"bad CRC", [](std::string& b) { ziptest::patchLE(b, ziptest::kCrcOffset, 0x12345678); }, "CRC mismatch"},
        {"flipped data byte", [&](std::string& b) { b[dataStart + compressed / 2] ^= 0x55; }, "is damaged"},
        {"declared one byte more",
         [&](std::string& b) { ziptest::patchLE(b, ziptest::kUncompressedSizeOffset, uint32_t(text.size() + 1)); },
         "data ends early"},
        {"declared one byte less",
         [&](std::string& b) { ziptest::patchLE(b, ziptest::kUncompressedSizeOffset, uint32_t(text.size() - 1)); },
         "more data than declared"},
        {"huge declared size",
         [](std::string& b) { ziptest::patchLE(b, ziptest::kUncompressedSizeOffset, 0x80000000u); }, "refused"},
        {"declared beyond deflate's ratio",
         [&](std::string& b) { ziptest::patchLE(b, ziptest::kUncompressedSizeOffset, compressed * 1033); }, "refused"},
        {"compressed size cut short",
         [&](std::string& b) { ziptest::patchLE(b, ziptest::kCompressedSizeOffset, compressed / 2); },
         "data ends early"},
    };
    for (const auto& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        auto archive = HSZipArchive::withData(dataOf(bytes));
        ASSERT_TRUE(archive) << c.what;
        testsupport::LogCapture log;
        EXPECT_FALSE(archive->dataByPath("doc.xml")) << c.what;
        EXPECT_TRUE(log.contains("doc.xml") && log.contains(c.logged)) << c.what;
    }

    // A stored entry is checked too.
    std::string stored = RawEntry::stored("a.txt", "hello").encode();
    ziptest::patchLE(stored, ziptest::kCrcOffset, 1);
    testsupport::LogCapture log;
    EXPECT_FALSE(HSZipArchive::withData(dataOf(stored))->dataByPath("a.txt"));
    EXPECT_TRUE(log.contains("CRC mismatch"));

    // The undamaged archive reads back whole.
    EXPECT_EQ(textOf(HSZipArchive::withData(dataOf(good))->dataByPath("doc.xml")), text);
}

TEST(HSZipArchive, TruncatedArchivesKeepTheEntriesBeforeTheCut) {
    HSZipArchive writer;
    writer.setDataForFilePath(dataOf(ziptest::words(5000, 2)), "first.txt");
    writer.setDataForFilePath(dataOf(ziptest::words(7000, 3)), "second.txt");
    const std::string whole = writer.getZipData().take().string();
    const size_t secondHeader = writer.archiveItems()[1]->headerOffset();
    struct Case {
        size_t length;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {20, {}},
        {secondHeader - 1, {}},
        {secondHeader + 10, {"first.txt"}},
        {secondHeader + 60, {"first.txt"}},
    };
    for (const auto& c : cases) {
        auto archive = HSZipArchive::withData(dataOf(whole.substr(0, c.length)));
        ASSERT_TRUE(archive);
        EXPECT_EQ(namesOf(*archive), c.names) << c.length;
    }
    auto cut = HSZipArchive::withData(dataOf(whole.substr(0, secondHeader + 60)));
    EXPECT_EQ(textOf(cut->dataByPath("first.txt")), ziptest::words(5000, 2));
}

TEST(HSZipArchive, DamageNamesWhatWasLost) {
    HSZipArchive writer;
    writer.setDataForFilePath(dataOf(ziptest::words(5000, 2)), "first.txt");
    writer.setDataForFilePath(dataOf(ziptest::words(7000, 3)), "second.txt");
    writer.setDataForFilePath(dataOf(ziptest::words(300, 4)), "third.txt");
    const std::string whole = writer.getZipData().take().string();
    const size_t second = writer.archiveItems()[1]->headerOffset();
    const size_t third = writer.archiveItems()[2]->headerOffset();
    const std::string missingDirectory = "The archive's directory is missing: the file is cut short or damaged, "
                                         "and entries after the last one read may be lost.";
    std::string noSecond = whole;
    noSecond[second] = 'X'; // its local header is gone
    std::string badCrc = whole;
    badCrc[third + 30 + 9 + 5] ^= 0x55; // inside the third entry's deflated bytes
    struct Case {
        std::string name;
        std::string bytes;
        std::vector<std::string> damage;
        std::vector<std::string> damaged;
    };
    const std::vector<Case> cases = {
        {"whole", whole, {}, {}},
        {"cut inside the second entry",
         whole.substr(0, second + 100),
         {"The entry \"second.txt\" is cut short.", missingDirectory},
         {}},
        {"cut inside a name", whole.substr(0, second + 33), {"The entry \"sec\" is cut short.", missingDirectory}, {}},
        {"cut before the directory",
         whole.substr(0, third + 50),
         {"The entry \"third.txt\" is cut short.", missingDirectory},
         {}},
        {"a local header lost", noSecond, {"The entry \"second.txt\" is missing."}, {}},
        {"damaged bytes", badCrc, {}, {"The entry \"third.txt\" is damaged (invalid compressed data)."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto archive = HSZipArchive::withData(dataOf(c.bytes));
        ASSERT_TRUE(archive);
        EXPECT_EQ(archive->damage(), c.damage);
        const auto damaged = archive->damagedItems();
        if (c.name == "damaged bytes")
            ASSERT_EQ(damaged.size(), 1u); // the reason depends on where zlib notices
        else
            EXPECT_EQ(damaged, c.damaged);
    }
}

TEST(HSZipArchive, LookupsFoldCaseBeyondASCII) {
    auto e = RawEntry::stored;
    auto archive = archiveOf({e("\xC3\x9C"
                                "ber/Stra\xC3\x9F"
                                "e.txt",
                                "street"),
                              e("\xCE\xA3\xCE\xB1.txt", "sigma")});
    EXPECT_EQ(textOf(archive->dataByPath("\xC3\xBC"
                                         "ber/STRASSE.TXT")),
              "street");
    EXPECT_EQ(textOf(archive->dataByPath("\xCF\x83\xCE\x91.TXT")), "sigma");
    EXPECT_EQ(textOf(archive->dataByName("\xCF\x82\xCE\xB1.txt")), "sigma"); // final sigma folds alike
    EXPECT_EQ(archive->filePathsByFileExtension("TXT").size(), 2u);
}

TEST(HSZipArchive, CopyingFilesNeverLeavesTheFolder) {
    testsupport::TemporaryFolder temp;
    auto e = RawEntry::stored;
    auto archive = archiveOf({e("../evil.txt", "x"), e("/tmp/plexmora-absolute-evil.txt", "x"),
                              e("a/../../evil2.txt", "x"), e("..\\evil3.txt", "x"), e("good/", ""),
                              e("good/inner.txt", "inner"), e("top.txt", "top"), e("missing/orphan.txt", "orphan")});
    std::filesystem::create_directories(temp.path() / "target");
    testsupport::LogCapture log;
    archive->copyFilesToFolder(temp.file("target"));
    EXPECT_EQ(Data::contentsOfFile(temp.file("target/good/inner.txt")).string(), "inner");
    EXPECT_EQ(Data::contentsOfFile(temp.file("target/top.txt")).string(), "top");
    // A file whose folder has no entry of its own gets the folder made.
    EXPECT_EQ(Data::contentsOfFile(temp.file("target/missing/orphan.txt")).string(), "orphan");
    for (const char* name : {"evil.txt", "evil2.txt", "evil3.txt"})
        EXPECT_FALSE(std::filesystem::exists(temp.path() / name)) << name;
    EXPECT_FALSE(std::filesystem::exists("/tmp/plexmora-absolute-evil.txt"));
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "target/tmp"));
    EXPECT_TRUE(log.contains("'../evil.txt' leads outside the folder"));
}

TEST(HSZipArchive, TextPartsJoinToTheEntryAndSplitNoCharacter) {
    // Multi-byte characters throughout, a long run without ASCII among them, and ASCII at the very end.
    std::string text;
    for (int i = 0; i < 30000; ++i)
        text += "<t>caf\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x98\x80</t>";
    for (int i = 0; i < 4000; ++i)
        text += "\xE2\x82\xAC";
    text += "<end/>";
    HSZipArchive writer;
    writer.setDataForFilePath(dataOf(text), "doc.xml");
    writer.setDataForFilePath(dataOf("small"), "small.txt");
    const platform::Data good = writer.getZipData().take();
    for (size_t partSize : {size_t(1000), size_t(4096), size_t(1) << 20}) {
        auto parts = HSZipArchive::withData(good)->textPartsByPath("DOC.XML", partSize);
        ASSERT_TRUE(parts) << partSize;
        std::string joined;
        for (const auto& part : *parts) {
            ASSERT_FALSE(part.empty()) << partSize;
            EXPECT_LT(part.bytes()[part.length() - 1], 0x80) << partSize;
            joined += part.string();
        }
        EXPECT_EQ(joined, text) << partSize;
        EXPECT_EQ(parts->size() > 1, partSize < text.size()) << partSize;
    }
    auto small = HSZipArchive::withData(good)->textPartsByPath("small.txt", 100);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->size(), 1u);
    EXPECT_FALSE(HSZipArchive::withData(good)->textPartsByPath("missing.xml", 1000));

    // Damage found while inflating in parts gives no parts and the line dataByPath logs.
    const size_t dataStart = 30 + 7;
    const uint32_t compressed = static_cast<uint32_t>(writer.archiveItems()[0]->data().length());
    const std::pair<const char*, std::function<void(std::string&)>> damages[] = {
        {"CRC mismatch", [](std::string& b) { ziptest::patchLE(b, ziptest::kCrcOffset, 0x12345678); }},
        {"more data than declared",
         [&](std::string& b) { ziptest::patchLE(b, ziptest::kUncompressedSizeOffset, uint32_t(text.size() - 1)); }},
        {"data ends early",
         [&](std::string& b) { ziptest::patchLE(b, ziptest::kUncompressedSizeOffset, uint32_t(text.size() + 1)); }},
        {"data ends early",
         [&](std::string& b) { ziptest::patchLE(b, ziptest::kCompressedSizeOffset, compressed / 2); }},
        {"is damaged", [&](std::string& b) { b[dataStart + compressed / 2] ^= 0x55; }},
    };
    for (const auto& [logged, damage] : damages) {
        std::string bytes = good.string();
        damage(bytes);
        auto archive = HSZipArchive::withData(dataOf(bytes));
        testsupport::LogCapture log;
        EXPECT_FALSE(archive->textPartsByPath("doc.xml", 1000)) << logged;
        EXPECT_TRUE(log.contains(logged)) << logged;
    }
}

TEST(HSZipArchive, AnEntryCompressedConcurrentlyReadsAsItsNewContentsEverywhere) {
    // Large enough to go to another thread; a smaller one is compressed at once, the same way.
    std::string large;
    for (int i = 0; large.size() < (1u << 20); ++i)
        large += "<branch level=\"2\"><title>Topic " + std::to_string(i) + "</title></branch>";
    const std::string other = large + "<other/>";
    // Texts of a megabyte compared without printing them.
    const auto same = [](const std::string& read, const std::string& expected) {
        if (read == expected)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << read.size() << " bytes read, " << expected.size() << " expected";
    };
    using Archive = HSZipArchive;
    const auto read = [](Archive& archive, const std::string& path) { return textOf(archive.dataByPath(path)); };
    struct Case {
        const char* what;
        std::string path; // where the contents are set
        std::string contents;
        // Done while the compression may still run: what the archive then reads at the path (none: nothing read).
        std::function<std::string(Archive&, const std::string& path)> act;
        std::vector<std::string> names;
    };
    const std::vector<std::string> existing{"first.txt", "a/", "a/big.xml", "last.txt"};
    const std::vector<Case> cases = {
        {"read by path", "A/BIG.XML", large, read, existing},
        {"read by name", "a/big.xml", large, [](Archive& a, auto&) { return textOf(a.dataByName("big.xml")); },
         existing},
        {"read in parts", "a/big.xml", large,
         [&](Archive& a, const std::string& path) {
             const auto parts = a.textPartsByPath(path, 100000);
             std::string joined;
             for (const auto& part : parts.value_or(std::vector<Data>{}))
                 joined += part.string();
             return joined;
         },
         existing},
        {"header read", "a/big.xml", large,
         [&](Archive& a, const std::string& path) {
             const auto* header = a.itemByFilePath(path)->fileHeader();
             EXPECT_EQ(header->DataDescriptor.UncompressedSize, large.size());
             EXPECT_EQ(header->CompressionMethod, 8);
             return read(a, path);
         },
         existing},
        {"entries listed", "a/big.xml", large,
         [&](Archive& a, const std::string& path) {
             EXPECT_EQ(a.archiveItems()[2]->fileHeader()->DataDescriptor.UncompressedSize, large.size());
             return read(a, path);
         },
         existing},
        {"set again at once", "a/big.xml", "small",
         [&](Archive& a, const std::string& path) {
             a.setDataForFilePath(dataOf("small"), path);
             return read(a, path);
         },
         existing},
        {"set again concurrently", "a/big.xml", other,
         [&](Archive& a, const std::string& path) {
             a.setDataForFilePathConcurrently(dataOf(other), path);
             return read(a, path);
         },
         existing},
        {"removed", "a/big.xml", "<none>",
         [&](Archive& a, const std::string& path) {
             EXPECT_TRUE(a.removeItemByFilePath(path));
             return read(a, path);
         },
         {"first.txt", "a/", "last.txt"}},
        {"checked for damage", "a/big.xml", large,
         [&](Archive& a, const std::string& path) {
             EXPECT_TRUE(a.damagedItems().empty());
             return read(a, path);
         },
         existing},
        {"copied to a folder", "a/big.xml", large,
         [&](Archive& a, const std::string& path) {
             testsupport::TemporaryFolder folder;
             a.copyFilesToFolder(folder.path().string());
             return Data::contentsOfFile(folder.file(path)).string();
         },
         existing},
        {"new entry in new folders", "n/m/new.xml", large, read,
         {"first.txt", "a/", "a/big.xml", "last.txt", "n/", "n/m/", "n/m/new.xml"}},
        {"small", "a/big.xml", "small contents", read, existing},
        {"serialised at once", "a/big.xml", large, nullptr, existing},
    };
    auto e = RawEntry::stored;
    for (const Case& c : cases) {
        auto archive = archiveOf({e("first.txt", "one"), e("a/", ""), e("a/big.xml", "<old/>"), e("last.txt", "z")});
        archive->setDataForFilePathConcurrently(dataOf(c.contents == "<none>" ? large : c.contents), c.path);
        if (c.act) {
            EXPECT_TRUE(same(c.act(*archive, c.path), c.contents)) << c.what;
        }
        // What is written holds the same: read back from the bytes, every entry whole.
        auto back = HSZipArchive::withData(archive->getZipData().take());
        ASSERT_TRUE(back) << c.what;
        EXPECT_EQ(namesOf(*back), c.names) << c.what;
        EXPECT_TRUE(same(textOf(back->dataByPath(c.path)), c.contents)) << c.what;
        EXPECT_EQ(textOf(back->dataByPath("first.txt")), "one") << c.what;
        EXPECT_TRUE(back->damagedItems().empty()) << c.what;
    }

    // An archive freed while compressing waits for the thread, which keeps its own copy of the contents.
    {
        auto archive = archiveOf({e("a.xml", "old")});
        archive->setDataForFilePathConcurrently(dataOf(large), "a.xml");
    }
}
