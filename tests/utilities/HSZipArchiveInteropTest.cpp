#include "utilities/HSZipArchive.h"

#include "support/TestSupport.h"
#include "utilities/ZipTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sys/wait.h>

// Archives exchanged with other zip tools: Info-ZIP's zip and unzip and Python's zipfile module.

using platform::Data;
using ziptest::words;

namespace {

int runShell(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool haveTool(const char* tool) {
    return runShell(std::string("command -v ") + tool + " >/dev/null 2>&1") == 0;
}

std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string binary(size_t length, uint32_t seed) {
    std::string bytes(length, '\0');
    for (auto& byte : bytes) {
        seed = seed * 1664525 + 1013904223;
        byte = static_cast<char>(seed >> 24);
    }
    return bytes;
}

// The payload files that every foreign archive is made of, by path relative to the source folder.
std::map<std::string, std::string> payload() {
    return {
        {"contents.xml", words(30000, 1)},
        {"empty.txt", ""},
        {"Resources/picture.bin", binary(5000, 2)},
        {"Resources/deep/notes.txt", words(700, 3)},
    };
}

void writePayload(const std::filesystem::path& folder) {
    for (const auto& [name, bytes] : payload()) {
        std::filesystem::create_directories((folder / name).parent_path());
        Data(std::string_view(bytes)).writeToFile((folder / name).string());
    }
}

// Makes the foreign archives in `folder` from the payload in `folder`/src.
const char* kPythonMaker = R"PY(
import io, os, sys, warnings, zipfile
folder = sys.argv[1]
src = os.path.join(folder, "src")
names = sorted(os.path.relpath(os.path.join(r, f), src) for r, _, fs in os.walk(src) for f in fs)
def contents(name):
    with open(os.path.join(src, name), "rb") as f:
        return f.read()

class Unseekable(io.RawIOBase):
    def __init__(self, f): self.f = f
    def writable(self): return True
    def write(self, b): return self.f.write(b)

def make(archive, method, entries, stream=False):
    with open(os.path.join(folder, archive), "wb") as f:
        target = Unseekable(f) if stream else f
        with zipfile.ZipFile(target, "w", method) as z:
            for entry_name, name in entries:
                z.writestr(zipfile.ZipInfo(entry_name) if stream else entry_name, contents(name), compress_type=method)

plain = [(n, n) for n in names]
make("py_stored.zip", zipfile.ZIP_STORED, plain)
make("py_deflated.zip", zipfile.ZIP_DEFLATED, plain + [("Resources/\u00fcml\u00e4ut.txt", "contents.xml")])
make("py_descriptor.zip", zipfile.ZIP_DEFLATED, plain, stream=True)
make("py_backslash.zip", zipfile.ZIP_DEFLATED, [(n.replace("/", "\\"), n) for n in names])
def make64(archive, method, stream=False):
    with open(os.path.join(folder, archive), "wb") as f:
        with zipfile.ZipFile(Unseekable(f) if stream else f, "w", method) as z:
            for name in names:
                with z.open(name, "w", force_zip64=True) as w:
                    w.write(contents(name))

make64("py_zip64_stored.zip", zipfile.ZIP_STORED)
make64("py_zip64_deflated.zip", zipfile.ZIP_DEFLATED)
make64("py_zip64_descriptor.zip", zipfile.ZIP_DEFLATED, stream=True)
with warnings.catch_warnings():
    warnings.simplefilter("ignore")
    make("py_duplicate.zip", zipfile.ZIP_DEFLATED, plain + [("contents.xml", "empty.txt")])
)PY";

struct Expected {
    std::string archive;
    // Entry path as looked up, and payload file whose bytes it must give.
    std::vector<std::pair<std::string, std::string>> entries;
};

std::vector<std::pair<std::string, std::string>> samePaths() {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& [name, bytes] : payload())
        entries.emplace_back(name, name);
    return entries;
}

void expectContents(const HSZipArchive& archive, const Expected& expected) {
    auto files = payload();
    for (const auto& [path, source] : expected.entries) {
        auto data = archive.dataByPath(path);
        ASSERT_TRUE(data) << expected.archive << ": " << path;
        EXPECT_TRUE(data->string() == files.at(source)) << expected.archive << ": " << path;
    }
}

