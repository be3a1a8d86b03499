/*
 * Runs the import of Windows documents from end to end and compares the resulting model with the
 * known content of documents made in memory. Most tests go through import(), which parses the
 * bytes into an importer and then lets it generate the document node. Two tests load a bare object
 * stream into an object manager instead, to reach the style sheet and offset functions directly.
 * The rest cover damaged input, which must be refused with a fitting reason, the state kept during
 * an import, and files carried inside a document.
 */
#include "WINSampleDocument.h"

#include "winimport/QXBinPersistentStorageManager.h"
#include "winimport/QXPersistentObjectManager.h"
#include "winimport/QXWINDocumentImporter.h"
#include "winimport/QXWINNode.h"
#include "winimport/QXWINRepository.h"
#include "winimport/QXWINStyleGroup.h"
#include "winimport/WindowsImporting.h"

#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXPictureNode.h"
#include "model/QXReferenceNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "model/QXWarning.h"
#include "utilities/RawRepresentation.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using testsupport::TemporaryFolder;
using wintest::Stream;

namespace {

// Runs both steps of an import. A null result without a document means that parsing failed, and
// the reason is then in error. Unless keep is given, the importer is destroyed on return, so the
// node has to stand without it.
std::shared_ptr<QXDocumentNode> import(const platform::Data& data, platform::Error* error = nullptr,
                                       std::unique_ptr<QXWINDocumentImporter>* keep = nullptr) {
    platform::Error local;
    auto importer = QXWINDocumentImporter::importerWithWindowsDocumentData(data, error ? error : &local);
    if (!importer)
        return nullptr;
    auto node = importer->generateDocumentNode();
    if (keep)
        *keep = std::move(importer);
    return node;
}

platform::Data sampleData(bool compress = true) {
    wintest::Sample sample;
    wintest::sampleDocument(sample);
    // The unrelated section comes first, so the importer has to pick its data by section name and
    // not by position.
    return wintest::repository({{"Other", {1}}, {"QuennixData", sample.stream.bytes()}}, compress);
}

std::shared_ptr<QXStyleNode> layoutStyle(QXDocumentNode& document, QXNode* node) {
    return document.layoutForName(QXLayoutMindMapName)->styleSheet()->styleForNode(node);
}

// Masters hold the settings shared by one level of branches. Root branches use master 2, their
// children master 3, so level n is master n + 2.
std::shared_ptr<QXStyleNode> master(QXDocumentNode& document, int32_t index) {
    return document.layoutForName(QXLayoutMindMapName)->styleSheet()->styleForMaster(index);
}

// A missing colour becomes a conspicuous value that no expectation uses, so the comparison fails
// and prints it instead of reading an empty optional.
uint32_t raw(const std::optional<platform::Color>& color) {
    return color ? rawARGB(*color) : 0xDEADBEEF;
}

} // namespace

