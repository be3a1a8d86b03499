#include "CoreTestSupport.h"

#include "core/CLNotification.h"
#include "core/CLNotificationCenter.h"
#include "core/CLNotificationQueue.h"
#include "core/CLString.h"
#include "core/CLThread.h"

#include <atomic>

namespace {

class NotificationTest : public CoreTest {};

class Observer : public CLObject {
public:
    static Observer* make() { return new Observer(); }
    int calls = 0;
    CLObject* lastObject = nullptr;

    long observe(CLObject* argument) {
        ++calls;
        lastObject = static_cast<CLNotification*>(argument)->object();
        return 0;
    }
    long other(CLObject*) {
        ++calls;
        return 0;
    }
};

} // namespace

TEST_F(NotificationTest, DuplicateRegistrationsAreOne) {
    CLNotificationCenter* center = CLNotificationCenter::alloc()->init();
    Observer* observer = Observer::make();
    center->addObserverSelectorNameObject(observer, CL_SELECTOR(Observer::observe), "Changed", nullptr);
    center->addObserverSelectorNameObject(observer, CL_SELECTOR(Observer::observe), "Changed", nullptr);
    CLObject* sender = CLObject::alloc()->init()->autorelease();
    center->postNotificationNameObject("Changed", sender);
    EXPECT_EQ(observer->calls, 1);
    EXPECT_EQ(observer->lastObject, sender);
    center->postNotificationNameObject("Other", sender);
    EXPECT_EQ(observer->calls, 1);
    EXPECT_EQ(raisedText([&] { center->postNotificationNameObject("", sender); }), invalidArgument("name"));
    EXPECT_EQ(raisedText([&] { center->addObserverSelectorNameObject(nullptr, nullptr, "x", nullptr); }),
              invalidArgument("observer"));
    center->removeObserver(observer);
    observer->release();
    center->release();
}

TEST_F(NotificationTest, ObjectFiltersAndRemoval) {
    CLNotificationCenter* center = CLNotificationCenter::defaultCenter();
    EXPECT_EQ(center, CLThread::currentThread()->notificationCenter());
    Observer* filtered = Observer::make();
    Observer* any = Observer::make();
    CLObject* first = CLObject::alloc()->init()->autorelease();
    CLObject* second = CLObject::alloc()->init()->autorelease();
    center->addObserverSelectorNameObject(filtered, CL_SELECTOR(Observer::observe), "N", first);
    center->addObserverSelectorNameObject(filtered, CL_SELECTOR(Observer::observe), "N", second);
    center->addObserverSelectorNameObject(any, CL_SELECTOR(Observer::observe), "N", nullptr);
    center->postNotificationNameObject("N", first);
    EXPECT_EQ(filtered->calls, 1);
    center->postNotificationNameObject("N", nullptr);
    EXPECT_EQ(filtered->calls, 1);
    EXPECT_EQ(any->calls, 2);
    center->removeObserverNameObject(filtered, "N", first);
    center->postNotificationNameObject("N", first);
    center->postNotificationNameObject("N", second);
    EXPECT_EQ(filtered->calls, 2);
    EXPECT_EQ(any->calls, 4);
    center->addObserverSelectorNameObject(filtered, CL_SELECTOR(Observer::other), "M", nullptr);
    center->removeObserver(filtered);
    center->postNotificationNameObject("M", nullptr);
    center->postNotificationNameObject("N", second);
    EXPECT_EQ(filtered->calls, 2);
    EXPECT_EQ(any->calls, 5);
    center->removeObserver(any);
    filtered->release();
    any->release();
}

TEST_F(NotificationTest, RemovingTheMiddleRecordKeepsTheLast) {
    CLNotificationCenter* center = CLNotificationCenter::alloc()->init();
    Observer* a = Observer::make();
    Observer* b = Observer::make();
    Observer* c = Observer::make();
    for (Observer* observer : {a, b, c})
        center->addObserverSelectorNameObject(observer, CL_SELECTOR(Observer::observe), "N", nullptr);
    center->removeObserver(b);
    center->postNotificationNameObject("N", nullptr);
    EXPECT_EQ(a->calls, 1);
    EXPECT_EQ(b->calls, 0);
    EXPECT_EQ(c->calls, 1);
    for (Observer* observer : {a, b, c})
        observer->release();
    center->release();
}

TEST_F(NotificationTest, ObserversMayRemoveThemselvesWhilePosted) {
    struct Leaving : public CLObject {
        CLNotificationCenter* center = nullptr;
        int calls = 0;
        long leave(CLObject*) {
            ++calls;
            center->removeObserver(this);
            return 0;
        }
    };
    CLNotificationCenter* center = CLNotificationCenter::alloc()->init();
    auto* leaving = new Leaving();
    leaving->center = center;
    Observer* staying = Observer::make();
    center->addObserverSelectorNameObject(leaving, CL_SELECTOR(Leaving::leave), "N", nullptr);
    center->addObserverSelectorNameObject(staying, CL_SELECTOR(Observer::observe), "N", nullptr);
    center->postNotificationNameObject("N", nullptr);
    center->postNotificationNameObject("N", nullptr);
    EXPECT_EQ(leaving->calls, 1);
    EXPECT_EQ(staying->calls, 2);
    leaving->release();
    staying->release();
    center->release();
}

TEST_F(NotificationTest, CentresArePerThread) {
    Observer* observer = Observer::make();
    CLNotificationCenter::defaultCenter()->addObserverSelectorNameObject(observer, CL_SELECTOR(Observer::observe),
                                                                         "Threaded", nullptr);
    CLThread* thread = CLThread::detachNewThreadWithFunction(
        [](void*) -> int64_t {
            CLAutoreleasePool* pool = CLAutoreleasePool::alloc()->init();
            CLNotificationCenter* center = CLNotificationCenter::defaultCenter();
            bool distinct = center != CLThread::mainThread()->notificationCenter() ||
                            CLThread::mainThread() == CLThread::currentThread();
            center->postNotificationNameObject("Threaded", nullptr);
            pool->release();
            return distinct ? 1 : 0;
        },
        nullptr);
    while (thread->isRunning())
        CLSleep(1);
    EXPECT_EQ(thread->result(), 1);
    EXPECT_EQ(observer->calls, 0);
    CLNotificationCenter::defaultCenter()->removeObserver(observer);
    observer->release();
    EXPECT_TRUE(isAssertion(
        raisedText([] { CLNotificationQueue::defaultQueue()->enqueueNotificationPostingStyle(nullptr, CLPostNow); }),
        "Not implemented"));
}