bool passesUnzipAndPython(const std::string& path) {
    bool ok = true;
    if (haveTool("unzip"))
        ok = runShell("unzip -tqq " + shellQuoted(path) + " >/dev/null 2>&1") == 0;
    if (haveTool("python3"))
        ok = ok && runShell("python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                            "sys.exit(z.testzip() is not None or len(z.infolist()) == 0)' " +
                            shellQuoted(path) + " 2>/dev/null") == 0;
    return ok;
}

} // namespace

TEST(HSZipArchiveInterop, WrittenArchivesPassOtherTools) {
    if (!haveTool("unzip") && !haveTool("python3"))
        GTEST_SKIP() << "neither unzip nor python3 is installed";
    testsupport::TemporaryFolder temp;
    HSZipArchive archive;
    for (const auto& [name, bytes] : payload())
        archive.setDataForFilePath(Data(std::string_view(bytes)), name);
    archive.setDataForFilePath(Data(std::string_view("\xc3\xbc")), "Resources/\xc3\xbcml\xc3\xa4ut.txt");
    archive.setDataForFilePath(Data(std::string_view(words(1000, 9))), "contents.xml"); // replaced in place
    // Entries of a megabyte and more are compressed at another level, once on a second thread.
    archive.setDataForFilePath(Data(std::string_view(words(3 << 20, 4))), "large.xml");
    archive.setDataForFilePathConcurrently(Data(std::string_view(words(2 << 20, 5))), "concurrent.xml");
    std::string path = temp.file("written.zip");
    ASSERT_TRUE(archive.getZipData().take().writeToFile(path));
    EXPECT_TRUE(passesUnzipAndPython(path));

    if (haveTool("unzip")) {
        ASSERT_EQ(runShell("cd " + shellQuoted(temp.path().string()) + " && unzip -qq written.zip -d out"), 0);
        EXPECT_EQ(Data::contentsOfFile(temp.file("out/Resources/deep/notes.txt")).string(),
                  payload().at("Resources/deep/notes.txt"));
        EXPECT_EQ(Data::contentsOfFile(temp.file("out/contents.xml")).string(), words(1000, 9));
        EXPECT_EQ(Data::contentsOfFile(temp.file("out/large.xml")).string(), words(3 << 20, 4));
        EXPECT_EQ(Data::contentsOfFile(temp.file("out/concurrent.xml")).string(), words(2 << 20, 5));
    }
}

TEST(HSZipArchiveInterop, ForeignArchivesReadBackByteIdentical) {
    testsupport::TemporaryFolder temp;
    writePayload(temp.path() / "src");
    std::vector<Expected> expected;
    std::string folder = shellQuoted(temp.path().string());

    if (haveTool("python3")) {
        std::string script = temp.file("make.py");
        Data(std::string_view(kPythonMaker)).writeToFile(script);
        ASSERT_EQ(runShell("python3 " + shellQuoted(script) + " " + folder), 0);
        auto backslashed = samePaths();
        auto duplicated = samePaths();
        duplicated.emplace_back("contents.xml", "contents.xml"); // the first of the two wins
        auto withUtf8 = samePaths();
        withUtf8.emplace_back("Resources/\xc3\xbcml\xc3\xa4ut.txt", "contents.xml");
        expected.push_back({"py_stored.zip", samePaths()});
        expected.push_back({"py_deflated.zip", withUtf8});
        expected.push_back({"py_descriptor.zip", samePaths()});
        expected.push_back({"py_backslash.zip", backslashed});
        expected.push_back({"py_duplicate.zip", duplicated});
        for (const char* name : {"py_zip64_stored.zip", "py_zip64_deflated.zip", "py_zip64_descriptor.zip"})
            expected.push_back({name, samePaths()});
    }
    if (haveTool("zip")) {
        std::string inSrc = "cd " + folder + "/src && ";
        ASSERT_EQ(runShell(inSrc + "zip -qr ../zip_deflated.zip ."), 0);
        ASSERT_EQ(runShell(inSrc + "zip -qr0 ../zip_stored.zip ."), 0);
        ASSERT_EQ(runShell(inSrc + "zip -qr -fz ../zip_zip64.zip ."), 0);
        // Written to a pipe, zip cannot seek back and puts CRC and sizes in data descriptors.
        ASSERT_EQ(runShell(inSrc + "zip -qr - . | cat > ../zip_stream.zip"), 0);
        for (const char* name : {"zip_deflated.zip", "zip_stored.zip", "zip_stream.zip", "zip_zip64.zip"})
            expected.push_back({name, samePaths()});
    }
    if (expected.empty())
        GTEST_SKIP() << "neither zip nor python3 is installed";

    for (const auto& e : expected) {
        SCOPED_TRACE(e.archive);
        auto archive = HSZipArchive::withFilePath(temp.file(e.archive));
        ASSERT_TRUE(archive);
        expectContents(*archive, e);

        // Written back unchanged, the archive is still sound and reads the same.
        std::string rewritten = temp.file("rewritten-" + e.archive);
        ASSERT_TRUE(archive->getZipData().take().writeToFile(rewritten));
        EXPECT_TRUE(passesUnzipAndPython(rewritten));
        auto back = HSZipArchive::withFilePath(rewritten);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->archiveItems().size(), archive->archiveItems().size());
        expectContents(*back, e);
    }

    auto descriptor =
        HSZipArchive::withFilePath(temp.file(haveTool("python3") ? "py_descriptor.zip" : "zip_stream.zip"));
    ASSERT_TRUE(descriptor);
    EXPECT_TRUE(descriptor->archiveItems().front()->fileHeader()->GeneralBitFlag & 8);
}

