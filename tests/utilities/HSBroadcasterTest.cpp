#include "utilities/HSBroadcaster.h"

#include "utilities/AssertionReason.h"

#include <functional>
#include <gtest/gtest.h>

// Stand-ins for the model's node classes, which this test program does not link.
class QXNode {
public:
    explicit QXNode(std::string name) : name(std::move(name)) {}
    virtual ~QXNode() = default;
    std::string name;
};
class QXBranchNode : public QXNode {
public:
    using QXNode::QXNode;
};

namespace {

struct Recorder : HSObserver {
    std::vector<std::string> received;
    std::function<void()> onAttach;

    void notifiedOfNodeAttach(QXNode* node) override {
        received.push_back("attach " + (node ? node->name : "nil"));
        if (onAttach)
            onAttach();
    }
    void notifiedOfBranchNodeDidChangeProperty(QXBranchNode* node, const std::string& property) override {
        received.push_back(node->name + "." + property);
    }
    // notifiedOfNodeDetach is left to its empty default.
};

using Names = std::vector<std::string>;

struct Fixture : ::testing::Test {
    HSBroadcaster broadcaster;
    QXBranchNode a{"A"}, b{"B"}, c{"C"};
    std::shared_ptr<Recorder> first = std::make_shared<Recorder>();
    std::shared_ptr<Recorder> second = std::make_shared<Recorder>();

    void attachAll() {
        for (QXNode* node : {static_cast<QXNode*>(&a), static_cast<QXNode*>(&b), static_cast<QXNode*>(&c)})
            broadcaster.send(&HSObserver::notifiedOfNodeAttach, node);
    }
    Names take(Recorder& recorder) { return std::exchange(recorder.received, {}); }
};

using HSBroadcasterTest = Fixture;

} // namespace

TEST_F(HSBroadcasterTest, ObserverAddedTwiceReceivesOnce) {
    broadcaster.addObserver(first);
    broadcaster.addObserver(first);
    broadcaster.send(&HSObserver::notifiedOfBranchNodeDidChangeProperty, &a, std::string("title"));
    broadcaster.send(&HSObserver::notifiedOfNodeDetach, static_cast<QXNode*>(&a)); // nobody overrides it
    EXPECT_EQ(take(*first), Names{"A.title"});
}

TEST_F(HSBroadcasterTest, SendersFilterWhatAnObserverReceives) {
    broadcaster.addObserverTarget(first, &a);
    // Registered through the base class, the sender still matches messages about the branch.
    broadcaster.addObserverTarget(first, static_cast<QXNode*>(&b));
    broadcaster.addObserver(second);
    attachAll();
    broadcaster.send(&HSObserver::notifiedOfBranchNodeDidChangeProperty, &b, std::string("x"));
    broadcaster.send(&HSObserver::notifiedOfNodeAttach, nullptr); // no sender: reaches everybody
    EXPECT_EQ(take(*first), (Names{"attach A", "attach B", "B.x", "attach nil"}));
    EXPECT_EQ(take(*second), (Names{"attach A", "attach B", "attach C", "B.x", "attach nil"}));
}

TEST_F(HSBroadcasterTest, RemovingSendersOneByOne) {
    broadcaster.addObserverTarget(first, &a);
    broadcaster.addObserverTarget(first, &b);
    broadcaster.removeObserverTarget(first.get(), &a);
    attachAll();
    EXPECT_EQ(take(*first), Names{"attach B"});
    broadcaster.removeObserverTarget(first.get(), &b);
    attachAll();
    broadcaster.send(&HSObserver::notifiedOfNodeAttach, nullptr);
    EXPECT_EQ(take(*first), Names{});
}

