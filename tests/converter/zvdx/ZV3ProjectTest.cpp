#include "../ConverterTestSupport.h"

#include "converter/MMDocument.h"
#include "converter/qx_branch.h"
#include "converter/zvdx/ZV3Packager.h"
#include "converter/zvdx/zv3_branch.h"
#include "converter/zvdx/zv3_export.h"
#include "converter/zvdx/zv3_import.h"
#include "converter/zvdx/zv3_style.h"
#include "core/CLData.h"
#include "core/CLFileWrapper.h"
#include "core/CLMutableArray.h"
#include "core/CLString.h"
#include "core/CLZipFileWrapper.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"

namespace {

std::string zv3ProjectText(CLString* string) {
    return string ? string->UTF8String() : "(none)";
}

std::string zv3ProjectXml(XMLNode* node) {
    return zv3ProjectText(node->XMLString());
}

class ZV3ProjectTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        job = QXConverter::alloc()->init()->autorelease();
    }
    MMDocument* nativeDocument(const std::string& body) {
        auto* package = static_cast<CLZipFileWrapper*>(
            CLZipFileWrapper::alloc()->initDirectoryWithFileWrappers(nullptr)->autorelease());
        const std::string contents = "<document uid=\"{DOC}\">" + body + "</document>";
        package->addFileWrapperAtPath("contents.xml")
            ->setRegularFileContents(CLData::dataWithBytesLength(contents.data(), contents.size()));
        MMDocument* document = MMDocument::alloc()->initWithFormatConverter(nullptr, job)->autorelease();
        document->setFileWrapper(package);
        return document;
    }
    ZV3Packager* package() {
        auto* packager =
            static_cast<ZV3Packager*>(ZV3Packager::alloc()->initWithFormatConverter("ZVDX", job)->autorelease());
        packager->setFileWrapper(ZV3Packager::blankPackage());
        return packager;
    }
    XMLElement* firstBranch(MMDocument* document) {
        return static_cast<XMLElement*>(document->rootBranches()->objectAtIndex(0));
    }
    QXConverter* job = nullptr;
};

} // namespace

TEST_F(ZV3ProjectTest, DatesPerCalendar) {
    struct Case {
        const char* timescale;
        const char* start;
        const char* end;
        const char* zvStart;
        const char* startResolution;
        const char* zvEnd;
    };
    const Case cases[] = {
        {"standard", "Y2024/3/5", "Y2024/3/5 9:30", "2024-03-05T00:00:00", "2", "2024-03-05T09:30:00"},
        {"standard", "Y2024", "", "2024-01-01T00:00:00", "0", "(none)"},
        {"taskmanagement", "Y2024/3/5 9:30:15", "", "2024-03-05T09:30:15", "5", "(none)"},
        {"daily", "D1 1", "D2", "90000", "1", "172800"},
        {"weekly", "W2/3 4", "", "1483200", "2", "(none)"},
        {"geological", "Y-65000000", "", "-65000000", "0", "(none)"},
        {"historic", "Y-44/3/15", "", nullptr, "2", "(none)"},
    };
    for (const Case& test : cases) {
        std::string attributes = std::string(" start=\"") + test.start + "\"";
        if (*test.end)
            attributes += std::string(" end=\"") + test.end + "\"";
        MMDocument* source = nativeDocument(std::string("<timescale type=\"") + test.timescale + "\"/><branch" +
                                            attributes + "><title>b</title></branch>");
        ZV3Packager* packager = package();
        zv3_export out(job, source, packager);
        out.setDocumentCalendar(source->calendar());
        qx_branch native(firstBranch(source));
        zv3_branch target(packager->addRootBranchWithTitle("b"));
        out.exportBranchDates(native, target);
        XMLElement* time = target.time(false);
        ASSERT_NE(time, nullptr) << test.start;
        zv3_node dates(time);
        if (test.zvStart) {
            EXPECT_EQ(zv3ProjectText(dates.propertyValue("task.start")), test.zvStart) << test.start;
        }
        EXPECT_EQ(zv3ProjectText(dates.propertyValue("task.startresolution")), test.startResolution) << test.start;
        EXPECT_EQ(zv3ProjectText(dates.propertyValue("task.end")), test.zvEnd) << test.start;
        EXPECT_EQ(zv3ProjectText(target.attributeValue("taskinfo.ref")), zv3ProjectText(dates.uid()));

        MMDocument* back = nativeDocument("<branch><title>b</title></branch>");
        zv3_import in(job, back, packager);
        in.documentCalendar();
        qx_branch imported(firstBranch(back));
        in.importDates(target, imported);
        EXPECT_EQ(zv3ProjectText(imported.startDate()), test.start) << test.timescale;
        EXPECT_EQ(zv3ProjectText(imported.endDate()), *test.end ? test.end : "(none)") << test.timescale;
    }
}

