#include "dashboard/dashboard_window.h"

#include "dashboard/analytics_page.h"
#include "ui/choice_buttons.h"
#include "dashboard/dashboard_startup_cover.h"
#include "ui/dashboard_widgets.h"
#include "dashboard/overview_page.h"
#include "ui/made_windows.h"
#include "ui/palette.h"
#include "ui/program_accent.h"
#include "ui/style_action_button.h"
#include "ui/style_panel.h"
#include "dashboard/top_bar.h"
#include "engine/tracker.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

#include <algorithm>

namespace plomvex {

using namespace Dashboard;

namespace {

// Closes a sheet as closing its window would (its rejected and finished signals tell the
// rest), also a sheet still waiting for the window to come on screen, where a plain
// close does nothing: a dialog never shown has no window to close.
void closeSheet(QDialog* sheet)
{
    if (sheet->isVisible()) {
        sheet->close();
        return;
    }
    sheet->done(QDialog::Rejected);
    sheet->deleteLater();
}

// A new page fades in, as page changes are eased over a fifth of a second.
constexpr int kPageChangeMs = 200;

// The fade: a veil in the window's own colour over the page, clearing as the page comes
// in. The page beneath paints as usual, so each frame costs only what is in sight; an
// effect that draws the whole page off screen would cost as much as the page is tall,
// and a page's lists grow with the history.
constexpr const char* kVeilName = "pageFade";

class PageVeil : public QWidget {
public:
    explicit PageVeil(QWidget* page) : QWidget(page), page_(page)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QString::fromLatin1(kVeilName));
        page->installEventFilter(this);
        setGeometry(page->rect());
        raise();
        show();
    }

    // How far the page has come in, 0 to 1.
    void setShown(double shown)
    {
        shown_ = shown;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QColor veil = Palette::canvas();
        veil.setAlphaF(float(std::clamp(1.0 - shown_, 0.0, 1.0)));
        QPainter(this).fillRect(event->rect(), veil);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == page_) {
            if (event->type() == QEvent::Resize)
                setGeometry(page_->rect());
            else if (event->type() == QEvent::ChildAdded) // a block made again stays under the veil
                QTimer::singleShot(0, this, [this] { raise(); });
        }
        return false;
    }

private:
    QWidget* page_;
    double shown_ = 0;
};

void fadeIn(QWidget* page)
{
    // A page shown again while it still fades starts over.
    // (Found by name: the veil has no meta-object of its own, so a cast would take any widget.)
    delete page->findChild<QWidget*>(QString::fromLatin1(kVeilName), Qt::FindDirectChildrenOnly);
    auto* veil = new PageVeil(page);
    auto* fade = new QVariantAnimation(veil);
    fade->setDuration(kPageChangeMs);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    QObject::connect(fade, &QVariantAnimation::valueChanged, veil, [veil](const QVariant& value) { veil->setShown(value.toDouble()); });
    // The veil goes once the page is fully shown.
    QObject::connect(fade, &QVariantAnimation::finished, veil, &QObject::deleteLater);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

constexpr const char* kGeometryKey = "PLOMVEX Dashboard";
constexpr int kPageTopPadding = 76;
constexpr int kSidePadding = 29;
constexpr int kNoticeGap = 17; // under the check-in notice, above the page
constexpr int kHeaderTopPadding = 15;
constexpr int kHeaderBottomPadding = 17;
constexpr int kPageBottomPadding = 26;
constexpr int kMaximumContentWidth = 1150;
constexpr int kTopBarHeight = 39;
constexpr int kTopBarTop = 37;
constexpr int kTopBarMargin = 25;
constexpr int kPeriodPickerWidth = 140;
constexpr int kEditorWidth = 430;
constexpr int kEditorPadding = 22;
constexpr int kScrollIndicatorInset = 4; // from the window's right edge

// Calls back whenever the watched widget moves or changes size.
class GeometryWatch : public QObject {
public:
    GeometryWatch(std::function<void()> changed, QObject* parent) : QObject(parent), changed_(std::move(changed)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            changed_();
        return false;
    }

private:
    std::function<void()> changed_;
};

// Reports each change in the room the watched widget takes in its column: its height, and
// `gap` more while it shows (the column's spacing beside it).
class RoomWatch : public QObject {
public:
    RoomWatch(int gap, std::function<void(int)> changed, QWidget* watched)
        : QObject(watched), gap_(gap), room_(roomOf(watched)), changed_(std::move(changed))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            if (const int room = roomOf(static_cast<QWidget*>(watched)); room != room_) {
                const int change = room - room_;
                room_ = room;
                changed_(change);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    int roomOf(const QWidget* widget) const { return widget->isHidden() ? 0 : widget->height() + gap_; }

    int gap_;
    int room_;
    std::function<void(int)> changed_;
};

// The window's content: keeps its layers placed whenever it changes size.
class LayerHost : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> resized;

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (resized)
            resized();
    }
};

