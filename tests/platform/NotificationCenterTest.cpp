#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

TEST(NotificationCenter, MatchesByNameAndObject) {
    NotificationCenter center;
    int observer = 0, source = 0, otherSource = 0;
    std::string log;
    center.addObserver(&observer, "changed", &source, [&](const Notification&) { log += "exact "; });
    center.addObserver(&observer, "changed", nullptr, [&](const Notification&) { log += "name "; });
    center.addObserver(&observer, "", &source, [&](const Notification&) { log += "object "; });
    center.addObserver(&observer, "", nullptr, [&](const Notification& note) { log += "all:" + note.name + " "; });

    center.post("changed", &source);
    EXPECT_EQ(log, "exact name object all:changed ");
    log.clear();
    center.post("changed", &otherSource);
    EXPECT_EQ(log, "name all:changed ");
    log.clear();
    center.post("other", nullptr);
    EXPECT_EQ(log, "all:other ");

    log.clear();
    center.removeObserver(&observer, "changed", nullptr);
    center.post("changed", &source);
    EXPECT_EQ(log, "object all:changed ");
    log.clear();
    center.removeObserver(&observer);
    center.post("changed", &source);
    EXPECT_EQ(log, "");
}

TEST(NotificationCenter, CarriesUserInfoAndRemovesByToken) {
    NotificationCenter center;
    int64_t seen = 0;
    auto token = center.addObserver(nullptr, "n", nullptr,
                                    [&](const Notification& note) { seen = note.userInfo["count"].integerValue(); });
    center.post("n", nullptr, PropertyValue::Dictionary{{"count", 5}});
    EXPECT_EQ(seen, 5);
    center.removeObserverWithToken(token);
    center.post("n", nullptr, PropertyValue::Dictionary{{"count", 6}});
    EXPECT_EQ(seen, 5);
}

TEST(NotificationCenter, ObserverRemovedDuringDeliveryIsNotCalled) {
    NotificationCenter center;
    int first = 0, second = 0;
    int calls = 0;
    center.addObserver(&first, "n", nullptr, [&](const Notification&) {
        ++calls;
        center.removeObserver(&second);
        center.addObserver(&first, "n", nullptr, [&](const Notification&) { calls += 100; });
    });
    center.addObserver(&second, "n", nullptr, [&](const Notification&) { calls += 10; });
    center.post("n");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}
