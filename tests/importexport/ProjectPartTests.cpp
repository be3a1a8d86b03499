/*
 * Checks the hooks through which import and export pass project data to an installed project part.
 * A recording part is put in place for one test, and the importer and then the exporter run
 * against it. Each hook appends a line to one shared list, so comparing the list checks both the
 * arguments and the order of the calls. The part has to be installed before the import starts and
 * is taken out again when the test ends.
 */
#include "ImportHelpers.h"

#include "importexport/QXIntermediateProjectPart.h"
#include "importexport/QXIntermediateXML.h"
#include "importexport/QXPlexmoraExporter.h"

#include <gtest/gtest.h>

namespace {

// Records what the reader and the writer hand to the project side, and writes a marker of its own.
class RecordingPart : public QXIntermediateProjectPart {
public:
    std::vector<std::string> calls;

    void readTaskResources(QXDocumentNode&, const platform::XMLElement& root) override {
        calls.push_back("resources:" +
                        std::to_string(QXIntermediateXML::findChild(root, "TaskResources").childElements().size()));
    }
    void readProject(QXDocumentNode&, const platform::XMLElement& project) override {
        calls.push_back("project:" + project.attributeValue("StartDate").value_or(""));
    }
    // The title "Stop" stands for a task the part refuses. Its TimeInfo has no Task child, so the
    // missing duration is recorded as empty text: "task:Stop:".
    bool readTask(QXBranchNode& branch, const platform::XMLElement& timeInfo) override {
        calls.push_back("task:" + branch.title() + ":" +
                        QXIntermediateXML::findChild(timeInfo, "Task").attributeValue("Duration").value_or(""));
        return branch.title() != "Stop";
    }
    void readAssignments(QXBranchNode& branch, const platform::XMLElement& resources) override {
        calls.push_back("assign:" + branch.title() + ":" + resources.stringValue());
    }
    void readLinks(QXDocumentNode&, const std::map<std::string, std::shared_ptr<QXBranchNode>>& ids) override {
        calls.push_back("links:" + std::to_string(ids.size()));
    }
    // The lookup with at() throws if the exporter passes a branch it has not numbered, so a gap in
    // the numbering cannot go unnoticed.
    void writeTimeInfo(QXBranchNode& branch, platform::XMLElement& element,
                       const std::map<const QXBranchNode*, std::string>& numbers) override {
        calls.push_back("writeTask:" + numbers.at(&branch));
        QXPlexmoraExporter::XMLNode("Marker", &element);
    }
    void writeTaskResources(QXDocumentNode&, platform::XMLElement&) override { calls.push_back("writeResources"); }
    void writeProject(QXDocumentNode&, platform::XMLElement&) override { calls.push_back("writeProject"); }
};

struct Installed {
    std::shared_ptr<RecordingPart> part = std::make_shared<RecordingPart>();
    Installed() { QXIntermediateProjectPart::install(part); }
    // Runs even when a failed ASSERT leaves the test early, so the recording part does not stay
    // installed for later tests in the same process.
    ~Installed() { QXIntermediateProjectPart::install(nullptr); }
};

} // namespace

TEST(IntermediateProjectPart, ReaderAndWriterHandOverTheProjectElements) {
    Installed installed;
    // Both outer branches carry an Id, yet "links:1" is expected: the refused branch is not among
    // the ids handed to readLinks.
    auto result = importtest::importText(
        "<hlzv:Plexmora xmlns:hlzv=\"urn:x\" Time=\"ProjectManagement\">"
        "<hlzv:TaskResources><hlzv:Resource Name=\"Ann\" Type=\"1\"/></hlzv:TaskResources>"
        "<hlzv:Project StartDate=\"2024-01-01T08:00:00\"/><hlzv:Roots>"
        "<hlzv:Branch Id=\"1\"><hlzv:BranchText>A</hlzv:BranchText>"
        "<hlzv:TimeInfo Start=\"2024-01-01T08:00:00\"><hlzv:Task Duration=\"PT8H0M0S\"/></hlzv:TimeInfo>"
        "<hlzv:Resources><hlzv:Resource>Ann</hlzv:Resource></hlzv:Resources></hlzv:Branch>"
        "<hlzv:Branch Id=\"2\"><hlzv:BranchText>Stop</hlzv:BranchText><hlzv:TimeInfo End=\"2024-01-02T08:00:00\"/>"
        "<hlzv:SubBranches><hlzv:Branch><hlzv:BranchText>Not read</hlzv:BranchText></hlzv:Branch></hlzv:SubBranches>"
        "</hlzv:Branch></hlzv:Roots></hlzv:Plexmora>",
        "Plexmora XML Document");
    ASSERT_TRUE(result.document) << result.error.failureReason;
    // A refused task ends the reading of its branch; what was read stays.
    EXPECT_EQ(installed.part->calls,
              (std::vector<std::string>{"resources:1", "project:2024-01-01T08:00:00", "task:A:PT8H0M0S", "assign:A:Ann",
                                        "task:Stop:", "links:1"}));
    EXPECT_EQ(importtest::outline(*result.document), "A\nStop\n");

    // Drops the reader's entries so that the next comparison sees the writer's calls alone.
    installed.part->calls.clear();
    auto xml = QXPlexmoraExporter(*result.document).intermediateXMLDocument();
    EXPECT_EQ(installed.part->calls,
              (std::vector<std::string>{"writeTask:1", "writeTask:2", "writeResources", "writeProject"}));
    auto branch = QXIntermediateXML::findChild(QXIntermediateXML::findChild(xml.rootElement(), "Roots"), "Branch");
    EXPECT_TRUE(QXIntermediateXML::findChild(branch, "Marker"));
    // The recording part leaves the root element untouched, so this attribute must come from the
    // exporter itself.
    EXPECT_EQ(xml.rootElement().attributeValue("Time"), "ProjectManagement");
}
