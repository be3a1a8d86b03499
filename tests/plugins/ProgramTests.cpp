/*
 * Runs the built programs as separate processes through the shell and judges them by exit status,
 * standard output and the files they leave. shellQuoted shields paths from the shell, and
 * thumbnailerCommand turns the shipped Exec line into a command for shell to run. Paths such as
 * examples and resources are relative, so the tests have to start in the folder that holds both,
 * and python3 and update-mime-database have to be on the PATH.
 */
#include "platform/graphics/Image.h"
#include "plugins/PackageBuilder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <vector>

using namespace plugintests;
using platform::Image;

namespace {

// A status of -1 means the command never started or the shell was ended by a signal, so it cannot
// be taken for the 1 or 2 expected of the programs.
struct Outcome {
    int status = -1;
    std::string output;
};

// Runs the command line through /bin/sh, as file managers and scripts do.
Outcome shell(const std::string& command) {
    Outcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return outcome;
    char buffer[4096];
    // Reads to the end before pclose, as closing the pipe early could cut off a program still
    // writing. Error output comes through only when the command joins it with 2>&1.
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        outcome.output.append(buffer, n);
    int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

std::string shellQuoted(const std::string& text) {
    // Inside single quotes the shell leaves everything alone but the quote itself, so that one
    // closes the text, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The Exec line of the installed thumbnailer file with its codes replaced as file managers replace them,
// the program found through PATH in the build folder.
std::string thumbnailerCommand(int size, const std::string& input, const std::string& output) {
    std::string exec;
    std::istringstream lines(readText("resources/freedesktop/plexmora.thumbnailer"));
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("Exec="))
            exec = line.substr(5);
    std::string command;
    for (size_t i = 0; i < exec.size(); ++i) {
        // A percent sign at the very end has no code after it and is copied as it stands.
        if (exec[i] != '%' || i + 1 == exec.size()) {
            command += exec[i];
            continue;
        }
        char code = exec[++i];
        // The paths go in quoted because the shell splits the finished line again. Codes other
        // than s, i and o are replaced by nothing.
        command += code == 's'   ? std::to_string(size)
                   : code == 'i' ? shellQuoted(input)
                   : code == 'o' ? shellQuoted(output)
                                 : "";
    }
    std::string folder = std::filesystem::path(PLEXMORA_THUMBNAILER_PROGRAM).parent_path();
    // The build folder comes first, so an installed program of the same name is not picked. $PATH
    // is in double quotes for the shell to expand when the command runs.
    return "PATH=" + shellQuoted(folder) + ":\"$PATH\" " + command;
}

} // namespace

TEST(Programs, MetadataPrintsJSON) {
    // Python's json module reads the output back; the tables are those of the welcome and cross-platform tests.
    auto welcome = shell(std::string(PLEXMORA_METADATA_PROGRAM) +
                         " examples/welcome.zvd 2>/dev/null | python3 -c "
                         "'import json,sys; d=json.load(sys.stdin); print(d[\"kMDItemTitle\"], d[\"kMDItemAuthors\"], "
                         "len(d[\"com_harlowin_plexmora_textnotes\"]))'");
    // The status of a pipeline is that of its last command, here python3, which fails when its
    // input is not valid JSON or lacks one of the keys.
    EXPECT_EQ(welcome.status, 0);
    EXPECT_EQ(welcome.output, "Welcome ['Plexmora'] 2\n");
    auto crossPlatform =
        shell(std::string(PLEXMORA_METADATA_PROGRAM) + " " + testsupport::fixturePath("plugins/crossplatform.zvdx") +
              " 2>/dev/null | python3 -c 'import json,sys; d=json.load(sys.stdin); print(d[\"kMDItemTitle\"], "
              "d[\"kMDItemKind\"], repr(d[\"kMDItemTextContent\"]))'");
    EXPECT_EQ(crossPlatform.status, 0);
    EXPECT_EQ(crossPlatform.output,
              "Launch & plan Plexmora for Windows '\\nRoot comment\\nLaunch\\nSite\\nNote <A>'\n");

    testsupport::TemporaryFolder folder;
    // One MiB of zeros deflates to about a kilobyte, and the header claims 4 GiB less one byte for
    // it.
    writeFile(folder.file("bomb.zvd"),
              rawZip({{.name = "contents.xml", .raw = deflatedZeros(1 << 20), .declaredInflatedSize = 0xFFFFFFFFu}}));
    struct Case {
        std::string arguments;
        int status;
    };
    // A wrong number of arguments is answered with 2, a single file that gives no metadata with 1.
    // Paths are quoted here in the table, not at the call, so the first two cases reach the
    // program as no argument and as two.
    for (const Case& c :
         {Case{"", 2}, Case{"a.zvd b.zvd", 2}, Case{shellQuoted(folder.file("notes.txt")), 1},
          Case{shellQuoted(folder.file("bomb.zvd")), 1}, Case{shellQuoted(folder.file("missing.zvdx")), 1}}) {
        SCOPED_TRACE(c.arguments);
        std::string command = PLEXMORA_METADATA_PROGRAM;
        command += " " + c.arguments + " 2>/dev/null";
        auto outcome = shell(command);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.output, "");
    }
}

