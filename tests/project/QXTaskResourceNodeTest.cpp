/*
 * Exercises task resources against a real project: rates, unit texts, undo, calendars and the two
 * XML forms, one inside a document and one as a bare list. Most tests start from the resource ana,
 * already added to the fixture's document, because rates per day, week, month or year are
 * converted with that project's working time. Edits go through the resource's setters, and the
 * results are read back from the resource, from the project's calendars, from observer keys or
 * from written XML. Where undo matters, a pass is ended between the edit and the undo.
 */
#include "ProjectTestSupport.h"

#include "model/QXReferenceNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Error.h"
#include "project/QXTaskResourceNode.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

// The members are built in order, so the project exists before ana is added to its document.
// Adding her is what gives her a working time to convert with; a resource outside a document
// refuses a daily rate.
struct QXTaskResourceNodeTest : ::testing::Test {
    ProjectFixture fixture;
    std::shared_ptr<QXTaskResourceNode> ana = QXTaskResourceNode::taskResourceWithName("Ana");

    QXTaskResourceNodeTest() {
        fixture.project->setWorkingTimePerWeek(2400);
        fixture.project->setWorkingDaysPerMonth(20);
        fixture.document->addTaskResource(ana);
        fixture.settle();
    }
};

// Keeps the keys in the order they arrive. One edit may report several, so the undo test looks at
// the first key and at the count.
struct ResourceRecorder : HSObserver {
    std::vector<std::string> keys;
    void notifiedOfTaskResourceNodeDidChangeProperty(QXTaskResourceNode*, const std::string& key) override {
        keys.push_back(key);
    }
};

} // namespace

TEST_F(QXTaskResourceNodeTest, RatesAreStoredPerHourAndShownInTheirFormat) {
    // 8 hours a day, 40 a week, 20 days a month.
    struct Case {
        int64_t format;
        double entered;
        // The entered rate divided by the hours in its unit: 800 a day / 8 = 100, 4000 a week / 40
        // = 100, 600 a month / (20 * 8) = 3.75, 8320 a year / 2080 = 4. Per minute it is
        // multiplied instead: 2 * 60 = 120.
        double perHour;
        int32_t type;
    } cases[] = {
        {1, 2, 120, 1},    {2, 50, 50, 1}, {3, 800, 100, 1}, {4, 4000, 100, 1},
        {5, 600, 3.75, 1}, {6, 70, 70, 1}, {7, 8320, 4, 1},  {8, 12.5, 12.5, 0},
    };
    // The cases share one resource, so each must fully replace rate, format and type. Format 8 has
    // to stay last: it turns ana into type 0 with 12.5, which the refusal check below expects to
    // find unchanged.
    for (const auto& c : cases) {
        ASSERT_TRUE(ana->setStandardRateWithFormat(c.format, c.entered)) << c.format;
        EXPECT_DOUBLE_EQ(ana->standardRate(), c.perHour) << c.format;
        EXPECT_EQ(ana->type(), c.type) << c.format;
        EXPECT_EQ(ana->standardRateFormat(), c.format);
        EXPECT_DOUBLE_EQ(ana->standardRateUsingFormat(), c.entered) << c.format;
    }
    // An unknown format is refused and the resource keeps what it had.
    EXPECT_FALSE(ana->setStandardRateWithFormat(9, 5));
    EXPECT_EQ(ana->type(), 0);
    EXPECT_DOUBLE_EQ(ana->standardRate(), 12.5);
    // Outside a document there is no working time to convert with.
    auto loose = QXTaskResourceNode::taskResourceWithName("Loose");
    EXPECT_FALSE(loose->setStandardRateWithFormat(3, 800));
    EXPECT_EQ(loose->standardRateUsingFormat(), 0);
}