TEST(WindowsImport, SampleDocumentBuildsTheModel) {
    // This copy is here for the ids of its objects. sampleData() builds another one, and the
    // comparisons hold because both builds hand out the same GUIDs.
    wintest::Sample sample;
    wintest::sampleDocument(sample);
    auto document = import(sampleData());
    ASSERT_TRUE(document);
    // Branches: the two nodes of the document node (a text view and an unknown object skipped), their
    // children depth first; a node listed inside itself becomes no second branch.
    ASSERT_EQ(document->rootBranches().size(), 2u);
    auto root = document->rootBranches()[0];
    EXPECT_EQ(root->title(), "Root topic");
    // The GUID text of the Windows object is carried over as the id of the branch, which lets
    // relations name their targets by it.
    EXPECT_EQ(root->uniqueId(), sample.root->id());
    ASSERT_EQ(root->branches().size(), 2u);
    EXPECT_EQ(root->branches()[1]->title(), "Second child");
    ASSERT_EQ(root->branches()[1]->branches().size(), 1u);
    EXPECT_EQ(root->branches()[1]->branches()[0]->title(), "Grandchild");
    EXPECT_EQ(document->rootBranches()[1]->title(), "Second root");
    EXPECT_TRUE(root->includeInExport());

    // Document properties and time scale.
    auto documentStyle = document->style();
    EXPECT_EQ(raw(documentStyle->documentPageColor()), 0xFFFF0000u);
    EXPECT_EQ(documentStyle->documentGapHorizontal(), 30.0f);
    EXPECT_EQ(document->timeScaleType(), 0);

    // Picture, icons, dates, comment.
    ASSERT_TRUE(root->picture());
    EXPECT_EQ(root->picture()->targetRef(), "file:C:/img/logo.png");
    EXPECT_EQ(root->picture()->title(), "Logo");
    EXPECT_FLOAT_EQ(root->picture()->style()->pictureOpacity(), 0.4f);
    EXPECT_EQ(root->icons(), (std::vector<std::string>{"flag", "Star"}));
    ASSERT_TRUE(root->beginDate());
    EXPECT_EQ(root->beginDate()->stringRepresentation(), "Y2012/5/3");
    ASSERT_TRUE(root->endDate());
    EXPECT_EQ(root->endDate()->day(), 6);
    ASSERT_TRUE(root->comment());
    EXPECT_EQ(root->comment()->title(), "A plain note");

    // References, in the resources' order.
    auto references = root->allReferences();
    // Puts each reference into one line of type/subtype, title and target, so a failed lookup can
    // print what was there.
    std::vector<std::string> summary;
    for (const auto& reference : references)
        summary.push_back(std::to_string(reference->type()) + "/" + std::to_string(reference->subtype()) + " " +
                          reference->storedTitle() + " -> " + reference->targetRef());
    const std::string folder = "0/1 Folder -> file:C:\\docs\\";
    for (const char* expected : {"0/3 Website -> https://example.com/page", "0/4 Mail -> mailto:someone@example.com",
                                 folder.c_str(), "0/0 Button -> "})
        EXPECT_NE(std::find(summary.begin(), summary.end(), expected), summary.end()) << expected;
    // Gives the first reference with that title, or null. The titles looked up therefore have to
    // be distinct within the sample.
    auto find = [&](const std::string& title) -> std::shared_ptr<QXReferenceNode> {
        for (const auto& reference : references)
            if (reference->storedTitle() == title)
                return reference;
        return nullptr;
    };
    // A packed copy of the carried file, since the import has no folder to write it to.
    auto report = find("Report");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->subtype(), 5);
    // Only the start of the name is fixed here, leaving the rest of the packed file's name open.
    EXPECT_TRUE(report->targetRef().starts_with("local:Resources/report")) << report->targetRef();
    auto pictureLink = find("Picture link");
    // A picture with a link becomes two nodes: an outer reference of subtype 6 without a target,
    // and a related link that holds the web address.
    ASSERT_TRUE(pictureLink && pictureLink->relatedLink());
    EXPECT_EQ(pictureLink->subtype(), 6);
    EXPECT_EQ(pictureLink->targetRef(), "");
    EXPECT_EQ(pictureLink->relatedLink()->subtype(), 3);
    EXPECT_EQ(pictureLink->relatedLink()->targetRef(), "https://example.com/pic.png");
    auto rich = std::dynamic_pointer_cast<QXCommentNode>(find("Rich note"));
    ASSERT_TRUE(rich) << testing::PrintToString(summary);
    EXPECT_EQ(rich->text().string(), "Hello bold text");
    EXPECT_TRUE(find("Button")->htmlShowAsButton());
    auto relation = std::dynamic_pointer_cast<QXConnectionNode>(find("Relation"));
    ASSERT_TRUE(relation);
    EXPECT_EQ(relation->targetRef(), "branch:" + sample.secondChild->id());
    // The target is checked twice: as the text that would be stored, and as the very branch object
    // in the tree.
    EXPECT_EQ(relation->targetNode(), root->branches()[1]);
    EXPECT_FLOAT_EQ(relation->style()->connectionLineWidth(), 2.0f);
    EXPECT_EQ(raw(relation->style()->connectionColor()), 0xFFFF0000u);

    // Warnings: the old note names its text note; the general import warning is on the document.
    bool oldNoteWarned = false, general = false;
    // Two flags are used because the order of the warnings is not part of the expectation.
    for (const auto& warning : document->warnings()) {
        if (warning->message().find("older form") != std::string::npos) {
            oldNoteWarned = true;
            // The warning holds the node weakly, so lock() gives null if the node has gone.
            auto named = warning->info().at("referenceNode").lock();
            EXPECT_EQ(named, find("Old note"));
        }
        general |= warning->message() == QXWarningMessage("QXPImportGeneral");
    }
    EXPECT_TRUE(oldNoteWarned);
    EXPECT_TRUE(general);

    // Floating objects: the branch's comment, a free comment and a free picture.
    ASSERT_EQ(document->comments().size(), 2u);
    auto tied = document->comments()[0];
    EXPECT_EQ(tied->title(), "Floating note");
    EXPECT_EQ(tied->floatingTargetNode(), root.get());
    // P = (300, 200, 100, 40), T = (120, 80, 200, 60): x 300 - 120; y 80 + 90 - 200 - 40.
    EXPECT_EQ(tied->style()->floatingTargetOffset(), platform::Point(180, -70));
    EXPECT_FLOAT_EQ(tied->style()->commentTextWidth(), 100.0f);
    auto free = document->comments()[1];
    EXPECT_EQ(free->floatingTargetNode(), nullptr);
    // No target, page height 3000, P = (50, 1000, 120, 60): (110, 3000 - 1030 - 60).
    EXPECT_EQ(free->style()->floatingTargetOffset(), platform::Point(110, 1910));
    ASSERT_EQ(document->pictures().size(), 1u);
    EXPECT_EQ(document->pictures()[0]->targetRef(), "file:pics/cloud.png");
    EXPECT_EQ(document->pictures()[0]->title(), "Cloud");
}