QColor systemOrange()
{
    return rgbColor(1.0, 0.624, 0.039);
}

// Centres `content` at most 1150 wide within a full-width row.
QWidget* centred(QWidget* content, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(0);
    content->setMaximumWidth(kMaximumContentWidth);
    layout->addWidget(content, 1);
    layout->addStretch(0);
    return row;
}

QWidget* periodPicker(ChoiceButtons* group, const std::function<void(ReportPeriod)>& choose, QWidget* parent)
{
    auto* picker = new QWidget(parent);
    picker->setAccessibleName(QStringLiteral("Reporting period"));
    picker->setObjectName(QStringLiteral("reportingPeriod"));
    picker->setFixedWidth(kPeriodPickerWidth);
    auto* layout = new QHBoxLayout(picker);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (ReportPeriod candidate : allReportPeriods()) {
        auto* segment = new QPushButton(storedText(candidate), picker);
        segment->setCheckable(true);
        segment->setCursor(Qt::PointingHandCursor);
        lookLikeChoice(segment, 0);
        group->addButton(segment, static_cast<int>(candidate));
        QObject::connect(segment, &QPushButton::clicked, picker, [choose, candidate] { choose(candidate); });
        layout->addWidget(segment, 1);
    }
    return picker;
}

// The stand-in check-in notice until the panels provide theirs.
QWidget* plainCheckInNotice(Tracker& tracker, QWidget* parent)
{
    auto* card = new PanelCard(parent);
    if (tracker.data().checkIn) {
        card->layout()->addWidget(makeTextLabel(QStringLiteral("Check-in needed · timer on hold"), 13,
                                                QFont::DemiBold, Palette::text(), card));
    } else if (const std::optional<WorkItem> paused = tracker.pausedItem()) {
        card->layout()->addWidget(makeTextLabel(paused->name, 13, QFont::DemiBold, Palette::text(), card));
        card->layout()->addWidget(makeCaption(QStringLiteral("Paused"), card));
    }
    return card;
}

} // namespace