TEST_F(HSBroadcasterTest, SendersAndObserversComeAndGoInAnyOrder) {
    // An observer of three senders loses them first, middle, last; a sender's three observers go the same way
    // and one comes back, still delivered in registration order.
    auto third = std::make_shared<Recorder>();
    broadcaster.addObserverTarget(first, &a);
    broadcaster.addObserverTarget(first, &b);
    broadcaster.addObserverTarget(first, &c);
    broadcaster.addObserverTarget(second, &b);
    broadcaster.addObserverTarget(third, &b);
    struct Step {
        std::function<void()> change;
        Names first, second, third;
    };
    const Step steps[] = {
        {[] {}, {"attach A", "attach B", "attach C"}, {"attach B"}, {"attach B"}},
        {[&] { broadcaster.removeObserverTarget(first.get(), &a); }, {"attach B", "attach C"}, {"attach B"},
         {"attach B"}},
        {[&] { broadcaster.removeObserverTarget(first.get(), &b); }, {"attach C"}, {"attach B"}, {"attach B"}},
        {[&] { broadcaster.removeObserverTarget(second.get(), &b); }, {"attach C"}, {}, {"attach B"}},
        {[&] { broadcaster.addObserverTarget(first, &b); }, {"attach B", "attach C"}, {}, {"attach B"}},
        {[&] { broadcaster.removeObserverTarget(first.get(), &c); }, {"attach B"}, {}, {"attach B"}},
        {[&] { broadcaster.removeObserverTarget(third.get(), &b); }, {"attach B"}, {}, {}},
        // A later sender goes before the first.
        {[&] { broadcaster.addObserverTarget(first, &a); }, {"attach A", "attach B"}, {}, {}},
        {[&] { broadcaster.removeObserverTarget(first.get(), &a); }, {"attach B"}, {}, {}},
        {[&] { broadcaster.removeObserverTarget(first.get(), &b); }, {}, {}, {}},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i].change();
        attachAll();
        EXPECT_EQ(take(*first), steps[i].first) << "step " << i;
        EXPECT_EQ(take(*second), steps[i].second) << "step " << i;
        EXPECT_EQ(take(*third), steps[i].third) << "step " << i;
    }
    // The order of B's recipients follows registration: first (registered before third) comes first.
    broadcaster.addObserverTarget(first, &b);
    broadcaster.addObserverTarget(third, &b);
    std::vector<std::string> order;
    first->onAttach = [&] { order.push_back("first"); };
    third->onAttach = [&] { order.push_back("third"); };
    broadcaster.send(&HSObserver::notifiedOfNodeAttach, static_cast<QXNode*>(&b));
    EXPECT_EQ(order, (Names{"first", "third"}));
}

TEST_F(HSBroadcasterTest, RemovingASenderOfAnObserverRegisteredForAll) {
    // Before any observer was registered with a sender, the observer goes completely.
    broadcaster.addObserver(first);
    broadcaster.removeObserverTarget(first.get(), &a);
    attachAll();
    EXPECT_EQ(take(*first), Names{});

    // Afterwards it stays registered; a null sender still removes it.
    broadcaster.addObserver(first);
    broadcaster.addObserverTarget(second, &c);
    broadcaster.removeObserverTarget(first.get(), &a);
    attachAll();
    EXPECT_EQ(take(*first), (Names{"attach A", "attach B", "attach C"}));
    broadcaster.removeObserverTarget(first.get(), nullptr);
    attachAll();
    EXPECT_EQ(take(*first), Names{});
    EXPECT_EQ(take(*second), (Names{"attach C", "attach C"}));
}

TEST_F(HSBroadcasterTest, RemovingEveryObserverOfASender) {
    broadcaster.addObserverTarget(first, &a);
    broadcaster.addObserverTarget(second, &a);
    broadcaster.addObserverTarget(second, &b);
    broadcaster.removeAnyObserversWithTarget(&a);
    attachAll();
    EXPECT_EQ(take(*first), Names{});
    EXPECT_EQ(take(*second), Names{"attach B"});
    broadcaster.removeObserver(second.get());
    broadcaster.removeObserver(second.get()); // unknown by now: ignored
    attachAll();
    EXPECT_EQ(take(*second), Names{});
}

