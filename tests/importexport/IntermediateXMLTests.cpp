/*
 * Checks the intermediate XML format, from the text forms of single values up to a whole map that
 * is written, read and written again. Short XML texts, wrapped in a minimal root, go through the
 * importer; documents built in code go through the exporter; the round trip feeds the output of
 * one into the other. Several tests pin down what the reader does with missing, repeated or odd
 * input: it falls back to a default, leaves the item out, or adds a warning to the document.
 */
#include "ImportHelpers.h"

#include "importexport/QXIntermediateXML.h"
#include "importexport/QXPlexmoraExporter.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXPictureNode.h"
#include "model/QXReferenceNode.h"
#include "model/QXStyleNode.h"
#include "platform/graphics/Image.h"
#include "utilities/QXCustomXMLAttributes.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace QXIntermediateXML;

namespace {

// What stands between Open and Close becomes the content of Roots. The hlzv prefix is declared
// here, so fragments can use it without declaring it again.
const std::string Open = "<hlzv:Plexmora xmlns:hlzv=\"http://www.plexmora.com/xml/PlexmoraXML\"><hlzv:Roots>";
const std::string Close = "</hlzv:Roots></hlzv:Plexmora>";

// ASSERT macros need a function that returns void, so a failed import is noted with EXPECT and
// null is returned. Callers assert on the result before they use it.
std::shared_ptr<QXDocumentNode> read(const std::string& branches) {
    auto result = importtest::importText(Open + branches + Close, "Plexmora XML Document");
    EXPECT_TRUE(result.document) << result.error.failureReason;
    return result.document;
}

// Id and title go into the XML as they are, so a caller has to escape & and < itself. Further
// elements passed in follow the BranchText.
std::string branch(const std::string& id, const std::string& title, const std::string& inside = {}) {
    return "<hlzv:Branch Id=\"" + id + "\"><hlzv:BranchText>" + title + "</hlzv:BranchText>" + inside +
           "</hlzv:Branch>";
}

// Branch with a one-time Id, as a file gives it: dates, priority and completion have no setters.
std::shared_ptr<QXBranchNode> plannedBranch(const std::string& title) {
    // The element has the form of a native file's branch and is handed to the node's own reader
    // with no parent. The caller has to insert the branch into a tree. Priority 700 and completion
    // 40 differ from the defaults 500 and 0, so losing them would show.
    platform::XMLElement element("branch");
    element.setAttribute("title", title);
    element.setAttribute("start",
                         HSDateTime::withYearsMonthDayHoursMinutesSeconds(2027, 3, 1, 9, 30, 0).stringRepresentation());
    element.setAttribute("end",
                         HSDateTime::withYearsMonthDayHoursMinutesSeconds(2027, 3, 5, 17, 0, 0).stringRepresentation());
    element.setAttribute("priority", "700");
    element.setAttribute("percentcomplete", "40");
    return QXBranchNode::withParentXMLElement(nullptr, element);
}

} // namespace