DashboardWindow::DashboardWindow(Tracker& tracker, QWidget* parent)
    : QMainWindow(parent), tracker_(tracker), state_(initialState(Page::home))
{
    setWindowTitle(QStringLiteral("PLOMVEX"));
    // Page fades follow the desktop's animation setting.
    reduceMotion_ = tracker_.reduceMotion();
    connect(&tracker_, &Tracker::reduceMotionChanged, this, [this] { reduceMotion_ = tracker_.reduceMotion(); });
    // Qt hands the keyboard on to an application-modal dialog when the window it blocks
    // is given the focus, but not to a window-modal sheet: a click on the window (Qt then
    // focuses the window itself) or a window manager activating it would leave the keyboard
    // with a window that takes no input. The open sheet takes it back.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
        if (!focused || focused != windowHandle())
            return;
        if (QWidget* sheet = frontSheet()) {
            sheet->raise();
            sheet->activateWindow();
        }
    });
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(kWidth, kHeight);
    const QByteArray saved = QSettings().value(QString::fromLatin1(kGeometryKey)).toByteArray();
    if (saved.isEmpty() || !restoreGeometry(saved)) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }

    auto* host = new LayerHost(this);
    host->resized = [this] { placeLayers(); };
    root_ = host;
    root_->setAutoFillBackground(true);
    setCentralWidget(root_);

    column_ = new QWidget(root_);
    auto* columnLayout = new QVBoxLayout(column_);
    columnLayout->setContentsMargins(0, kPageTopPadding, 0, 0);
    columnLayout->setSpacing(0);
    header_ = new QWidget(column_);
    columnLayout->addWidget(header_);
    // The check-in notice stands over the scrolled page, so it is in view when it comes,
    // wherever the page is scrolled to.
    noticeStrip_ = new QWidget(column_);
    noticeStrip_->setObjectName(QStringLiteral("checkInNoticeStrip"));
    auto* stripLayout = new QVBoxLayout(noticeStrip_);
    stripLayout->setContentsMargins(kSidePadding, 0, kSidePadding, kNoticeGap);
    noticeHolder_ = new QWidget(noticeStrip_);
    auto* holderLayout = new QVBoxLayout(noticeHolder_);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->addWidget(centred(noticeHolder_, noticeStrip_));
    noticeStrip_->hide();
    columnLayout->addWidget(noticeStrip_);
    new RoomWatch(0, [this](int room) { aboveThePageChanged(room); }, noticeStrip_);
    scroll_ = new SteadyScrollArea(column_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The page area is as wide as the header; a slim indicator in the card line colour
    // floats over the side padding, and only while there is something to scroll.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollIndicator_ = new QScrollBar(Qt::Vertical, column_);
    scrollIndicator_->setObjectName(QStringLiteral("scrollIndicator"));
    scrollIndicator_->setStyleSheet(slimScrollBarStyle());
    scrollIndicator_->hide();
    QScrollBar* inner = scroll_->verticalScrollBar();
    // A shift the range did not yet allow goes on once the page area has grown.
    connect(inner, &QScrollBar::rangeChanged, this, [this] { applyPageShift(); });
    connect(inner, &QScrollBar::rangeChanged, scrollIndicator_, [this, inner](int minimum, int maximum) {
        scrollIndicator_->setRange(minimum, maximum);
        scrollIndicator_->setPageStep(inner->pageStep());
        scrollIndicator_->setVisible(maximum > minimum);
        placeScrollIndicator();
    });
    connect(inner, &QScrollBar::valueChanged, scrollIndicator_, &QScrollBar::setValue);
    connect(scrollIndicator_, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    scroll_->installEventFilter(new GeometryWatch([this] { placeScrollIndicator(); }, scroll_));
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    columnLayout->addWidget(scroll_, 1);

    auto* scrolled = new QWidget();
    auto* scrolledLayout = new QVBoxLayout(scrolled);
    scrolledLayout_ = scrolledLayout;
    scrolledLayout->setContentsMargins(kSidePadding, 0, kSidePadding, kPageBottomPadding);
    pageArea_ = new QWidget(scrolled);
    pageAreaLayout_ = new QVBoxLayout(pageArea_);
    pageAreaLayout_->setContentsMargins(0, 0, 0, 0);
    pageAreaLayout_->setSpacing(17);
    scrolledLayout->addWidget(centred(pageArea_, scrolled));
    scrolledLayout->addStretch(1);
    scroll_->setWidget(scrolled);

    homeLayer_ = new QWidget(root_);
    auto* homeLayout = new QVBoxLayout(homeLayer_);
    homeLayout->setContentsMargins(0, 0, 0, 0);

    TopBar::Actions actions;
    actions.navigation = [this] { changeState(toggleNavigation); };
    actions.clockSettings = [this] { changeState(toggleClockControls); };
    actions.settings = [this] { changeState(openSettings); };
    actions.wordmark = [this] { changeState(chooseWordmark); };
    actions.navigationRow = [this](Page page) { changeState([page](State& s) { chooseNavigationRow(s, page); }); };
    actions.navigationClosed = [this] { changeState([](State& s) { s.navigationOpen = false; }); };
    actions.clockControlsClosed = [this] { changeState([](State& s) { s.clockControlsOpen = false; }); };
    actions.clockControls = [this](QWidget* parent) -> QWidget* {
        return clockControls_ ? clockControls_(pageContext(parent)) : nullptr;
    };
    topBar_ = new TopBar(std::move(actions), root_);

    cover_ = new StartupCover(root_);
    cover_->hide();

    auto* settingsShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+,")), this);
    settingsShortcut->setContext(Qt::WindowShortcut);
    connect(settingsShortcut, &QShortcut::activated, this, [this] { changeState(openSettings); });

    connect(&tracker_, &Tracker::dataChanged, this, [this] { scheduleRefresh(false); });
    connect(&tracker_, &Tracker::failureChanged, this, [this] { scheduleRefresh(false); });
    connect(&tracker_, &Tracker::nowChanged, this, [this] { scheduleRefresh(false); });
    connect(&tracker_, &Tracker::screenStatusChanged, this, [this] { scheduleRefresh(false); });
    connect(&tracker_, &Tracker::quietWorkChanged, this, [this] { scheduleRefresh(false); });
    // The evidence line follows what the Tracker sees.
    connect(&tracker_, &Tracker::snapshotChanged, this, [this] { scheduleRefresh(false); });
    connect(&tracker_, &Tracker::screenVerdictChanged, this, [this] { scheduleRefresh(false); });
    connect(&tracker_, &Tracker::createWorkChanged, this, &DashboardWindow::followCreateWork);
    connect(&tracker_, &Tracker::showRemindersChanged, this, &DashboardWindow::followShowReminders);
    connect(&tracker_, &Tracker::showSetupChanged, this, &DashboardWindow::syncSetup);
    connect(&tracker_, &Tracker::reminderDraftChanged, this, &DashboardWindow::syncReminderComposer);

    sync(true);
    // Closed until it is first shown: pages made before then (a page chosen from the
    // tray while the window is closed) wait for it instead of following every tick.
    hide();
}

DashboardWindow::~DashboardWindow()
{
    saveGeometryNow();
}

void DashboardWindow::showPage(Page page)
{
    changeState([page](State& s) { selectPage(s, page); });
}

void DashboardWindow::followCreateWork()
{
    // A request while the window is off screen waits for it to come on screen.
    if (tracker_.createWork() && isVisible())
        changeState([this](State& s) { applyCreateWork(s, tracker_); });
}

void DashboardWindow::followShowReminders()
{
    if (tracker_.showReminders())
        changeState([this](State& s) { applyShowReminders(s, tracker_); });
}

void DashboardWindow::setPageView(Page page, PageViewFactory factory)
{
    pageViews_[page] = std::move(factory);
    dropView(page);
}

void DashboardWindow::setHomeView(PageViewFactory factory)
{
    homeView_ = std::move(factory);
    dropView(Page::home);
}

void DashboardWindow::setWorkTimesView(PageViewFactory factory)
{
    workTimesView_ = std::move(factory);
    dropView(Page::analytics);
}

void DashboardWindow::setEditor(EditorFactory factory)
{
    editor_ = std::move(factory);
}

void DashboardWindow::setCheckInNotice(PageViewFactory factory)
{
    checkInNotice_ = std::move(factory);
    delete notice_;
    noticeKey_.clear();
    scheduleRefresh(false);
}

void DashboardWindow::setSetupView(PageViewFactory factory)
{
    setupView_ = std::move(factory);
    syncSetup();
}

void DashboardWindow::setReminderComposer(ComposerFactory factory)
{
    reminderComposer_ = std::move(factory);
    syncReminderComposer();
}

void DashboardWindow::setClockControls(PageViewFactory factory)
{
    clockControls_ = std::move(factory);
}

void DashboardWindow::setLiveStatus(std::function<LiveStatus()> status)
{
    liveStatus_ = std::move(status);
    scheduleRefresh(false);
}

void DashboardWindow::setQuietWorkAction(std::function<void(std::optional<QuietWork>)> action)
{
    quietWork_ = std::move(action);
    scheduleRefresh(false);
}

void DashboardWindow::dropView(Page page)
{
    QPointer<QWidget>& view = page == Page::home ? home_ : views_[page];
    if (view) {
        if (view == pageView_)
            pageView_ = nullptr;
        view->hide();
        view->deleteLater();
        view = nullptr;
    }
    if (state_.page == page)
        pageChangeQueued_ = true;
    scheduleRefresh(false);
}

void DashboardWindow::refresh()
{
    sync(true);
}

void DashboardWindow::changeState(const std::function<void(State&)>& change)
{
    const Page before = state_.page;
    change(state_);
    if (state_.page != before)
        pageChangeQueued_ = true;
    sync(true);
}

void DashboardWindow::scheduleRefresh(bool pageChanged)
{
    pageChangeQueued_ = pageChangeQueued_ || pageChanged;
    // A hidden window catches up when it is shown again.
    if (refreshQueued_ || !isVisible())
        return;
    refreshQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshQueued_ = false;
        sync(false);
    });
}

