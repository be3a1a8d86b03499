/*
 * Checks reading and writing of zip archives as trees of file wrappers. Archives come from
 * fixtures, from zip and python3, from the wrapper itself, or from storedArchive, which lays one
 * out byte by byte. Their trees are flattened by membersOf into a map from path to contents and
 * compared with a known map or with what unzip extracts. Damaged archives are made by changing
 * single header fields of a good one, and readError gives the text of the error they raise. Tests
 * that need an outside tool are skipped without it.
 */
#include "CoreTestSupport.h"

#include "core/CLFileHandle.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableData.h"
#include "core/CLMutableDictionary.h"
#include "core/CLZipFileInfo.h"
#include "core/CLZipFileWrapper.h"
#include "support/TestSupport.h"

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class ZipFileWrapperTest : public CoreTest {};

// Contents that are null come out as an empty string, so the caller cannot tell them from an empty
// file.
std::string zipFileWrapperContentsOf(CLFileWrapper* wrapper) {
    CLData* data = wrapper->regularFileContents();
    return data ? std::string(static_cast<const char*>(data->bytes()), data->length()) : std::string();
}

// Every regular file of the tree by its path inside the archive.
void collect(CLFileWrapper* wrapper, const std::string& prefix, std::map<std::string, std::string>& files) {
    // Walks down folder by folder, building paths such as "word/media/deep.xml". Folders add no
    // entry of their own, so an empty one leaves no trace, and two files with the same path share
    // one entry.
    CLMutableArray* children = wrapper->fileWrappers()->allValues();
    for (size_t i = 0; i < children->count(); ++i) {
        auto* child = static_cast<CLFileWrapper*>(children->objectAtIndex(i));
        std::string path = prefix + child->filename()->UTF8String();
        if (child->isDirectory())
            collect(child, path + "/", files);
        else
            files[path] = zipFileWrapperContentsOf(child);
    }
}

std::map<std::string, std::string> membersOf(CLFileWrapper* root) {
    std::map<std::string, std::string> files;
    collect(root, "", files);
    return files;
}

// unzip takes member names as wildcard patterns.
std::string unzipPattern(const std::string& name) {
    std::string pattern;
    // Puts the character in brackets, a set of one that matches just itself: "[Content_Types].xml"
    // becomes "[[]Content_Types].xml". A closing bracket alone needs no such care.
    for (char c : name)
        pattern += (c == '[' || c == '*' || c == '?') ? std::string("[") + c + "]" : std::string(1, c);
    return pattern;
}

// The names whose contents differ, or that only one side has.
std::vector<std::string> differences(const std::map<std::string, std::string>& a,
                                     const std::map<std::string, std::string>& b) {
    // Takes two passes: the first finds names that b lacks or holds with other contents, the
    // second those that only b has. A failed comparison then prints a list of names instead of
    // whole files.
    std::vector<std::string> names;
    for (const auto& [name, bytes] : a) {
        auto other = b.find(name);
        if (other == b.end() || other->second != bytes)
            names.push_back(name);
    }
    for (const auto& [name, bytes] : b) {
        if (!a.count(name))
            names.push_back(name);
    }
    return names;
}

// The members as unzip lists and extracts them, directories left out.
std::map<std::string, std::string> membersByUnzip(const std::string& archive) {
    std::map<std::string, std::string> files;
    // Lists one name per line and then extracts member by member to standard output. A name
    // holding a line end would fall apart here.
    std::istringstream names(commandOutput("unzip -Z1 " + shellQuoted(archive)));
    for (std::string name; std::getline(names, name);) {
        if (!name.empty() && name.back() != '/')
            files[name] = commandOutput("unzip -p " + shellQuoted(archive) + " " + shellQuoted(unzipPattern(name)));
    }
    return files;
}

CLData* zipFileWrapperDataOf(const std::string& bytes) {
    return CLData::dataWithBytesLength(bytes.data(), bytes.size());
}

void zipFileWrapperWriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Also takes a folder on disk. A path that cannot be opened as an archive raises.
CLZipFileWrapper* openArchive(const std::string& path) {
    return CLZipFileWrapper::alloc()->initWithPath(path)->autorelease();
}

// Repeats one short word up to the exact length, so deflate shrinks it well.
std::string compressible(size_t length) {
    std::string text;
    while (text.size() < length)
        text += "abcabcabc ";
    return text.substr(0, length);
}

