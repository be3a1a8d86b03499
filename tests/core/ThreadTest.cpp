/*
 * Runs the thread, lock and condition classes on real threads and checks results, names, reference
 * counts and the text of raised errors. A thread test hands a Worker selector or churnPools to a
 * CLThread, waits by polling or by joining, and then reads the result. The lock and condition
 * tests use std::thread as the other party. Values that cross threads are atomic, guarded by a
 * lock, or read after the other thread has ended.
 */
#include "CoreTestSupport.h"

#include "core/CLCondition.h"
#include "core/CLException.h"
#include "core/CLLock.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"
#include "core/CLMutableString.h"
#include "core/CLThread.h"
#include "core/StLock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

class ThreadTest : public CoreTest {};

// Polls once a millisecond, for threads the test does not join. There is no time limit, so a
// thread that goes on running hangs the test.
void waitUntilFinished(CLThread* thread) {
    while (thread->isRunning())
        CLSleep(1);
}

class Worker : public CLObject {
public:
    // Written on the worker's thread and read on the test's, hence atomic.
    std::atomic<bool> sawArgument = false;
    std::atomic<bool> called = false;

    long fail(CLObject*) {
        // The raise leaves the method, so the 0 below is not returned, and a result of -1 has to
        // come from the thread's handling of the exception.
        CLException::raiseFormat(CLGenericException, "worker %s", "failed");
        return 0;
    }
    long slowly(CLObject*) {
        // Keeps the body busy for 20 ms, so that a join which did not wait would most likely find
        // the thread still running.
        CLSleep(20);
        return 7;
    }
    long record(CLObject* argument) {
        sawArgument = argument != nullptr;
        called = true;
        return 7;
    }
};

// Autoreleases objects in nested pools on its own thread.
int64_t churnPools(void*) {
    // The return value tells what went wrong: 1 when the array does not hold its 20 strings, 2
    // when the current thread does not report itself as running, 0 otherwise.
    for (int round = 0; round < 50; ++round) {
        CLAutoreleasePool* outer = CLAutoreleasePool::alloc()->init();
        CLMutableArray* array = CLMutableArray::arrayWithCapacity(8);
        for (int i = 0; i < 20; ++i) {
            CLAutoreleasePool* inner = CLAutoreleasePool::alloc()->init();
            CLString* text = CLString::stringWithFormat("item %d", i);
            // The array needs its own hold on this string: the inner pool goes at the end of the
            // round, the array is used until the outer one goes.
            array->addObject(text->stringByAppendingString("!"));
            CLMutableString::stringWithString(text)->appendString("x");
            inner->release();
        }
        if (array->count() != 20)
            return 1;
        outer->release();
    }
    return CLThread::currentThread()->isRunning() ? 0 : 2;
}

} // namespace

TEST_F(ThreadTest, TheMainThreadIsKnownAndRunning) {
    CLThread* main = CLThread::mainThread();
    EXPECT_EQ(CLThread::currentThread(), main);
    EXPECT_TRUE(main->isRunning());
    EXPECT_STREQ(main->name()->UTF8String(), "MainThread");
    EXPECT_TRUE(pthread_equal(CLThreadMain(), CLThreadSelf()));
    EXPECT_EQ(main->threadDictionary(), main->threadDictionary());
}

TEST_F(ThreadTest, RaisingWorkerGivesMinusOneAndOneLogLine) {
    auto* worker = new Worker();
    // Capturing starts before the thread does, otherwise its line could slip past.
    testing::internal::CaptureStdout();
    CLThread* thread = CLThread::detachNewThreadWithTargetSelector(worker, CL_SELECTOR(Worker::fail), nullptr);
    waitUntilFinished(thread);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(thread->result(), -1);
    // Checked with ASSERT because substr(15) throws on a shorter text. The first 15 characters are
    // left out of the comparison; the rest must match to the end, so a second log line would fail
    // it.
    ASSERT_GE(log.size(), 17u);
    EXPECT_EQ(log.substr(15), ": exception during thread execution: GenericException: worker failed\n");
    worker->release();
}

TEST_F(ThreadTest, SelectorWithAndWithoutArgument) {
    auto* worker = new Worker();
    CLThread* thread = CLThread::alloc()->initWithTargetSelector(worker, CL_SELECTOR(Worker::record), nullptr);
    thread->start();
    // A second start must do no harm: the thread still finishes with the result 7.
    thread->start();
    waitUntilFinished(thread);
    EXPECT_EQ(thread->result(), 7);
    EXPECT_TRUE(worker->called);
    EXPECT_FALSE(worker->sawArgument);
    thread->release();

    CLString* argument = CLString::stringWithCString("x");
    thread = CLThread::detachNewThreadWithTargetSelector(worker, CL_SELECTOR(Worker::record), argument);
    waitUntilFinished(thread);
    EXPECT_TRUE(worker->sawArgument);
    worker->release();
    EXPECT_EQ(raisedText([] { CLThread::alloc()->initWithTargetSelector(nullptr, nullptr, nullptr); }),
              invalidArgument("target"));
}

// Joining waits for the body and its last release: afterwards only the joiner holds the thread, and the target
// goes with the thread's object on the joiner's side.
TEST_F(ThreadTest, JoiningWaitsUntilTheThreadHasLetGo) {
    auto* worker = new Worker();
    CLThread* thread = CLThread::alloc()->initWithTargetSelector(worker, CL_SELECTOR(Worker::slowly), nullptr);
    thread->join(); // never started: returns at once
    thread->start();
    thread->join();
    EXPECT_FALSE(thread->isRunning());
    EXPECT_EQ(thread->result(), 7);
    EXPECT_EQ(thread->retainCount(), 1);
    thread->join(); // joined before: returns at once
    // Two holds on the worker: the test's own and that of the thread object, which ends with the
    // thread's release below.
    EXPECT_EQ(worker->retainCount(), 2);
    thread->release();
    EXPECT_EQ(worker->retainCount(), 1);
    worker->release();
}

