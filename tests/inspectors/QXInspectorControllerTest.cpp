/*
 * Drives QXInspectorController with small model objects and a subclass that logs its hook calls.
 * The first tests read one attribute across a list and get back a common value or a marker, then
 * write one value to the whole list. The later ones switch controllers and selections, post
 * refreshes, use keys and arrange subviews. The notification center, the main run loop and the
 * active controller are shared by the whole process, so the tests post notifications and run the
 * loop themselves and then check the state right away.
 */
#include "InspectorTestSupport.h"
#include "support/TestSupport.h"

#include "inspectors/QXInspectorController.h"
#include "platform/foundation/Exception.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "utilities/ColorValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The model object the getters and setters below are bound to, with one field per value type under
// test. Its accessors are passed as member pointers, so their signatures decide which type an
// attribute read or write works with.
struct Item {
    virtual ~Item() = default;
    std::string title;
    float weight = 0;
    double length = 0;
    char flag = 0;
    bool shown = false;
    int32_t count = 0;
    std::string titleValue() const { return title; }
    float weightValue() const { return weight; }
    double lengthValue() const { return length; }
    char flagValue() const { return flag; }
    void setShown(bool value) { shown = value; }
    void setLength(double value) { length = value; }
    void setCount(int32_t value) { count = value; }
    void setTitle(std::string value) { title = std::move(value); }
};
// Shares no base with Item, so a getter written for Item cannot be applied to it. The refusal test
// depends on the two types staying unrelated.
struct Other {
    virtual ~Other() = default;
};

using Items = std::vector<std::shared_ptr<Item>>;

// Makes one Item per title and keeps the order, which matters because the read tests count how
// many objects are visited before a difference ends the search.
Items items(const std::vector<const char*>& titles) {
    Items made;
    for (const char* title : titles) {
        made.push_back(std::make_shared<Item>());
        made.back()->title = title;
    }
    return made;
}

// Logs the four change hooks by name in call order. Refreshes go into a separate counter, so an
// updateControls call cannot disturb the exact hook lists the tests compare.
class RecordingInspector : public QXInspectorController {
public:
    std::vector<std::string> hooks;
    int updates = 0;
    void controllerWillChange() override { hooks.push_back("controllerWillChange"); }
    void controllerDidChange() override { hooks.push_back("controllerDidChange"); }
    void selectionWillChange() override { hooks.push_back("selectionWillChange"); }
    void selectionDidChange() override { hooks.push_back("selectionDidChange"); }
    void updateControls() override { ++updates; }
};

} // namespace

TEST(QXInspectorControllerTest, MixedReadAnswersTheCommonValueOrAMarker) {
    auto inspector = std::make_shared<QXInspectorController>();
    int calls = 0;
    // The lambda captures calls by reference and adds one per object read, which lets the cases
    // below check how far a read went as well as what it answered.
    QXGetter<Item, std::string> counted("title", [&](Item& item) {
        ++calls;
        return item.title;
    });
    // A null list and an empty list are told apart: the first answers nil, the second the
    // NoSelection marker. The template argument is spelled out because it cannot be deduced from
    // nullptr.
    EXPECT_TRUE(inspector->mixedAttributeForObjects<Item>(nullptr, counted).isNil());
    Items none;
    EXPECT_EQ(inspector->mixedAttributeForObjects(&none, counted).marker(), QXInspectorValue::Marker::NoSelection);

    struct Case {
        std::vector<const char*> titles;
        QXInspectorValue expected;
        int calls;
    };
    // The last number is the expected count of getter calls. For A, A, B the difference shows at
    // the third object, so 3 calls; for B, A, A it shows at the second, so the read stops after 2
    // and leaves the third object alone.
    for (const auto& c : std::vector<Case>{{{"A"}, QXInspectorValue("A"), 1},
                                           {{"A", "A"}, QXInspectorValue("A"), 2},
                                           {{"A", "A", "B"}, QXInspectorValue::multipleValues(), 3},
                                           {{"B", "A", "A"}, QXInspectorValue::multipleValues(), 2}}) {
        // The getter is shared by the cases and keeps adding to the same counter, so it must start
        // again from zero for each of them.
        calls = 0;
        auto list = items(c.titles);
        EXPECT_EQ(inspector->mixedAttributeForObjects(&list, counted), c.expected);
        EXPECT_EQ(calls, c.calls);
    }

    // Floats: NaN never equals NaN; a single NaN is answered as it is.
    auto two = items({"x", "y"});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    two[0]->weight = two[1]->weight = nan;
    QXGetter<Item, float> weight("weight", &Item::weightValue);
    EXPECT_EQ(inspector->mixedAttributeForObjects(&two, weight).marker(), QXInspectorValue::Marker::MultipleValues);
    // The list holds the same object as two[0], whose weight is still NaN. With one object there
    // is nothing to compare it with, so the value itself comes back, and std::isnan has to check
    // it because an equality test on NaN would fail.
    Items one{two[0]};
    auto single = inspector->mixedAttributeForObjects(&one, weight);
    ASSERT_TRUE(single.holds<float>());
    EXPECT_TRUE(std::isnan(std::get<float>(single.storage())));
    // Booleans kept in a char compare their bytes: 1 and 2 differ.
    two[0]->flag = 1;
    two[1]->flag = 2;
    EXPECT_EQ(inspector->mixedAttributeForObjects(&two, QXGetter<Item, char>("flag", &Item::flagValue)).marker(),
              QXInspectorValue::Marker::MultipleValues);
    // Now both bytes are 1, so the objects agree, and the char comes back as the boolean true
    // rather than as a number.
    two[1]->flag = 1;
    EXPECT_EQ(inspector->mixedAttributeForObjects(&two, QXGetter<Item, char>("flag", &Item::flagValue)),
              QXInspectorValue(true));
}