TEST(Programs, ThumbnailerThroughItsExecLine) {
    testsupport::TemporaryFolder folder;
    // File names with quotes and shell syntax reach the program as they stand.
    const std::string withPicture = folder.file("it's $(touch x) `y`.zvd"), without = folder.file("plain.zvd");
    auto bitmap = platform::BitmapImageRep::make(400, 300);
    // The single red pixel serves the -p check below: it has to be in the corner of a 400 wide
    // picture still, which shows that the preview is not scaled.
    bitmap->setColorAtPixel(0, 0, platform::Color::rgb(1, 0, 0));
    writeFile(withPicture, package({{"contents.xml", "<document/>"},
                                    {"preview.png", Image::encode(*bitmap, Image::FileType::PNG).string()}}));
    writeFile(without, package({{"contents.xml", "<document/>"}}));

    for (int size : {128, 256}) {
        SCOPED_TRACE(size);
        const std::string output = folder.file("thumb " + std::to_string(size) + ".png");
        auto outcome = shell(thumbnailerCommand(size, withPicture, output) + " 2>/dev/null");
        EXPECT_EQ(outcome.status, 0);
        auto image = Image::withContentsOfFile(output);
        ASSERT_TRUE(image);
        auto rep = image->representations().front();
        // The file has the size asked for, while GenerateThumbnailForURL in the preview tests
        // draws 256 for a request of 128.
        EXPECT_EQ(rep->pixelsWide(), size);
        EXPECT_EQ(rep->pixelsHigh(), size);
        // Transparent picture over the opaque fill; the fill shows above the 4:3 picture too.
        EXPECT_EQ(rep->pixelValue(size / 2, 0), 0xFFFDFDFFu);
        EXPECT_EQ(rep->pixelValue(size / 2, size / 2), 0xFFFDFDFFu);

        // The output name is a new one, so a file found there could not be left from the run
        // above.
        auto none = shell(thumbnailerCommand(size, without, output + ".none") + " 2>/dev/null");
        EXPECT_EQ(none.status, 1);
        EXPECT_FALSE(std::filesystem::exists(output + ".none"));
    }
    EXPECT_FALSE(std::filesystem::exists(folder.file("x")));

    auto preview = shell(std::string(PLEXMORA_THUMBNAILER_PROGRAM) + " -p " + shellQuoted(withPicture) + " " +
                         shellQuoted(folder.file("preview.png")) + " 2>/dev/null");
    EXPECT_EQ(preview.status, 0);
    auto previewImage = Image::withContentsOfFile(folder.file("preview.png"));
    ASSERT_TRUE(previewImage);
    EXPECT_EQ(previewImage->representations().front()->pixelsWide(), 400);
    EXPECT_EQ(previewImage->representations().front()->colorAtPixel(0, 0), platform::Color::rgb(1, 0, 0));

    // Usage errors: too few arguments, sizes that are zero, not a plain number or too large, and
    // an unknown option. No a.zvd is made here, yet the status is 2 rather than 1, so the
    // arguments are judged before the file.
    for (const char* arguments : {"", "-s 128 a.zvd", "-s 0 a.zvd out.png", "-s 12x a.zvd out.png",
                                  "-s 99999 a.zvd out.png", "-p a.zvd", "-x 128 a.zvd out.png"}) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(shell(std::string(PLEXMORA_THUMBNAILER_PROGRAM) + " " + arguments + " 2>/dev/null").status, 2);
    }
}