TEST(HSZipArchiveInterop, ArchivesOfMoreThan65535EntriesUseZip64) {
    if (!haveTool("unzip") && !haveTool("python3"))
        GTEST_SKIP() << "neither unzip nor python3 is installed";
    testsupport::TemporaryFolder temp;
    constexpr size_t kEntries = 70000;
    HSZipArchive writer;
    for (size_t i = 0; i < kEntries; ++i)
        writer.setDataForFilePath(Data(std::string_view(std::to_string(i))), "e/" + std::to_string(i) + ".txt");
    const std::string path = temp.file("many.zip");
    ASSERT_TRUE(writer.getZipData().take().writeToFile(path));
    EXPECT_TRUE(passesUnzipAndPython(path));
    if (haveTool("python3")) {
        // The folder entry "e/" comes first.
        EXPECT_EQ(runShell("python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                           "sys.exit(len(z.infolist()) != 70001 or z.read(\"e/69999.txt\") != b\"69999\")' " +
                           shellQuoted(path)),
                  0);
    }
    auto back = HSZipArchive::withFilePath(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->archiveItems().size(), kEntries + 1);
    EXPECT_TRUE(back->damage().empty());
    EXPECT_EQ(back->dataByPath("e/65537.txt")->string(), "65537");
}

TEST(HSZipArchiveInterop, NamesBeyondASCIIShowInOtherTools) {
    if (!haveTool("unzip") || !haveTool("python3"))
        GTEST_SKIP() << "unzip or python3 is missing";
    testsupport::TemporaryFolder temp;
    const std::string name = "Resources/\xc3\xbcml\xc3\xa4ut \xe6\x97\xa5\xe6\x9c\xac.txt";
    HSZipArchive writer;
    writer.setDataForFilePath(Data(std::string_view("x")), name);
    writer.setDataForFilePath(Data(std::string_view("y")), "plain.txt");
    const std::string path = temp.file("names.zip");
    ASSERT_TRUE(writer.getZipData().take().writeToFile(path));
    EXPECT_EQ(runShell("LC_ALL=C.UTF-8 unzip -l " + shellQuoted(path) + " | grep -qF " + shellQuoted(name)), 0);
    // Python reads the flag: without it the name would be decoded as code page 437. The entries carry a time.
    EXPECT_EQ(runShell("python3 -c 'import sys, zipfile, time; z = zipfile.ZipFile(sys.argv[1]); "
                       "i = z.getinfo(sys.argv[2]); sys.exit(not (i.flag_bits & 0x800) or "
                       "z.getinfo(\"plain.txt\").flag_bits & 0x800 or i.date_time[0] < 2020)' " +
                       shellQuoted(path) + " " + shellQuoted(name)),
              0);
}