TEST_F(QXTaskResourceNodeTest, AZeroWorkingTimeGivesNoRateRatherThanInfinity) {
    const QXProjectWorkingTime none;
    // These formats divide by working time, so with none the conversion to hours yields a result
    // that tests false, and the way back yields 0.
    for (int64_t format : {3, 4, 5, 7}) {
        EXPECT_FALSE(QXTaskResourceNode::ratePerHour(format, 800, none)) << format;
        EXPECT_EQ(QXTaskResourceNode::rateInFormat(format, 100, none), 0) << format;
    }
    // Formats 1 and 8 don't use the working time: 2 a minute is 2 * 60 = 120 an hour, and 3 stays
    // 3.
    EXPECT_EQ(QXTaskResourceNode::ratePerHour(1, 2, none), 120);
    EXPECT_EQ(QXTaskResourceNode::ratePerHour(8, 3, none), 3);
}

TEST_F(QXTaskResourceNodeTest, UnitTextsAndRateUnits) {
    // Surrounding white space and letter case don't matter.
    EXPECT_EQ(QXTaskResourceNode::rateFormatForString("  MO \n"), 5);
    EXPECT_EQ(QXTaskResourceNode::rateFormatForString("h"), 2);
    EXPECT_EQ(QXTaskResourceNode::rateFormatForString("y"), 7);
    EXPECT_EQ(QXTaskResourceNode::rateFormatForString(""), 8);
    // A unit nobody knows is refused; it never turns a worker into a material.
    EXPECT_FALSE(QXTaskResourceNode::rateFormatForString("x"));
    EXPECT_EQ(QXTaskResourceNode::stringForRateFormat(3), "d");
    // Unlike the parser above, which refuses an unknown text, this direction falls back to the
    // hour for an unknown format.
    EXPECT_EQ(QXTaskResourceNode::stringForRateFormat(42), "h");
    EXPECT_EQ(QXTaskResourceNode::stringForRateFormat(8), "");

    // Type 1 shows units as a percentage, type 0 as a plain number followed by its label. Two
    // decimals appear only when the shown value isn't whole: 1.5 gives 150%, but 0.125 gives
    // 12.50%. Negative units are shown as 0.
    struct Case {
        double units;
        int32_t type;
        const char* label;
        const char* text;
    } cases[] = {
        {1, 1, "", "100%"},        {1.5, 1, "", "150%"},  {0.125, 1, "", "12.50%"}, {2, 0, "", "2"},
        {2.5, 0, "kg", "2.50 kg"}, {-3, 0, "kg", "0 kg"}, {1, -1, "kg", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QXTaskResourceNode::unitAsString(c.units, c.type, c.label), c.text) << c.units;
}

TEST_F(QXTaskResourceNodeTest, EveryFieldSurvivesTheDocumentAndTheSchema) {
    ana->setAddress("ana@example.org");
    // 800.8 / 8 = 100.1 an hour, a number that single precision can't hold exactly, so the reading
    // side below shows the rounding.
    ASSERT_TRUE(ana->setStandardRateWithFormat(3, 800.8));
    auto nameless = std::make_shared<QXTaskResourceNode>();
    auto concrete = QXTaskResourceNode::taskResourceWithName("Concrete");
    fixture.document->addTaskResource(nameless);
    fixture.document->addTaskResource(concrete);
    // Format 8 also makes the resource a material, which is why type 0 is expected in its XML
    // without a call to setType.
    concrete->setStandardRateWithFormat(8, 0.1);
    concrete->setMaterialLabel("t");
    auto calendar = ana->calendar();
    ASSERT_TRUE(calendar);
    calendar->addDayForDate(at(14));

    // The whole element is compared, so the order of the attributes is fixed here too.
    const std::string element = ana->XMLElement().XMLString();
    EXPECT_EQ(element, "<taskresource uid=\"" + ana->uniqueId() +
                           "\" name=\"Ana\" email=\"ana@example.org\" type=\"1\" standard.rate=\"100.1\" "
                           "standard.rate.format=\"3\" calendar.ref=\"" +
                           calendar->uniqueId() + "\"/>");
    EXPECT_NE(nameless->XMLElement().XMLString().find("name=\"\" type=\"1\""), std::string::npos);
    EXPECT_NE(concrete->XMLElement().XMLString().find("name=\"Concrete\" material.label=\"t\" type=\"0\""),
              std::string::npos);

    platform::Error error;
    auto opened = QXDocumentNode::withZipData(*fixture.document->zipData(), &error);
    ASSERT_TRUE(opened) << error.localizedDescription();
    ASSERT_EQ(opened->taskResources().size(), 3u);
    // Resources come back in the order they were added, so the indexes 0, 1 and 2 are Ana, the
    // nameless one and Concrete.
    auto read = opened->taskResources()[0];
    EXPECT_EQ(read->name(), "Ana");
    EXPECT_EQ(read->address(), "ana@example.org");
    EXPECT_EQ(read->type(), 1);
    EXPECT_EQ(read->standardRate(), static_cast<float>(100.1));
    EXPECT_EQ(read->standardRateFormat(), 3);
    ASSERT_TRUE(read->calendar());
    EXPECT_EQ(read->calendar()->days().size(), 1u);
    EXPECT_EQ(opened->taskResources()[1]->name(), "");
    auto material = opened->taskResources()[2];
    EXPECT_EQ(material->type(), 0);
    EXPECT_EQ(material->materialLabel(), "t");
    // Rates travel in single precision.
    EXPECT_EQ(material->standardRate(), static_cast<double>(0.1f));
    EXPECT_NE(material->standardRate(), 0.1);
    // The reopened document holds 0.1f where the first holds 0.1, yet both must write the same
    // text, so saving again doesn't make a rate drift.
    EXPECT_EQ(opened->contentsData().string(), fixture.document->contentsData().string());

    // Without xmllint there is no verdict. The skip leaves the test at once, so this check comes
    // after all the others.
    const auto valid = validatesAgainstContentsSchema(fixture.document->contentsData());
    if (!valid)
        GTEST_SKIP() << "xmllint is not installed";
    EXPECT_TRUE(*valid);
}

TEST_F(QXTaskResourceNodeTest, EditsAreUndoneAndRedoneOneByOne) {
    auto recorder = std::make_shared<ResourceRecorder>();
    ana->addObserver(recorder);
    struct Edit {
        const char* key;
        std::function<void()> apply;
        // A missing text reads as "-", so undo has to bring back the missing state and not merely
        // an empty text.
        std::function<std::string()> value;
    } edits[] = {
        {"name", [&] { ana->setName("Ana B."); }, [&] { return ana->name().value_or("-"); }},
        {"address", [&] { ana->setAddress("a@b.c"); }, [&] { return ana->address().value_or("-"); }},
        {"materialLabel", [&] { ana->setMaterialLabel("kg"); }, [&] { return ana->materialLabel().value_or("-"); }},
        {"standardRate", [&] { ana->setStandardRate(42); }, [&] { return std::to_string(ana->standardRate()); }},
        {"standardRateFormat", [&] { ana->setStandardRateFormat(4); },
         [&] { return std::to_string(ana->standardRateFormat()); }},
        {"type", [&] { ana->setType(0); }, [&] { return std::to_string(ana->type()); }},
    };
    // Each edit ends redone and stays in force for the next one. Type comes last because it also
    // takes the calendar away.
    for (auto& edit : edits) {
        const std::string before = edit.value();
        recorder->keys.clear();
        edit.apply();
        fixture.endPass();
        const std::string after = edit.value();
        EXPECT_NE(after, before) << edit.key;
        // A work resource that becomes a material loses its calendar too.
        ASSERT_FALSE(recorder->keys.empty());
        EXPECT_EQ(recorder->keys.front(), edit.key);
        // The same value again changes nothing and records nothing.
        const size_t count = recorder->keys.size();
        // The undo that follows must still lead back to the value before the first call, which it
        // wouldn't if this repeat had become a step of its own.
        edit.apply();
        EXPECT_EQ(recorder->keys.size(), count) << edit.key;
        fixture.undo->undo();
        EXPECT_EQ(edit.value(), before) << edit.key;
        fixture.undo->redo();
        EXPECT_EQ(edit.value(), after) << edit.key;
    }
    // A rate entered per day is three steps, undone as one gesture.
    fixture.settle();
    ana->setStandardRateWithFormat(3, 800);
    fixture.endPass();
    fixture.undo->undo();
    // What the loop left after its last redo. The daily rate had changed all three, to 100, 3 and
    // 1.
    EXPECT_EQ(ana->standardRate(), 42);
    EXPECT_EQ(ana->standardRateFormat(), 4);
    EXPECT_EQ(ana->type(), 0);
}

TEST_F(QXTaskResourceNodeTest, OnlyWorkResourcesHaveCalendarsAndOnlyTheirsAreWritten) {
    auto calendar = ana->calendar();
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->baseCalendar(), fixture.project);
    EXPECT_EQ(fixture.project->taskCalendarForResource(ana, false), calendar);
    EXPECT_NE(fixture.project->XMLElement().XMLString().find(calendar->uniqueId()), std::string::npos);
    // Becoming a material drops the calendar from the resource and from the project's list in the
    // same step.
    ana->setType(0);
    EXPECT_FALSE(ana->calendar());
    EXPECT_FALSE(ana->calendarReference());
    EXPECT_TRUE(fixture.project->calendars().empty());
    EXPECT_EQ(fixture.project->XMLElement().XMLString().find("<calendar "), std::string::npos);
    fixture.endPass();
    fixture.undo->undo();
    // The very same calendar object returns, not an equal copy. The removal below needs it back,
    // or the project's empty list would prove nothing.
    EXPECT_EQ(ana->calendar(), calendar);

    fixture.document->removeTaskResource(ana);
    EXPECT_TRUE(fixture.document->taskResources().empty());
    EXPECT_TRUE(fixture.project->calendars().empty());
}