TEST(IntermediateXMLFormat, TextForms) {
    // The order is blue, green, red: pure red has blue 00, green 00 and red ff.
    EXPECT_EQ(mapColorString(platform::Color::rgb(1, 0, 0)), "#0000ff");
    // Alpha goes in front and is left out for opaque colours. Half of 255 is 127.5, which is cut
    // to 127, or 7f, and not rounded up to 80.
    EXPECT_EQ(mapColorString(platform::Color::rgb(1, 0, 0, 0.5)), "#7f0000ff");
    EXPECT_EQ(mapColorString(platform::Color::rgb(0, 0.5, 1)), "#ff7f00");
    // Reading and writing must cancel out. For 7f this means that 127/255 has to come back as 127,
    // although the writer cuts fractions and a slightly smaller value would give 7e.
    for (auto text : {"#0000ff", "#7f0000ff", "#ff7f00"})
        EXPECT_EQ(mapColorString(*colorFromString(text)), text) << text;
    // Refused are an empty text, digit counts of 3, 5, 7 and 9, and letters that are not
    // hexadecimal.
    for (auto text : {"", "#fff", "#12345", "#1234567", "#gggggg", "#123456789"})
        EXPECT_FALSE(colorFromString(text)) << text;

    EXPECT_EQ(timeSpanToXMLDuration(5400), "PT1H30M00S");
    EXPECT_EQ(timeSpanToXMLDuration(90061), "PT25H01M01S");
    EXPECT_EQ(xmlTimeSpanToSeconds("PT1H30M00S"), 5400);
    // The reader takes single digits although the writer pads to two: 8 × 3600 is 28800.
    EXPECT_EQ(xmlTimeSpanToSeconds("PT8H0M0S"), 28800);
    // A day part is not understood, and a second hour part makes the whole text invalid instead of
    // being added.
    EXPECT_FALSE(xmlTimeSpanToSeconds("P1D"));
    EXPECT_FALSE(xmlTimeSpanToSeconds("PT1H2H"));

    auto date = HSDateTime::withYearsMonthDayHoursMinutesSeconds(2013, 12, 24, 8, 5, 9);
    EXPECT_EQ(dateTimeToXMLDateTime(date), "2013-12-24T08:05:09");
    EXPECT_EQ(dateToXMLDate(date), "2013-12-24");
    EXPECT_EQ(timeToXMLTime(date), "08:05:09");
    // Dates are compared through their text representation, so equality here reaches as far as
    // that text does.
    EXPECT_EQ(xmlDateTimeToDateTime("2013-12-24T08:05:09")->stringRepresentation(), date.stringRepresentation());
    // The date reader accepts a full date and time and the date is taken from it; the time reader
    // in the next line gets a bare time.
    EXPECT_EQ(dateToXMLDate(*xmlDateToDateTime("2013-12-24T08:05:09")), "2013-12-24");
    EXPECT_EQ(timeToXMLTime(*xmlTimeToDateTime("17:30:00")), "17:30:00");
    // The "T" is required even for a bare date, and something must stand around it. Month 13, 30
    // February and the year 0 are refused and not carried over into a neighbouring date.
    for (auto text : {"2013-12-24", "", "T", "2013-13-01T00:00:00", "2013-02-30T00:00:00", "0000-01-01T00:00:00"})
        EXPECT_FALSE(xmlDateTimeToDateTime(text)) << text;
    // Missing pieces take their first value; a piece reads as far as it has a number; what follows a second "T"
    // or a fourth date piece is not read.
    for (auto [text, read] : {std::pair{"2026-3T8", "2026-03-01T08:00:00"},
                              std::pair{"2026-03-02T08:30", "2026-03-02T08:30:00"},
                              std::pair{" 2026-+3-2x T 8:5:9.75", "2026-03-02T08:05:09"},
                              std::pair{"2026-03-02T08:30:15T23:59:59", "2026-03-02T08:30:15"},
                              std::pair{"2026-03-02-05T08:00:00", "2026-03-01T08:00:00"},
                              std::pair{"2026-03-02T08:00:00:07", "2026-03-02T08:00:00"},
                              std::pair{"000000000000000000000000000000002026-03-02T1:2:3", "2026-03-02T01:02:03"}}) {
        // In "2026-3T8" the day becomes 01 and minutes and seconds 00. In the untidy text the
        // spaces and the plus sign are passed over, "2x" reads as 2 and 9.75 as 9. A fourth date
        // piece costs the day its value: "2026-03-02-05" gives day 01, not 02. The row of zeros
        // shows that the length of a number does not matter, just its value.
        auto date = xmlDateTimeToDateTime(text);
        ASSERT_TRUE(date) << text;
        EXPECT_EQ(dateTimeToXMLDateTime(*date), read) << text;
    }

    // A font takes three parts, split by commas or blanks. Without the third part, or with a size
    // that is no number, there is no font at all and no default steps in.
    auto font = fontFromXMLString("Helvetica,14,1");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->pointSize(), 14);
    EXPECT_TRUE(fontFromXMLString("Helvetica 12 0"));
    EXPECT_FALSE(fontFromXMLString("Helvetica,12"));
    EXPECT_FALSE(fontFromXMLString("Helvetica,abc,0"));
}