TEST(WindowsImport, BranchAppearanceAndMasterStyles) {
    // Uses the uncompressed repository, so the plain payload path is covered here and the
    // compressed one by the test above.
    auto document = import(sampleData(false));
    ASSERT_TRUE(document);
    auto root = document->rootBranches()[0];
    // Root shape "MapStyle2RootNodeMM": frame 1, fill type 2, palette colour 5, second colour, angle 90.
    auto style = layoutStyle(*document, root.get());
    EXPECT_EQ(style->branchFrameType(), 1);
    EXPECT_EQ(style->branchFillType(), 2);
    EXPECT_EQ(raw(style->branchFrameFillColor()), 0xFF336699u);
    EXPECT_EQ(raw(style->branchFrameFillAltColor()), 0xFF112233u);
    EXPECT_FLOAT_EQ(style->branchFrameFillAngle(), 90);
    EXPECT_FLOAT_EQ(style->branchFrameLineRoundness(), 7);
    EXPECT_EQ(raw(style->branchTextColor()), 0xFF000080u);
    // Top-left corner measured from the bottom of a 3000-high page.
    EXPECT_EQ(style->branchParentOffset(), platform::Point(120, 2920));
    // Level settings go to master 2: the second root branch, applied last, decides the line type and colour
    // (palette id 2); the collapser comes from the first, since the second has none.
    EXPECT_EQ(master(*document, 2)->branchLineType(), 4);
    // A master is shared by a whole level, so branches write over one another property by
    // property. A property that a later branch lacks keeps the earlier value.
    EXPECT_EQ(raw(master(*document, 2)->branchLineColor()), 0xFF00FF00u);
    EXPECT_EQ(master(*document, 2)->branchCollapserType(), 1);
    // A plain sub node: frame 0, fill type 1, fill from palette id 5; its arrow line sets master 3.
    auto child = root->branches()[0];
    EXPECT_EQ(layoutStyle(*document, child.get())->branchFillType(), 1);
    EXPECT_EQ(raw(layoutStyle(*document, child.get())->branchFrameFillColor()), 0xFF336699u);
    EXPECT_EQ(master(*document, 3)->branchLineType(), 0); // the last branch of level 1 decides: no branch view
    // "SubNodeMM" with a line width.
    EXPECT_FLOAT_EQ(master(*document, 2)->branchLineWidth(), 3);
}