TEST_F(ZV3ProjectTest, SecondEndDateAndMissingResolution) {
    // The native end goes where the reader takes it from; the second end fills in only without one.
    MMDocument* source = nativeDocument("<timescale type=\"standard\"/><branch start=\"Y2024/1/1\" end=\"Y2024/1/5\" "
                                        "end2=\"Y2024/1/9\"><title>b</title></branch><branch start=\"Y2024/1/1\" "
                                        "end2=\"Y2024/1/9\"><title>c</title></branch>");
    ZV3Packager* packager = package();
    zv3_export out(job, source, packager);
    out.setDocumentCalendar(source->calendar());
    for (size_t i = 0; i < 2; ++i) {
        qx_branch native(static_cast<XMLElement*>(source->rootBranches()->objectAtIndex(i)));
        zv3_branch target(packager->addRootBranchWithTitle("b"));
        out.exportBranchDates(native, target);
        EXPECT_EQ(zv3ProjectText(zv3_node(target.time(false)).propertyValue("task.end")),
                  i == 0 ? "2024-01-05T00:00:00" : "2024-01-09T00:00:00");
    }
    // A start without its resolution is no date; an empty end with a resolution is no end.
    zv3_branch bare(packager->addRootBranchWithTitle("x"));
    zv3_node time(bare.time(true));
    time.setPropertyValue("task.start", "2024-01-01T00:00:00", "dt");
    zv3_branch emptyEnd(packager->addRootBranchWithTitle("y"));
    zv3_node endless(emptyEnd.time(true));
    endless.setPropertyValue("task.start", "2024-01-01T00:00:00", "dt");
    endless.setPropertyValue("task.startresolution", "2");
    endless.setPropertyValue("task.end", "", "dt");
    endless.setPropertyValue("task.endresolution", "2");
    MMDocument* back = nativeDocument("<branch><title>b</title></branch>");
    zv3_import in(job, back, packager);
    qx_branch imported(firstBranch(back));
    in.importDates(bare, imported);
    EXPECT_EQ(imported.startDate(), nullptr);
    in.importDates(emptyEnd, imported);
    EXPECT_EQ(zv3ProjectText(imported.startDate()), "Y2024/1/1");
    EXPECT_EQ(imported.endDate(), nullptr);
}

