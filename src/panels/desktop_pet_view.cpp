#include "panels/desktop_pet_view.h"

#include "ui/palette.h"
#include "ui/refresh_while_shown.h"
#include "ui/panel_widgets.h"
#include "ui/style_panel.h"
#include "ui/symbols.h"
#include "engine/tracker.h"
#include "panels/panel_window.h"
#include "panels/pet_figure.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

namespace plomvex {

namespace {

constexpr int kRemindSize = 25;
constexpr double kTargetWidth = 0.88;
constexpr double kTargetHeight = 0.81;
// The figure is redrawn at most this often.
constexpr qint64 kFrameIntervalMs = 50;

} // namespace

DesktopPetView::DesktopPetView(Tracker& tracker, std::function<void()> remindMe, QWidget* parent)
    : QWidget(parent), tracker_(tracker)
{
    setObjectName(QStringLiteral("desktopPetView"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    remind_ = new RemindBellButton(RemindBellButton::Look::glass, kRemindSize, this);
    remind_->hide();
    connect(remind_, &QAbstractButton::clicked, this, [remindMe = std::move(remindMe)] {
        if (remindMe)
            remindMe();
    });
    connect(&tracker_, &Tracker::dataChanged, this, &DesktopPetView::refresh);
    connect(&tracker_, &Tracker::preparingReminderChanged, this, &DesktopPetView::refresh);
    restTimer_ = new QTimer(this);
    restTimer_->setSingleShot(true);
    connect(restTimer_, &QTimer::timeout, this, &DesktopPetView::restFrame);
    reduceMotion_ = tracker_.reduceMotion();
    connect(&tracker_, &Tracker::reduceMotionChanged, this, [this] { setReduceMotion(tracker_.reduceMotion()); });
    // Only the capsule's clock moves with the tick, and only while the pet is out. Its new
    // second is marked before the tick's resting frame below paints, so both go out in that
    // frame's one paint instead of two.
    auto* ticks = new RefreshWhileShown(this, [this] {
        const PetCapsuleContent capsule = petCapsuleContent(tracker_.data(), tracker_.effectiveNow());
        if (capsule.shown == capsule_.shown)
            setCapsule(capsule);
    });
    connect(&tracker_, &Tracker::nowChanged, ticks, &RefreshWhileShown::follow);
    // The resting frame due on the program's tick is drawn in the tick's own wake; a wake
    // set for a blink's edge keeps to its time.
    connect(&tracker_, &Tracker::nowChanged, this, [this] {
        lastTick_.start();
        if (restingTimelineRunning() && restTimer_->timerType() == Qt::CoarseTimer)
            restFrame();
    });
    refresh();
}

void DesktopPetView::setPointerTarget(QWidget* target)
{
    target_ = target;
    if (target_) {
        target_->setParent(this);
        target_->show();
        remind_->raise();
    }
    layoutChildren();
}

void DesktopPetView::setGliding(bool gliding)
{
    if (gliding == gliding_)
        return;
    gliding_ = gliding;
    followTimeline();
}

bool DesktopPetView::restingTimelineRunning() const
{
    return restTimer_->isActive();
}

Qt::TimerType DesktopPetView::restingTimerType() const
{
    return restTimer_->timerType();
}

void DesktopPetView::followTimeline()
{
    const bool wanted = isVisible() && moving() && !gliding_;
    if (wanted == restingTimelineRunning())
        return;
    if (wanted)
        restFrame();
    else
        restTimer_->stop();
}

void DesktopPetView::restFrame()
{
    const double t = phase();
    const PetPose pose = petPose(!petImage(design_), t, false, devicePixelRatio());
    if (pose != pose_)
        showPose(pose, true);
    const RestFrameWait wait =
        restFrameWait(!petImage(design_), t, lastTick_.isValid() ? std::optional<qint64>(lastTick_.elapsed()) : std::nullopt);
    // A coarse timer may fire early and miss the blink it was set for; a plain frame may,
    // which lets the toolkit wake once for it and other timers due about then.
    restTimer_->setTimerType(wait.precise ? Qt::PreciseTimer : Qt::CoarseTimer);
    restTimer_->start(wait.ms);
}

void DesktopPetView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    shapeMayHaveChanged();
    followTimeline();
}

void DesktopPetView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    followTimeline();
}

void DesktopPetView::advanceFigure()
{
    if (!moving())
        return;
    if (lastFrame_.isValid() && lastFrame_.elapsed() < kFrameIntervalMs)
        return;
    const PetPose pose = petPose(!petImage(design_), phase(), false, devicePixelRatio());
    if (pose == pose_)
        return;
    lastFrame_.start();
    showPose(pose);
}

void DesktopPetView::showPose(const PetPose& pose, bool now)
{
    const QImage* picture = petImage(design_);
    const double ratio = devicePixelRatio();
    const QRectF before = figure_.bounds(figureArea(), picture, pose_, attentive_, ratio);
    // The eyes move and blink inside the body, which alone makes the cut.
    const bool outlineMoves = pose.sway != pose_.sway || pose.bob != pose_.bob;
    pose_ = pose;
    const QRect changed = (before | figure_.bounds(figureArea(), picture, pose_, attentive_, ratio)).toAlignedRect();
    if (outlineMoves)
        followPoseWithCut();
    // The resting timeline's own wake paints at once: an update would post a request and
    // wake the event loop a second time for every frame.
    if (now && isVisible())
        repaint(changed);
    else
        update(changed);
}

void DesktopPetView::setReduceMotion(bool reduce)
{
    if (reduce == reduceMotion_)
        return;
    reduceMotion_ = reduce;
    remind_->setPreparing(remind_->preparing(), reduceMotion_);
    if (reduceMotion_)
        showPose({});
    followTimeline();
    shapeMayHaveChanged();
}

void DesktopPetView::setCapsule(const PetCapsuleContent& capsule)
{
    if (capsule == capsule_)
        return;
    capsule_ = capsule;
    setAccessibleDescription(capsule_.accessibleText);
    update(0, 0, width(), kCapsuleFrame);
}

void DesktopPetView::refresh()
{
    // Most changes of the data (the running session's engagement saved every few seconds)
    // change nothing the pet shows: those repaint nothing and leave the cut alone.
    const TrackingData& data = tracker_.data();
    const PetCapsuleContent capsule = petCapsuleContent(data, tracker_.effectiveNow());
    const PetDesign design = effectiveFloatingPreferences(data.floatingPreferences, false).effectivePetDesign();
    const bool preparing = tracker_.preparingReminder();
    const bool attentive = preparing || data.checkIn.has_value();
    const bool bellShown = hovering_ || preparing;
    const bool layoutChanged = capsule.shown != capsule_.shown;
    const bool figureChanged = design != design_ || attentive != attentive_;
    const bool bellChanged = preparing != remind_->preparing() || bellShown == remind_->isHidden();
    if (refreshed_ && !layoutChanged && !figureChanged && !bellChanged) {
        setCapsule(capsule);
        return;
    }
    refreshed_ = true;
    capsule_ = capsule;
    setAccessibleDescription(capsule_.accessibleText);
    design_ = design;
    attentive_ = attentive;
    remind_->setPreparing(preparing, reduceMotion_);
    remind_->setVisible(bellShown);
    if (layoutChanged)
        layoutChildren();
    shapeMayHaveChanged();
    update();
}

QRectF DesktopPetView::capsuleRect() const
{
    return QRectF(0, (kCapsuleFrame - 24) / 2.0, width(), 24);
}

QRectF DesktopPetView::figureArea() const
{
    const double top = capsule_.shown ? kCapsuleFrame : 0;
    return QRectF(0, top, width(), std::max(0.0, height() - top));
}

void DesktopPetView::layoutChildren()
{
    const QRectF area = figureArea();
    if (target_) {
        const double w = area.width() * kTargetWidth;
        const double h = area.height() * kTargetHeight;
        target_->setGeometry(QRectF(area.right() - w, area.top(), w, h).toRect());
    }
    remind_->move(int(area.right()) - kRemindSize - 2, int(area.top()) + 2);
    shapeMayHaveChanged();
}

void DesktopPetView::shapeMayHaveChanged()
{
    steadyShape_.reset();
    followPoseWithCut();
}

void DesktopPetView::followPoseWithCut()
{
    // A hidden panel is cut as it shows (this view hears of it first).
    PanelWindow* panel = PanelWindow::cutPanelOf(this);
    if (!panel || !panel->isVisible())
        return;
    // Drawing the whole panel for every pose cost the pet more than its frames.
    const std::optional<QRegion> shape = cutShape();
    panel->setOutline(shape ? shape->translated(mapTo(panel, QPoint())) : QRegion());
}

std::optional<QRegion> DesktopPetView::cutShape()
{
    // The kept images are in device pixels, the window's cut is in points.
    if (devicePixelRatio() != 1 || size().isEmpty())
        return std::nullopt;
    if (!steadyShape_) {
        QImage drawing(size(), QImage::Format_ARGB32_Premultiplied);
        drawing.fill(Qt::transparent);
        if (capsule_.shown) {
            QPainter painter(&drawing);
            painter.setRenderHint(QPainter::Antialiasing);
            paintCapsule(painter);
        }
        for (QObject* object : children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child && !child->isWindow() && child->isVisibleTo(this))
                child->render(&drawing, child->pos(), QRegion(), QWidget::DrawChildren);
        }
        steadyShape_ = paintedShape(drawing);
    }
    // The capsule and the bell meet the figure only where one of them is opaque.
    return *steadyShape_ | figure_.shape(figureArea(), petImage(design_), pose_, attentive_, 1);
}

