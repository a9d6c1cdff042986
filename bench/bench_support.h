#pragma once

#include <QString>
#include <QStringList>

class QWidget;

#include <ctime>
#include <functional>
#include <optional>
#include <vector>

namespace plomvex::bench {

// Prints the error and gives the exit status of a failed run.
int fail(const QString& message);

// The file named by "--keep FILE" (absolute), none when the option is absent, or an
// empty text when the option lacks its file.
std::optional<QString> keptFile(const QStringList& args);

// The whole number after the option `name` ("--runs 3"), never below `least`;
// `fallback` when the option or its number is absent.
int wholeOption(const QStringList& args, const QString& name, int fallback, int least);

// The reading of a clock (CLOCK_THREAD_CPUTIME_ID, CLOCK_PROCESS_CPUTIME_ID,
// CLOCK_MONOTONIC, ...) in milliseconds. CPU clocks measure what a piece of work costs on
// a shared machine, which, unlike the wall time, does not grow with other processes' load.
double clockMilliseconds(clockid_t clock);

double millisecondsOf(const std::function<void()>& body);
// The CPU time the whole process has used, in seconds.
double processCpuSeconds();

// Runs the event loop for `ms` milliseconds.
void runFor(int ms);
// A click in the middle of the widget posted as the window system delivers it: handled
// when the event loop gets to it.
void postClick(QWidget* widget);
double medianOf(std::vector<double> times);
double medianMilliseconds(int runs, const std::function<void()>& body);

} // namespace plomvex::bench