// Shows which parts are written even for an empty document and which appear once they hold
// something. Readers of the format can count on Roots, but not on PageColor or a branch's Comment.
TEST(IntermediateXMLWriter, EmptyDocumentAndOmittedDefaults) {
    auto document = std::make_shared<QXDocumentNode>();
    auto xml = QXPlexmoraExporter(*document).intermediateXMLDocument();
    auto root = xml.rootElement();
    EXPECT_EQ(root.name(), "hlzv:Plexmora");
    EXPECT_EQ(root.URI(), NamespaceURI);
    // The attribute holds a pair, namespace and location, and the writer uses the same constant
    // for both.
    EXPECT_EQ(root.attributeValue("xsi:schemaLocation"), std::string(NamespaceURI) + " " + NamespaceURI);
    EXPECT_TRUE(root.attributeValue("WordWrapText"));
    EXPECT_FALSE(root.attributeValue("PageColor"));
    auto children = root.childElements();
    // Roots is there without any children, followed by the summary. The element is spelled
    // "SummeryInfo" in the format, and the round trip below looks it up by the same spelling.
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0].name(), "hlzv:Roots");
    EXPECT_EQ(children[0].childCount(), 0u);
    EXPECT_EQ(children[1].name(), "hlzv:SummeryInfo");
    EXPECT_TRUE(children[1].attributeValue("CurrentDate"));

    auto plain = std::make_shared<QXBranchNode>();
    document->addRootBranch(plain);
    plain->setTitle("Plain");
    // A new exporter is made after the branch was added. findChild is given names without the hlzv
    // prefix, and a child that is absent tests as false, as the checks below use it.
    auto element =
        findChild(findChild(QXPlexmoraExporter(*document).intermediateXMLDocument().rootElement(), "Roots"), "Branch");
    // Ids are given out by the writer, starting at 1.
    EXPECT_EQ(element.attributeValue("Id"), "1");
    // Completion is written even at 0, while an unchanged priority is left out.
    EXPECT_EQ(element.attributeValue("PercentComplete"), "0");
    EXPECT_FALSE(element.attributeValue("Priority"));
    EXPECT_FALSE(element.attributeValue("IncludeInExport"));
    EXPECT_FALSE(findChild(element, "Comment"));
    EXPECT_FALSE(findChild(element, "TimeInfo"));
    EXPECT_EQ(findChild(element, "BranchText").stringValue(), "Plain");
}

TEST(IntermediateXMLReader, BranchContents) {
    // The second branch has fourteen resource items. Three become notes, five become links and one
    // becomes a connection. The other five add nothing: a hyperlink without a target, an embedded
    // file without data, a repeated relation, a relation to an unknown Id and an unknown element.
    auto document = read(
        branch("a", "First", "<hlzv:Comment Left=\"-1\" Top=\"-1\">Remark</hlzv:Comment>") +
        branch("a", "Second",
               "<hlzv:BranchResources>"
               "<hlzv:ResourceItem><hlzv:ASCIIText Name=\"Lines\">one&lt;br&gt;two</hlzv:ASCIIText></hlzv:ResourceItem>"
               "<hlzv:ResourceItem><hlzv:RtfText PlainText=\"fallback\">not base64!</hlzv:RtfText></hlzv:ResourceItem>"
               "<hlzv:ResourceItem><hlzv:HTMLText PlainText=\"p\"><html><body><p>Rich <b>note</b></p></body></html>"
               "</hlzv:HTMLText></hlzv:ResourceItem>"
               "<hlzv:ResourceItem><Hyperlink Url=\"https://example.org/a\"/></hlzv:ResourceItem>"
               "<hlzv:ResourceItem><hlzv:Hyperlink Url=\"mailto:me@example.org\"/></hlzv:ResourceItem>"
               "<hlzv:ResourceItem><hlzv:Button Email=\"mailto:you@example.org\"/></hlzv:ResourceItem>"
               "<hlzv:ResourceItem><hlzv:Hyperlink Path=\"https://example.org/b\"/></hlzv:ResourceItem>"
               "<hlzv:ResourceItem><hlzv:Hyperlink Name=\"nothing\"/></hlzv:ResourceItem>"
               "<hlzv:ResourceItem><hlzv:Attachment Path=\"/no/such/file.pdf\"/></hlzv:ResourceItem>"
               "<hlzv:ResourceItem><hlzv:Attachment Path=\"x.bin\" Embedded=\"x.bin\"/></hlzv:ResourceItem>"
               "<hlzv:ResourceItem><hlzv:Relation Target=\"a\"/></hlzv:ResourceItem>"
               "<hlzv:ResourceItem><hlzv:Relation Target=\"a\"/></hlzv:ResourceItem>"
               "<hlzv:ResourceItem><hlzv:Relation Target=\"missing\"/></hlzv:ResourceItem>"
               "<hlzv:ResourceItem><hlzv:Unknown/></hlzv:ResourceItem>"
               "</hlzv:BranchResources>"));
    ASSERT_TRUE(document);
    ASSERT_EQ(document->rootBranches().size(), 2u);
    auto first = document->rootBranches()[0];
    auto second = document->rootBranches()[1];
    // The Comment element ends up as the branch's own comment text.
    EXPECT_EQ(first->commentText(), "Remark");

    ASSERT_EQ(second->textnotes().size(), 3u);
    // Once the XML is parsed, the escaped text is a literal <br>, which the reader turns into a
    // carriage return and not a line feed.
    EXPECT_EQ(second->textnotes()[0]->text().string(), "one\rtwo");
    EXPECT_EQ(second->textnotes()[0]->title(), "Lines");
    // The content is no valid base64, so the PlainText attribute takes its place.
    EXPECT_EQ(second->textnotes()[1]->text().string(), "fallback");
    // Here the element's content wins over PlainText, which is just "p". Finding "Rich note" in
    // one piece shows that the bold markup is gone.
    EXPECT_NE(second->textnotes()[2]->text().string().find("Rich note"), std::string::npos);

    // The target decides the subtype, not the element: a Hyperlink gives 3 for a web address and 4
    // for mailto, and a Button with an Email gives 4 too. The order is that of the file, and a
    // Hyperlink without the prefix is read as well. The Attachment's path is kept with "file:" in
    // front, although nothing lies there.
    std::vector<std::pair<int32_t, std::string>> links;
    for (const auto& attachment : second->attachments())
        links.emplace_back(attachment->subtype(), attachment->targetRef());
    // The embedded attachment has no data in an intermediate file, so nothing is added for it.
    EXPECT_EQ(links, (std::vector<std::pair<int32_t, std::string>>{{3, "https://example.org/a"},
                                                                   {4, "mailto:me@example.org"},
                                                                   {4, "mailto:you@example.org"},
                                                                   {3, "https://example.org/b"},
                                                                   {2, "file:/no/such/file.pdf"}}));
    // Links from a Hyperlink are marked to show as a button, the one from an Attachment is not.
    EXPECT_TRUE(second->attachments()[0]->htmlShowAsButton());
    EXPECT_FALSE(second->attachments()[4]->htmlShowAsButton());

    // Both branches claim Id "a": references go to the later one, and a repeated relation adds nothing.
    ASSERT_EQ(second->connections().size(), 1u);
    // The relation stands in the second branch, which is also the later owner of the Id, so the
    // connection runs from that branch to itself and is still kept.
    EXPECT_EQ(second->connections()[0]->targetNode().get(), second.get());
}

