#include "CoreTestSupport.h"

#include "core/CLAutoreleasePool.h"
#include "core/CLMutableArray.h"
#include "core/CLObject.h"
#include "core/CLString.h"
#include "core/CLThread.h"

#include <thread>
#include <vector>

namespace {

std::vector<int>* g_deallocOrder = nullptr;

// Records its tag when it goes away.
class Tracked : public CLObject {
public:
    static Tracked* make(int tag) {
        auto* object = new Tracked();
        object->_tag = tag;
        return object;
    }
    void dealloc() override {
        if (g_deallocOrder)
            g_deallocOrder->push_back(_tag);
        CLObject::dealloc();
    }

private:
    int _tag = 0;
};

class ObjectTest : public CoreTest {};

} // namespace

TEST_F(ObjectTest, DrainReleasesNewestFirstAndOncePerAutorelease) {
    std::vector<int> order;
    g_deallocOrder = &order;
    CLAutoreleasePool* pool = CLAutoreleasePool::alloc()->init();
    Tracked* twice = Tracked::make(1);
    twice->retain();
    twice->autorelease();
    Tracked::make(2)->autorelease();
    twice->autorelease();
    Tracked::make(3)->autorelease();
    EXPECT_EQ(twice->pendingAutoreleaseCount(), 2);
    pool->release();
    // 3, then the second entry of 1 (count 2 -> 1), then 2, then the first entry of 1 destroys it.
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
    g_deallocOrder = nullptr;
}

TEST_F(ObjectTest, ObjectDyingMidDrainGoesBeforeEarlierEntries) {
    std::vector<int> order;
    g_deallocOrder = &order;
    CLAutoreleasePool* pool = CLAutoreleasePool::alloc()->init();
    Tracked::make(1)->autorelease();
    Tracked::make(2)->autorelease();
    pool->release();
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    g_deallocOrder = nullptr;
}

TEST_F(ObjectTest, ReleasingAnAutoreleasedObjectIsABadRelease) {
    CLObject* object = CLObject::alloc()->init()->autorelease();
    std::string text = raisedText([&] { object->release(); });
    EXPECT_TRUE(isAssertion(text, "BAD OBJECT RELEASE")) << text;
    EXPECT_EQ(object->retainCount(), 1);
    object->retain();
    EXPECT_EQ(raisedText([&] { object->release(); }), "");
    EXPECT_EQ(object->retainCount(), 1);
}

TEST_F(ObjectTest, ReleasingAMiddlePoolReportsAndKeepsIt) {
    CLAutoreleasePool* outer = CLAutoreleasePool::alloc()->init();
    CLAutoreleasePool* inner = CLAutoreleasePool::alloc()->init();
    CLMutableArray* pools = CLThread::currentThread()->autoreleasePools();
    size_t depth = pools->count();
    testing::internal::CaptureStdout();
    std::string text = raisedText([&] { outer->release(); });
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(isAssertion(text, "Deallocating middle AutoreleasePool")) << text;
    EXPECT_NE(log.find("!!! MainThread "), std::string::npos);
    EXPECT_NE(log.find("!!! pool "), std::string::npos);
    EXPECT_EQ(pools->count(), depth);
    inner->release();
    // The outer pool now holds only the stack's reference; popping it is its last release.
    EXPECT_EQ(pools->lastObject(), outer);
    pools->removeLastObject();
}

TEST_F(ObjectTest, AnExtraRetainKeepsThePoolOnItsStack) {
    CLMutableArray* pools = CLThread::currentThread()->autoreleasePools();
    size_t depth = pools->count();
    CLAutoreleasePool* pool = CLAutoreleasePool::alloc()->init();
    pool->retain();
    pool->release();
    EXPECT_EQ(pools->count(), depth + 1);
    pool->release();
    EXPECT_EQ(pools->count(), depth);
}

TEST_F(ObjectTest, DrainThatRaisesStillReleasesTheRestAndLeavesTheStack) {
    std::vector<int> order;
    g_deallocOrder = &order;
    CLMutableArray* pools = CLThread::currentThread()->autoreleasePools();
    size_t depth = pools->count();
    CLObject* top = pools->lastObject();
    // One autorelease too many: its first release in the drain is a bad release.
    struct Case {
        int autoreleases;
        const char* failure;
    } cases[] = {{2, "BAD OBJECT RELEASE"}, {4, "BAD OBJECT RELEASE"}};
    for (const Case& c : cases) {
        order.clear();
        CLAutoreleasePool* pool = CLAutoreleasePool::alloc()->init();
        Tracked::make(1)->autorelease();
        Tracked* overReleased = Tracked::make(2);
        for (int i = 0; i < c.autoreleases; ++i)
            overReleased->autorelease();
        Tracked::make(3)->autorelease();
        std::string text = raisedText([&] { pool->release(); });
        EXPECT_TRUE(isAssertion(text, c.failure)) << text;
        EXPECT_EQ(pools->count(), depth);
        EXPECT_EQ(pools->lastObject(), top);
        // The extra entries are released after the failing one; the earlier entries still go.
        EXPECT_EQ(order, (std::vector<int>{3, 2, 1})) << c.autoreleases;

        // Later pools on this thread still drain.
        order.clear();
        CLAutoreleasePool* later = CLAutoreleasePool::alloc()->init();
        Tracked::make(4)->autorelease();
        EXPECT_EQ(raisedText([&] { later->release(); }), "");
        EXPECT_EQ(order, (std::vector<int>{4}));
        EXPECT_EQ(pools->count(), depth);
    }
    g_deallocOrder = nullptr;
}

TEST_F(ObjectTest, PoolsCannotBeAutoreleased) {
    CLAutoreleasePool* pool = CLAutoreleasePool::alloc()->init();
    EXPECT_TRUE(isAssertion(raisedText([&] { pool->autorelease(); }), "Could not autorelease CLAuroreleasePool"));
    pool->release();
}

TEST_F(ObjectTest, DescriptionCopyAndEquality) {
    CLObject* object = CLObject::alloc()->init();
    char expected[64];
    snprintf(expected, sizeof(expected), "8CLObject (%p)", static_cast<void*>(object));
    EXPECT_STREQ(object->description()->UTF8String(), expected);
    CLObject* copy = object->copy();
    EXPECT_NE(copy, object);
    EXPECT_FALSE(object->isEqual(copy));
    EXPECT_TRUE(object->isEqual(object));
    EXPECT_EQ(object->compare(copy), CLOrderedSame);
    copy->release();
    object->release();
}

TEST_F(ObjectTest, PerformSelectorPassesTheArgumentOrNone) {
    struct Target : public CLObject {
        CLObject* seen = reinterpret_cast<CLObject*>(1);
        long take(CLObject* argument) {
            seen = argument;
            return 42;
        }
    };
    auto* target = new Target();
    CLObject* argument = CLObject::alloc()->init()->autorelease();
    EXPECT_EQ(target->performSelectorWithObject(CL_SELECTOR(Target::take), argument), 42);
    EXPECT_EQ(target->seen, argument);
    EXPECT_EQ(target->performSelector(CL_SELECTOR(Target::take)), 42);
    EXPECT_EQ(target->seen, nullptr);
    target->release();
}

TEST(ObjectPools, AutoreleaseOnAForeignThreadRaises) {
    std::string text;
    std::thread thread([&] {
        CLObject* object = CLObject::alloc()->init();
        text = raisedText([&] { object->autorelease(); });
        object->release();
    });
    thread.join();
    EXPECT_EQ(text, invalidArgument("pools"));
}
