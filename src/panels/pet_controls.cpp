#include "panels/pet_controls.h"

#include "ui/accessible_control.h"
#include "ui/control_style.h"
#include "ui/dashboard_widgets.h"
#include "ui/name_label.h"
#include "ui/palette.h"
#include "ui/program_accent.h"
#include "ui/refresh_while_shown.h"
#include "ui/panel_widgets.h"
#include "ui/style_panel.h"
#include "ui/symbols.h"
#include "ui/tab_order.h"
#include "engine/switch_holds.h"
#include "engine/tracker.h"
#include "ui/clock_ring.h"
#include "ui/check_in_content.h"
#include "panels/panel_window.h"
#include "panels/task_prompt_content.h"

#include <QFontMetricsF>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace plomvex {

namespace {

constexpr double kDisabledOpacity = 0.4;
constexpr QSize kShortcutSize {31, 27};
constexpr int kRowHeight = 26;

} // namespace

// --- PetButton ---

PetButton::PetButton(Look look, const QString& symbol, const QString& title, QWidget* parent)
    : PaintedControl(look == Look::tab ? QAccessible::PageTab : QAccessible::Button, parent), look_(look), symbol_(symbol)
{
    setText(title);
    setAccessibleName(title);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    if (look_ == Look::shortcut) {
        setFixedSize(kShortcutSize);
        setToolTip(title);
    } else if (look_ == Look::row) {
        setFixedHeight(kRowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else if (look_ == Look::tab) {
        setFixedSize(100, 25);
    }
}

void PetButton::setLabel(const QString& symbol, const QString& title)
{
    if (symbol == symbol_ && title == text())
        return;
    symbol_ = symbol;
    setText(title);
    setAccessibleName(title);
    if (look_ == Look::shortcut)
        setToolTip(title);
    updateGeometry();
    update();
}

void PetButton::setSelected(bool selected)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    update();
}

QSize PetButton::sizeHint() const
{
    switch (look_) {
    case Look::shortcut:
        return kShortcutSize;
    case Look::tab:
        return {100, 25};
    case Look::row: {
        const QFontMetricsF metrics(pixelFont(12, QFont::Medium));
        return {int(std::ceil(14 + 18 + metrics.horizontalAdvance(text()))), kRowHeight};
    }
    case Look::capsule:
        break;
    }
    const QFontMetricsF metrics(pixelFont(12, QFont::DemiBold));
    return {int(std::ceil(26 + 18 + metrics.horizontalAdvance(text()))), int(std::ceil(14 + metrics.height()))};
}

void PetButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    const bool lit = isEnabled() && (underMouse() || isDown());
    if (!isEnabled())
        p.setOpacity(kDisabledOpacity);
    const QColor text = Palette::text();

    switch (look_) {
    case Look::shortcut: {
        const QRectF capsule = bounds;
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(Qt::white, lit ? 0.2 : 0.1));
        p.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        paintSymbol(p, QRectF(capsule.center() - QPointF(7, 7), QSizeF(14, 14)), symbol_, Qt::white, 0.86);
        return;
    }
    case Look::tab: {
        if (selected_) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(Qt::white, 0.15));
            p.drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
        }
        const QColor colour = selected_ ? text : Palette::muted();
        const QFont font = pixelFont(11, QFont::DemiBold);
        const double width = 15 + QFontMetricsF(font).horizontalAdvance(this->text());
        const double left = bounds.center().x() - width / 2;
        paintSymbol(p, QRectF(left, bounds.center().y() - 5.5, 11, 11), symbol_, colour, 0.95);
        p.setFont(font);
        p.setPen(colour);
        p.drawText(QRectF(left + 15, bounds.top(), width, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   this->text());
        return;
    }
    case Look::row: {
        if (lit) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(Qt::white, isDown() ? 0.14 : 0.08));
            p.drawRoundedRect(bounds, 7, 7);
        }
        paintSymbol(p, QRectF(7, bounds.center().y() - 6.5, 13, 13), symbol_, text, 0.92);
        // The panel's width was chosen for narrower fonts than this desktop's may be: a long
        // title shrinks a little before it is cut with an ellipsis.
        const QRectF room = bounds.adjusted(7 + 18, 0, -7, 0);
        QFont font = pixelFont(12, QFont::Medium);
        const double natural = QFontMetricsF(font).horizontalAdvance(this->text());
        if (natural > room.width())
            font = pixelFont(std::max(10.0, std::floor(12 * room.width() / natural)), QFont::Medium);
        p.setFont(font);
        p.setPen(text);
        p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                   nameLine(this->text(), font, room.width()));
        return;
    }
    case Look::capsule:
        break;
    }
    const QRectF capsule = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withAlpha(Qt::white, 0.24), 1));
    p.setBrush(withAlpha(lit ? Palette::card() : Palette::canvas(), 0.91));
    p.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    const QFont font = pixelFont(12, QFont::DemiBold);
    const double width = 18 + QFontMetricsF(font).horizontalAdvance(this->text());
    const double left = bounds.center().x() - width / 2;
    paintSymbol(p, QRectF(left, bounds.center().y() - 6, 12, 12), symbol_, text, 0.9);
    p.setFont(font);
    p.setPen(text);
    p.drawText(QRectF(left + 18, bounds.top(), width, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter,
               this->text());
}