// The bytes depend only on length and seed, so a test can call this again with the same numbers to
// get its expected contents. The multiplication wraps, which is defined for unsigned numbers. Such
// bytes hardly compress.
std::string random(size_t length, unsigned seed) {
    std::string bytes(length, '\0');
    for (auto& byte : bytes) {
        seed = seed * 1103515245 + 12345;
        byte = static_cast<char>(seed >> 16);
    }
    return bytes;
}

// A small archive made here: one deflated member "a.txt" of 300 bytes.
std::string smallArchive() {
    CLZipFileWrapper* root = static_cast<CLZipFileWrapper*>(
        CLZipFileWrapper::alloc()->initDirectoryWithFileWrappers(nullptr)->autorelease());
    root->addRegularFileWithContentsPreferredFilename(zipFileWrapperDataOf(compressible(300)), "a.txt");
    CLMutableData* bytes = CLMutableData::dataWithCapacity(0);
    // Written into memory, without a file. The tests below rely on the layout: a 30-byte local
    // header at the start, then the 5-byte name, then the deflated data.
    root->writeZipToFileHandle(CLFileHandle::fileHandleForWritingWithData(bytes));
    return std::string(static_cast<const char*>(bytes->bytes()), bytes->length());
}

std::string readError(const std::string& archive) {
    return raisedText([&] {
        CLZipFileWrapper* root = CLZipFileWrapper::alloc()->initWithData(zipFileWrapperDataOf(archive))->autorelease();
        // Opening reads the catalog; some errors show up only when the contents are read, so each
        // member is fetched too. The text is empty when nothing was raised.
        membersOf(root);
    });
}

} // namespace

TEST_F(ZipFileWrapperTest, ArchivesOfOtherProgramsReadLikeUnzip) {
    if (!hasTool("unzip"))
        GTEST_SKIP() << "unzip is not installed";
    for (const char* name : {"zip/sample.docx", "zip/sample.odt", "zip/sample.jar"}) {
        std::string path = testsupport::fixturePath(std::string("core/") + name);
        std::map<std::string, std::string> expected = membersByUnzip(path);
        // Two empty maps would compare as equal, so a failed unzip must not get past this line.
        ASSERT_FALSE(expected.empty()) << name;
        EXPECT_EQ(differences(membersOf(openArchive(path)), expected), std::vector<std::string>()) << name;
    }
}

TEST_F(ZipFileWrapperTest, ArchivesOfZipAndPythonWithLongComments) {
    if (!hasTool("zip") || !hasTool("unzip") || !hasTool("python3"))
        GTEST_SKIP() << "zip, unzip or python3 is missing";
    testsupport::TemporaryFolder folder;
    fs::create_directories(folder.path() / "tree" / "word" / "_rels");
    // A name with brackets, as Office documents have it, which unzip would otherwise take for a
    // pattern.
    zipFileWrapperWriteFile(folder.file("tree/[Content_Types].xml"), compressible(900));
    zipFileWrapperWriteFile(folder.file("tree/word/document.xml"), compressible(5000));
    zipFileWrapperWriteFile(folder.file("tree/word/_rels/document.xml.rels"), random(700, 3));
    zipFileWrapperWriteFile(folder.file("tree/mimetype"), "application/vnd.oasis.opendocument.text");
    // A comment follows the end record in the file, so a reader has to search backwards over all
    // 5000 bytes to find that record.
    zipFileWrapperWriteFile(folder.file("comment.txt"), std::string(5000, 'c'));
    std::string byZip = folder.file("by-zip.docx");
    // Three calls: the first stores mimetype uncompressed as the first member, the second adds the
    // rest of the tree, the third sets the comment from the file.
    ASSERT_EQ(std::system(("cd " + shellQuoted(folder.file("tree")) + " && zip -q -X -0 " + shellQuoted(byZip) +
                           " mimetype && zip -q -X -r " + shellQuoted(byZip) + " . -x mimetype && zip -q -z " +
                           shellQuoted(byZip) + " < " + shellQuoted(folder.file("comment.txt")))
                              .c_str()),
              0);
    std::string byPython = folder.file("by-python.odt");
    // The comment of 60000 bytes is close to the 65535 that its 16-bit length field can express.
    std::string script = "import zipfile,sys\n"
                         "z=zipfile.ZipFile(sys.argv[1],'w')\n"
                         "z.writestr('mimetype','application/vnd.oasis.opendocument.text',zipfile.ZIP_STORED)\n"
                         "z.writestr('content.xml','<office/>'*500,zipfile.ZIP_DEFLATED)\n"
                         "z.writestr('Pictures/p.bin',bytes(range(256))*3,zipfile.ZIP_DEFLATED)\n"
                         "z.comment=b'x'*60000\n"
                         "z.close()\n";
    zipFileWrapperWriteFile(folder.file("make.py"), script);
    ASSERT_EQ(std::system(("python3 " + shellQuoted(folder.file("make.py")) + " " + shellQuoted(byPython)).c_str()), 0);
    for (const std::string& path : {byZip, byPython}) {
        std::map<std::string, std::string> expected = membersByUnzip(path);
        ASSERT_FALSE(expected.empty()) << path;
        EXPECT_EQ(differences(membersOf(openArchive(path)), expected), std::vector<std::string>()) << path;
    }
}