TEST_F(ZV3ProjectTest, ProjectRoundTrip) {
    const std::string project =
        "<timescale type=\"projectmanagement\"/>"
        "<branch uid=\"{B1}\" percentcomplete=\"40\" priority=\"200\"><title>Task</title>"
        "<task uid=\"{T1}\" start=\"Y2024/3/5 9:30\" end=\"Y2024/3/8\" startresolution=\"1\" endresolution=\"4\" "
        "duration=\"PT24H00M00S\" duration.format=\"7\" deadline=\"2024-04-01T00:00:00\" constraint.type=\"2\" "
        "constraint.date=\"2024-03-05T00:00:00\" hidden=\"1\" active=\"0\" manual=\"0\" contact=\"dropped\">"
        "<taskrelation uid=\"{L1}\" predecessor.ref=\"{T2}\" link.type=\"1\" lag.format=\"7\" link.lag=\"PT8H00M00S\"/>"
        "<successors>{T3}</successors>"
        "<assignment uid=\"{A1}\" resource.ref=\"{R1}\" units=\"1\" work=\"PT8H00M00S\"/></task>"
        "<taskresource target=\"resource:{R1}\"/><taskresource target=\"resource:{R1}\"/></branch>"
        "<branch uid=\"{B2}\"><title>No id</title><task cost=\"5\"/></branch>"
        "<taskresource uid=\"{R1}\" type=\"0\" name=\"Ann O'Neil\" email=\"ann@example.org\" standard.rate=\"10\"/>"
        "<taskresource uid=\"{R2}\" name=\"Unused\"/>"
        "<projectmanagement uid=\"{P}\" WeekStartDay=\"1\" startdate=\"Y2024/3/1\" ScheduleFromStart=\"1\" "
        "ShowCriticalPath=\"0\"><weekday daytype=\"1\"><workingtime starttime=\"08:00\" endtime=\"12:00\"/></weekday>"
        "<exceptionday daytype=\"0\" date=\"2024-12-25\"/>"
        "<calendar uid=\"{C1}\" basecalendar.ref=\"{P}\" resource.ref=\"{R1}\"><exceptionday date=\"2024-05-01\"/>"
        "<exceptionday date=\"2024-05-02\"/></calendar></projectmanagement>";
    MMDocument* source = nativeDocument(project);
    ZV3Packager* packager = package();
    zv3_export out(job, source, packager);
    out.setDocumentCalendar(source->calendar());
    CLArray* roots = source->rootBranches();
    std::vector<zv3_branch> targets;
    for (size_t i = 0; i < roots->count(); ++i) {
        qx_branch native(static_cast<XMLElement*>(roots->objectAtIndex(i)));
        zv3_branch target(packager->addRootBranchWithTitleUUID("t", native.uid()));
        out.exportTask(native, target);
        out.exportBranchDates(native, target);
        targets.push_back(target);
    }
    out.exportTaskResources();
    out.exportProject();

    XMLElement* document = packager->documentElement();
    EXPECT_EQ(zv3ProjectText(document->stringValueForAttributeName("timescale")), "projectmanagement");
    EXPECT_EQ(zv3ProjectText(document->stringValueForAttributeName("timetype.ref")), "{P}");
    zv3_node task(targets[0].task(false));
    EXPECT_EQ(zv3ProjectText(task.uid()), "{T1}");
    EXPECT_EQ(zv3ProjectText(targets[0].attributeValue("taskinfo.ref")), "{T1}");
    EXPECT_EQ(zv3ProjectText(task.propertyValue("task.hidden")), "-1");
    EXPECT_EQ(zv3ProjectText(task.propertyValue("task.startresolution")), "2");
    EXPECT_EQ(zv3ProjectText(task.propertyValue("task.start")), "2024-03-05T09:30:00");
    EXPECT_EQ(zv3ProjectText(task.propertyType("task.duration")), "dn");
    EXPECT_EQ(task.propertyValue("task.contact"), nullptr);
    EXPECT_EQ(zv3ProjectText(zv3_node::firstChild(targets[0].obj(), "resources.list")->stringValueForAttributeName("resources")),
              "{R1};{R1}");
    // A task without an identifier gets one and keeps its fields.
    zv3_node second(targets[1].task(false));
    EXPECT_EQ(zv3ProjectText(second.propertyValue("task.cost")), "5");
    EXPECT_EQ(zv3ProjectText(targets[1].attributeValue("taskinfo.ref")), zv3ProjectText(second.uid()));
    // Every resource goes out, the unused one too.
    EXPECT_EQ(zv3_node::elementsAtPath(document, "resources.list/resource")->count(), 2u);
    XMLElement* calendar = static_cast<XMLElement*>(
        zv3_node::elementsAtPath(document, "projectmanagement/calendars.list/calendar")->objectAtIndex(0));
    EXPECT_EQ(zv3_node::elementsAtPath(calendar, "exceptiondays.list/weekday")->count(), 2u);
    EXPECT_EQ(
        zv3ProjectText(zv3_node::firstChild(document, "projectmanagement")->stringValueForAttributeName("ScheduleFromStart")),
        "-1");

    MMDocument* back = nativeDocument("<branch><title>a</title></branch><branch><title>b</title></branch>");
    zv3_import in(job, back, packager);
    back->setCalendar(in.documentCalendar());
    in.importTaskResources();
    in.importProject();
    for (size_t i = 0; i < targets.size(); ++i) {
        qx_branch native(static_cast<XMLElement*>(back->rootBranches()->objectAtIndex(i)));
        in.importTask(targets[i], native);
    }
    qx_branch first(firstBranch(back));
    XMLElement* nativeTask = first.task(nullptr, false);
    ASSERT_NE(nativeTask, nullptr);
    // Task dates are at least day-precise: the start's resolution 1 became 2, and the end comes back to the
    // minute its resolution names.
    EXPECT_EQ(zv3ProjectXml(nativeTask),
              "<task uid=\"{T1}\" start=\"Y2024/3/5\" startresolution=\"2\" end=\"Y2024/3/8 0:0\" endresolution=\"4\" "
              "duration=\"PT24H00M00S\" duration.format=\"7\" deadline=\"2024-04-01T00:00:00\" constraint.type=\"2\" "
              "constraint.date=\"2024-03-05T00:00:00\" manual=\"0\" hidden=\"1\" active=\"0\">"
              "<taskrelation uid=\"{L1}\" predecessor.ref=\"{T2}\" link.type=\"1\" lag.format=\"7\" "
              "link.lag=\"PT8H00M00S\"/><successors>{T3}</successors>"
              "<assignment uid=\"{A1}\" resource.ref=\"{R1}\" units=\"1\" work=\"PT8H00M00S\"/></task>");
    EXPECT_EQ(first.percentcomplete(), 40);
    EXPECT_EQ(first.priority(), 200);
    EXPECT_EQ(first.taskResources()->count(), 2u);
    EXPECT_EQ(zv3ProjectText(back->taskResource("{R1}", false)->stringValueForAttributeName("name")), "Ann O'Neil");
    EXPECT_NE(back->taskResource("{R2}", false), nullptr);
    XMLElement* nativeProject = back->project("{P}", false);
    ASSERT_NE(nativeProject, nullptr);
    EXPECT_EQ(zv3ProjectText(nativeProject->stringValueForAttributeName("ScheduleFromStart")), "1");
    EXPECT_EQ(zv3ProjectXml(nativeProject->firstElementForName("weekday")),
              "<weekday daytype=\"1\"><workingtime starttime=\"08:00\" endtime=\"12:00\"/></weekday>");
    EXPECT_EQ(nativeProject->firstElementForName("calendar")->elementsForName("exceptionday")->count(), 2u);
}