TEST_F(HSBroadcasterTest, DisabledDeliversAndKeepsNothing) {
    broadcaster.addObserver(first);
    broadcaster.setDisabled(true);
    EXPECT_TRUE(broadcaster.isDisabled());
    attachAll();
    broadcaster.setDisabled(false);
    EXPECT_EQ(take(*first), Names{});
    broadcaster.send(&HSObserver::notifiedOfNodeAttach, static_cast<QXNode*>(&a));
    EXPECT_EQ(take(*first), Names{"attach A"});

    HSBroadcaster empty;
    empty.send(&HSObserver::notifiedOfNodeAttach, static_cast<QXNode*>(&a)); // nobody to tell
}

TEST_F(HSBroadcasterTest, FreedObserversAreNeverCalled) {
    broadcaster.addObserverTarget(first, &a);
    broadcaster.addObserver(second);
    std::weak_ptr<Recorder> watch = first;
    first.reset();
    ASSERT_TRUE(watch.expired());
    attachAll(); // a call into the freed observer would crash under the sanitizers
    EXPECT_EQ(take(*second), (Names{"attach A", "attach B", "attach C"}));
    broadcaster.removeAnyObserversWithTarget(&a);

    // A new observer that happens to take a freed one's place is registered afresh, without its senders.
    for (int i = 0; i < 8; ++i) {
        auto temporary = std::make_shared<Recorder>();
        broadcaster.addObserverTarget(temporary, &a);
        temporary.reset();
        auto fresh = std::make_shared<Recorder>();
        broadcaster.addObserver(fresh);
        attachAll();
        EXPECT_EQ(fresh->received, (Names{"attach A", "attach B", "attach C"}));
        broadcaster.removeObserver(fresh.get());
    }
}

TEST_F(HSBroadcasterTest, ChangesDuringDelivery) {
    auto late = std::make_shared<Recorder>();
    broadcaster.addObserver(first);
    broadcaster.addObserver(second);
    // The first observer removes the second and adds a third while a message is delivered.
    first->onAttach = [&] {
        broadcaster.removeObserver(second.get());
        broadcaster.addObserver(late);
    };
    broadcaster.send(&HSObserver::notifiedOfNodeAttach, static_cast<QXNode*>(&a));
    EXPECT_EQ(take(*second), Names{});
    EXPECT_EQ(take(*late), Names{});
    first->onAttach = nullptr;
    broadcaster.send(&HSObserver::notifiedOfNodeAttach, static_cast<QXNode*>(&b));
    EXPECT_EQ(take(*first), (Names{"attach A", "attach B"}));
    EXPECT_EQ(take(*late), Names{"attach B"});
    EXPECT_EQ(take(*second), Names{});
}

TEST_F(HSBroadcasterTest, MissingArgumentsAreAssertionFailures) {
    const QXNode* none = nullptr;
    EXPECT_EQ(assertionReason([&] { broadcaster.addObserver(nullptr); }), "Invalid parameter not satisfying: observer");
    EXPECT_EQ(assertionReason([&] { broadcaster.removeObserver(nullptr); }),
              "Invalid parameter not satisfying: observer");
    EXPECT_EQ(assertionReason([&] { broadcaster.addObserverTarget(first, none); }),
              "Invalid parameter not satisfying: sender");
    EXPECT_EQ(assertionReason([&] { broadcaster.removeAnyObserversWithTarget(none); }),
              "Invalid parameter not satisfying: sender");
}

