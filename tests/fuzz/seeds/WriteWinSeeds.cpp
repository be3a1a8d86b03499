/*
 * Builds sample object streams and repositories in memory and writes each one as a file into the
 * folder of the target that reads it. The streams are put together object by object, with
 * references between them, and some are then wrapped as a repository section. A failed write is
 * remembered and turns the exit code to 1.
 */
#include "winimport/WINSampleDocument.h"

#include <cstdio>
#include <filesystem>

// Writes the seeds of the fuzz targets over the Windows-edition readers into FOLDER/<target>/ (scripts/write-fuzz-seeds
// writes them into tests/fuzz/corpus).
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_fuzz_seeds FOLDER\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    bool written = true;
    auto write = [&](const std::string& target, const std::string& name, const platform::Data& data) {
        std::filesystem::create_directories(root / target);
        const auto file = root / target / name;
        if (!data.writeToFile(file.string())) {
            std::fprintf(stderr, "write_fuzz_seeds: cannot write '%s'\n", file.c_str());
            // The remaining seeds are still written; only the exit code tells of the failure.
            written = false;
        }
    };
    wintest::Sample sample;
    wintest::sampleDocument(sample);
    // Used bare once and three times as the QuennixData section of a repository.
    const auto stream = sample.stream.bytes();
    write("win_object_stream", "sample-stream", platform::Data(stream));
    write("win_object_stream", "sample-repository", wintest::repository({{"QuennixData", stream}}, true));
    write("win_object_stream", "empty-stream", platform::Data(std::vector<uint8_t>{0, 0, 0, 0}));
    wintest::Stream small;
    // The reference is used after a further add, so Stream has to keep added objects where they
    // are.
    auto& property = small.add("Property").string("PropertyName", "BranchShape").string("Value", "CShapeSubSquare");
    small.add("PropertyGroup").list("Properties", {&property});
    small.add("CTimeInfo").int64Value("StartTime", 45000).floatValue("EndTime", 2.5f).boolValue("EndIsRelative", true);
    write("win_object_stream", "small-stream", small.data());

    // QuennixData comes second here, so that it is not the first section a walk meets.
    write("win_repository", "stored", wintest::repository({{"Other", {1, 2}}, {"QuennixData", {0, 0, 0, 0}}}, false));
    write("win_repository", "compressed", wintest::repository({{"QuennixData", stream}}, true));
    write("win_repository", "empty", wintest::repository({}, false));

    write("pse_storage", "sample-repository", wintest::repository({{"QuennixData", stream}}, true));
    wintest::Stream owned;
    auto& owner = owned.add("CMindMapDoc");
    auto& timeline = owned.add("CTimeLineDocumentNode");
    // Owners are chained: the text view below belongs to this timeline, which belongs to the
    // CMindMapDoc.
    timeline.ref("Owner", owner).longValue("TimeLineWidth", 640).boolValue("ShrinkTimelineWhenBreaks", true);
    owned.add("CTextView").ref("Owner", timeline).string("Text", u"a %41 \u00e9").rect("BoundingRect", -1, 2, 3, 4);
    owned.add("CNode").ref("Owner", owner).list("SubnodesBin", {&timeline}).binary("Blob", {1, 2, 3});
    write("pse_storage", "owned-stream", owned.data());

    // The list of {B} has an empty item between two semicolons, {B} itself and {C}, which is
    // defined only after it; {C} in turn lists {A}.
    write("persistent_xml", "graph.xml",
          platform::Data(std::string(
              "<Document>\n"
              "  <CFileHandle OId=\"{A}\" FilePath=\"C:\\img\\a.png\" RelFilePath=\"img\\a.png\" BaseDir=\"\"/>\n"
              "  <CFileHandle OId=\"{B}\" Owner=\"{A}\" FilePath=\"$MMCDIR\\x.png\" List=\"{A};;{B};{C};\"/>\n"
              "  <CUrlLink OId=\"{C}\" List=\"{A}\"/>\n"
              "</Document>\n")));
    return written ? 0 : 1;
}
