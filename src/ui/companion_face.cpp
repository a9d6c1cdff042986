#include "ui/companion_face.h"

#include "ui/palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace plomvex {

CompanionFace::CompanionFace(int size, QWidget* parent) : QWidget(parent), size_(size)
{
    setFixedSize(size, size);
    setAccessibleName(QString()); // decoration only
    lookTimer_.setInterval(kLookIntervalMs);
    connect(&lookTimer_, &QTimer::timeout, this, [this] {
        looking_ = !looking_;
        update();
    });
}

void CompanionFace::setAttentive(bool attentive, bool reduceMotion)
{
    if (attentive && !reduceMotion) {
        if (!lookTimer_.isActive())
            lookTimer_.start();
        return;
    }
    lookTimer_.stop();
    if (looking_) {
        looking_ = false;
        update();
    }
}

void CompanionFace::paintEvent(QPaintEvent*)
{
    const double s = size_;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(s / 2, s / 2);
    if (looking_)
        painter.rotate(5);
    const QRectF face(-s / 2, -s / 2, s, s);

    QLinearGradient fill(face.topLeft(), face.bottomRight());
    fill.setColorAt(0, rgbColor(1.0, 0.86, 0.66));
    fill.setColorAt(1, rgbColor(1.0, 0.60, 0.38));
    QPainterPath shape;
    shape.addRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), 0.39 * s, 0.39 * s);
    painter.fillPath(shape, fill);
    QColor rim(Qt::white);
    rim.setAlphaF(0.55);
    painter.setPen(QPen(rim, 1));
    painter.drawPath(shape);

    painter.setPen(Qt::NoPen);
    painter.setBrush(rgbColor(0.20, 0.11, 0.08));
    const double eyeWidth = 0.085 * s;
    const double eyeHeight = 0.16 * s;
    const double gap = 0.19 * s;
    const double dx = looking_ ? 2 : 0;
    for (int side : {-1, 1}) {
        const double centreX = side * (gap + eyeWidth) / 2 + dx;
        painter.drawRoundedRect(QRectF(centreX - eyeWidth / 2, -eyeHeight / 2 - 1, eyeWidth, eyeHeight),
                                eyeWidth / 2, eyeWidth / 2);
    }
    QColor mouth(Qt::white);
    mouth.setAlphaF(0.65);
    painter.setBrush(mouth);
    const double mouthWidth = 0.16 * s;
    painter.drawRoundedRect(QRectF(-mouthWidth / 2, 0.2 * s - 1, mouthWidth, 2), 1, 1);
}

} // namespace plomvex
