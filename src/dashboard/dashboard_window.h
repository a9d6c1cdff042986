#pragma once

#include "dashboard/dashboard_state.h"
#include "ui/overview_content.h"

#include <QColor>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QDialog>
class QLabel;
class QScrollArea;
class QScrollBar;
class QVBoxLayout;

namespace plomvex {

class AnalyticsPage;
class ChoiceButtons;
class DashboardWindow;
class OverviewPage;
class Tracker;

namespace Dashboard {

class TopBar;
class StartupCover;

// What a page view is made with. A page is made once, when first selected, and kept
// (hidden while another page is shown); it follows the Tracker's signals itself and
// changes only what changed. `report` and `accent` are as they were when it was made.
struct PageContext {
    Tracker& tracker;
    State& state;           // the window's view state; call `refresh` after changing it
    Report report;          // of the window's reporting period
    QColor accent;
    QWidget* parent;
    std::function<void()> refresh;
    std::function<void(const std::optional<WorkItem>&, WorkGroup)> openEditor;
    // The window, for `DashboardWindow::viewStateChanged` (the period, the group, ...).
    DashboardWindow* window = nullptr;
};
using PageViewFactory = std::function<QWidget*(const PageContext&)>;

// What the work-item editor sheet is made with.
struct EditorContext {
    Tracker& tracker;
    State& state;
    QWidget* parent;
    std::function<void()> cancel; // clears the failure text and closes the sheet
    std::function<void()> close;  // after a successful save
};
using EditorFactory = std::function<QWidget*(const EditorContext&)>;

// What the reminder composer sheet is made with.
struct ComposerContext {
    Tracker& tracker;
    QWidget* parent;
    std::function<void()> close; // dismisses the sheet, which ends the draft
};
using ComposerFactory = std::function<QWidget*(const ComposerContext&)>;

} // namespace Dashboard

// The one dashboard window: top bar, page header, the fourteen pages. Made once and
// kept for the life of the program (closing only hides it). Each page is made when
// first selected and kept; a Tracker change updates what is shown in place.
class DashboardWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int kWidth = 1000;
    static constexpr int kHeight = 690;
    static constexpr int kMinimumWidth = 862;
    static constexpr int kMinimumHeight = 590;

    explicit DashboardWindow(Tracker& tracker, QWidget* parent = nullptr);
    ~DashboardWindow() override;

    void showPage(Dashboard::Page page);
    Dashboard::Page page() const { return state_.page; }
    const Dashboard::State& state() const { return state_; }

    // Seams filled by the parts of the program that own them.
    void setPageView(Dashboard::Page page, Dashboard::PageViewFactory factory);
    void setHomeView(Dashboard::PageViewFactory factory);
    void setWorkTimesView(Dashboard::PageViewFactory factory);
    void setEditor(Dashboard::EditorFactory factory);
    // The first-run set-up sheet, shown while the Tracker's `showSetup` is true.
    void setSetupView(Dashboard::PageViewFactory factory);
    // The reminder composer, shown while the Tracker has a reminder draft.
    void setReminderComposer(Dashboard::ComposerFactory factory);
    void setCheckInNotice(Dashboard::PageViewFactory factory);
    void setClockControls(Dashboard::PageViewFactory factory);
    void setLiveStatus(std::function<LiveStatus()> status);
    void setQuietWorkAction(std::function<void(std::optional<QuietWork>)> action);
    void setReduceMotion(bool reduceMotion) { reduceMotion_ = reduceMotion; }

    // Brings what the window shows up to date with the Tracker and the view state.
    void refresh();