void DashboardWindow::sync(bool viewState)
{
    viewState = viewState || viewStateQueued_;
    viewStateQueued_ = false;
    syncAccent();
    const bool onHome = state_.page == Page::home;
    homeLayer_->setVisible(onHome);
    column_->setVisible(!onHome);
    if (onHome) {
        syncHome();
        if (pageView_)
            pageView_->hide();
        shownPage_ = Page::home;
        pageChangeQueued_ = false;
    } else {
        syncHeader();
        syncAboveTheLine();
        syncPageView();
    }
    if (viewState)
        topBar_->apply(state_, *accent_);
    syncEditor();
    syncSetup();
    placeLayers();
    if (viewState)
        emit viewStateChanged();
}

void DashboardWindow::syncAccent()
{
    const QColor accent = programAccent();
    if (accent_ == accent)
        return;
    const bool first = !accent_;
    accent_ = accent;
    setPalette(darkPalette(accent));
    root_->setPalette(darkPalette(accent));
    viewStateQueued_ = true;
    if (first)
        return;
    // Pages take the accent when they are made: the others are made again when next
    // selected; the one on screen keeps its colours until then.
    for (auto& [page, view] : views_) {
        if (view && view != pageView_) {
            view->deleteLater();
            view = nullptr;
        }
    }
    if (home_ && state_.page != Page::home) {
        home_->deleteLater();
        home_ = nullptr;
    }
}

void DashboardWindow::syncHome()
{
    if (home_)
        return;
    QWidget* home = homeView_ ? homeView_(pageContext(homeLayer_)) : nullptr;
    if (!home) {
        home = new QWidget(homeLayer_);
        auto* centre = new QVBoxLayout(home);
        centre->addStretch();
        centre->addWidget(makePlaceholderView(title(Page::home), home), 0, Qt::AlignHCenter);
        centre->addStretch();
    }
    homeLayer_->layout()->addWidget(home);
    home_ = home;
}