TEST_F(ZipFileWrapperTest, WrittenArchivesPassUnzipAndPython) {
    if (!hasTool("unzip") || !hasTool("python3"))
        GTEST_SKIP() << "unzip or python3 is missing";
    testsupport::TemporaryFolder folder;
    auto* root = static_cast<CLZipFileWrapper*>(CLZipFileWrapper::alloc()->initDirectoryWithFileWrappers(nullptr));
    root->autorelease();
    // The sizes 127 and 128 lie on either side of the limit for compression. The listing below
    // shows method 0, stored, for the first and 8, deflated, for the second.
    root->addRegularFileWithContentsPreferredFilename(zipFileWrapperDataOf(compressible(127)), "stored127.txt");
    root->addRegularFileWithContentsPreferredFilename(zipFileWrapperDataOf(compressible(128)), "deflated128.txt");
    // Long enough to be compressed, but random bytes do not get smaller, and the listing shows
    // them stored.
    root->addRegularFileWithContentsPreferredFilename(zipFileWrapperDataOf(random(400, 7)), "noise.bin");
    // The folders word and word/media are made on the way; each also becomes a record in the
    // archive.
    root->addFileWrapperAtPath("word/media/deep.xml")->setRegularFileContents(zipFileWrapperDataOf(compressible(3000)));
    root->addDirectoryWrapperAtPath("empty");
    std::string path = folder.file("written.zip");
    // A longer file already stands at the target. It must be replaced as a whole, as leftover
    // bytes would follow the new archive.
    zipFileWrapperWriteFile(path, std::string(100000, 'z'));
    EXPECT_TRUE(root->writeToFileAtomicallyUpdateFilenames(path, true, true));

    bool ok = false;
    // Lets unzip unpack the members without writing them and compare their checksums.
    commandOutput("unzip -tq " + shellQuoted(path), &ok);
    EXPECT_TRUE(ok);
    std::string script = "import zipfile,sys\n"
                         "z=zipfile.ZipFile(sys.argv[1])\n"
                         "assert z.testzip() is None\n"
                         "for i in z.infolist(): print(i.filename, i.compress_type, i.file_size)\n";
    zipFileWrapperWriteFile(folder.file("check.py"), script);
    std::string listing =
        commandOutput("python3 " + shellQuoted(folder.file("check.py")) + " " + shellQuoted(path), &ok);
    EXPECT_TRUE(ok) << listing;
    // Members come sorted by name, not in the order they were added. Folders end in a slash and
    // have size 0.
    EXPECT_EQ(listing, "deflated128.txt 8 128\n"
                       "empty/ 0 0\n"
                       "noise.bin 0 400\n"
                       "stored127.txt 0 127\n"
                       "word/ 0 0\n"
                       "word/media/ 0 0\n"
                       "word/media/deep.xml 8 3000\n");
    EXPECT_EQ(differences(membersOf(openArchive(path)), membersByUnzip(path)), std::vector<std::string>());
}