TEST_F(ThreadTest, NamesAreCopied) {
    // The thread is not started here; churnPools only serves as a valid function.
    CLThread* thread = CLThread::alloc()->initWithFunction(churnPools, nullptr);
    CLMutableString* name = CLMutableString::stringWithCString("worker");
    thread->setName(name);
    // Changes the source string after setName. A thread that kept the string itself would now be
    // called "worker!".
    name->appendString("!");
    EXPECT_STREQ(thread->name()->UTF8String(), "worker");
    thread->setName(nullptr);
    EXPECT_EQ(thread->name(), nullptr);
    thread->release();
}

TEST_F(ThreadTest, PoolsAcrossThreads) {
    constexpr int kThreads = 6;
    CLThread* threads[kThreads];
    for (CLThread*& thread : threads)
        thread = CLThread::detachNewThreadWithFunction(churnPools, nullptr);
    for (CLThread* thread : threads) {
        waitUntilFinished(thread);
        EXPECT_EQ(thread->result(), 0);
    }
}

TEST_F(ThreadTest, RecursiveLockAndItsMisuse) {
    CLLock* lock = CLLock::alloc()->init();
    lock->lock();
    // The lock is recursive and counts: two locks need two unlocks, and the third unlock is the
    // misuse.
    lock->lock();
    lock->unlock();
    lock->unlock();
    EXPECT_TRUE(isAssertion(raisedText([&] { lock->unlock(); }), "Unlocking CLLock which is not locked"));

    lock->lock();
    std::string fromOtherThread;
    // The raise is turned into text inside the thread, because an exception leaving a
    // std::thread's function ends the program.
    std::thread other([&] { fromOtherThread = raisedText([&] { lock->unlock(); }); });
    other.join();
    EXPECT_TRUE(isAssertion(fromOtherThread, "Unlocking CLLock which is locked by another thread")) << fromOtherThread;
    EXPECT_TRUE(isAssertion(raisedText([&] { lock->release(); }), "CLLock deallocated while locked"));
    // The refused deallocation left the lock unowned by anyone: finish it by hand.
    lock->unlock();
    lock->dealloc();
}

TEST_F(ThreadTest, ScopedLockReleasesOnException) {
    CLLock* lock = CLLock::alloc()->init();
    raisedText([&] {
        StLock guard(lock);
        CLException::raiseFormat(CLGenericException, "inside");
    });
    std::atomic<bool> acquired = false;
    // Needs a second thread: the lock is recursive, so this one could take it again even if the
    // guard had left it locked.
    std::thread other([&] {
        StLock guard(lock);
        acquired = true;
    });
    other.join();
    EXPECT_TRUE(acquired);
    StLock none(nullptr);
    lock->release();
}

TEST_F(ThreadTest, LockSerialisesThreads) {
    CLLock* lock = CLLock::alloc()->init();
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                StLock guard(lock);
                // Taken twice in each round, so both guards must let go before another thread gets
                // in. The counter is a plain int, and 4 threads of 1000 rounds reach 4000 only if
                // no increment is lost.
                StLock again(lock);
                ++counter;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 4000);
    lock->release();
}

// A waiter that holds the condition gives the hold up only inside its wait, and a broadcast first waits for every
// hold to go: one broadcast therefore cannot come before the wait, and must wake the waiter. It returns once nobody
// waits any more, leaving both counters at 0 (a release with either above 0 raises).
TEST_F(ThreadTest, OneConditionBroadcastWakesAHoldingWaiter) {
    CLCondition* condition = CLCondition::alloc()->init();
    // Taken before either thread starts, so the broadcaster meets the hold whichever runs first.
    // The waiter's wait is what gives it up.
    condition->lock();
    // Shared with the threads, which a failure leaves behind.
    struct Progress {
        std::mutex mutex;
        std::condition_variable changed;
        bool woken = false;
        bool broadcastReturned = false;
    };
    // Each thread's copy of mark shares ownership of this, so it outlives the test's stack when
    // the threads are detached.
    auto progress = std::make_shared<Progress>();
    auto mark = [progress](bool Progress::*flag) {
        // The flag changes under the mutex that wait_for checks it with, so the notification
        // cannot fall between check and sleep.
        std::lock_guard guard(progress->mutex);
        (*progress).*flag = true;
        progress->changed.notify_all();
    };
    std::thread waiter([condition, mark] {
        condition->wait(true);
        mark(&Progress::woken);
    });
    std::thread broadcaster([condition, mark] {
        condition->broadcast();
        mark(&Progress::broadcastReturned);
    });
    bool done;
    {
        std::unique_lock lock(progress->mutex);
        // The bound only turns a waiter left asleep into a failure instead of a hang.
        done = progress->changed.wait_for(lock, std::chrono::seconds(60),
                                          [&] { return progress->woken && progress->broadcastReturned; });
    }
    if (!done) {
        waiter.detach();
        broadcaster.detach();
        // Returns from the test without releasing the condition, which the detached threads may
        // still be using.
        FAIL() << "one broadcast did not wake the waiter (woken " << progress->woken << ", broadcast returned "
               << progress->broadcastReturned << ")";
    }
    waiter.join();
    broadcaster.join();
    EXPECT_NO_THROW(condition->release()) << "the condition still counts a hold or a waiter";
}

TEST_F(ThreadTest, SleepWaitsAtLeastTheGivenTime) {
    auto start = std::chrono::steady_clock::now();
    CLSleep(10);
    // Measured with the steady clock, which clock adjustments do not move. There is no upper
    // bound, as a busy machine may oversleep.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10));
}