TEST(IntermediateXMLReader, RootAttributesAndAppearance) {
    // The prefix is bound to another namespace here, so the reader must go by element names and
    // not by the namespace. "no" and "0" both stand for false, and "1" for true.
    auto result = importtest::importText(
        "<hlzv:Plexmora xmlns:hlzv=\"urn:other\" PageColor=\"#00ff00\" WordWrapText=\"no\" HorizontalGap=\"40\" "
        "VerticalGap=\"12.5\" ShowBranchConnections=\"0\" Time=\"Historic\"><hlzv:Roots>"
        "<hlzv:Branch Icons=\"flag;star\" Collapsed=\"1\" Priority=\"300\" PercentComplete=\"75\">"
        "<hlzv:BranchText Color=\"#0000ff\" BackgroundColor=\"#80ffffff\" Alignment=\"7\" Font=\"Helvetica,18,1\">T"
        "</hlzv:BranchText><hlzv:Boundary Color=\"FF0000\" BackgroundColor=\"#00FF00\"/>"
        "<hlzv:TimeInfo Start=\"2024-02-01T08:00:00\" End=\"2024-02-03T17:00:00\"/>"
        "<hlzv:SubBranches><hlzv:Branch IncludeInExport=\"0\"><hlzv:BranchText>Sub</hlzv:BranchText></hlzv:Branch>"
        "<hlzv:Other/></hlzv:SubBranches></hlzv:Branch></hlzv:Roots></hlzv:Plexmora>",
        "Plexmora XML Document");
    ASSERT_TRUE(result.document) << result.error.failureReason;
    auto& document = *result.document;
    auto style = document.style();
    EXPECT_EQ(mapColorString(*style->documentPageColor()), "#00ff00");
    EXPECT_FALSE(style->documentWordWrap());
    EXPECT_EQ(style->documentGapHorizontal(), 40);
    EXPECT_EQ(style->documentGapVertical(), 12.5);
    EXPECT_FALSE(style->documentShowsBranchConnections());

    auto root = document.rootBranches().front();
    // Icon names are separated by semicolons and keep their order.
    EXPECT_EQ(root->icons(), (std::vector<std::string>{"flag", "star"}));
    EXPECT_EQ(root->priority(), 300);
    EXPECT_EQ(root->complete(), 75);
    EXPECT_EQ(dateTimeToXMLDateTime(*root->beginDate()), "2024-02-01T08:00:00");
    EXPECT_EQ(dateTimeToXMLDateTime(*root->endDate()), "2024-02-03T17:00:00");
    auto branchStyle = root->style();
    EXPECT_TRUE(branchStyle->branchCollapsed());
    EXPECT_EQ(branchStyle->branchTextAlignment(), 0u); // out of range becomes 0
    EXPECT_EQ(branchStyle->branchTextFont()->pointSize(), 18);
    EXPECT_EQ(mapColorString(*branchStyle->branchTextColor()), "#0000ff");
    // No attribute says that the boundary is shown; the presence of the element is enough.
    EXPECT_TRUE(branchStyle->boundaryShow());
    // The line colour is given without "#" and the fill colour with it. Both are read, and the
    // digits come back in the order in which the file has them.
    EXPECT_EQ(NSHexRGBFromColor(branchStyle->boundaryLineColor()), "FF0000");
    EXPECT_EQ(NSHexRGBFromColor(branchStyle->boundaryFillColor()), "00FF00");
    // SubBranches holds two elements, but the one that is not a Branch adds no child.
    ASSERT_EQ(root->branches().size(), 1u);
    EXPECT_FALSE(root->branches().front()->includeInExport());
}