void DashboardWindow::syncHeader()
{
    if (!headerTitle_) {
        auto* outer = new QHBoxLayout(header_);
        outer->setContentsMargins(kSidePadding, kHeaderTopPadding, kSidePadding, kHeaderBottomPadding);
        auto* row = new QWidget(header_);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(15);
        headerTitle_ = makeTextLabel(QString(), 34, QFont::Bold, Palette::text(), row);
        QFont font = headerTitle_->font();
        font.setLetterSpacing(QFont::AbsoluteSpacing, -1.1);
        headerTitle_->setFont(font);
        headerTitle_->setObjectName(QStringLiteral("pageTitle"));
        headerTitle_->setAccessibleDescription(QStringLiteral("header"));
        layout->addWidget(headerTitle_, 0, Qt::AlignBottom);
        layout->addStretch(1);
        periodSegments_ = new ChoiceButtons(row);
        periodPicker_ = periodPicker(periodSegments_,
                                     [this](ReportPeriod period) {
                                         changeState([period](State& s) { s.period = period; });
                                     },
                                     row);
        layout->addWidget(periodPicker_, 0, Qt::AlignBottom);
        auto* button = new ActionButton(QStringLiteral("plus"), QStringLiteral("New work"), true, row);
        button->setObjectName(QStringLiteral("newWork"));
        connect(button, &QPushButton::clicked, this, [this] {
            changeState([this](State& s) { openEditor(s, tracker_, std::nullopt, s.workspace); });
        });
        layout->addWidget(button, 0, Qt::AlignBottom);
        newWork_ = button;
        outer->addWidget(centred(row, header_));
    }
    const HeaderContent content = headerContent(state_.page);
    setTextIfChanged(headerTitle_, content.title);
    periodPicker_->setVisible(content.periodPicker);
    if (QAbstractButton* segment = periodSegments_->button(static_cast<int>(state_.period)); segment && !segment->isChecked())
        segment->setChecked(true);
    newWork_->setVisible(content.newWork);
}

std::optional<int> DashboardWindow::pageUnderPointer() const
{
    QWidget* viewport = scroll_->viewport();
    if (!pageView_ || !pageView_->isVisible() || !viewport->isVisible()
        || !viewport->rect().contains(viewport->mapFromGlobal(QCursor::pos())))
        return std::nullopt;
    return pageView_->mapTo(viewport, QPoint()).y();
}

void DashboardWindow::aboveThePageChanged(int room)
{
    // While the pointer rests on the page, a line appearing above it would push the page
    // down under the pointer, onto whatever the user was about to click: the view scrolls
    // by the room the line took, so the page keeps its place on screen.
    if (room == 0 || !pageUnderPointer())
        return;
    pendingShift_ += room;
    applyPageShift();
}

void DashboardWindow::applyPageShift()
{
    if (pendingShift_ == 0)
        return;
    QScrollBar* bar = scroll_->verticalScrollBar();
    const int target = std::clamp(bar->value() + pendingShift_, bar->minimum(), bar->maximum());
    pendingShift_ -= target - bar->value();
    bar->setValue(target);
}

void DashboardWindow::syncAboveTheLine()
{
    // A shift left over from an earlier change (the page too short to scroll by all of it)
    // belongs to no line of this one.
    pendingShift_ = 0;
    if (!aboveTheLine_) {
        aboveTheLine_ = new QWidget(pageArea_);
        auto* above = new QVBoxLayout(aboveTheLine_);
        above->setContentsMargins(0, 0, 0, 0);
        above->setSpacing(17);
        failureLine_ = makeTextLabel(QString(), 13, QFont::Normal, systemOrange(), aboveTheLine_);
        failureLine_->setObjectName(QStringLiteral("failureLine"));
        failureLine_->setWordWrap(true);
        failureLine_->hide();
        above->addWidget(failureLine_);
        pageAreaLayout_->insertWidget(0, aboveTheLine_);
        new RoomWatch(pageAreaLayout_->spacing(), [this](int room) { aboveThePageChanged(room); }, aboveTheLine_);
    }
    const bool failure = showsFailureLine(state_, tracker_.failure());
    // A refusal from a card low on a long page would otherwise appear out of sight: a new
    // failure text brings the line into view once; the user may scroll away from it after.
    const bool news = failure && (failureLine_->isHidden() || failureLine_->text() != *tracker_.failure());
    setTextIfChanged(failureLine_, failure ? *tracker_.failure() : QString());
    failureLine_->setVisible(failure);
    if (news)
        QTimer::singleShot(0, this, [this] {
            if (failureLine_ && failureLine_->isVisible())
                scroll_->ensureWidgetVisible(failureLine_, 0, 12);
        });

    // The notice is made when it appears and again when what it announces changes;
    // in between it keeps itself up to date.
    QString key;
    if (showsCheckInNotice(tracker_.data(), tracker_.pausedItem())) {
        if (tracker_.data().checkIn)
            key = QStringLiteral("check-in ") + QString::number(tracker_.data().checkIn->cutoff, 'f', 3);
        else if (const std::optional<WorkItem> paused = tracker_.pausedItem())
            key = QStringLiteral("paused ") + paused->id.toString() + paused->name;
    }
    if (key != noticeKey_) {
        // The notice's own button may have brought this change about while its click is
        // still being handled: it goes once that event is over.
        if (notice_) {
            notice_->hide();
            notice_->setObjectName(QString());
            notice_->deleteLater();
            notice_ = nullptr;
        }
        noticeKey_ = key;
        if (!key.isEmpty()) {
            notice_ = checkInNotice_ ? checkInNotice_(pageContext(noticeHolder_))
                                     : plainCheckInNotice(tracker_, noticeHolder_);
            if (notice_) {
                notice_->setObjectName(QStringLiteral("checkInNotice"));
                noticeHolder_->layout()->addWidget(notice_);
            }
        }
    }
    aboveTheLine_->setVisible(failure);
    noticeStrip_->setVisible(notice_);
}