TEST(WindowsImport, StyleSheetFromPropertyMaps) {
    Stream stream;
    auto& group = stream.add("CStyleGroup");
    std::vector<const wintest::Object*> levels;
    // Adds a property object with its name and lets the caller add the value in whichever type the
    // case needs. The returned reference stays valid as more objects are added, because the stream
    // allocates them one by one.
    auto property = [&](const std::string& name, auto&& fill) -> wintest::Object& {
        auto& object = stream.add("Property").string("PropertyName", name);
        fill(object);
        return object;
    };
    // Each level gets its own number as line shape, so a level that lands on the wrong master is
    // noticed.
    for (int level = 0; level < 7; ++level) {
        auto& map = stream.add("PropertyGroup");
        auto& shape = property("BranchLineShape", [&](auto& o) { o.longValue("Value", level); });
        map.list("Properties", {&shape});
        levels.push_back(&map);
    }
    auto& first = stream.add("PropertyGroup");
    // The values mix numbers and texts: a line width given as "4" must still be read as the number
    // 4. A shape name that is not known and properties without a counterpart must not disturb the
    // others. The colours pass through int32_t because longValue is signed, and the bits stay the
    // same.
    std::vector<const wintest::Object*> firstProperties = {
        &property("BranchFillColor", [](auto& o) { o.longValue("Value", static_cast<int32_t>(0xFF336699)); }),
        &property("BranchFillColor1", [](auto& o) { o.longValue("Value", static_cast<int32_t>(0x00336699)); }),
        &property("FillGradientHrz", [](auto& o) { o.longValue("Value", 1); }),
        &property("BranchShape", [](auto& o) { o.string("Value", "CShapeSubSquare"); }),
        &property("CollapserShape", [](auto& o) { o.string("Value", "CNotAShape"); }),
        &property("BranchLineWidth", [](auto& o) { o.string("Value", "4"); }),
        &property("Font", [](auto& o) { o.string("Value", "Helvetica\t12"); }),
        &property("MinWidth", [](auto& o) { o.longValue("Value", 99); }),
        &property("Layout", [](auto& o) { o.string("Value", "x"); }),
    };
    first.list("Properties", firstProperties);
    // Replaces the first of the seven maps. The old one remains in the stream, but the group no
    // longer refers to it.
    levels[0] = &first;
    group.list("LevelStyles", levels);
    auto document = stream.add("CMindMapDoc");
    (void)document;
    // The storage manager receives a plain pointer to the object manager, so the object manager is
    // declared first and destroyed last.
    auto pom = std::make_unique<QXPersistentObjectManager>(QXPersistentObjectManager::winDocumentImportFactory());
    QXBinPersistentStorageManager storage(pom.get());
    ASSERT_TRUE(storage.loadFromData(stream.data(), false));
    // The group is found again by its GUID. If the lookup or the cast failed, a null group would
    // still give a sheet, as the last line of this test shows, and the failure would surface in
    // the value checks below.
    auto sheet = styleSheetNodeWithWindowsStyleGroup(
        std::dynamic_pointer_cast<QXWINStyleGroup>(pom->getObjectById(group.id())).get());
    auto level0 = sheet->styleForMaster(2);
    EXPECT_EQ(raw(level0->branchFrameFillColor()), 0xFF336699u);
    // The alpha byte of 0 has to survive: the second colour is fully transparent, not opaque.
    EXPECT_EQ(raw(level0->branchFrameFillAltColor()), 0x00336699u);
    EXPECT_FLOAT_EQ(level0->branchFrameFillAngle(), 90);
    EXPECT_EQ(level0->branchFrameType(), 1);
    EXPECT_FLOAT_EQ(level0->branchLineWidth(), 4);
    for (int level = 1; level <= 4; ++level)
        EXPECT_EQ(sheet->styleForMaster(level + 2)->branchLineType(), level) << level;
    // Levels 5 and 6 are left out: masters 7 and beyond keep their defaults.
    EXPECT_EQ(sheet->styleForMaster(7)->attributes(),
              std::make_shared<QXStyleSheetNode>()->styleForMaster(7)->attributes());
    EXPECT_TRUE(styleSheetNodeWithWindowsStyleGroup(nullptr));
}