    Dashboard::TopBar* topBar() const { return topBar_; }
    QScrollBar* scrollIndicator() const { return scrollIndicator_; }
    QWidget* pageView() const { return pageView_; }
    OverviewPage* overviewPage() const;
    QDialog* editorSheet() const { return editorSheet_; }
    QDialog* setupSheet() const { return setupSheet_; }
    QDialog* composerSheet() const { return composerSheet_; }

signals:
    // The view state (`state()`: page, period, group, ...) changed.
    void viewStateChanged();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void changeState(const std::function<void(Dashboard::State&)>& change);
    void scheduleRefresh(bool pageChanged);
    // Brings everything up to date; `viewState` when the view state may have changed.
    void sync(bool viewState);
    void syncAccent();
    void syncHome();
    void syncHeader();
    void syncAboveTheLine();
    // Where the page sits in the scrolled area's viewport while the pointer is over it (the
    // user may be about to click there); none otherwise.
    std::optional<int> pageUnderPointer() const;
    // The lines above the page took `room` more points (fewer when negative).
    void aboveThePageChanged(int room);
    // Scrolls by what is left of the shift that keeps the page in place.
    void applyPageShift();
    void syncPageView();
    void fitPageArea();
    void syncOverview();
    void syncAnalytics();
    // Pages made by a factory that was replaced are made again when next selected.
    void dropView(Dashboard::Page page);
    QWidget* makePageView(Dashboard::Page page);
    Dashboard::PageContext pageContext(QWidget* parent);
    QDialog* makeSheet();
    // Opens a sheet in front of the window; asked for before the window is on screen,
    // once it is.
    void presentSheet(QDialog* sheet);
    // The window-modal window over this one that holds the input, if one is open.
    QWidget* frontSheet() const;
    void openSheet(QDialog* sheet);
    void syncEditor();
    void syncSetup();
    void syncReminderComposer();
    // The Tracker's requests to the window.
    void followCreateWork();
    void followShowReminders();
    void placeLayers();
    void placeScrollIndicator();
    void startReveal();
    void saveGeometryNow();

    Tracker& tracker_;
    Dashboard::State state_;
    bool reduceMotion_ = false;
    bool refreshQueued_ = false;
    bool pageChangeQueued_ = true;
    bool viewStateQueued_ = true;
    std::optional<Dashboard::Page> shownPage_;
    std::optional<QColor> accent_;

    std::map<Dashboard::Page, Dashboard::PageViewFactory> pageViews_;
    Dashboard::PageViewFactory homeView_;
    Dashboard::PageViewFactory workTimesView_;
    Dashboard::PageViewFactory checkInNotice_;
    Dashboard::PageViewFactory clockControls_;
    Dashboard::EditorFactory editor_;
    Dashboard::PageViewFactory setupView_;
    Dashboard::ComposerFactory reminderComposer_;
    std::function<LiveStatus()> liveStatus_;
    std::function<void(std::optional<QuietWork>)> quietWork_;

    QWidget* root_ = nullptr;
    QWidget* homeLayer_ = nullptr;
    QWidget* column_ = nullptr;
    QWidget* header_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QScrollBar* scrollIndicator_ = nullptr;
    QVBoxLayout* scrolledLayout_ = nullptr; // the page area's row, then a stretch
    QWidget* pageArea_ = nullptr;
    QVBoxLayout* pageAreaLayout_ = nullptr;
    QLabel* headerTitle_ = nullptr;
    QWidget* periodPicker_ = nullptr;
    ChoiceButtons* periodSegments_ = nullptr;
    QWidget* newWork_ = nullptr;
    QWidget* aboveTheLine_ = nullptr; // the failure line, scrolled with the page
    QWidget* noticeStrip_ = nullptr;  // the check-in notice, over the scrolled page
    QWidget* noticeHolder_ = nullptr;
    int pendingShift_ = 0; // points still to scroll to keep the page under the pointer
    QLabel* failureLine_ = nullptr;
    QPointer<QWidget> notice_;
    QString noticeKey_; // what the shown notice announces
    QPointer<QWidget> home_;
    std::map<Dashboard::Page, QPointer<QWidget>> views_;
    QPointer<QWidget> pageView_;
    QPointer<QWidget> overview_;  // an OverviewPage once made
    QPointer<QWidget> analytics_; // an AnalyticsPage once made
    Dashboard::TopBar* topBar_ = nullptr;
    Dashboard::StartupCover* cover_ = nullptr;
    QPointer<QDialog> editorSheet_;
    QPointer<QDialog> setupSheet_;
    QPointer<QDialog> composerSheet_;
};

} // namespace plomvex