void DashboardWindow::syncPageView()
{
    const bool pageChanged = pageChangeQueued_ || shownPage_ != state_.page || !pageView_;
    pageChangeQueued_ = false;
    if (pageChanged) {
        if (pageView_)
            pageView_->hide();
        QPointer<QWidget>& view = views_[state_.page];
        if (!view) {
            view = makePageView(state_.page);
            pageAreaLayout_->addWidget(view);
        }
        pageView_ = view;
        shownPage_ = state_.page;
        fitPageArea();
        // Brought up to date before it shows, so no stale picture flashes.
        syncOverview();
        syncAnalytics();
        pageView_->show();
        if (!reduceMotion_)
            fadeIn(pageView_);
        scroll_->verticalScrollBar()->setValue(0);
        return;
    }
    syncOverview();
    syncAnalytics();
}

void DashboardWindow::fitPageArea()
{
    // A page whose list grows with the history scrolls that list in its own viewport and
    // asks to fill the height (an expanding vertical policy); the page area then takes
    // the scroll area's height instead of growing with the list. Any other page is as
    // tall as it needs and the page area scrolls.
    const bool fills = pageView_ && (pageView_->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag);
    scrolledLayout_->setStretch(0, fills ? 1 : 0);
    scrolledLayout_->setStretch(1, fills ? 0 : 1);
}

OverviewPage* DashboardWindow::overviewPage() const
{
    return static_cast<OverviewPage*>(overview_.data());
}

void DashboardWindow::syncOverview()
{
    if (!overview_ || pageView_ != overview_)
        return;
    const LiveStatus status = liveStatus_ ? liveStatus_() : liveStatusOf(tracker_);
    overviewPage()->apply(overviewPageContent(overviewInputs(tracker_, state_.period, status), tracker_.calendar()),
                     status.quietUntil.has_value(), static_cast<bool>(quietWork_));
}

void DashboardWindow::syncAnalytics()
{
    if (!analytics_ || pageView_ != analytics_)
        return;
    static_cast<AnalyticsPage*>(analytics_.data())->apply(tracker_.report(state_.period), state_.period, tracker_.calendar());
}

QWidget* DashboardWindow::makePageView(Page page)
{
    switch (page) {
    case Page::dashboard: {
        OverviewActions actions;
        actions.takeBreak = [this] { tracker_.takeBreak(); };
        actions.pause = [this] { tracker_.pauseActive(EndReason::paused, true, tracker_.clock().now(), false); };
        actions.clockOut = [this] { tracker_.clockOut(); };
        actions.startWork = [this](const WorkItem& item) { tracker_.startWorkNow(item.id); };
        // Read when chosen: the action may be set after the page was made.
        actions.quietWork = [this](std::optional<QuietWork> kind) {
            if (quietWork_)
                quietWork_(kind);
        };
        actions.items = [this] { return tracker_.data().items; };
        auto* overview = new OverviewPage(std::move(actions), pageArea_);
        overview_ = overview;
        return overview;
    }
    case Page::analytics: {
        auto* analytics = new AnalyticsPage(
            [this](QWidget* parent) -> QWidget* {
                return workTimesView_ ? workTimesView_(pageContext(parent)) : nullptr;
            },
            pageArea_);
        analytics_ = analytics;
        return analytics;
    }
    default:
        break;
    }
    const auto found = pageViews_.find(page);
    if (found != pageViews_.end() && found->second) {
        if (QWidget* view = found->second(pageContext(pageArea_)))
            return view;
    }
    return makePlaceholderView(title(page), pageArea_);
}