TEST_F(ZipFileWrapperTest, RewritingTheArchiveItsMembersReadFrom) {
    testsupport::TemporaryFolder folder;
    std::string path = folder.file("self.zip");
    zipFileWrapperWriteFile(path, smallArchive());
    CLZipFileWrapper* root = openArchive(path);
    root->addRegularFileWithContentsPreferredFilename(zipFileWrapperDataOf("added"), "b.txt");
    // The contents of a.txt have not been asked for yet, so they may still have to come from the
    // very file that is being replaced.
    root->writeToFileAtomicallyUpdateFilenames(path, true, false);
    std::map<std::string, std::string> expected{{"a.txt", compressible(300)}, {"b.txt", "added"}};
    EXPECT_EQ(membersOf(openArchive(path)), expected);
    // The old tree must stay readable too, after the file it was opened from has changed.
    EXPECT_EQ(membersOf(root), expected);
}

TEST_F(ZipFileWrapperTest, OpeningFailures) {
    testsupport::TemporaryFolder folder;
    EXPECT_EQ(raisedText([&] { openArchive(folder.file("none.zip")); }),
              "CLZipFileException: zip file not found at path '" + folder.file("none.zip") + "'");
    zipFileWrapperWriteFile(folder.file("text.zip"), "not an archive at all");
    EXPECT_EQ(raisedText([&] { openArchive(folder.file("text.zip")); }),
              "CLZipFileException: invalid zip file at path '" + folder.file("text.zip") + "'");
    EXPECT_EQ(readError("plain text"), "CLZipFileException: invalid zip data");
    std::string huge = folder.file("huge.zip");
    zipFileWrapperWriteFile(huge, smallArchive());
    // Grows the file with zeros to 2147483648 bytes, one more than a signed 32-bit number can
    // hold. The end record now lies far from the end of the file.
    fs::resize_file(huge, 0x80000000);
    EXPECT_EQ(raisedText([&] { openArchive(huge); }), "CLZipFileException: invalid zip file at path '" + huge + "'");
    // An end record and nothing else: the signature and 18 zero bytes, which declare no members.
    // It is a well-formed archive, so it gets an error of its own.
    std::string empty = std::string("PK\x05\x06", 4) + std::string(18, '\0');
    EXPECT_EQ(readError(empty), "CLZipFileException: archive is empty");

    std::string archive = smallArchive();
    // The catalog runs from here to the end record, which takes the last 22 bytes as there is no
    // comment.
    size_t central = archive.find("PK\x01\x02");
    std::string duplicate = archive;
    // Copies the single catalog record and puts the copy in front of the end record. Both then
    // point to the same data.
    duplicate.insert(archive.size() - 22, archive.substr(central, archive.size() - 22 - central));
    // The end record must agree with the added copy: the member counts at 8 and 10 become 2, and
    // the catalog size at 12 doubles. Only the lowest byte of the size is written, so the doubled
    // size has to stay below 256.
    duplicate[duplicate.size() - 22 + 8] = 2;
    duplicate[duplicate.size() - 22 + 10] = 2;
    duplicate[duplicate.size() - 22 + 12] = static_cast<char>(2 * (archive.size() - 22 - central));
    // A second member of one name is kept: lookups find the first, and both are written back.
    CLZipFileWrapper* twice = CLZipFileWrapper::alloc()->initWithData(zipFileWrapperDataOf(duplicate))->autorelease();
    EXPECT_EQ(twice->fileWrappers()->count(), 2u);
    EXPECT_EQ(zipFileWrapperContentsOf(twice->lookupFilename("a.txt")), compressible(300));
    CLMutableData* rewritten = CLMutableData::dataWithCapacity(0);
    twice->writeZipToFileHandle(CLFileHandle::fileHandleForWritingWithData(rewritten));
    CLZipFileWrapper* again = CLZipFileWrapper::alloc()->initWithData(rewritten)->autorelease();
    EXPECT_EQ(again->fileWrappers()->count(), 2u);

    // A folder a/ and its member a/b.txt: the folder record itself makes nothing.
    auto* root = static_cast<CLZipFileWrapper*>(CLZipFileWrapper::alloc()->initDirectoryWithFileWrappers(nullptr));
    root->autorelease();
    root->addFileWrapperAtPath("a/b.txt")->setRegularFileContents(zipFileWrapperDataOf("b"));
    CLMutableData* bytes = CLMutableData::dataWithCapacity(0);
    root->writeZipToFileHandle(CLFileHandle::fileHandleForWritingWithData(bytes));
    CLZipFileWrapper* reopened = CLZipFileWrapper::alloc()->initWithData(bytes)->autorelease();
    EXPECT_EQ(reopened->fileWrappers()->count(), 1u);
    EXPECT_EQ(zipFileWrapperContentsOf(reopened->lookupFileWrapperAtPath("a/b.txt")), "b");
    // A tree with nothing in it cannot be written; the call raises.
    EXPECT_EQ(raisedText([] {
                  auto* tree = CLZipFileWrapper::alloc()->initDirectoryWithFileWrappers(nullptr)->autorelease();
                  static_cast<CLZipFileWrapper*>(tree)->writeZipToFileHandle(
                      CLFileHandle::fileHandleForWritingWithData(CLMutableData::dataWithCapacity(0)));
              }),
              invalidArgument("numberOfItems > 0"));
}