TEST(QXInspectorControllerTest, MixedReadRefusesDoublesAndObjectsThatDoNotRespond) {
    auto inspector = std::make_shared<QXInspectorController>();
    auto list = items({"a"});
    // The capture has to exist before the reads, as the refusals are told apart by their log text:
    // both answer NotApplicable.
    testsupport::LogCapture log;
    // A getter returning double compiles but is refused at run time. The log line names the type
    // code d and the getter's name, so the name given to QXGetter is part of what is checked.
    EXPECT_EQ(inspector->mixedAttributeForObjects(&list, QXGetter<Item, double>("length", &Item::lengthValue)).marker(),
              QXInspectorValue::Marker::NotApplicable);
    EXPECT_TRUE(log.contains("invalid method return type d for length"));
    std::vector<std::shared_ptr<Other>> others{std::make_shared<Other>()};
    QXGetter<Item, std::string> title("title", &Item::titleValue);
    EXPECT_EQ(inspector->mixedAttributeForObjects(&others, title).marker(), QXInspectorValue::Marker::NotApplicable);
    EXPECT_TRUE(log.contains("objects does not respond to title"));
    // A getter without a function is a programming error and throws, unlike the two refusals
    // above, which answer with a marker.
    EXPECT_THROW(inspector->mixedAttributeForObjects(&list, QXGetter<Item, std::string>("x", nullptr)),
                 platform::InternalInconsistencyException);
}

TEST(QXInspectorControllerTest, UniformWriteSetsEveryObjectUnlessLoading) {
    auto inspector = std::make_shared<QXInspectorController>();
    auto list = items({"a", "b"});
    // Both flags start as true so that the write of false below leaves a visible change.
    list[0]->shown = list[1]->shown = true;
    // Nil passes NO to a boolean setter.
    inspector->setAttributeForObjects(list, QXSetter<Item, bool>("setShown:", &Item::setShown), QXInspectorValue());
    EXPECT_FALSE(list[0]->shown || list[1]->shown);
    // Doubles can be written though not read; integers narrow to the argument.
    inspector->setAttributeForObjects(list, QXSetter<Item, double>("setLength:", &Item::setLength), 2.5);
    EXPECT_EQ(list[1]->length, 2.5);
    // The text is read as a number and its fraction dropped: "12.7" becomes 12, where rounding
    // would give 13.
    inspector->setAttributeForObjects(list, QXSetter<Item, int32_t>("setCount:", &Item::setCount), "12.7");
    EXPECT_EQ(list[0]->count, 12);
    inspector->setAttributeForObjects(list, QXSetter<Item, std::string>("setTitle:", &Item::setTitle), "same");
    EXPECT_EQ(list[1]->title, "same");
    // While loading nothing is written, even through a valid setter.
    inspector->setLoading(true);
    inspector->setAttributeForObjects(list, QXSetter<Item, std::string>("setTitle:", &Item::setTitle), "later");
    EXPECT_EQ(list[0]->title, "same");
    // Loading suppresses writes, so it is switched off before the last two calls, which are meant
    // to be decided by their list and their setter.
    inspector->setLoading(false);
    // Writing to an empty list must simply return; the test passes here if nothing is thrown.
    Items none;
    inspector->setAttributeForObjects(none, QXSetter<Item, bool>("setShown:", &Item::setShown), true);
    EXPECT_THROW(inspector->setAttributeForObjects(list, QXSetter<Item, bool>("x", nullptr), true),
                 platform::InternalInconsistencyException);
}