PageContext DashboardWindow::pageContext(QWidget* parent)
{
    return PageContext{
        .tracker = tracker_,
        .state = state_,
        .report = tracker_.report(state_.period),
        .accent = accentColor(accentChoice(tracker_.data())),
        .parent = parent,
        .refresh =
            [this] {
                viewStateQueued_ = true;
                scheduleRefresh(false);
            },
        .openEditor =
            [this](const std::optional<WorkItem>& item, WorkGroup group) {
                changeState([this, item, group](State& s) { openEditor(s, tracker_, item, group); });
            },
        .window = this,
    };
}

QDialog* DashboardWindow::makeSheet()
{
    // Window-modal over the dashboard, in its look and accent; gone once closed.
    auto* sheet = new QDialog(this);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setPalette(darkPalette(programAccent()));
    tellWindowMade(sheet, MadeWindow::sheet);
    return sheet;
}

QWidget* DashboardWindow::frontSheet() const
{
    // Every visible window-modal window that belongs to this one, whoever opened it (the
    // window's own sheets, a page's editor, a confirmation over a sheet), and of those the
    // one no other is opened over: that one takes the input.
    std::vector<QWidget*> sheets;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == this || !window->isVisible() || window->windowModality() != Qt::WindowModal)
            continue;
        for (QWidget* owner = window->parentWidget(); owner; owner = owner->parentWidget()) {
            if (owner == this) {
                sheets.push_back(window);
                break;
            }
        }
    }
    for (QWidget* sheet : sheets) {
        const bool covered = std::any_of(sheets.begin(), sheets.end(), [sheet](const QWidget* other) {
            for (const QWidget* owner = other->parentWidget(); owner; owner = owner->parentWidget())
                if (owner == sheet)
                    return true;
            return false;
        });
        if (!covered)
            return sheet;
    }
    return nullptr;
}

void DashboardWindow::presentSheet(QDialog* sheet)
{
    // A window manager takes a dialog for the window's own (kept above it, given the
    // keyboard whenever the window is) only if the window is on screen when the dialog
    // maps. A sheet mapped first is a lone dialog to it, and the window mapped just after
    // is focused and stacked over the sheet, which then holds the input of a window the
    // user cannot reach. So a sheet asked for before its window is on screen (the
    // window's own show asks for it) opens at the window's first exposure.
    QWindow* window = windowHandle();
    if (!window || window->isExposed())
        openSheet(sheet);
    else
        window->installEventFilter(this);
}

void DashboardWindow::openSheet(QDialog* sheet)
{
    sheet->open();
    sheet->raise();
    sheet->activateWindow();
}

bool DashboardWindow::event(QEvent* event)
{
    // Activated with no control focused (opened, or its control went away), the window
    // keeps the focus itself: Qt would give it to the first control in the order the
    // controls were made, and the first Tab would then pass over the first control in
    // reading order (Navigation). From the window, Tab starts at that control.
    if (event->type() == QEvent::WindowActivate && !focusWidget())
        setFocus(Qt::ActiveWindowFocusReason);
    return QMainWindow::event(event);
}

bool DashboardWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        // After the exposure is handled, so the window paints first.
        QTimer::singleShot(0, this, [this] {
            QWindow* window = windowHandle();
            if (window && !window->isExposed()) { // hidden again meanwhile
                window->installEventFilter(this);
                return;
            }
            for (QDialog* sheet : {editorSheet_.data(), setupSheet_.data(), composerSheet_.data()}) {
                if (sheet && !sheet->isVisible())
                    openSheet(sheet);
            }
        });
    }
    return QMainWindow::eventFilter(watched, event);
}

void DashboardWindow::syncEditor()
{
    // A sheet needs its window on screen; showing the window opens it.
    if (state_.showEditor && !editorSheet_ && isVisible()) {
        QDialog* sheet = makeSheet();
        sheet->setObjectName(QStringLiteral("workItemEditorSheet"));
        sheet->setFixedWidth(kEditorWidth);
        auto* layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(kEditorPadding, kEditorPadding, kEditorPadding, kEditorPadding);
        layout->setSpacing(15);
        EditorContext context{
            .tracker = tracker_,
            .state = state_,
            .parent = sheet,
            .cancel = [this] { changeState([this](State& s) { cancelEditor(s, tracker_); }); },
            .close = [this] { changeState([](State& s) { s.showEditor = false; }); },
        };
        QWidget* form = editor_ ? editor_(context) : nullptr;
        if (!form) {
            form = makePlaceholderView(QStringLiteral("Work item"), sheet);
            auto* cancel = new ActionButton(QStringLiteral("Cancel"), false, sheet);
            connect(cancel, &QPushButton::clicked, this, context.cancel);
            layout->addWidget(form);
            layout->addWidget(cancel, 0, Qt::AlignRight);
        } else {
            layout->addWidget(form);
        }
        // Escape or closing the sheet counts as its cancel.
        connect(sheet, &QDialog::rejected, this, [this] {
            if (state_.showEditor)
                changeState([this](State& s) { cancelEditor(s, tracker_); });
        });
        editorSheet_ = sheet;
        // Tall enough for the wrapped texts at the sheet's fixed width.
        layout->activate();
        sheet->adjustSize();
        presentSheet(sheet);
    } else if (!state_.showEditor && editorSheet_) {
        QDialog* sheet = editorSheet_;
        editorSheet_ = nullptr;
        sheet->disconnect(this);
        closeSheet(sheet);
    }
}