// --- PetToolbar ---

PetToolbar::PetToolbar(std::function<void(PetSection)> onShow, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("petToolbar"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch(1);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    const struct {
        PetSection section;
        const char* symbol;
        const char* title;
    } shortcuts[] = {
        {PetSection::settings, "gearshape", "Companion settings"},
        {PetSection::work, "arrow.left.arrow.right", "Switch work"},
        {PetSection::time, "clock", "Time actions"},
    };
    for (const auto& shortcut : shortcuts) {
        auto* button = new PetButton(PetButton::Look::shortcut, QString::fromUtf8(shortcut.symbol),
                                     QString::fromUtf8(shortcut.title), this);
        connect(button, &QAbstractButton::clicked, this, [onShow, section = shortcut.section] {
            if (onShow)
                onShow(section);
        });
        buttons_[size_t(shortcut.section)] = button;
        row->addWidget(button);
    }
    outer->addLayout(row);
    outer->addStretch(1);
}

void PetToolbar::paintEvent(QPaintEvent*)
{
    // The glass sits behind the 109 x 35 strip, centred in the panel.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QSizeF strip(3 * kShortcutSize.width() + 2 * 4 + 8, kShortcutSize.height() + 8);
    const QRectF glass(QPointF(width() / 2.0 - strip.width() / 2, height() / 2.0 - strip.height() / 2), strip);
    paintPopupGlass(p, this, glass, 17, 0.9);
}

// --- PetTimeActions ---

PetTimeActions::PetTimeActions(Tracker& tracker, QWidget* parent) : QWidget(parent), tracker_(tracker)
{
    setObjectName(QStringLiteral("petTimeActions"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(7, 7, 7, 7);
    column->setSpacing(4);

    groupRow_ = new QWidget(this);
    auto* group = new QHBoxLayout(groupRow_);
    group->setContentsMargins(7, 5, 7, 5);
    groupTitle_ = makeTextLabel(QString(), 12, QFont::DemiBold, Palette::text(), groupRow_);
    groupTimer_ = makeTextLabel(QString(), 12, QFont::DemiBold, Palette::text(), groupRow_);
    group->addWidget(groupTitle_);
    group->addStretch(1);
    group->addWidget(groupTimer_);
    column->addWidget(groupRow_);

    timeAbove_ = new PetButton(PetButton::Look::row, QStringLiteral("clock"), QString(), this);
    pause_ = new PetButton(PetButton::Look::row, QStringLiteral("pause"), QStringLiteral("Pause"), this);
    clockOut_ = new PetButton(PetButton::Look::row, QStringLiteral("stop"), QStringLiteral("Clock out"), this);
    for (PetButton* button : {timeAbove_, pause_, clockOut_})
        column->addWidget(button);
    column->addStretch(1);

    connect(timeAbove_, &QAbstractButton::clicked, this, [this] { toggleTimeAbovePet(); });
    connect(pause_, &QAbstractButton::clicked, this, [this] {
        if (content_.pauseShown)
            pauseNow(tracker_);
        else
            resumePausedItemNow(tracker_);
    });
    connect(clockOut_, &QAbstractButton::clicked, this, [this] { tracker_.clockOut(); });
    // Off screen the actions only note that they are behind and catch up when shown.
    auto* following = new RefreshWhileShown(this, [this] { refresh(); });
    connect(&tracker_, &Tracker::dataChanged, following, &RefreshWhileShown::follow);
    connect(&tracker_, &Tracker::nowChanged, following, &RefreshWhileShown::follow);
    refresh();
}

void PetTimeActions::refresh()
{
    const bool active = tracker_.activeItem().has_value();
    const bool paused = tracker_.pausedItem().has_value();
    content_ = petTimeContent(tracker_.data(), tracker_.effectiveNow(), active, paused);
    groupRow_->setVisible(content_.group.has_value());
    setTextIfChanged(groupTitle_, content_.groupTitle);
    setTextIfChanged(groupTimer_, content_.timer);
    timeAbove_->setLabel(QStringLiteral("clock"), content_.timeAboveTitle);
    if (content_.pauseShown)
        pause_->setLabel(QStringLiteral("pause"), QStringLiteral("Pause"));
    else
        pause_->setLabel(QStringLiteral("play"), QStringLiteral("Resume"));
    pause_->setEnabled(content_.pauseShown || content_.resumeEnabled);
    clockOut_->setEnabled(content_.clockOutEnabled);
}

void PetTimeActions::toggleTimeAbovePet()
{
    const std::optional<bool> stored = tracker_.data().desktopClockEnabled;
    if (const std::optional<bool> write = timeAbovePetWrite(stored, toggledTimeAbovePet(stored)))
        tracker_.updateDesktopClockEnabled(*write);
}

void PetTimeActions::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintPopupGlass(p, this, QRectF(rect()), 15, 0.9);
}

// --- WorkTimerActions ---

WorkTimerActions::WorkTimerActions(Tracker& tracker, std::function<void()> didFinish, QWidget* parent)
    : QWidget(parent), tracker_(tracker), didFinish_(std::move(didFinish))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    pause_ = new PetButton(PetButton::Look::capsule, QStringLiteral("pause"), QStringLiteral("Pause"), this);
    clockOut_ = new PetButton(PetButton::Look::capsule, QStringLiteral("stop"), QStringLiteral("Clock out"), this);
    row->addStretch(1);
    row->addWidget(pause_);
    row->addWidget(clockOut_);
    row->addStretch(1);
    connect(pause_, &QAbstractButton::clicked, this, &WorkTimerActions::pause);
    connect(clockOut_, &QAbstractButton::clicked, this, &WorkTimerActions::clockOut);
    connect(&tracker_, &Tracker::dataChanged, this, &WorkTimerActions::refresh);
    refresh();
}

void WorkTimerActions::refresh()
{
    const bool active = tracker_.activeItem().has_value();
    pause_->setEnabled(active);
    clockOut_->setEnabled(active || tracker_.pausedItem().has_value());
}

void WorkTimerActions::pause()
{
    pauseNow(tracker_);
    if (!tracker_.activeItem() && didFinish_)
        didFinish_();
}

void WorkTimerActions::clockOut()
{
    tracker_.clockOut();
    if (!tracker_.activeItem() && !tracker_.pausedItem() && didFinish_)
        didFinish_();
}

// --- ScaledRing ---

ScaledRing::ScaledRing(std::function<void(const WorkItem&)> onSelect, QAbstractButton* centre,
                       std::function<bool()> reduceMotion, QWidget* parent)
    : QGraphicsView(parent), centre_(centre), reduceMotion_(std::move(reduceMotion))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setStyleSheet(QStringLiteral("QGraphicsView { background: transparent; border: none; }"));
    viewport()->setAutoFillBackground(false);
    setBackgroundBrush(Qt::NoBrush);
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(1, 1);

    stage_ = new QWidget;
    stage_->setAttribute(Qt::WA_TranslucentBackground);
    stage_->setAutoFillBackground(false);
    stage_->setStyleSheet(QStringLiteral("background: transparent;"));
    ring_ = new QuickClockRing(std::move(onSelect), stage_);
    ring_->setOrbitsOnAppear(true);
    // The scene keeps its widgets shown whatever the view does, so the ring follows the
    // view's own showing by hand: that is when it comes on screen and flies in.
    ring_->hide();
    stage_->setFixedSize(ring_->size());
    centre_->setParent(stage_);
    centre_->move(ring_->width() / 2 - centre_->sizeHint().width() / 2,
                  ring_->height() / 2 - centre_->sizeHint().height() / 2);
    centre_->resize(centre_->sizeHint());
    centre_->raise();
    markTabRing(stage_);

    auto* scene = new QGraphicsScene(this);
    scene->setBackgroundBrush(Qt::NoBrush);
    scene->addWidget(stage_);
    scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(stage_->size())));
    setScene(scene);
}