TEST_F(ZipFileWrapperTest, DamagedMembersAreErrors) {
    std::string archive = smallArchive();
    size_t central = archive.find("PK\x01\x02");
    // Writes a 32-bit value, lowest byte first, into the local header and the catalog record, so
    // the two agree. With npos as the first argument the local header stays as it is.
    auto patched = [&](size_t localOffset, size_t centralOffset, uint32_t value) {
        std::string bytes = archive;
        for (int i = 0; i < 4; ++i) {
            if (localOffset != std::string::npos)
                bytes[localOffset + i] = static_cast<char>(value >> (8 * i));
            bytes[central + centralOffset + i] = static_cast<char>(value >> (8 * i));
        }
        return bytes;
    };
    // The CRC-32 at 14 (local) and 16 (central), the uncompressed size at 22 and 24.
    EXPECT_EQ(readError(patched(14, 16, 0x12345678)), "CLZipFileException: file checksum does not match");
    // One byte more than the member's 300: the data ends before the declared size is reached.
    EXPECT_EQ(readError(patched(22, 24, 301)), "CLZipFileException: file data is truncated");
    // A size this large is refused for itself, with a different message from the one for missing
    // data.
    EXPECT_EQ(readError(patched(22, 24, 0x7fff0000)), "CLZipFileException: file size is out of bounds");
    // The compressed size, changed in the catalog alone, now reaches far past the end of the
    // archive.
    EXPECT_EQ(readError(patched(std::string::npos, 20, 0x7fff0000)), "CLZipFileException: file data is truncated");
    std::string encrypted = archive;
    // Bit 0 of the flags in the local header marks a member as encrypted. The catalog record is
    // left unmarked.
    encrypted[6] = 1;
    EXPECT_EQ(readError(encrypted), "CLZipFileException: file is encrypted");
    std::string cut = archive;
    // Hits the third byte of the deflated data, behind the 30-byte header and the 5-byte name.
    // Which error follows depends on how the damaged stream decodes, so the test asks only for
    // some error.
    cut[30 + 5 + 2] ^= 0x55;
    EXPECT_FALSE(readError(cut).empty());
}

TEST_F(ZipFileWrapperTest, MemberNamesStayOffStandardOutputAndOutsideTheTarget) {
    testsupport::TemporaryFolder folder;
    auto* tree = static_cast<CLZipFileWrapper*>(CLZipFileWrapper::alloc()->initDirectoryWithFileWrappers(nullptr));
    tree->autorelease();
    CLFileWrapper* up = CLFileWrapper::alloc()->initDirectoryWithFileWrappers(nullptr)->autorelease();
    // Gives the archive a member with the path ../evil.txt.
    up->setPreferredFilename("..");
    up->addRegularFileWithContentsPreferredFilename(zipFileWrapperDataOf("evil"), "evil.txt");
    tree->addFileWrapper(up);
    CLMutableData* bytes = CLMutableData::dataWithCapacity(0);
    tree->writeZipToFileHandle(CLFileHandle::fileHandleForWritingWithData(bytes));

    // Captures only the opening, which must print nothing, not even for an odd name like this.
    testing::internal::CaptureStdout();
    CLZipFileWrapper* root = CLZipFileWrapper::alloc()->initWithData(bytes)->autorelease();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // An ordinary wrapper over the same children, so that writing it makes files on disk and not
    // an archive.
    CLFileWrapper* plain = CLFileWrapper::alloc()->initDirectoryWithFileWrappers(root->fileWrappers())->autorelease();
    fs::create_directory(folder.path() / "out");
    // Written to out/x, the member would come out beside x, as out/evil.txt. The write must raise,
    // and that file must not exist.
    EXPECT_FALSE(
        raisedText([&] { plain->writeToFileAtomicallyUpdateFilenames(folder.file("out/x"), false, false); }).empty());
    EXPECT_FALSE(fs::exists(folder.path() / "out" / "evil.txt"));
}

