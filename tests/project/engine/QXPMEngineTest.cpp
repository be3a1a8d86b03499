#include "EngineTestSupport.h"

#include <gtest/gtest.h>

TEST(QXPMEngine, TenChangesInOnePassGiveOneRun) {
    EngineFixture f;
    std::vector<std::shared_ptr<QXTaskNode>> tasks;
    for (int i = 0; i < 10; ++i)
        tasks.push_back(f.task("T" + std::to_string(i), WorkDay));
    f.plan();
    const uint64_t runs = f.engine->planningRunCount();
    for (int i = 0; i < 10; ++i)
        tasks[static_cast<size_t>(i)]->setDuration(HSTimeSpanTask((i + 2) * WorkDay), false);
    EXPECT_EQ(f.engine->planningRunCount(), runs);
    f.plan();
    EXPECT_EQ(f.engine->planningRunCount(), runs + 1);
    EXPECT_EQ(dateText(tasks[9]->endDate()), "03-16 17:00");
    // The run's own write-back asks for nothing more.
    f.plan();
    EXPECT_EQ(f.engine->planningRunCount(), runs + 1);
}

TEST(QXPMEngine, RunLeavesUndoRegistrationAsFound) {
    for (bool disabledByCaller : {false, true}) {
        EngineFixture f;
        auto t = f.task("T", WorkDay);
        f.settle();
        if (disabledByCaller)
            f.undo->disableUndoRegistration();
        t->setConstraintType(2);
        t->setConstraintDate(at(4, 8));
        f.plan();
        EXPECT_EQ(dateText(t->beginDate()), "03-04 08:00");
        EXPECT_EQ(f.undo->isUndoRegistrationEnabled(), !disabledByCaller);
        if (disabledByCaller)
            f.undo->enableUndoRegistration();
        // Undo takes back the user's two changes, never the planned dates on their own.
        f.endPass();
        if (!disabledByCaller) {
            f.undo->undo();
            EXPECT_EQ(t->constraintType(), 0);
        }
    }
}

TEST(QXPMEngine, ForwardedTaskChanges) {
    EngineFixture f;
    auto t = f.task("T", WorkDay);
    f.plan();
    const uint64_t runs = f.engine->planningRunCount();
    f.engine->notifiedOfTaskNodeDidChangeProperty(t.get(), "title");
    f.plan();
    EXPECT_EQ(f.engine->planningRunCount(), runs);
    f.engine->notifiedOfTaskNodeDidChangeProperty(t.get(), "duration");
    f.plan();
    EXPECT_EQ(f.engine->planningRunCount(), runs + 1);
}

TEST(QXPMEngine, QueuedRunAfterLeavingProjectModeDoesNothing) {
    EngineFixture f;
    auto engine = f.engine;
    auto t = f.task("T", WorkDay);
    const uint64_t runs = engine->planningRunCount();
    engine->dispatchAsyncUpdateTaskDependencies();
    f.document->setTimeScaleTypeWithoutCreatingPMEngine(0);
    engine->dispatchAsyncUpdateTaskDependenciesWait();
    EXPECT_EQ(engine->planningRunCount(), runs);
    f.plan();
    EXPECT_EQ(engine->planningRunCount(), runs);
}