TEST_F(ZV3ProjectTest, PackagerProjectAccessorsAndBranchTaskData) {
    ZV3Packager* packager = package();
    EXPECT_EQ(packager->documentCalendar(nullptr, true), nullptr); // not a project document
    packager->setTimescale("projectmanagement");
    XMLElement* project = packager->documentCalendar("{P'1}", true);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(packager->project("{P'1}", false), project);
    EXPECT_EQ(packager->project(nullptr, false), project);
    EXPECT_EQ(zv3ProjectText(packager->documentElement()->stringValueForAttributeName("timetype.ref")), "{P'1}");
    EXPECT_EQ(packager->taskResource("{R'}", false), nullptr);
    XMLElement* resource = packager->taskResource("{R'}", true);
    EXPECT_EQ(packager->taskResource("{R'}", false), resource);
    EXPECT_EQ(packager->taskResources()->count(), 1u);

    zv3_branch branch(packager->addRootBranchWithTitle("b"));
    EXPECT_FALSE(branch.hasTask());
    branch.addTaskDate("2024-03-05T09:30:00", "", "1", "");
    EXPECT_TRUE(branch.hasTask());
    branch.setDuration("PT8H00M00S");
    EXPECT_EQ(zv3ProjectText(branch.duration()), "PT8H00M00S");
    CLString* resolution = nullptr;
    EXPECT_NE(branch.startTaskDate(&resolution), nullptr);
    EXPECT_EQ(zv3ProjectText(resolution), "2");
    EXPECT_EQ(branch.endTaskDate(nullptr), nullptr);
    // Assigned twice, listed twice; an identifier without a resource is dropped on reading.
    branch.addTaskResource("{R'}");
    branch.addTaskResource("{R'}");
    zv3_node::firstChild(branch.obj(), "resources.list")
        ->setStringValueForAttributeName("{R'};{R'};{GONE}", "resources");
    EXPECT_EQ(branch.taskResources()->count(), 2u);
    EXPECT_TRUE(!branch.IsManualTask());
    zv3_node(branch.task(false)).setPropertyValue("task.manual", "-1");
    EXPECT_TRUE(branch.IsManualTask());

    zv3_style style(XMLNode::elementWithName("propertygroup"));
    EXPECT_EQ(style.branchFrameType(), 0);
    style.setBranchFrameType(17);
    style.setBranchFrameConerHeight(5);
    style.setBranchFrameConerWidth(7);
    EXPECT_EQ(style.branchFrameType() * 100 + style.branchFrameConerHeight() * 10 + style.branchFrameConerWidth(),
              1757);
}