// A branch's completion, priority and dates are what a native file with the same values gives: a value out of
// range is warned of and left out, and dates out of order are kept as they are.
TEST(IntermediateXMLReader, BranchValuesAreWhatAFileGives) {
    // 500 and 0 are the values a branch has when priority or completion is absent or refused. 1200
    // and 150 are both out of range, so both defaults stay and there are two warnings; 1000 is
    // still in range, so with -5 there is one. A start that is no date leaves the begin empty
    // without a warning, and the end is read all the same.
    const struct {
        const char* attributes;
        const char* timeInfo; // the TimeInfo element's attributes, or none
        int64_t priority, complete;
        const char* begin; // "" for none
        const char* end;
        size_t warnings;
    } cases[] = {
        {"Priority=\"300\" PercentComplete=\"75\"", "Start=\"2024-02-01T08:00:00\" End=\"2024-02-03T17:00:00\"",
         300, 75, "2024-02-01T08:00:00", "2024-02-03T17:00:00", 0},
        {"", "Start=\"2024-02-01T08:00:00\" End=\"2024-02-01T08:00:00\"", 500, 0, "2024-02-01T08:00:00",
         "2024-02-01T08:00:00", 0},
        {"Priority=\"0\" PercentComplete=\"100\"", nullptr, 0, 100, "", "", 0},
        {"Priority=\"1200\" PercentComplete=\"150\"", nullptr, 500, 0, "", "", 2},
        {"Priority=\"1000\" PercentComplete=\"-5\"", "Start=\"2024-02-01T08:00:00\"", 1000, 0,
         "2024-02-01T08:00:00", "", 1},
        {"", "Start=\"2024-02-03T08:00:00\" End=\"2024-02-01T17:00:00\"", 500, 0, "2024-02-03T08:00:00",
         "2024-02-01T17:00:00", 0},
        {"", "End=\"2024-02-01T17:00:00\"", 500, 0, "", "2024-02-01T17:00:00", 0},
        {"", "Start=\"not a date\" End=\"2024-02-01T17:00:00\"", 500, 0, "", "2024-02-01T17:00:00", 0},
    };
    // No date becomes an empty text, so one comparison per date covers both its presence and its
    // value.
    auto text = [](const std::optional<HSDateTime>& date) { return date ? dateTimeToXMLDateTime(*date) : ""; };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.attributes) + " " + (c.timeInfo ? c.timeInfo : ""));
        // A null entry leaves the TimeInfo element out altogether, which differs from one without
        // attributes.
        const std::string timeInfo = c.timeInfo ? std::string("<hlzv:TimeInfo ") + c.timeInfo + "/>" : "";
        // The branch is spelled out here because the branch helper has no place for attributes
        // other than the Id.
        auto document = read(std::string("<hlzv:Branch ") + c.attributes + "><hlzv:BranchText>Task</hlzv:BranchText>" +
                             timeInfo + "</hlzv:Branch>");
        ASSERT_TRUE(document);
        auto branch = document->rootBranches().front();
        EXPECT_EQ(branch->title(), "Task");
        EXPECT_EQ(branch->priority(), c.priority);
        EXPECT_EQ(branch->complete(), c.complete);
        EXPECT_EQ(text(branch->beginDate()), c.begin);
        EXPECT_EQ(text(branch->endDate()), c.end);
        EXPECT_EQ(document->warnings().size(), c.warnings);
    }
}