TEST_F(ZipFileWrapperTest, FoldersOnDiskBecomeArchives) {
    testsupport::TemporaryFolder folder;
    fs::create_directories(folder.path() / "doc" / "media");
    // The random bytes are made again for the expected map below, with the same length and seed.
    zipFileWrapperWriteFile(folder.file("doc/media/pic.bin"), random(1000, 9));
    zipFileWrapperWriteFile(folder.file("doc/content.xml"), compressible(2000));
    CLZipFileWrapper* root = openArchive(folder.file("doc"));
    root->writeToFileAtomicallyUpdateFilenames(folder.file("doc.zip"), false, false);
    std::map<std::string, std::string> expected{{"content.xml", compressible(2000)},
                                                {"media/pic.bin", random(1000, 9)}};
    EXPECT_EQ(membersOf(openArchive(folder.file("doc.zip"))), expected);
    CLZipFileWrapper* member =
        static_cast<CLZipFileWrapper*>(openArchive(folder.file("doc.zip"))->lookupFilename("content.xml"));
    CLData* first = member->regularFileContents();
    // Drops the contents kept from the first call. The next call must read them again, giving
    // another object with the same bytes.
    member->resetCachedContents();
    EXPECT_NE(member->regularFileContents(), first);
    EXPECT_TRUE(member->regularFileContents()->isEqualToData(zipFileWrapperDataOf(compressible(2000))));
}

TEST_F(ZipFileWrapperTest, Zip64ArchivesReadAndWrite) {
    if (!hasTool("unzip") || !hasTool("python3"))
        GTEST_SKIP() << "unzip or python3 is missing";
    testsupport::TemporaryFolder folder;
    // Python's zip64 fields on small members, deflated and stored, and Info-ZIP's forced zip64.
    const std::string byPython = folder.file("by-python.zip");
    // Writes through open with force_zip64, so even these tiny members carry the 64-bit size
    // fields.
    zipFileWrapperWriteFile(folder.file("make.py"),
              "import zipfile,sys\n"
              "with zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED) as z:\n"
              "    for n,m in (('a.txt',zipfile.ZIP_DEFLATED),('d/b.bin',zipfile.ZIP_STORED)):\n"
              "        i=zipfile.ZipInfo(n); i.compress_type=m\n"
              "        with z.open(i,'w',force_zip64=True) as w: w.write(b'abc'*500+n.encode())\n");
    ASSERT_EQ(std::system(("python3 " + shellQuoted(folder.file("make.py")) + " " + shellQuoted(byPython)).c_str()), 0);
    fs::create_directories(folder.path() / "tree" / "d");
    zipFileWrapperWriteFile(folder.file("tree/a.txt"), compressible(2000));
    zipFileWrapperWriteFile(folder.file("tree/d/b.bin"), random(300, 4));
    const std::string byZip = folder.file("by-zip.zip");
    // The option -fz makes zip use the 64-bit fields regardless of size.
    ASSERT_EQ(
        std::system(
            ("cd " + shellQuoted(folder.file("tree")) + " && zip -q -r -fz " + shellQuoted(byZip) + " .").c_str()),
        0);
    for (const std::string& path : {byPython, byZip}) {
        std::map<std::string, std::string> expected = membersByUnzip(path);
        // The folder d is not counted, as membersByUnzip leaves out names ending in a slash.
        ASSERT_EQ(expected.size(), 2u) << path;
        EXPECT_EQ(differences(membersOf(openArchive(path)), expected), std::vector<std::string>()) << path;
    }

    // More members than the end record can count, with a name beyond ASCII.
    auto* root = static_cast<CLZipFileWrapper*>(CLZipFileWrapper::alloc()->initDirectoryWithFileWrappers(nullptr));
    root->autorelease();
    // The end record counts members in 16 bits, at most 65535, so this many need the 64-bit
    // records.
    constexpr int kMembers = 70000;
    CLFileWrapper* many = root->addDirectoryWrapperAtPath("many");
    for (int i = 0; i < kMembers; ++i)
        many->addRegularFileWithContentsPreferredFilename(zipFileWrapperDataOf(std::to_string(i)), std::to_string(i) + ".txt");
    root->addRegularFileWithContentsPreferredFilename(zipFileWrapperDataOf("u"), "\xC3\xBCml\xC3\xA4ut.txt");
    const std::string written = folder.file("many.zip");
    EXPECT_TRUE(root->writeToFileAtomicallyUpdateFilenames(written, true, true));
    bool ok = false;
    commandOutput("unzip -tqq " + shellQuoted(written), &ok);
    EXPECT_TRUE(ok);
    // The locale makes unzip print the name in UTF-8, so it can be searched for by its bytes.
    EXPECT_NE(commandOutput("LC_ALL=C.UTF-8 unzip -l " + shellQuoted(written)).find("\xC3\xBCml\xC3\xA4ut.txt"),
              std::string::npos);
    zipFileWrapperWriteFile(folder.file("check.py"), "import zipfile,sys\n"
                                       "z=zipfile.ZipFile(sys.argv[1])\n"
                                       "assert z.testzip() is None\n"
                                       "print(len(z.infolist()), z.read('many/69999.txt').decode(),\n"
                                       "      z.getinfo('\u00fcml\u00e4ut.txt').flag_bits & 0x800)\n");
    // The 70002 records are the 70000 files, the folder many/ and the file with the umlauts. 2048
    // is the flag 0x800, which marks a name as UTF-8.
    EXPECT_EQ(commandOutput("python3 " + shellQuoted(folder.file("check.py")) + " " + shellQuoted(written), &ok),
              "70002 69999 2048\n");
    CLZipFileWrapper* back = openArchive(written);
    EXPECT_EQ(back->lookupFilename("many")->fileWrappers()->count(), static_cast<uint32_t>(kMembers));
    // Member 65536 would be out of reach for a reader that took the member count from 16 bits.
    EXPECT_EQ(zipFileWrapperContentsOf(back->lookupFileWrapperAtPath("many/65536.txt")), "65536");
}