// Every shipped example carries the preview its making tool drew, as does its copy saved by the command line, so
// file managers show a thumbnail of either: a drawing, not the bare background.
TEST(Programs, ThumbnailerDrawsEveryShippedExample) {
    testsupport::TemporaryFolder folder;
    std::vector<std::filesystem::path> examples;
    for (const auto& entry : std::filesystem::directory_iterator("examples"))
        if (entry.path().extension() == ".zvd" || entry.path().extension() == ".zvdx")
            examples.push_back(entry.path());
    // Without this an empty folder would pass, as the loop below would check nothing.
    EXPECT_GE(examples.size(), 2u);
    for (const auto& example : examples) {
        const std::string saved = folder.file("saved " + example.filename().string());
        ASSERT_EQ(shell(std::string(PLEXMORA_PROGRAM) + " " + shellQuoted(example.string()) + " --save-as " +
                        shellQuoted(saved) + " >/dev/null 2>&1")
                      .status,
                  0);
        for (const std::string& document : {example.string(), saved}) {
            SCOPED_TRACE(document);
            // The shipped example's thumbnail goes to the temporary folder too, under one name
            // that is overwritten, so nothing is written into examples.
            const std::string thumbnail = document == saved ? saved + ".png" : folder.file("shipped.png");
            EXPECT_EQ(shell(thumbnailerCommand(128, document, thumbnail) + " 2>/dev/null").status, 0);
            auto image = Image::withContentsOfFile(thumbnail);
            ASSERT_TRUE(image);
            auto rep = image->representations().front();
            EXPECT_EQ(rep->pixelsWide(), 128);
            int drawn = 0; // pixels darker than the near-white page and background
            for (int y = 0; y < 128; ++y)
                for (int x = 0; x < 128; ++x) {
                    const uint32_t argb = rep->pixelValue(x, y);
                    // Counts a pixel by its darkest channel, so pure yellow (blue 0) counts as
                    // drawn and the fill, with 253 as its lowest, does not.
                    drawn += std::min({(argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF}) < 0xE0;
                }
            EXPECT_GT(drawn, 100);
        }
    }
}

// The MIME definitions go through the tools of shared-mime-info, and the thumbnailer names those types.
TEST(Programs, MimeTypesInstallAndMatchTheThumbnailer) {
    testsupport::TemporaryFolder folder;
    // update-mime-database reads the packages folder below the one it is given and writes its
    // results beside it, so the system's own database stays untouched.
    std::filesystem::create_directories(folder.path() / "mime/packages");
    std::filesystem::copy_file("resources/freedesktop/plexmora-mime.xml", folder.path() / "mime/packages/plexmora.xml");
    ASSERT_EQ(shell("update-mime-database " + shellQuoted(folder.file("mime")) + " 2>&1").status, 0);
    std::string globs = readText(folder.file("mime/globs2"));
    // The line feed makes the pattern end there, so *.zvdx listed under this type would not match.
    EXPECT_NE(globs.find("application/x-plexmora:*.zvd\n"), std::string::npos) << globs;
    EXPECT_NE(globs.find("application/x-plexmorax:*.zvdx\n"), std::string::npos) << globs;
    EXPECT_NE(readText(folder.file("mime/subclasses")).find("application/x-plexmora application/zip"),
              std::string::npos);
    EXPECT_NE(readText("resources/freedesktop/plexmora.thumbnailer")
                  .find("MimeType=application/x-plexmora;application/x-plexmorax;\n"),
              std::string::npos);
}
