#pragma once

#include "dashboard/overview_content.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace plomvex {

struct OverviewActions {
    std::function<void()> takeBreak;
    std::function<void()> pause;
    std::function<void()> clockOut;
    std::function<void(const WorkItem&)> startWork; // scheduled "Clock in" and the work menu
    // Quiet work on (a kind) or off (none); absent while quiet work is not offered.
    std::function<void(std::optional<QuietWork>)> quietWork;
};

// The overview page: current-work card, scheduled row, period figures.
QWidget* makeOverviewPage(const OverviewPageContent& content, const std::vector<WorkItem>& items,
                          bool quietWorkOn, const OverviewActions& actions, QWidget* parent = nullptr);

// The four figures of a report in one 43 pt card row (also on the analytics page).
QWidget* makePeriodCardsRow(const std::array<PeriodCard, 4>& cards, QWidget* parent = nullptr);

} // namespace plomvex