namespace {

// A stored archive of the given member names and contents, written byte by byte with the given flags.
std::string storedArchive(const std::vector<std::pair<std::string, std::string>>& members, uint16_t flags = 0) {
    std::string local, central;
    auto put16 = [](std::string& out, uint32_t v) {
        // Zip fields are stored lowest byte first, whatever the machine's own order.
        out += static_cast<char>(v & 0xff);
        out += static_cast<char>((v >> 8) & 0xff);
    };
    auto put32 = [&](std::string& out, uint32_t v) {
        put16(out, v & 0xffff);
        put16(out, v >> 16);
    };
    for (const auto& [name, bytes] : members) {
        const auto crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
        const auto size = static_cast<uint32_t>(bytes.size()), nameLength = static_cast<uint32_t>(name.size());
        // Taken before anything of this member is appended, so it is the position of its local
        // header, as the catalog needs it.
        const auto offset = static_cast<uint32_t>(local.size());
        local += std::string("PK\x03\x04", 4);
        // In order: the version needed, the flags, method 0 for stored, the time, and the date,
        // where 0x21 is 1 January 1980, the earliest the format can express.
        for (uint32_t field : {10u, uint32_t(flags), 0u, 0u, 0x21u})
            put16(local, field);
        // Stored data is not compressed, so both sizes are the same.
        put32(local, crc), put32(local, size), put32(local, size);
        put16(local, nameLength), put16(local, 0);
        local += name + bytes;
        central += std::string("PK\x01\x02", 4);
        // The same fields as in the local header, with the version of the writing program in
        // front.
        for (uint32_t field : {20u, 10u, uint32_t(flags), 0u, 0u, 0x21u})
            put16(central, field);
        put32(central, crc), put32(central, size), put32(central, size);
        // The name length, then zeros for extra field, comment, disk number and internal
        // attributes.
        for (uint32_t field : {nameLength, 0u, 0u, 0u, 0u})
            put16(central, field);
        put32(central, 0), put32(central, offset);
        central += name;
    }
    std::string end("PK\x05\x06", 4);
    // Two disk numbers, then the member count twice: for this disk and for the whole archive.
    for (uint32_t field : {0u, 0u, uint32_t(members.size()), uint32_t(members.size())})
        put16(end, field);
    // The catalog starts where the local part ends, so the length of that part is its offset.
    put32(end, static_cast<uint32_t>(central.size())), put32(end, static_cast<uint32_t>(local.size()));
    put16(end, 0);
    return local + central + end;
}

} // namespace