TEST(WindowsImport, BareStreamsTimeScalesAndFailures) {
    wintest::Sample sample;
    wintest::sampleDocument(sample);
    // A bare stream imports like the stream inside a repository.
    auto bare = import(sample.stream.data());
    // There is no repository header in front of these bytes, so the importer has to recognise the
    // object stream by itself.
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->rootBranches().size(), 2u);
    EXPECT_TRUE(QXWINDocumentImporter::isWindowsDocumentData(sample.stream.data()));
    EXPECT_TRUE(QXWINDocumentImporter::isWindowsDocumentData(sampleData()));
    EXPECT_FALSE(QXWINDocumentImporter::isWindowsDocumentData(platform::Data(std::string("<map/>"))));

    // A time type is told by the label of the object the document refers to, not by a number.
    // Project management shares scale 0 with plain dates.
    const struct {
        const char* label;
        int32_t scale;
    } scales[] = {{"CTimeTypeDaily", 1},    {"CTimeTypeDate", 0},       {"CTimeTypeWeekly", 2},
                  {"CTimeTypeHistoric", 3}, {"CTimeTypeGeological", 4}, {"CTimeTypeProjectManagement", 0}};
    for (const auto& s : scales) {
        Stream stream;
        auto& document = stream.add("CMindMapDoc");
        auto& type = stream.add(s.label);
        // The type object stands after the document in the stream, so this reference points
        // forward and can be resolved only once the later object is known.
        document.ref("TimeType", type);
        auto node = import(stream.data());
        ASSERT_TRUE(node) << s.label;
        EXPECT_EQ(node->timeScaleType(), s.scale) << s.label;
    }

    // No repository section, a damaged stream, and no document object at all.
    platform::Error error;
    // The repository itself is well formed and unpacks. It fails because the section with the
    // document is absent.
    EXPECT_FALSE(import(wintest::repository({{"Other", {1}}}, true), &error));
    EXPECT_TRUE(error.failureReason.starts_with("failed to parse Windows document file")) << error.failureReason;
    auto cut = sample.stream.bytes();
    // The object count at the front still promises the full number of objects, so reading runs out
    // of bytes part way.
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(import(platform::Data(cut), &error));
    EXPECT_TRUE(error.failureReason.starts_with("failed to parse Windows document file"));
    // A readable stream without a document object is not an error: it gives an empty document, and
    // the lone node is not taken as a root branch.
    Stream empty;
    empty.add("CNode");
    auto nothing = import(empty.data());
    ASSERT_TRUE(nothing);
    EXPECT_TRUE(nothing->rootBranches().empty());
}

