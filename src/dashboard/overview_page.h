#pragma once

#include "ui/overview_content.h"
#include "ui/style_panel.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QMenu;
class QToolButton;

namespace plomvex {

class SymbolLabel;

struct OverviewActions {
    std::function<void()> takeBreak;
    std::function<void()> pause;
    std::function<void()> clockOut;
    std::function<void(const WorkItem&)> startWork; // scheduled "Clock in" and the work menu
    // Quiet work on (a kind) or off (none); absent while quiet work is not offered.
    std::function<void(std::optional<QuietWork>)> quietWork;
    // The work items the work menu lists, read each time it opens.
    std::function<std::vector<WorkItem>()> items;
};

class PeriodCardsRow;

// The overview page: current-work card, scheduled row, period figures. Built once;
// `apply` sets its texts and states, so an open menu stays open across changes.
class OverviewPage : public QWidget {
    Q_OBJECT

public:
    OverviewPage(OverviewActions actions, QWidget* parent = nullptr);

    // Shows `content`; `quietWorkOn` adds "End quiet work" to the quiet-work menu,
    // `quietWorkOffered` enables that menu.
    void apply(const OverviewPageContent& content, bool quietWorkOn, bool quietWorkOffered);

    QToolButton* switchWorkButton() const { return switchWork_; }
    QToolButton* quietWorkButton() const { return quietWork_; }
    QMenu* switchWorkMenu() const { return switchMenu_; }
    QMenu* quietWorkMenu() const { return quietMenu_; }

private:
    void fillSwitchMenu();
    void fillQuietMenu();

    OverviewActions actions_;
    bool quietWorkOn_ = false;
    std::optional<ScheduledRow> scheduled_;
    SymbolLabel* groupSymbol_;
    QLabel* groupLabel_;
    QLabel* title_;
    QLabel* status_;
    QToolButton* switchWork_;
    QToolButton* quietWork_;
    QMenu* switchMenu_;
    QMenu* quietMenu_;
    QLabel* timer_;
    QWidget* buttons_;
    QWidget* scheduledRow_;
    QLabel* scheduledTitle_;
    QLabel* scheduledDetail_;
    QWidget* scheduledClockIn_;
    PeriodCardsRow* periodCards_;
};

// The four figures of a report in one 43 pt card row (also on the analytics page).
class PeriodCardsRow : public PanelCard {
public:
    explicit PeriodCardsRow(QWidget* parent = nullptr);
    void apply(const std::array<PeriodCard, 4>& cards);

private:
    std::array<QWidget*, 4> cards_{};
    std::array<QLabel*, 4> values_{};
    std::array<QLabel*, 4> titles_{};
};

} // namespace plomvex