void DesktopPetView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void DesktopPetView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHovering(true);
    if (onEnter_)
        onEnter_();
}

void DesktopPetView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}

void DesktopPetView::setHovering(bool hovering)
{
    if (hovering == hovering_)
        return;
    hovering_ = hovering;
    remind_->setVisible(hovering_ || tracker_.preparingReminder());
    shapeMayHaveChanged();
}

double DesktopPetView::phase() const
{
    if (phaseSource_)
        return phaseSource_();
    // Seconds on the wall clock: any origin serves, and a frozen frame stays where it was.
    return double(QDateTime::currentMSecsSinceEpoch() % 86'400'000) / 1000.0;
}

void DesktopPetView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (capsule_.shown && event->rect().intersects(capsuleRect().toAlignedRect()))
        drawCapsule(p);
    // The tick's new second repaints the capsule alone.
    const QRectF figure = figure_.bounds(figureArea(), petImage(design_), pose_, attentive_, devicePixelRatio());
    if (!event->region().intersects(figure.toAlignedRect()))
        return;
    // With motion reduced the pose is the still one, never frozen mid-blink.
    figure_.paint(p, figureArea(), petImage(design_), pose_, attentive_);
}

void DesktopPetView::drawCapsule(QPainter& p)
{
    const QRect rect = capsuleRect().toAlignedRect();
    const CapsuleLook look {capsule_, rect.size(), devicePixelRatio(), solidGlassOn(this)};
    if (capsuleLook_ != look) {
        capsuleImage_ = QImage(rect.size() * look.devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
        capsuleImage_.setDevicePixelRatio(look.devicePixelRatio);
        capsuleImage_.fill(Qt::transparent);
        QPainter painter(&capsuleImage_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(-rect.topLeft());
        paintCapsule(painter);
        capsuleLook_ = look;
        ++capsuleDrawings_;
    }
    p.drawImage(rect.topLeft(), capsuleImage_);
}

void DesktopPetView::paintCapsule(QPainter& p)
{
    const QRectF capsule = capsuleRect();
    paintPopupGlass(p, this, capsule, 12, 0.9);
    const QFont group = pixelFont(9, QFont::Medium);
    const QFont timer = pixelFont(13, QFont::DemiBold);
    const double groupWidth =
        capsule_.groupTitle.isEmpty() ? 0 : QFontMetricsF(group).horizontalAdvance(capsule_.groupTitle) + 4;
    const double timerWidth = QFontMetricsF(timer).horizontalAdvance(capsule_.timer);
    const double room = capsule.width() - 14;
    const double shrink = std::clamp(room / (groupWidth + timerWidth), 0.7, 1.0);
    p.save();
    p.translate(capsule.center());
    p.scale(shrink, shrink);
    double x = -(groupWidth + timerWidth) / 2;
    if (!capsule_.groupTitle.isEmpty()) {
        QColor muted = Qt::white;
        muted.setAlphaF(0.8f);
        p.setPen(muted);
        p.setFont(group);
        p.drawText(QRectF(x, -12, groupWidth, 24), Qt::AlignLeft | Qt::AlignVCenter, capsule_.groupTitle);
        x += groupWidth;
    }
    p.setPen(Qt::white);
    p.setFont(timer);
    p.drawText(QRectF(x, -12, timerWidth + 1, 24), Qt::AlignLeft | Qt::AlignVCenter, capsule_.timer);
    p.restore();
}

} // namespace plomvex