// A file with a repository header is a repository: when it does not unpack, it is refused with the reason,
// never read again as a bare object stream (which opened as an empty map). Lying sizes are refused before
// anything is allocated.
TEST(WindowsImport, DamagedRepositoriesAreRefusedWithTheirReason) {
    const platform::Data whole = sampleData();
    // Overwrites the declared length at offsets 53 to 56, low byte first, and leaves the
    // compressed bytes untouched. The two then disagree by exactly the amount chosen.
    auto withLength = [&](uint32_t length) {
        auto bytes = whole.toVector();
        bytes[53] = length & 0xFF;
        bytes[54] = (length >> 8) & 0xFF;
        bytes[55] = (length >> 16) & 0xFF;
        bytes[56] = (length >> 24) & 0xFF;
        return platform::Data(bytes);
    };
    // Reads the true length back from the header, so the cases one byte off remain right when the
    // sample changes.
    const uint32_t declared = readUInt32LE(whole.bytes() + 53);
    struct Case {
        std::string name;
        platform::Data data;
        std::string reason;
    };
    // The reasons differ by the check that fails first. 40 bytes end inside the 57-byte header,
    // and 60 leave 3 bytes of data. One byte too many declared unpacks but comes out short, while
    // one too few leaves zlib no room. 1 GiB exceeds the limit of 268435456 bytes, which is 256
    // MiB. 100 MiB stays below that limit but is more than so few bytes can expand to.
    std::vector<Case> cases = {
        {"cut in the header", whole.subdata(0, 40), "shorter than a repository header"},
        {"cut after the header", whole.subdata(0, 60), "compressed bytes can hold"},
        {"cut in half", whole.subdata(0, whole.length() / 2), "zlib error"},
        {"cut by one byte", whole.subdata(0, whole.length() - 1), "zlib error"},
        {"one byte more declared", withLength(declared + 1), "not the"},
        {"one byte less declared", withLength(declared - 1), "zlib error"},
        {"1 GiB declared", withLength(1u << 30), "more than 268435456 bytes are read"},
        {"more declared than the compressed bytes hold", withLength(100u << 20), "compressed bytes can hold"},
    };
    // An empty payload plus the adjustment declares exactly 1 GiB. Cutting at 57 leaves the header
    // alone, and the 12 filler bytes bring the file to 69.
    auto tiny = wintest::repository({}, true, 1 << 30).toVector();
    tiny.resize(57);
    tiny.insert(tiny.end(), 12, uint8_t('x'));
    cases.push_back({"69 bytes declaring 1 GiB", platform::Data(tiny), "more than 268435456 bytes are read"});
    // Changes the highest length byte from 0x40 to 0x01, and the other three are zero. 16 MiB
    // passes the size limit, so the check against the compressed size has to refuse it: deflate
    // expands by a factor of about 1000 at most, which makes some 12 KB from 12 bytes.
    tiny[56] = 1; // 16 MiB
    cases.push_back({"69 bytes declaring 16 MiB", platform::Data(tiny), "compressed bytes can hold"});
    // Single bits flipped across the compressed payload: zlib's checks catch each one.
    for (size_t offset = 57; offset < whole.length(); offset += 7) {
        auto bytes = whole.toVector();
        // Steps of 7 with the bit taken from offset % 8 move through all eight bit positions in
        // turn, so damage is not confined to one bit of the byte.
        bytes[offset] ^= uint8_t(1u << (offset % 8));
        cases.push_back({"bit flipped at " + std::to_string(offset), platform::Data(bytes), "compressed payload"});
    }
    for (const auto& c : cases) {
        // Damage does not stop a file from being recognised, since the header's magic is intact in
        // each case. The refusal must come from the import itself.
        ASSERT_TRUE(QXWINDocumentImporter::isWindowsDocumentData(c.data)) << c.name;
        platform::Error error;
        EXPECT_FALSE(import(c.data, &error)) << c.name;
        EXPECT_TRUE(error.failureReason.starts_with("failed to parse Windows document file (")) << c.name;
        // The specific reason stands inside the parentheses of the general message, so both parts
        // are checked separately.
        EXPECT_NE(error.failureReason.find(c.reason), std::string::npos) << c.name << ": " << error.failureReason;
    }
}

// The fuzz findings of other people (../shared/data/fuzz-findings): repositories claiming up to 1 GiB.
TEST(WindowsImport, OtherPeoplesFuzzFindingsAreRefused) {
    // An empty path means the shared folder was not found, and the test is then skipped. Once the
    // folder is there, a missing file counts as a failure.
    const std::string folder = testsupport::sharedDataPath("fuzz-findings");
    if (folder.empty())
        GTEST_SKIP() << "the shared fuzz findings (PLEXMORA_SHARED_DATA, else ../shared/data) are missing: not read";
    for (const char* name : {"win_repository-1.bin", "pse_storage-1.bin", "win_object_stream-1.bin"}) {
        const std::string path = folder + "/" + name;
        ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path << " is missing";
        platform::Error error;
        EXPECT_FALSE(import(platform::Data::contentsOfFile(path), &error)) << name;
        EXPECT_TRUE(error.failureReason.starts_with("failed to parse Windows document file (")) << name << ": "
                                                                                              << error.failureReason;
    }
}