TEST(QXInspectorControllerTest, ControllerAndSelectionChangesRunTheHooksInOrder) {
    TestWindow first, second;
    first.currentSelection = QXSelection::selectionWithNode(first.root("one"));
    second.currentSelection = QXSelection::selectionWithNode(second.root("two"));
    auto inspector = std::make_shared<RecordingInspector>();
    inspector->initWithController(&first);
    // Drops whatever the first attachment logged, so that the next check sees just the effect of
    // setting the same controller again, which has to be none.
    inspector->hooks.clear();
    inspector->setController(&first);
    EXPECT_TRUE(inspector->hooks.empty());
    inspector->setController(&second);
    // The selection pair runs twice around one switch: once before controllerWillChange, and once
    // between controllerWillChange and controllerDidChange. A subclass overriding these hooks has
    // to cope with a selection change while a controller change is still in progress.
    EXPECT_EQ(inspector->hooks,
              (std::vector<std::string>{"selectionWillChange", "selectionDidChange", "controllerWillChange",
                                        "selectionWillChange", "selectionDidChange", "controllerDidChange"}));
    EXPECT_EQ(inspector->selection(), second.currentSelection);

    // A notification with a new selection: the change and the reload; with the same selection: the reload.
    inspector->hooks.clear();
    // Four hooks are two will/did pairs, one for the changed selection and one for the reload.
    // Selecting the same thing again below leaves the reload pair alone, hence 2.
    second.select(QXSelection::selectionWithNode(second.document));
    EXPECT_EQ(inspector->hooks.size(), 4u);
    inspector->hooks.clear();
    second.select(second.currentSelection);
    EXPECT_EQ(inspector->hooks.size(), 2u);
    // The first window's notifications no longer reach it.
    inspector->hooks.clear();
    first.select(nullptr);
    EXPECT_TRUE(inspector->hooks.empty());

    // Without selection tracking the selection stays nil across controller changes.
    auto plain = std::make_shared<RecordingInspector>();
    plain->setController(&first);
    EXPECT_EQ(plain->selection(), nullptr);
    plain->setTracksControllerSelection(true);
    EXPECT_EQ(plain->selection(), first.currentSelection);
}

TEST(QXInspectorControllerTest, RefreshesCoalesceIntoOnePerPass) {
    auto inspector = std::make_shared<RecordingInspector>();
    for (int i = 0; i < 3; ++i)
        inspector->postUpdateControls();
    // Posting just queues the refresh, so nothing has run until the loop gets its turn; the three
    // posts then give one update.
    EXPECT_EQ(inspector->updates, 0);
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(inspector->updates, 1);
    // A post after a finished pass must queue a new one. If the pending state outlived the pass,
    // the count would stay at 1.
    inspector->postUpdateControls();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(inspector->updates, 2);
    // Gone before the pass: nothing runs.
    auto gone = std::make_shared<RecordingInspector>();
    gone->postUpdateControls();
    // Gives up the test's reference while a refresh is still queued, so the run loop meets a
    // request whose inspector has gone.
    gone.reset();
    platform::RunLoop::main().runUntilIdle();
}

