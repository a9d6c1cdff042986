#include "dashboard/dashboard_startup_cover.h"

#include "dashboard/dashboard_wordmark.h"
#include "ui/palette.h"

#include <QPainter>
#include <QVariantAnimation>

namespace plomvex::Dashboard {

namespace {

constexpr int kArrivalMilliseconds = 520;
constexpr int kHoldMilliseconds = 680;
constexpr int kFadeMilliseconds = 340;
constexpr double kStartScale = 1.7;
constexpr double kArrivedScale = 2.45;
constexpr double kStartMarkOpacity = 0.18;
constexpr double kStartCoverOpacity = 0.98;
constexpr double kArrivedCoverOpacity = 0.92;

double between(double from, double to, double t)
{
    return from + (to - from) * t;
}

} // namespace

StartupCover::StartupCover(QWidget* parent)
    : QWidget(parent), arrival_(new QVariantAnimation(this)), fadeOut_(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    arrival_->setDuration(kArrivalMilliseconds);
    arrival_->setEasingCurve(QEasingCurve::OutCubic);
    arrival_->setStartValue(0.0);
    arrival_->setEndValue(1.0);
    connect(arrival_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        arrived_ = value.toDouble();
        update();
    });
    fadeOut_->setDuration(kFadeMilliseconds);
    fadeOut_->setEasingCurve(QEasingCurve::InOutCubic);
    fadeOut_->setStartValue(1.0);
    fadeOut_->setEndValue(0.0);
    connect(fadeOut_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        fade_ = value.toDouble();
        update();
    });
    connect(fadeOut_, &QVariantAnimation::finished, this, [this] {
        hide();
        if (finished_)
            finished_();
    });
}

void StartupCover::play(std::function<void()> finished)
{
    finished_ = std::move(finished);
    arrived_ = 0;
    fade_ = 1;
    show();
    raise();
    arrival_->start();
    delays_.cancel(hold_);
    hold_ = delays_.schedule(kHoldMilliseconds / 1000.0, [this] {
        if (isVisible())
            fadeOut_->start();
    });
}

void StartupCover::cancel()
{
    delays_.cancel(hold_);
    arrival_->stop();
    fadeOut_->stop();
    hide();
    if (finished_)
        finished_();
}

void StartupCover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(fade_);
    QColor cover = rgbColor(0.055, 0.052, 0.048);
    cover.setAlphaF(float(between(kStartCoverOpacity, kArrivedCoverOpacity, arrived_)));
    painter.fillRect(rect(), cover);
    Wordmark::paintMark(painter, QRectF(rect()).center(), between(kStartScale, kArrivedScale, arrived_),
                        fade_ * between(kStartMarkOpacity, 1.0, arrived_));
}

} // namespace plomvex::Dashboard