TEST_F(QXTaskResourceNodeTest, ResourceListsAreExchangedWithoutIdentifiersAndRefuseWhatIsNotOne) {
    ana->setAddress("ana@example.org");
    auto cable = QXTaskResourceNode::taskResourceWithName("Cable");
    cable->setType(0);
    // Set directly, the rate leaves the format at 2, as the expected text shows; only
    // setStandardRateWithFormat changes rate, format and type together.
    cable->setStandardRate(3);
    cable->setMaterialLabel("m");
    const std::string text = QXTaskResourceNode::resourcesXMLData({ana, cable}).string();
    EXPECT_NE(text.find("<taskresources><taskresource name=\"Ana\" email=\"ana@example.org\" type=\"1\" "
                        "standard.rate=\"0\" standard.rate.format=\"2\"/><taskresource name=\"Cable\" "
                        "material.label=\"m\" type=\"0\" standard.rate=\"3\" standard.rate.format=\"2\"/>"
                        "</taskresources>"),
              std::string::npos)
        << text;
    // An absent xmllint gives an empty result, which also differs from false, so only a definite
    // schema failure stops this line.
    EXPECT_NE(validatesAgainstContentsSchema(QXTaskResourceNode::resourcesXMLData({ana, cable})), false);
    auto read = QXTaskResourceNode::resourcesWithData(platform::Data(std::string_view(text)));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[1]->materialLabel(), "m");
    EXPECT_TRUE((*read)[0]->storedId().empty());

    testsupport::TemporaryFolder folder;
    const auto secret = folder.path() / "secret.txt";
    std::ofstream(secret) << "SECRET";
    // The name refers to an entity whose content is the file just written, so expanding it from
    // disk would put SECRET into the name.
    const std::string entity = "<?xml version=\"1.0\"?><!DOCTYPE taskresources [<!ENTITY x SYSTEM \"file://" +
                               secret.string() +
                               "\">]><taskresources><taskresource name=\"&x;\" type=\"1\"/>"
                               "</taskresources>";
    // A foreign root, a cut-off text and the entity. Either outcome is accepted here, but a
    // refusal must fill in the error.
    for (const std::string& bad : {std::string("<calendar/>"), std::string("<taskresources><taskresource"), entity}) {
        platform::Error error;
        auto list = QXTaskResourceNode::resourcesWithData(platform::Data(std::string_view(bad)), &error);
        if (list) {
            // The entity is never read from disk.
            for (const auto& resource : *list)
                EXPECT_EQ(resource->name().value_or("").find("SECRET"), std::string::npos);
        } else {
            EXPECT_FALSE(error.domain.empty()) << bad;
        }
    }
    // The loop would also accept a list, so refusal of a foreign root is pinned down here, this
    // time without an error to fill.
    EXPECT_FALSE(QXTaskResourceNode::resourcesWithData(platform::Data(std::string_view("<calendar/>"))));
}