void ScaledRing::setChoices(const std::vector<WorkItem>& work, const std::vector<WorkItem>& school,
                            const std::optional<QUuid>& activeID, const std::set<QUuid>& heldIDs, bool allowsCurrent)
{
    Shown shown {work, school, activeID, heldIDs, allowsCurrent};
    if (shown_ == shown)
        return;
    ring_->setChoices(work, school, 1, activeID, heldIDs, allowsCurrent);
    centre_->raise();
    shown_ = std::move(shown);
}

void ScaledRing::showEvent(QShowEvent* event)
{
    QGraphicsView::showEvent(event);
    // A window cut to what it paints is cut as the ring stands: there the choices stand in
    // place from the first frame rather than fly in outside the cut.
    PanelWindow* cut = PanelWindow::cutPanelOf(this);
    ring_->setReduceMotion((reduceMotion_ && reduceMotion_()) || cut);
    ring_->show();
    if (cut)
        cut->reshape();
}

void ScaledRing::hideEvent(QHideEvent* event)
{
    QGraphicsView::hideEvent(event);
    ring_->hide();
}

void ScaledRing::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    scale_ = std::min(width() / double(kDialWidth), height() / double(kDialHeight));
    setTransform(QTransform::fromScale(scale_, scale_));
    centerOn(QPointF(stage_->width() / 2.0, stage_->height() / 2.0));
}