TEST(IntermediateXMLReader, PicturesAndFilesFromTheResourceFolder) {
    testsupport::TemporaryFolder folder;
    // One picture lies above the 100 × 100 limit and one below it, so that both sizing rules are
    // met.
    auto large = platform::Image::withSize({400, 200}, false, [](const platform::Rect&) {}).pngRepresentation();
    auto small = platform::Image::withSize({50, 50}, false, [](const platform::Rect&) {}).pngRepresentation();
    ASSERT_TRUE(large.writeToFile(folder.file("large.png")));
    // The blank in this name is matched by "%20" in the map's path.
    ASSERT_TRUE(small.writeToFile(folder.file("small one.png")));
    registerImporters();
    platform::Error error;
    // The importer is created by hand because the resource folder has to be set between the lookup
    // and the generation, and importData does both in one go. The folders in these paths do not
    // exist here, so the pictures are found by their last part, after a backslash as well as a
    // slash.
    auto importer = QXDocumentImporter::importerWithDocumentData(
        platform::Data(
            Open + branch("1", "L", "<hlzv:BranchPicture Path=\"C:\\pictures\\large.png\"/>") +
            branch("2", "S", "<hlzv:BranchPicture Path=\"/elsewhere/small%20one.png\" Opacity=\"0.5\"/>") +
            branch("3", "T", "<hlzv:BranchPicture Path=\"/elsewhere/../large.png\" Width=\"30\" Height=\"20\"/>") +
            branch("4", "None", "<hlzv:BranchPicture Path=\"/nowhere/missing.png\"/>") + Close),
        "Plexmora XML Document", &error);
    ASSERT_TRUE(importer) << error.failureReason;
    // Has to come before generateDocumentNode, which looks the pictures up while it builds the
    // branches.
    importer->setExternalResourcePath(folder.path().string());
    auto document = importer->generateDocumentNode();
    ASSERT_TRUE(document);
    const auto& roots = document->rootBranches();
    ASSERT_EQ(roots.size(), 4u);
    ASSERT_TRUE(roots[0]->picture());
    // The title is the file name without its extension.
    EXPECT_EQ(roots[0]->picture()->title(), "large");
    // Larger than 100 × 100: sized for 100 × 100 as the picture allows; small pictures keep their size.
    auto largeSize = roots[0]->picture()->style()->pictureSize();
    // The exact size is left to the picture. The test asks for a limit of 200 on the longer side
    // and for a shape that is still wider than high, as 400 × 200 is.
    EXPECT_LE(std::max(largeSize.width, largeSize.height), 200);
    EXPECT_GT(largeSize.width, largeSize.height);
    ASSERT_TRUE(roots[1]->picture());
    EXPECT_EQ(roots[1]->picture()->style()->pictureSize(), (platform::Size{50, 50}));
    EXPECT_EQ(roots[1]->picture()->style()->pictureOpacity(), 0.5f);
    ASSERT_TRUE(roots[2]->picture());
    // A width and height in the file go before the picture's own measures: the 400 × 200 picture
    // becomes 30 × 20, although that changes its proportions.
    EXPECT_EQ(roots[2]->picture()->style()->pictureSize(), (platform::Size{30, 20}));
    // A file that is nowhere is still named inside the resource folder, where the user may put it.
    ASSERT_TRUE(roots[3]->picture());
    EXPECT_EQ(roots[3]->picture()->targetRef(), "file:" + folder.file("missing.png"));
}