TEST_F(ZipFileWrapperTest, EveryMemberIsKeptOrTheArchiveRefused) {
    // Names that are not UTF-8 are read in code page 437, as other readers of the format do; a folder "a" and a
    // file "a" side by side both stay. Each archive holds three members, none may go missing.
    struct Case {
        std::string first, second;
        std::string secondRead;
    } cases[] = {
        {"\a/x", std::string("\xe9"), "\u0398"},
        {"\\a/x", std::string("\xe9"), "\u0398"},
        {"\\a/x", std::string("\xff"), "\u00a0"},
        {"\\a/x", std::string("a\xe9"), "a\u0398"},
        {"\\a/x", std::string("n\xe9\xff", 3), "n\u0398\u00a0"},
        {"b/x", "caf\u00e9", "caf\u00e9"},
    };
    for (const auto& test : cases) {
        const std::string archive = storedArchive({{test.first, "1"}, {test.second, "2"}, {"a", "3"}});
        SCOPED_TRACE(archive.size());
        auto* root = CLZipFileWrapper::alloc()->initWithData(zipFileWrapperDataOf(archive))->autorelease();
        // A leading backslash does not become part of the path: "\\a/x" is expected as "a/x", in
        // the folder a next to the file a.
        const std::string folder = test.first.substr(test.first.find_first_not_of('\\'));
        std::map<std::string, std::string> expected{{folder, "1"}, {test.secondRead, "2"}, {"a", "3"}};
        // Compares whole maps, so a member that was lost, renamed or merged with another shows up.
        EXPECT_EQ(membersOf(root), expected);
    }
    // A name marked as UTF-8 that is not, and a name holding a zero byte, refuse the archive with the reason.
    EXPECT_EQ(readError(storedArchive({{"a", "1"}, {"\xe9", "2"}}, 0x0800)),
              "CLZipFileException: a member name is not valid UTF-8");
    // Built with an explicit length, since the literal would otherwise end at the zero.
    EXPECT_EQ(readError(storedArchive({{std::string("a\0b", 3), "1"}})),
              "CLZipFileException: a member name holds a zero byte");
}

TEST_F(ZipFileWrapperTest, MembersInflatingPastTheBudgetAreRefusedBeforeReading) {
    // A small archive whose members declare more than the budget allows (256 MB, or 100 times its size) is
    // refused when its catalog is read, whatever the members' own sizes.
    std::vector<std::pair<std::string, std::string>> members{{"a", "1"}, {"b", "2"}};
    std::string archive = storedArchive(members);
    const size_t central = archive.find("PK\x01\x02");
    // Changes the uncompressed size at offset 24 of one catalog record. The local header and the
    // data still hold a single byte.
    auto declare = [&](std::string bytes, size_t record, uint32_t size) {
        for (int i = 0; i < 4; ++i)
            bytes[record + 24 + i] = static_cast<char>(size >> (8 * i));
        return bytes;
    };
    // Searches on from behind the first record's signature, to find the second record.
    const size_t second = archive.find("PK\x01\x02", central + 4);
    // Each member declares 200 MB, which is below the budget; only the sum of 400 MB goes over it.
    // The archive has 64 bytes of members, 94 of catalog and 22 of end record, 180 in all, which
    // the message gives as 1 KB.
    std::string bomb = declare(declare(archive, central, 200u << 20), second, 200u << 20);
    EXPECT_EQ(readError(bomb), "CLZipFileException: the members would inflate to more than 256 MB, too much for an "
                               "archive of 1 KB");
    // One byte over 1 GB in a single member. This is past the budget as well, yet the message is
    // that of the size limit, so that check comes first.
    EXPECT_EQ(readError(declare(archive, central, (1u << 30) + 1)), "CLZipFileException: file size is out of bounds");
}