TEST(WindowsImport, CurrentImporterOnlyWhileBuilding) {
    // These are static functions that code can ask without having an importer at hand. Left set
    // after an import, they would point at objects that may be gone.
    EXPECT_EQ(QXWINDocumentImporter::currentImporter(), nullptr);
    platform::Error error;
    auto importer = QXWINDocumentImporter::importerWithWindowsDocumentData(sampleData(), &error);
    ASSERT_TRUE(importer);
    EXPECT_EQ(QXWINDocumentImporter::currentDocumentNode(), nullptr);
    ASSERT_TRUE(importer->generateDocumentNode());
    // The importer is still alive here, so the null answers show that generateDocumentNode itself
    // cleared the state, not the importer's destructor.
    EXPECT_EQ(QXWINDocumentImporter::currentImporter(), nullptr);
    EXPECT_EQ(QXWINDocumentImporter::currentDocumentNode(), nullptr);
    // A second import works after the first.
    EXPECT_TRUE(import(sampleData()));
}

TEST(WindowsImport, EmbeddedFilesBesideTheImportedFile) {
    TemporaryFolder folder;
    platform::Error error;
    auto importer = QXWINDocumentImporter::importerWithWindowsDocumentData(sampleData(), &error);
    ASSERT_TRUE(importer);
    // The path has to be set before the document is generated, because carried files are written
    // next to it during that step. The map file itself need not exist.
    importer->setProcessedFilePath(folder.file("map.qxp"));
    auto document = importer->generateDocumentNode();
    ASSERT_TRUE(document);
    std::ifstream written(folder.file("report.txt"));
    std::string text;
    // If the file was not written, the stream fails to open, text stays empty and the comparison
    // fails.
    std::getline(written, text);
    EXPECT_EQ(text, "hello");
}

TEST(WindowsImport, FloatingOffsets) {
    QXWINImportContext context;
    context.windowsDocumentSize = platform::Size{1000, 2000};
    // A comment tied to a node: P = (300, 200, 100, 40), T = (100, 100, 80, 30).
    Stream stream;
    // The edges 100, 100, 180, 130 give the size 80 by 30 used in the expected values.
    auto& node = stream.add("CNode").rect("BoundingRect", 100, 100, 180, 130);
    auto pom = std::make_unique<QXPersistentObjectManager>(QXPersistentObjectManager::winDocumentImportFactory());
    QXBinPersistentStorageManager storage(pom.get());
    ASSERT_TRUE(storage.loadFromData(stream.data(), false));
    auto target = std::dynamic_pointer_cast<QXWINNode>(pom->getObjectById(node.id()));
    const platform::Rect p(300, 200, 100, 40);
    // x is 300 - 100 = 200. y is 100 + 45 - 200 - 40 = -95, where 45 is one and a half times the
    // target's height of 30. The page size plays no part when there is a target.
    EXPECT_EQ(floatingOffset(context, p, target.get(), p.size), platform::Point(200, -95));
    EXPECT_EQ(floatingOffset(context, p, target.get(), {100, 40}), platform::Point(200, -95));
    // Without a target the offset is taken from the page's bottom edge: x is 50 + 60 = 110, and y
    // is 2000 - 1030 - 60 = 910.
    EXPECT_EQ(floatingOffset(context, platform::Rect(50, 1000, 120, 60), nullptr, {120, 60}),
              platform::Point(110, 910));
    // With neither a target nor a page height there is nothing to measure from, so the offset
    // falls back to zero.
    context.windowsDocumentSize.reset();
    EXPECT_EQ(floatingOffset(context, p, nullptr, p.size), platform::Point(0, 0));
}