// Observers of every sender and observers of one sender are delivered to together, in registration order,
// whatever order their senders were added in.
TEST_F(HSBroadcasterTest, DeliveryKeepsRegistrationOrderAcrossKinds) {
    std::vector<std::string> calls;
    struct Named : HSObserver {
        std::string name;
        std::vector<std::string>* calls;
        Named(std::string name, std::vector<std::string>* calls) : name(std::move(name)), calls(calls) {}
        void notifiedOfNodeAttach(QXNode* node) override { calls->push_back(name + ":" + (node ? node->name : "nil")); }
    };
    auto one = std::make_shared<Named>("1", &calls), two = std::make_shared<Named>("2", &calls);
    auto three = std::make_shared<Named>("3", &calls), four = std::make_shared<Named>("4", &calls);
    auto five = std::make_shared<Named>("5", &calls);
    broadcaster.addObserverTarget(one, &b);
    broadcaster.addObserver(two);
    broadcaster.addObserverTarget(three, &c);
    broadcaster.addObserver(four);
    broadcaster.addObserverTarget(five, &a);
    broadcaster.addObserverTarget(three, &a); // added last, still delivered in third place
    broadcaster.addObserver(one);             // already registered: stays an observer of B only
    attachAll();
    broadcaster.send(&HSObserver::notifiedOfNodeAttach, nullptr);
    EXPECT_EQ(calls, (Names{"2:A", "3:A", "4:A", "5:A", "1:B", "2:B", "4:B", "2:C", "3:C", "4:C", "1:nil", "2:nil",
                            "3:nil", "4:nil", "5:nil"}));
    calls.clear();
    // An observer of every sender that gains a sender hears only that sender from then on.
    broadcaster.addObserverTarget(two, &c);
    broadcaster.removeObserverTarget(three.get(), &c);
    attachAll();
    EXPECT_EQ(calls, (Names{"3:A", "4:A", "5:A", "1:B", "4:B", "2:C", "4:C"}));
}

// A sender's recipients are worked out once and kept until observers change: every change in between, of that
// sender's observers or of the observers of every sender, and every change made during a delivery, shows in the
// next message and never in the one being delivered.
TEST_F(HSBroadcasterTest, RecipientsOfASenderFollowEveryChange) {
    auto third = std::make_shared<Recorder>();
    broadcaster.addObserverTarget(first, &a);
    attachAll();
    attachAll();
    EXPECT_EQ(take(*first), (Names{"attach A", "attach A"}));

    broadcaster.addObserver(second); // an observer of every sender, after A's list was worked out
    attachAll();
    EXPECT_EQ(take(*first), Names{"attach A"});
    EXPECT_EQ(take(*second), (Names{"attach A", "attach B", "attach C"}));
    broadcaster.removeObserver(second.get());
    attachAll();
    EXPECT_EQ(take(*first), Names{"attach A"});
    EXPECT_EQ(take(*second), Names{});

    // During a message about A its only observer leaves, and another starts to observe A.
    first->onAttach = [&] {
        broadcaster.removeObserverTarget(first.get(), &a);
        broadcaster.addObserverTarget(third, &a);
    };
    broadcaster.send(&HSObserver::notifiedOfNodeAttach, static_cast<QXNode*>(&a));
    first->onAttach = nullptr;
    EXPECT_EQ(take(*first), Names{"attach A"});
    EXPECT_EQ(take(*third), Names{});
    attachAll();
    EXPECT_EQ(take(*first), Names{});
    EXPECT_EQ(take(*third), Names{"attach A"});

    // A message sent while one is delivered reaches the recipients as they are by then.
    third->onAttach = [&] {
        third->onAttach = nullptr;
        broadcaster.addObserverTarget(first, &a);
        broadcaster.send(&HSObserver::notifiedOfBranchNodeDidChangeProperty, &a, std::string("title"));
    };
    broadcaster.send(&HSObserver::notifiedOfNodeAttach, static_cast<QXNode*>(&a));
    EXPECT_EQ(take(*third), (Names{"attach A", "A.title"}));
    EXPECT_EQ(take(*first), Names{"A.title"});
}

TEST_F(HSBroadcasterTest, SilenceRestoresTheEarlierState) {
    broadcaster.addObserver(first);
    {
        HSBroadcaster::Silence silence(&broadcaster);
        attachAll();
        {
            HSBroadcaster::Silence nested(&broadcaster);
        }
        EXPECT_TRUE(broadcaster.isDisabled());
    }
    EXPECT_FALSE(broadcaster.isDisabled());
    broadcaster.setDisabled(true);
    {
        HSBroadcaster::Silence silence(&broadcaster);
    }
    EXPECT_TRUE(broadcaster.isDisabled());
    broadcaster.setDisabled(false);
    HSBroadcaster::Silence none(nullptr); // a document without a broadcaster
    attachAll();
    EXPECT_EQ(take(*first), (Names{"attach A", "attach B", "attach C"}));
}
