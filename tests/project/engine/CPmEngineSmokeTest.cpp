#include "EngineTestSupport.h"

#include <gtest/gtest.h>

TEST(CPmEngineSmoke, Chain) {
    EngineFixture f;
    auto a = f.task("A", 2 * WorkDay);
    auto b = f.task("B", 1 * WorkDay);
    auto c = f.task("C", 3 * WorkDay);
    f.link(a, b);
    f.plan();
    for (auto& t : {a, b, c})
        std::printf("%s %s slack %g\n", dateText(t->beginDate()).c_str(), dateText(t->endDate()).c_str(),
                    slackHours(*t));
    std::printf("finish %s runs %llu\n", dateText(f.project->projectFinishDate()).c_str(),
                (unsigned long long)f.engine->planningRunCount());
    for (auto& w : f.engine->warnings())
        std::printf("W %s\n", w.c_str());
}