TEST(QXInspectorControllerTest, TheActiveControllerFollowsDocumentWindowsOnly) {
    // The window below is handed a plain pointer to this object. Being declared first, it is
    // released last, after the window and the inspectors that refer to it.
    auto document = std::make_shared<TestWindow>();
    auto documentWindow = std::make_shared<platform::Window>(platform::Rect{0, 0, 200, 100}, 0);
    documentWindow->setWindowController(document.get());
    // This window gets no window controller, which is what sets it apart from the document window:
    // when it becomes main, the current window and the active controller must stay as they were.
    auto preferences = std::make_shared<platform::Window>(platform::Rect{0, 0, 200, 100}, 0);
    auto& center = platform::NotificationCenter::defaultCenter();

    auto inspector = std::make_shared<RecordingInspector>();
    inspector->setTracksActiveController(true);
    // The notification is posted by hand, with the window as its object, so the test does not
    // depend on the platform really making a window main.
    center.post(platform::WindowDidBecomeMainNotification, documentWindow.get());
    EXPECT_EQ(inspector->controller(), document.get());
    EXPECT_EQ(QXInspectorController::activeController(), document.get());
    center.post(platform::WindowDidBecomeMainNotification, preferences.get());
    EXPECT_EQ(QXInspectorController::currentWindow(), documentWindow.get());
    EXPECT_EQ(inspector->controller(), document.get());

    // Turning tracking off keeps the controller; closing the document window leaves none.
    auto follower = std::make_shared<RecordingInspector>();
    // No window becomes main after this point, so the follower must take over the controller that
    // is already active at the moment tracking is turned on.
    follower->setTracksActiveController(true);
    follower->setTracksActiveController(false);
    // Closing also clears the process-wide active controller, so no pointer to this test's
    // document stays behind there.
    center.post(platform::WindowWillCloseNotification, documentWindow.get());
    EXPECT_EQ(follower->controller(), document.get());
    EXPECT_EQ(inspector->controller(), nullptr);
    EXPECT_EQ(QXInspectorController::activeController(), nullptr);
}

TEST(QXInspectorControllerTest, KeysReadNilWhenUnknownAndCarryColoursAsText) {
    auto inspector = std::make_shared<QXInspectorController>();
    platform::Color colour = platform::Color::rgb(1, 0, 0);
    // Both closures work on the local colour by reference, so it must outlive their use. When a
    // value cannot be read as a colour, value_or writes the old colour back and the variable keeps
    // its value.
    inspector->addKey(
        "colour", [&] { return QXInspectorValue(colour); },
        [&](const QXInspectorValue& v) { colour = v.colorValue().value_or(colour); });
    EXPECT_TRUE(inspector->valueForKey("absent").isNil());
    const platform::PropertyValue text = inspector->valueForKeyPath("colour");
    ASSERT_TRUE(text.isString());
    // The colour goes in as text and has to reach the setter in a form colorValue can read. The
    // comparison with pure blue shows that nothing is lost on the way.
    inspector->setValueForKeyPath(platform::PropertyValue(stringWithColor(platform::Color::rgb(0, 0, 1))), "colour");
    EXPECT_EQ(colour, platform::Color::rgb(0, 0, 1));
    testsupport::LogCapture log;
    // Writing to an unknown key does not throw; it leaves exactly one log line.
    inspector->setValueForKey(1, "absent");
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(QXInspectorControllerTest, ArrangingStacksTheFirstSubviewOnTop) {
    platform::View container({0, 0, 10, 10});
    auto a = std::make_shared<platform::View>(platform::Rect{5, 5, 100.2f, 20});
    auto b = std::make_shared<platform::View>(platform::Rect{0, 0, 60, 30});
    b->setAutoresizingMask(platform::View::WidthSizable);
    auto c = std::make_shared<platform::View>(platform::Rect{0, 0, 40, 10});
    for (const auto& view : {a, b, c})
        container.addSubview(view);
    // Heights add up to 20 + 30 + 10 = 60, and the widest view, 100.2, is rounded up to 101.
    // Placing goes down from the top with y growing upwards: a at 60 - 20 = 40, b at 40 - 30 = 10,
    // c at 0. The width-sizable b is stretched to 101, while c keeps its 40.
    QXInspectorController::arrangeSubviewsInContainerView(container);
    EXPECT_EQ(container.frame().size, (platform::Size{101, 60}));
    EXPECT_EQ(a->frame().origin.y, 40);
    EXPECT_EQ(b->frame(), (platform::Rect{0, 10, 101, 30}));
    EXPECT_EQ(c->frame(), (platform::Rect{0, 0, 40, 10}));
    // Without subviews the container shrinks to nothing instead of keeping its old size.
    platform::View empty({0, 0, 10, 10});
    QXInspectorController::arrangeSubviewsInContainerView(empty);
    EXPECT_EQ(empty.frame().size, (platform::Size{0, 0}));
}

TEST(QXInspectorControllerTest, HatchPatternNamesComeFromTheBundle) {
    const auto& names = QXInspectorController::hatchPatternList();
    // A fatal check, because front and back below are undefined on an empty list.
    ASSERT_EQ(names.size(), 52u);
    EXPECT_EQ(names.front(), "Horizontal");
    EXPECT_EQ(names.back(), "Outlined Diamond");
}
