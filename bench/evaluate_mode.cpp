#include "bench/evaluate_mode.h"

#include "bench/bench_support.h"
#include "bench/bench_tracker.h"
#include "bench/history.h"
#include "engine/data_file.h"
#include "engine/tracker.h"
#include "platform/fake/fake_foreground_apps.h"
#include "platform/fake/fake_input_event_source.h"
#include "platform/fake/fake_location_provider.h"
#include "platform/fake/manual_clock.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace plomvex;

namespace {

constexpr int kEvaluations = 600;     // 20 minutes of ticks at one evaluation every 2 s
constexpr double kEvaluationInterval = 2;

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

} // namespace

int evaluateMode(const QStringList&)
{
    bench::RunningTracker running;
    if (!running.error.isEmpty())
        return bench::fail(running.error);
    ManualClock& clock = running.clock;
    FakeInputEventSource& input = running.input;
    Tracker& tracker = *running.tracker;

    std::vector<double> times;
    times.reserve(kEvaluations);
    for (int i = 0; i < kEvaluations; ++i) {
        clock.advance(kEvaluationInterval);
        // Someone typing now and then keeps the session engaged and free of check-ins.
        input.setAge(InputEventType::keyDown, i % 5 == 0 ? 0.5 : 3);
        input.addToCounter(0, InputEventType::keyDown, 3);
        times.push_back(bench::millisecondsOf([&] { tracker.evaluate(clock.now(), false); }));
    }
    if (!tracker.data().active) {
        return bench::fail(QStringLiteral("the session ended during the run"));
    }
    // The median is an ordinary tick; the slowest ticks are those that save the record.
    std::printf("evaluate_median_ms=%.4f evaluate_p90_ms=%.4f evaluate_max_ms=%.1f sessions=%zu\n",
                percentile(times, 0.5), percentile(times, 0.9), percentile(times, 1.0),
                tracker.data().completed.size());
    return 0;
}