void DashboardWindow::syncSetup()
{
    // Without a set-up view there is nothing to show; the flag stays as it is.
    if (tracker_.showSetup() && !setupSheet_ && setupView_ && isVisible()) {
        QDialog* sheet = makeSheet();
        sheet->setObjectName(QStringLiteral("setupSheet"));
        auto* layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        if (QWidget* view = setupView_(pageContext(sheet)))
            layout->addWidget(view);
        // Dismissing the sheet, however it happens, ends the set-up request.
        connect(sheet, &QDialog::finished, this, [this] {
            setupSheet_ = nullptr;
            if (tracker_.showSetup())
                tracker_.setShowSetup(false);
        });
        setupSheet_ = sheet;
        presentSheet(sheet);
    } else if (!tracker_.showSetup() && setupSheet_) {
        QDialog* sheet = setupSheet_;
        setupSheet_ = nullptr;
        sheet->disconnect(this);
        closeSheet(sheet);
    }
}

void DashboardWindow::placeScrollIndicator()
{
    const QRect area = scroll_->geometry();
    scrollIndicator_->setGeometry(column_->width() - kSlimScrollBarWidth - kScrollIndicatorInset, area.top(),
                                  kSlimScrollBarWidth, area.height());
    scrollIndicator_->raise();
}

void DashboardWindow::syncReminderComposer()
{
    // The sheet needs its window on screen; the delegate shows the window for a new draft.
    if (tracker_.reminderDraft() && !composerSheet_ && reminderComposer_ && isVisible()) {
        QDialog* sheet = makeSheet();
        sheet->setObjectName(QStringLiteral("reminderComposerSheet"));
        auto* layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(kEditorPadding, kEditorPadding, kEditorPadding, kEditorPadding);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        tracker_.clearFailure(); // the sheet shows only its own save's failure
        const ComposerContext context{
            .tracker = tracker_,
            .parent = sheet,
            .close = [sheet = QPointer<QDialog>(sheet)] {
                if (sheet)
                    closeSheet(sheet);
            },
        };
        if (QWidget* view = reminderComposer_(context))
            layout->addWidget(view);
        // However the sheet goes (Cancel, Escape, a save), the draft ends with it.
        connect(sheet, &QDialog::finished, this, [this] {
            composerSheet_ = nullptr;
            tracker_.clearFailure();
            tracker_.setReminderDraft(std::nullopt);
        });
        composerSheet_ = sheet;
        presentSheet(sheet);
    } else if (!tracker_.reminderDraft() && composerSheet_) {
        QDialog* sheet = composerSheet_;
        composerSheet_ = nullptr;
        sheet->disconnect(this);
        closeSheet(sheet);
    }
}

void DashboardWindow::placeLayers()
{
    const QRect area = root_->rect();
    column_->setGeometry(area);
    homeLayer_->setGeometry(area);
    topBar_->setGeometry(kTopBarMargin, kTopBarTop, std::max(0, area.width() - 2 * kTopBarMargin), kTopBarHeight);
    topBar_->raise();
    cover_->setGeometry(area);
    cover_->raise();
}

void DashboardWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    sync(true);
    startReveal();
    // Requests made while the window was closed.
    syncReminderComposer();
    followShowReminders();
    followCreateWork();
}

void DashboardWindow::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    saveGeometryNow();
    if (state_.startupVisible) {
        // Leaving the screen during the reveal removes the cover at once.
        cover_->cancel();
        state_.startupVisible = false;
    }
}

void DashboardWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    placeLayers();
}

void DashboardWindow::startReveal()
{
    if (!beginStartupReveal(state_, reduceMotion_))
        return;
    cover_->play([this] { state_.startupVisible = false; });
    placeLayers();
}

void DashboardWindow::saveGeometryNow()
{
    QSettings().setValue(QString::fromLatin1(kGeometryKey), saveGeometry());
}

} // namespace plomvex