// --- RingDial ---

RingDial::RingDial(int diameter, bool shadow, QWidget* parent) : QAbstractButton(parent), diameter_(diameter), shadow_(shadow)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    makeKeyboardButton(this);
    // On the rings it is staged in a graphics scene, out of the style's reach.
    ControlStyle::setPaintsOwnFocusRing(this);
    resize(sizeHint());
}

void RingDial::setLabel(const QString& symbol, const QString& title, const QString& footnote)
{
    if (symbol == symbol_ && title == text() && footnote == footnote_)
        return;
    symbol_ = symbol;
    footnote_ = footnote;
    setText(title);
    setAccessibleName(title);
    update();
}

QSize RingDial::sizeHint() const
{
    // Room for the outer hairline and the shadow.
    return {diameter_ + 28, diameter_ + 28};
}

bool RingDial::hitButton(const QPoint& pos) const
{
    const QPointF centre = QRectF(rect()).center();
    return QLineF(centre, QPointF(pos)).length() <= diameter_ / 2.0;
}

void RingDial::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const double r = diameter_ / 2.0;
    if (shadow_) {
        QRadialGradient shade(centre + QPointF(0, 5), r + 12);
        shade.setColorAt(r / (r + 12) * 0.85, withAlpha(Qt::black, 0.45));
        shade.setColorAt(1, withAlpha(Qt::black, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawEllipse(centre + QPointF(0, 5), r + 12, r + 12);
    }
    const QColor accent = programAccent();
    QLinearGradient fill(centre - QPointF(r, r), centre + QPointF(r, r));
    fill.setColorAt(0, accent.lighter(118));
    fill.setColorAt(1, accent.darker(112));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    if (isDown())
        p.setOpacity(0.85);
    p.drawEllipse(centre, r, r);
    p.setOpacity(1);
    p.setPen(QPen(withAlpha(Qt::white, shadow_ ? 0.35 : 0.3), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, r + 4.5, r + 4.5);
    if (ControlStyle::showsFocusRing(this)) {
        // Around the hairline, inside the room the shadow leaves.
        const double outline = r + 5;
        paintFocusRing(p, QRectF(centre - QPointF(outline, outline), QSizeF(2 * outline, 2 * outline)), accent, outline);
    }

    const QColor ink = Palette::canvas();
    const double symbolSize = shadow_ ? 23 : 17;
    const QFont title = pixelFont(13, QFont::DemiBold);
    const QFont foot = pixelFont(10, QFont::Medium);
    const double spacing = shadow_ ? 7 : 6;
    const double titleHeight = QFontMetricsF(title).height();
    const double footHeight = footnote_.isEmpty() ? 0 : QFontMetricsF(foot).height() + spacing;
    const double total = symbolSize + spacing + titleHeight + footHeight;
    double y = centre.y() - total / 2;
    paintSymbol(p, QRectF(centre.x() - symbolSize / 2 - 2, y, symbolSize + 4, symbolSize), symbol_, ink, 0.95);
    y += symbolSize + spacing;
    p.setFont(title);
    p.setPen(ink);
    p.drawText(QRectF(centre.x() - r, y, 2 * r, titleHeight), Qt::AlignCenter, text());
    if (!footnote_.isEmpty()) {
        y += titleHeight + spacing;
        p.setFont(foot);
        p.setPen(withAlpha(ink, 0.72));
        p.drawText(QRectF(centre.x() - r, y, 2 * r, QFontMetricsF(foot).height()), Qt::AlignCenter, footnote_);
    }
}

// --- PetQuickSwitch ---

PetQuickSwitch::PetQuickSwitch(Tracker& tracker, Actions actions, QWidget* parent)
    : QWidget(parent), tracker_(tracker), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("petQuickSwitch"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(11);
    auto* dial = new RingDial(134, true);
    dial->setLabel(QStringLiteral("arrow.left.arrow.right"), QStringLiteral("Switch work"));
    dial->setAccessibleDescription(QStringLiteral("Opens all work items"));
    connect(dial, &QAbstractButton::clicked, this, [this] {
        if (actions_.onOpenAll)
            actions_.onOpenAll();
    });
    ring_ = new ScaledRing([this](const WorkItem& item) { choose(item); }, dial,
                           [this] { return tracker_.reduceMotion(); }, this);
    timerActions_ = new WorkTimerActions(tracker_, [this] {
        if (actions_.dismiss)
            actions_.dismiss();
    }, this);
    column->addWidget(ring_, 1);
    column->addWidget(timerActions_);
    connect(&tracker_, &Tracker::dataChanged, this, &PetQuickSwitch::refresh);
    refresh();
}

void PetQuickSwitch::refresh()
{
    const HomeMetrics metrics = tracker_.homeMetrics();
    const std::vector<SwitchHold> holds = activeSwitchHolds(tracker_.data(), tracker_.now());
    const std::optional<WorkItem> active = tracker_.activeItem();
    const bool allowsCurrent = bool(actions_.choose);
    work_ = quickSwitchChoices(WorkGroup::quarnel, metrics.workChoices, holds, tracker_.data(), active, allowsCurrent);
    school_ = quickSwitchChoices(WorkGroup::school, metrics.schoolChoices, holds, tracker_.data(), active, allowsCurrent);
    ring_->setChoices(work_, school_, active ? std::optional<QUuid>(active->id) : std::nullopt, heldItemIDs(holds),
                      allowsCurrent);
}

void PetQuickSwitch::paintEvent(QPaintEvent*)
{
    // Nothing that stands on nothing survives a cut but what is nearly opaque: the card
    // gives the circle's faint and soft pixels something to be drawn on.
    if (!solidGlassOn(this))
        return;
    constexpr double kCardRadius = 24;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintPopupGlass(p, this, QRectF(rect()), kCardRadius, 1);
}

void PetQuickSwitch::choose(const WorkItem& item)
{
    if (actions_.choose) {
        actions_.choose(item);
        return;
    }
    tracker_.startWork(item.id, tracker_.currentDate(), false);
    const std::optional<WorkItem> active = tracker_.activeItem();
    // A refused start leaves the circle open, with the Tracker's failure shown elsewhere.
    if (active && active->id == item.id && actions_.dismiss)
        actions_.dismiss();
}

// --- QuickPetView ---

QuickPetView::QuickPetView(Tracker& tracker, std::function<void()> openAll, std::function<void()> dismiss,
                           QWidget* parent)
    : QWidget(parent), dismiss_(dismiss)
{
    setObjectName(QStringLiteral("quickPetView"));
    setAttribute(Qt::WA_TranslucentBackground);
    stack_ = new QStackedLayout(this);
    switch_ = new PetQuickSwitch(tracker, {std::move(openAll), std::move(dismiss), {}}, this);
    time_ = new PetTimeActions(tracker, this);
    stack_->addWidget(switch_);
    stack_->addWidget(time_);
}

// Escape closes the quick controls as it closes any popup; the controls inside leave the
// key to their panel.
void QuickPetView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && dismiss_) {
        dismiss_();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QuickPetView::showSection(std::optional<PetSection> section)
{
    if (section == section_)
        return;
    section_ = section;
    if (section == PetSection::time) {
        time_->refresh();
        stack_->setCurrentWidget(time_);
    } else if (section) {
        switch_->refresh();
        stack_->setCurrentWidget(switch_);
    }
    if (PanelWindow* cut = PanelWindow::cutPanelOf(this))
        cut->reshape();
}

void QuickPetView::refresh()
{
    if (section_ == PetSection::time)
        time_->refresh();
    else if (section_)
        switch_->refresh();
}

} // namespace plomvex
