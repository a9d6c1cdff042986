#pragma once

#include "dashboard/dashboard_state.h"
#include "dashboard/overview_content.h"

#include <QColor>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <optional>

#include <QDialog>
class QScrollArea;
class QVBoxLayout;

namespace plomvex {

class Tracker;

namespace Dashboard {

class TopBar;
class StartupCover;

// What a page view is made with. The view lives while its page stays selected.
struct PageContext {
    Tracker& tracker;
    State& state;           // the window's view state; call `refresh` after changing it
    Report report;          // of the window's reporting period
    QColor accent;
    QWidget* parent;
    std::function<void()> refresh;
    std::function<void(const std::optional<WorkItem>&, WorkGroup)> openEditor;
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

} // namespace Dashboard

// The one dashboard window: top bar, page header, the fourteen pages. Made once and
// kept for the life of the program (closing only hides it).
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
    void setCheckInNotice(Dashboard::PageViewFactory factory);
    void setClockControls(Dashboard::PageViewFactory factory);
    void setLiveStatus(std::function<LiveStatus()> status);
    void setQuietWorkAction(std::function<void(std::optional<QuietWork>)> action);
    void setReduceMotion(bool reduceMotion) { reduceMotion_ = reduceMotion; }

    // Rebuilds what the window shows from the Tracker and the view state.
    void refresh();

    Dashboard::TopBar* topBar() const { return topBar_; }
    QWidget* pageView() const { return pageView_; }
    QDialog* editorSheet() const { return editorSheet_; }
    QDialog* setupSheet() const { return setupSheet_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void changeState(const std::function<void(Dashboard::State&)>& change);
    void scheduleRefresh(bool pageChanged);
    void rebuild();
    void rebuildHeader();
    void rebuildPageArea(bool pageChanged);
    QWidget* makePageView();
    Dashboard::PageContext pageContext(QWidget* parent);
    void syncEditor();
    void syncSetup();
    // The Tracker's requests to the window.
    void followCreateWork();
    void followShowReminders();
    void placeLayers();
    void startReveal();
    void saveGeometryNow();

    Tracker& tracker_;
    Dashboard::State state_;
    bool reduceMotion_ = false;
    bool refreshQueued_ = false;
    bool pageChangeQueued_ = true;
    std::optional<Dashboard::Page> builtPage_;

    std::map<Dashboard::Page, Dashboard::PageViewFactory> pageViews_;
    Dashboard::PageViewFactory homeView_;
    Dashboard::PageViewFactory workTimesView_;
    Dashboard::PageViewFactory checkInNotice_;
    Dashboard::PageViewFactory clockControls_;
    Dashboard::EditorFactory editor_;
    Dashboard::PageViewFactory setupView_;
    std::function<LiveStatus()> liveStatus_;
    std::function<void(std::optional<QuietWork>)> quietWork_;

    QWidget* root_ = nullptr;
    QWidget* homeLayer_ = nullptr;
    QWidget* column_ = nullptr;
    QWidget* header_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* pageArea_ = nullptr;
    QVBoxLayout* pageAreaLayout_ = nullptr;
    QWidget* aboveTheLine_ = nullptr; // failure line and check-in notice
    QPointer<QWidget> pageView_;
    Dashboard::TopBar* topBar_ = nullptr;
    Dashboard::StartupCover* cover_ = nullptr;
    QPointer<QDialog> editorSheet_;
    QPointer<QDialog> setupSheet_;
};

} // namespace plomvex
