#include "app/tick_cadence.h"

namespace plomvex {

namespace {
constexpr std::int64_t kActiveEvaluationTicks = 2;
constexpr std::int64_t kIdleTicks = 10;
constexpr std::int64_t kPhoneTicks = 5;
} // namespace

TickPlan planTick(std::int64_t tickCount, bool sessionActive, bool switchHoldsStored)
{
    TickPlan plan;
    plan.phoneAndLease = tickCount % kPhoneTicks == 0;
    if (sessionActive) {
        plan.publishNow = true;
        plan.evaluate = tickCount % kActiveEvaluationTicks == 0;
    } else if (switchHoldsStored) {
        plan.publishNow = true;
        plan.evaluate = tickCount % kIdleTicks == 0;
    } else {
        plan.publishNow = plan.evaluate = tickCount % kIdleTicks == 0;
    }
    return plan;
}

} // namespace plomvex