// A map with every kind of branch content, written and read again, compared node by node.
TEST(IntermediateXMLRoundTrip, EveryKindOfContent) {
    testsupport::TemporaryFolder folder;
    auto png = platform::Image::withSize({32, 24}, false, [](const platform::Rect&) {}).pngRepresentation();
    // The map refers to the picture by its path, and the copy is later expected to name the same
    // path.
    ASSERT_TRUE(png.writeToFile(folder.file("picture.png")));

    auto document = std::make_shared<QXDocumentNode>();
    document->setDocumentTitle("Everything");
    document->style()->setDocumentPageColor(platform::Color::rgb(1, 1, 0.8));
    document->style()->setDocumentGapHorizontal(30);
    auto root = std::make_shared<QXBranchNode>();
    document->addRootBranch(root);
    // U+2028 is a line separator inside a title. The format does not keep it as such: the copy has
    // a plain line feed, which the title check below allows for.
    root->setTitle("Root\u2028second line");
    root->setCommentText("A comment");
    root->setIcons({"flag", "star"});
    root->addPicture()->setFilePath(folder.file("picture.png"));
    root->picture()->setTitle("picture");
    auto style = root->style();
    style->setBranchTextColor(platform::Color::rgb(1, 0, 0));
    style->setBranchTextBackgroundColor(platform::Color::rgb(0, 0, 1, 0.5));
    style->setBranchTextAlignment(1);
    style->setBranchTextFont(*platform::Font::withName("Helvetica", 16));
    style->setBoundaryShow(true);
    style->setBoundaryLineColor(platform::Color::rgb(1, 0, 0));
    style->setBoundaryFillColor(platform::Color::rgb(0, 1, 0));

    // The title has real & and < characters here, which the writer must escape, unlike the branch
    // helper above.
    auto planned = plannedBranch("Planned & <marked>");
    root->insertBranchAtIndex(planned, -1);
    // Being left out of exports does not keep a branch or attachment out of this format. The flag
    // itself is written, and both must be there again in the copy.
    planned->setIncludeInExport(false);
    planned->style()->setBranchCollapsed(true);
    auto note = planned->addTextnote();
    note->setTitle("Note title");
    note->setText(platform::AttributedString("Rich note text\nwith two lines"));
    auto web = planned->addAttachmentWithType(QXAttachmentWeb);
    web->setTitle("Site");
    web->setTargetRef("https://example.org/site?a=1&b=2");
    web->setHtmlShowAsButton(true);
    auto mail = planned->addAttachmentWithType(QXAttachmentMail);
    mail->setTitle("Mail");
    mail->setTargetRef("mailto:someone@example.org");
    mail->setHtmlShowAsButton(true);
    auto file = planned->addAttachmentWithType(QXAttachmentFile);
    file->setTitle("Manual");
    file->setTargetRef("file:/usr/share/doc/manual.pdf");
    file->setIncludeInExport(false);
    auto leaf = std::make_shared<QXBranchNode>();
    planned->insertBranchAtIndex(leaf, -1);
    leaf->setTitle("Leaf");
    auto connection = leaf->addConnection();
    // The connection leads from the deepest branch back to the root, so its target stands earlier
    // in the file than its source.
    connection->setTargetNode(root.get());
    connection->style()->setConnectionColor(platform::Color::rgb(0, 0.5, 0));
    connection->style()->setConnectionLineWidth(3);
    auto floating = std::make_shared<QXCommentNode>();
    document->addComment(floating);
    floating->setTitle("Floating on leaf");
    // This comment hangs on a branch, while the loose one below has the document itself as target.
    // The two are stored differently, so both kinds are needed.
    floating->setFloatingTargetNode(leaf.get());
    auto loose = std::make_shared<QXCommentNode>();
    document->addComment(loose);
    loose->setTitle("Loose comment");
    loose->setFloatingTargetNode(document.get());

    auto xml = QXPlexmoraExporter(*document).intermediateXMLDocument();
    auto text = xml.XMLData(platform::XMLNodePrettyPrint);
    auto result = importtest::importData(text, "XML Document");
    ASSERT_TRUE(result.document) << result.error.failureReason << "\n" << text.view();
    EXPECT_EQ(result.importerIcon, "i_plexmoraxml");
    auto& copy = *result.document;

    EXPECT_EQ(mapColorString(*copy.style()->documentPageColor()),
              mapColorString(*document->style()->documentPageColor()));
    EXPECT_EQ(copy.style()->documentGapHorizontal(), 30);
    // Both lists run in the same order, so equal indexes mean matching nodes. The sizes are
    // asserted first because the loop indexes both.
    std::vector<std::shared_ptr<QXBranchNode>> before = document->allBranches(), after = copy.allBranches();
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        auto& a = *before[i];
        auto& b = *after[i];
        SCOPED_TRACE(a.title());
        EXPECT_EQ(b.title(), a.title() == "Root\u2028second line" ? "Root\nsecond line" : a.title());
        EXPECT_EQ(b.level(), a.level());
        EXPECT_EQ(b.commentText(), a.commentText());
        EXPECT_EQ(b.icons(), a.icons());
        EXPECT_EQ(b.priority(), a.priority());
        EXPECT_EQ(b.complete(), a.complete());
        EXPECT_EQ(b.includeInExport(), a.includeInExport());
        EXPECT_EQ(b.beginDate().has_value(), a.beginDate().has_value());
        // The end date is dereferenced on the strength of the begin date. That holds here because
        // plannedBranch, the one source of dates in this map, sets both.
        if (a.beginDate()) {
            EXPECT_EQ(b.beginDate()->stringRepresentation(), a.beginDate()->stringRepresentation());
            EXPECT_EQ(b.endDate()->stringRepresentation(), a.endDate()->stringRepresentation());
        }
        auto sa = a.style(), sb = b.style();
        EXPECT_EQ(sb->branchCollapsed(), sa->branchCollapsed());
        EXPECT_EQ(sb->branchTextAlignment(), sa->branchTextAlignment());
        EXPECT_EQ(NSStringFromColor(sb->branchTextColor()), NSStringFromColor(sa->branchTextColor()));
        // The background's alpha of 0.5 is written as 7f, which reads back as 127/255 and not
        // exactly 0.5. Comparing the hexadecimal forms allows for that loss.
        EXPECT_EQ(mapColorString(*sb->branchTextBackgroundColor()), mapColorString(*sa->branchTextBackgroundColor()));
        EXPECT_EQ(sb->boundaryShow(), sa->boundaryShow());
        EXPECT_EQ(NSHexRGBFromColor(sb->boundaryLineColor()), NSHexRGBFromColor(sa->boundaryLineColor()));
        EXPECT_EQ(NSHexRGBFromColor(sb->boundaryFillColor()), NSHexRGBFromColor(sa->boundaryFillColor()));
        // Asserted, not just expected, because the block below dereferences both pictures as soon
        // as the original has one.
        ASSERT_EQ(b.picture() != nullptr, a.picture() != nullptr);
        if (a.picture()) {
            EXPECT_EQ(b.picture()->targetRef(), a.picture()->targetRef());
            EXPECT_EQ(b.picture()->title(), a.picture()->title());
        }
        ASSERT_EQ(b.textnotes().size(), a.textnotes().size());
        for (size_t n = 0; n < a.textnotes().size(); ++n) {
            EXPECT_EQ(b.textnotes()[n]->text().string(), a.textnotes()[n]->text().string());
            EXPECT_EQ(b.textnotes()[n]->title(), a.textnotes()[n]->title());
        }
        ASSERT_EQ(b.attachments().size(), a.attachments().size());
        for (size_t n = 0; n < a.attachments().size(); ++n) {
            const auto &ra = *a.attachments()[n], &rb = *b.attachments()[n];
            EXPECT_EQ(rb.targetRef(), ra.targetRef());
            EXPECT_EQ(rb.subtype(), ra.subtype());
            EXPECT_EQ(rb.htmlShowAsButton(), ra.htmlShowAsButton());
            EXPECT_EQ(rb.includeInExport(), ra.includeInExport());
            EXPECT_EQ(b.attachments()[n]->title(), a.attachments()[n]->title());
        }
        ASSERT_EQ(b.connections().size(), a.connections().size());
        for (size_t n = 0; n < a.connections().size(); ++n) {
            auto target = b.connections()[n]->targetNode();
            ASSERT_TRUE(target);
            // The two documents have different node objects, so the targets are compared by the
            // entry each has within its own document.
            EXPECT_EQ(copy.entryForBranch(static_cast<QXBranchNode*>(target.get())),
                      document->entryForBranch(static_cast<QXBranchNode*>(a.connections()[n]->targetNode().get())));
            EXPECT_EQ(NSStringFromColor(b.connections()[n]->style()->connectionColor()),
                      NSStringFromColor(a.connections()[n]->style()->connectionColor()));
            EXPECT_EQ(b.connections()[n]->style()->connectionLineWidth(), 3);
        }
        // Covers the comment that hangs on the leaf. The loose one is linked to no branch and is
        // caught by the title list after the loop.
        auto fa = document->commentsLinkedTo(&a), fb = copy.commentsLinkedTo(&b);
        ASSERT_EQ(fb.size(), fa.size());
        for (size_t n = 0; n < fa.size(); ++n)
            EXPECT_EQ(fb[n]->title(), fa[n]->title());
    }
    ASSERT_EQ(copy.comments().size(), 2u);
    std::vector<std::string> titles;
    for (const auto& comment : copy.comments())
        titles.push_back(comment->title());
    // Sorted so that the order of the comments in the copy does not matter.
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"Floating on leaf", "Loose comment"}));

    // Written again, the same file apart from the moment of writing.
    auto again = QXPlexmoraExporter(copy).intermediateXMLDocument();
    // SummeryInfo holds the CurrentDate, which may differ between two writes, so the whole element
    // is taken out of both texts before they are compared.
    auto strip = [](platform::XMLDocument document) {
        findChild(document.rootElement(), "SummeryInfo").detach();
        return document.XMLString(platform::XMLNodePrettyPrint);
    };
    // Also covers what the loop did not compare. The root title must give the same text from
    // U+2028 in the original as from the line feed in the copy.
    EXPECT_EQ(strip(again), strip(xml));
}
