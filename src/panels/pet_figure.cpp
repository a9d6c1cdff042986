#include "panels/pet_figure.h"

#include "panels/panel_window.h"
#include "ui/palette.h"
#include "ui/panel_widgets.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTransform>
#include <QPaintDevice>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace plomvex {

namespace {

QPointF at(const QRectF& r, double fx, double fy)
{
    return {r.left() + fx * r.width(), r.top() + fy * r.height()};
}

// A soft ellipse standing in for a blurred one: full colour inside, fading over `blur`.
void paintSoftEllipse(QPainter& painter, const QPointF& centre, double width, double height, const QColor& colour,
                      double blur)
{
    const double rx = width / 2 + blur;
    const double ry = height / 2 + blur;
    painter.save();
    painter.translate(centre);
    painter.scale(1, ry / rx);
    QRadialGradient gradient(QPointF(0, 0), rx);
    const double inner = std::max(0.0, (width / 2 - blur) / rx);
    gradient.setColorAt(0, colour);
    gradient.setColorAt(inner, colour);
    gradient.setColorAt(1, withAlpha(colour, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(QPointF(0, 0), rx, rx);
    painter.restore();
}

void paintCapsule(QPainter& painter, const QRectF& rect, const QColor& colour)
{
    const double radius = std::min(rect.width(), rect.height()) / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(rect, radius, radius);
}

// --- the three cars, side on, facing right, in a 240 x 180 picture ---

constexpr QSize kPictureSize {240, 180};

struct CarLook {
    QColor top;      // body gradient, top to bottom
    QColor bottom;
    QColor trim;     // stripe and rims
    double roofTop;  // the roof's highest y
    double roofFront;
    double roofBack;
    bool rounded;    // a bubble roof instead of a fastback
    bool spoiler;
};

CarLook carLook(PetDesign design)
{
    switch (design) {
    case PetDesign::graphiteGT:
        return {rgbColor(0.36, 0.38, 0.41), rgbColor(0.13, 0.14, 0.16), rgbColor(1.0, 0.54, 0.34), 72, 160, 74, false,
                false};
    case PetDesign::silverCoupe:
        return {rgbColor(0.90, 0.91, 0.93), rgbColor(0.55, 0.58, 0.62), rgbColor(0.54, 0.73, 1.0), 60, 166, 64, true,
                false};
    case PetDesign::forestTurbo:
    case PetDesign::ember:
        break;
    }
    return {rgbColor(0.25, 0.52, 0.33), rgbColor(0.08, 0.25, 0.14), rgbColor(0.98, 0.84, 0.38), 68, 158, 70, false,
            true};
}

void paintWheel(QPainter& painter, const QPointF& centre, const QColor& rim)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(rgbColor(0.07, 0.07, 0.08));
    painter.drawEllipse(centre, 23, 23);
    QRadialGradient hub(centre - QPointF(3, 3), 14);
    hub.setColorAt(0, rgbColor(0.92, 0.93, 0.95));
    hub.setColorAt(1, rgbColor(0.45, 0.47, 0.50));
    painter.setBrush(hub);
    painter.drawEllipse(centre, 12.5, 12.5);
    painter.setPen(QPen(rim, 2.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, 12.5, 12.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(rgbColor(0.20, 0.21, 0.23));
    painter.drawEllipse(centre, 3.5, 3.5);
}

QImage drawCar(PetDesign design)
{
    const CarLook look = carLook(design);
    QImage image(kPictureSize * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    paintSoftEllipse(painter, QPointF(120, 163), 196, 14, withAlpha(Qt::black, 0.30), 6);

    // Cabin and glass.
    QPainterPath cabin;
    cabin.moveTo(look.roofBack - 30, 108);
    if (look.rounded) {
        cabin.cubicTo(look.roofBack - 14, look.roofTop + 8, look.roofBack + 10, look.roofTop, 112, look.roofTop);
        cabin.cubicTo(142, look.roofTop, look.roofFront - 6, look.roofTop + 10, look.roofFront + 28, 108);
    } else {
        cabin.cubicTo(look.roofBack - 6, look.roofTop + 14, look.roofBack + 20, look.roofTop, 116, look.roofTop);
        cabin.lineTo(look.roofFront - 22, look.roofTop + 1);
        cabin.cubicTo(look.roofFront - 8, look.roofTop + 4, look.roofFront + 18, 100, look.roofFront + 34, 108);
    }
    cabin.closeSubpath();
    QLinearGradient cabinFill(0, look.roofTop, 0, 108);
    cabinFill.setColorAt(0, look.top.lighter(112));
    cabinFill.setColorAt(1, look.top);
    painter.setPen(Qt::NoPen);
    painter.setBrush(cabinFill);
    painter.drawPath(cabin);

    QPainterPath glass;
    const double glassTop = look.roofTop + 7;
    glass.moveTo(look.roofBack - 14, 106);
    glass.cubicTo(look.roofBack - 2, glassTop + 10, look.roofBack + 18, glassTop, 116, glassTop);
    glass.lineTo(look.roofFront - 20, glassTop);
    glass.cubicTo(look.roofFront - 6, glassTop + 4, look.roofFront + 14, 98, look.roofFront + 22, 106);
    glass.closeSubpath();
    QLinearGradient glassFill(0, glassTop, 0, 106);
    glassFill.setColorAt(0, rgbColor(0.70, 0.82, 0.92));
    glassFill.setColorAt(1, rgbColor(0.20, 0.27, 0.36));
    painter.setBrush(glassFill);
    painter.drawPath(glass);
    // The door pillar and a glint.
    painter.setBrush(look.top);
    painter.drawRect(QRectF(122, glassTop - 1, 6, 106 - glassTop + 1));
    painter.setBrush(withAlpha(Qt::white, 0.45));
    QPainterPath glint;
    glint.moveTo(look.roofFront - 12, glassTop + 3);
    glint.lineTo(look.roofFront - 2, glassTop + 3);
    glint.lineTo(look.roofFront - 16, 103);
    glint.lineTo(look.roofFront - 24, 103);
    glint.closeSubpath();
    painter.drawPath(glint);

    // The body: a long rounded wedge over the wheels.
    QPainterPath body;
    body.moveTo(20, 132);
    body.cubicTo(14, 118, 20, 106, 40, 103);
    body.lineTo(200, 103);
    body.cubicTo(222, 105, 230, 116, 228, 130);
    body.cubicTo(227, 140, 220, 143, 210, 143);
    body.lineTo(30, 143);
    body.cubicTo(24, 143, 21, 139, 20, 132);
    body.closeSubpath();
    QLinearGradient bodyFill(0, 100, 0, 145);
    bodyFill.setColorAt(0, look.top);
    bodyFill.setColorAt(1, look.bottom);
    painter.setBrush(bodyFill);
    painter.drawPath(body);
    painter.setPen(QPen(withAlpha(Qt::white, 0.35), 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(44, 106), QPointF(198, 106));

    // Wheel arches, stripe, lights, handle.
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.bottom.darker(140));
    painter.drawEllipse(QPointF(62, 143), 28, 26);
    painter.drawEllipse(QPointF(180, 143), 28, 26);
    painter.setBrush(look.trim);
    painter.drawRoundedRect(QRectF(92, 121, 58, 4), 2, 2);
    painter.setBrush(rgbColor(1.0, 0.93, 0.66));
    painter.drawRoundedRect(QRectF(216, 110, 11, 7), 3, 3);
    painter.setBrush(rgbColor(0.92, 0.22, 0.20));
    painter.drawRoundedRect(QRectF(17, 110, 8, 7), 3, 3);
    painter.setBrush(withAlpha(Qt::white, 0.55));
    painter.drawRoundedRect(QRectF(136, 112, 10, 3), 1.5, 1.5);

    if (look.spoiler) {
        painter.setBrush(look.bottom);
        painter.drawRect(QRectF(30, 90, 5, 14));
        painter.setBrush(look.top.darker(115));
        painter.drawRoundedRect(QRectF(16, 86, 34, 6), 3, 3);
    }

    paintWheel(painter, QPointF(62, 143), look.trim);
    paintWheel(painter, QPointF(180, 143), look.trim);
    return image;
}

} // namespace

QPainterPath emberOutline(const QRectF& r)
{
    QPainterPath path;
    path.moveTo(at(r, 0.50, 0.94));
    path.cubicTo(at(r, 0.28, 0.95), at(r, 0.09, 0.85), at(r, 0.08, 0.63));
    path.cubicTo(at(r, 0.06, 0.50), at(r, 0.17, 0.40), at(r, 0.25, 0.32));
    path.quadTo(at(r, 0.31, 0.25), at(r, 0.35, 0.16));
    path.quadTo(at(r, 0.47, 0.18), at(r, 0.51, 0.34));
    path.cubicTo(at(r, 0.56, 0.24), at(r, 0.66, 0.22), at(r, 0.68, 0.10));
    path.cubicTo(at(r, 0.72, 0.28), at(r, 0.85, 0.34), at(r, 0.89, 0.48));
    path.cubicTo(at(r, 0.96, 0.62), at(r, 0.92, 0.76), at(r, 0.82, 0.85));
    path.quadTo(at(r, 0.72, 0.94), at(r, 0.50, 0.94));
    path.closeSubpath();
    return path;
}

namespace {

constexpr double kEmberSway = 4; // degrees to either side
constexpr double kCarSway = 2;
constexpr double kEmberLift = -4; // the ember's body sits 4 pt above its rest position
constexpr int kBobAmplitude = 4; // points up and down
// The ember blinks for 0.14 s every 4.6 s.
constexpr double kBlinkPeriod = 4.6;
constexpr double kBlinkLength = 0.14;
// Room around a kept body for its shadow, its soft edges and the turn.
constexpr double kEmberMargin = 14;
constexpr double kCarMargin = 16;

double emberSide(const QSizeF& area)
{
    return std::min(area.width(), area.height()) * 0.68;
}

double swayDegrees(bool ember, int step)
{
    return (ember ? kEmberSway : kCarSway) * step / PetPose::kSwaySteps;
}

// The ember's shadow on the ground, centred on `centre`.
void paintEmberGround(QPainter& painter, const QPointF& centre, double s)
{
    paintSoftEllipse(painter, centre, 0.68 * s, 0.13 * s, withAlpha(Qt::black, 0.24), 4);
}

// The ember's body without its eyes, centred on the painter's origin.
void paintEmberBody(QPainter& painter, double s, bool attentive)
{
    const QRectF square(-s / 2, -s / 2, s, s);
    const QPainterPath outline = emberOutline(square);

    // The body's warm shadow, 4 pt down and softened.
    const QColor shadow = withAlpha(rgbColor(0.30, 0.10, 0.02), 0.11);
    for (double spread : {6.0, 3.5, 1.5}) {
        painter.setPen(QPen(shadow, spread * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(shadow);
        painter.drawPath(outline.translated(0, 4));
    }

    QLinearGradient fill(square.topLeft(), square.bottomRight());
    fill.setColorAt(0, rgbColor(1.0, 0.91, 0.70));
    fill.setColorAt(0.5, rgbColor(1.0, 0.69, 0.43));
    fill.setColorAt(1, rgbColor(0.95, 0.42, 0.22));
    painter.setPen(QPen(withAlpha(Qt::white, 0.71), 1));
    painter.setBrush(fill);
    painter.drawPath(outline);

    // The highlight, turned 29 degrees anticlockwise.
    painter.save();
    painter.translate(-0.17 * s, -0.22 * s);
    painter.rotate(-29);
    paintSoftEllipse(painter, QPointF(0, 0), 0.26 * s, 0.075 * s, withAlpha(Qt::white, 0.35), 1.3);
    painter.restore();

    // Mouth.
    paintCapsule(painter, QRectF(-0.06 * s, 0.24 * s - 0.0235 * s, 0.12 * s, 0.047 * s),
                 withAlpha(rgbColor(0.51, 0.22, 0.12), 0.74));
    if (attentive) {
        painter.setBrush(withAlpha(Qt::white, 0.94));
        painter.drawEllipse(QPointF(0.44 * s, -0.34 * s), 4, 4);
    }
}

// The ember's eyes, `look` points to the side, in the body's frame.
constexpr double kEyeWidth = 0.089;
constexpr double kEyeGap = 0.16;
constexpr double kEyeDrop = 0.072;
constexpr int kEyeMargin = 2; // device pixels around a kept eye for its soft edge
double eyeHeightFor(double s, bool blink)
{
    return blink ? 0.035 * s : 0.145 * s;
}

// Where a kept eye's centre sits in its image, before its quarter pixels: whole device pixels.
QPoint eyeAnchor(double s, bool blink, double devicePixelRatio)
{
    return {kEyeMargin + int(std::ceil(kEyeWidth * s * devicePixelRatio / 2)),
            kEyeMargin + int(std::ceil(eyeHeightFor(s, blink) * devicePixelRatio / 2))};
}

// One eye filling `eye`, with its glint unless shut.
void paintEmberEye(QPainter& painter, const QRectF& eye, bool blink)
{
    paintCapsule(painter, eye, rgbColor(0.17, 0.075, 0.055));
    if (!blink) {
        painter.setBrush(withAlpha(Qt::white, 0.75));
        painter.drawEllipse(QRectF(eye.left() + 1.5, eye.top() + 1.5, 1.5, 1.5));
    }
}

void paintEmberEyes(QPainter& painter, double s, double look, bool blink)
{
    const double eyeWidth = kEyeWidth * s;
    const double eyeHeight = eyeHeightFor(s, blink);
    const double gap = kEyeGap * s;
    const QPointF eyesCentre(look, kEyeDrop * s);
    for (int side : {-1, 1}) {
        const double cx = eyesCentre.x() + side * (gap + eyeWidth) / 2;
        paintEmberEye(painter, QRectF(cx - eyeWidth / 2, eyesCentre.y() - eyeHeight / 2, eyeWidth, eyeHeight), blink);
    }
}

// A pictured design fit into 0.82 w x 0.64 h of an area w x h, with its drop shadow and
// the attention mark, centred on the painter's origin.
void paintPicturedBody(QPainter& painter, const QSizeF& area, const QImage& picture, bool attentive)
{
    const QSizeF box(0.82 * area.width(), 0.64 * area.height());
    const QSizeF fitted = picture.deviceIndependentSize().scaled(box, Qt::KeepAspectRatio);
    const QRectF frame(-box.width() / 2, -box.height() / 2, box.width(), box.height());
    const QRectF target(-fitted.width() / 2, -fitted.height() / 2, fitted.width(), fitted.height());
    // The picture's drop shadow: black at 0.34, 4 pt down.
    paintSoftEllipse(painter, QPointF(0, target.bottom() - fitted.height() * 0.06 + 4), fitted.width() * 0.8,
                     fitted.height() * 0.08, withAlpha(Qt::black, 0.34), 6);
    painter.drawImage(target, picture);
    if (attentive) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(frame.right() - 9, frame.top() + 3, 6, 6));
    }
}

// A transparent image of at least `size` points whose pixel size is even, so its centre
// falls between pixels and copies of it land on whole device pixels.
QImage blankImage(const QSizeF& size, double devicePixelRatio)
{
    int width = int(std::ceil(size.width() * devicePixelRatio));
    int height = int(std::ceil(size.height() * devicePixelRatio));
    width += width % 2;
    height += height % 2;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    return image;
}

QPointF imageCentre(const QImage& image)
{
    return QPointF(image.width() / 2, image.height() / 2) / image.devicePixelRatio();
}

QPoint devicePoint(const QPointF& point, double devicePixelRatio)
{
    return {qRound(point.x() * devicePixelRatio), qRound(point.y() * devicePixelRatio)};
}

// `x` times `alpha` / 255, rounded as the painter rounds when it lays one pixel over another.
int byteMultiply(int x, int alpha)
{
    const int t = x * alpha;
    return (t + (t >> 8) + 0x80) >> 8;
}

double paintDevicePixelRatio(const QPainter& painter)
{
    return painter.device() ? painter.device()->devicePixelRatio() : 1.0;
}

} // namespace

void paintEmberPet(QPainter& painter, const QPointF& centre, double s, double phase, bool still, bool attentive)
{
    const double bob = still ? 0 : 4 * std::sin(3.2 * phase);
    const double cycle = std::fmod(phase, kBlinkPeriod);
    const bool blink = !still && cycle >= 0 && cycle < kBlinkLength;
    const double sway = still ? 0 : kEmberSway * std::sin(1.7 * phase);
    const double look = still ? 0 : 2 * std::sin(0.58 * phase);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintEmberGround(painter, centre + QPointF(0, 0.53 * s), s);
    painter.translate(centre + QPointF(0, bob + kEmberLift));
    painter.rotate(sway);
    paintEmberBody(painter, s, attentive);
    paintEmberEyes(painter, s, look, blink);
    painter.restore();
}

const QImage* petImage(PetDesign design)
{
    if (design == PetDesign::ember)
        return nullptr;
    static std::map<PetDesign, QImage> pictures;
    auto found = pictures.find(design);
    if (found == pictures.end())
        found = pictures.emplace(design, drawCar(design)).first;
    return found->second.isNull() ? nullptr : &found->second;
}

PetPose petPose(bool ember, double t, bool still, double devicePixelRatio)
{
    PetPose pose;
    if (still)
        return pose;
    const double swing = ember ? std::sin(1.7 * t) : std::sin(1.3 * t);
    pose.sway = std::clamp(int(std::lround(swing * PetPose::kSwaySteps)), -PetPose::kSwaySteps,
                           PetPose::kSwaySteps);
    const double bob = kBobAmplitude * std::sin((ember ? 3.2 : 2.4) * t);
    pose.bob = std::round(bob * devicePixelRatio) / devicePixelRatio;
    if (ember) {
        // Quarter pixels: the eyes are drawn afresh, so they move smoothly.
        pose.look = std::round(2 * std::sin(0.58 * t) * 4 * devicePixelRatio) / (4 * devicePixelRatio);
        const double cycle = std::fmod(t, kBlinkPeriod);
        pose.blink = cycle >= 0 && cycle < kBlinkLength;
    }
    return pose;
}

namespace {
// A plain frame's wait `sinceTick` after the program's last tick.
int plainRestFrameDelayMs(std::optional<qint64> sinceTick)
{
    constexpr qint64 slot = kRestFrameIntervalMs;
    // A tick late by this much no longer holds the frame back.
    constexpr qint64 lateTick = 150;
    if (!sinceTick || *sinceTick < 0 || *sinceTick >= kProgramTickMs)
        return kRestFrameIntervalMs;
    // The slot nearest now is the one this frame stood for (a coarse wake may come a
    // little early or late); the next frame waits for the slot after it, the last of the
    // second for the tick.
    const qint64 next = (*sinceTick + slot / 2) / slot + 1;
    if (next >= kRestFramesPerTick)
        return int(kProgramTickMs - *sinceTick + lateTick);
    return int(next * slot - *sinceTick);
}
} // namespace

RestFrameWait restFrameWait(bool ember, double t, std::optional<qint64> sinceTickMs)
{
    const RestFrameWait plain {plainRestFrameDelayMs(sinceTickMs), false};
    if (!ember)
        return plain;
    double cycle = std::fmod(t, kBlinkPeriod);
    if (cycle < 0)
        cycle += kBlinkPeriod;
    // To the eyes' next change: shut at the cycle's start, open after the blink; a
    // millisecond past it, so the frame sees it, and never a busy loop.
    const double change = cycle < kBlinkLength ? kBlinkLength - cycle : kBlinkPeriod - cycle;
    const int toChange = std::max(1, int(std::ceil(change * 1000)) + 1);
    if (toChange < plain.ms)
        return {toChange, true};
    return plain;
}

void PetFigureCache::use(const Key& key)
{
    if (key == key_)
        return;
    key_ = key;
    for (QImage& image : sway_)
        image = QImage();
    ground_ = QImage();
    for (std::optional<QRegion>& shape : swayShapes_)
        shape.reset();
    groundShape_.reset();
    for (QImage& image : eyes_)
        image = QImage();
}

const QImage& PetFigureCache::swayImage(const QRectF& area, const QImage* picture, const PetPose& pose, bool attentive,
                                        double devicePixelRatio)
{
    use({picture, area.size(), attentive, devicePixelRatio});
    const int step = std::clamp(pose.sway, -PetPose::kSwaySteps, PetPose::kSwaySteps);
    QImage& image = sway_[size_t(step + PetPose::kSwaySteps)];
    if (!image.isNull())
        return image;
    const bool ember = !picture;
    const double s = emberSide(area.size());
    image = ember ? blankImage(QSizeF(s, s) + 2 * QSizeF(kEmberMargin, kEmberMargin), devicePixelRatio)
                  : blankImage(QSizeF(0.82 * area.width(), 0.64 * area.height())
                                   + 2 * QSizeF(kCarMargin, kCarMargin),
                               devicePixelRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(imageCentre(image));
    painter.rotate(swayDegrees(ember, step));
    if (ember)
        paintEmberBody(painter, s, attentive);
    else
        paintPicturedBody(painter, area.size(), *picture, attentive);
    return image;
}

int PetFigureCache::keptImages() const
{
    return int(std::count_if(sway_.begin(), sway_.end(), [](const QImage& image) { return !image.isNull(); }))
        + (ground_.isNull() ? 0 : 1);
}

QPoint PetFigureCache::bodyOrigin(const QRectF& area, const QImage& image, const PetPose& pose,
                                  double devicePixelRatio) const
{
    const double lift = key_.picture ? 0 : kEmberLift;
    const QPoint centre =
        devicePoint(area.center(), devicePixelRatio) + QPoint(0, int(std::lround((pose.bob + lift) * devicePixelRatio)));
    return centre - QPoint(image.width() / 2, image.height() / 2);
}

const QImage& PetFigureCache::groundImage(const QRectF& area, double devicePixelRatio)
{
    if (ground_.isNull()) {
        const double s = emberSide(area.size());
        ground_ = blankImage(QSizeF(0.68 * s + 10, 0.13 * s + 10), devicePixelRatio);
        QPainter painter(&ground_);
        painter.setRenderHint(QPainter::Antialiasing);
        paintEmberGround(painter, imageCentre(ground_), s);
    }
    return ground_;
}

QPoint PetFigureCache::groundOrigin(const QRectF& area, const QImage& image, double devicePixelRatio) const
{
    const QPoint centre = devicePoint(area.center() + QPointF(0, 0.53 * emberSide(area.size())), devicePixelRatio);
    return centre - QPoint(image.width() / 2, image.height() / 2);
}

QRectF PetFigureCache::bounds(const QRectF& area, const QImage* picture, const PetPose& pose, bool attentive,
                              double devicePixelRatio)
{
    const QImage& body = swayImage(area, picture, pose, attentive, devicePixelRatio);
    QRectF covered(QPointF(bodyOrigin(area, body, pose, devicePixelRatio)) / devicePixelRatio,
                   body.deviceIndependentSize());
    if (!picture) {
        const QImage& shadow = groundImage(area, devicePixelRatio);
        covered |= QRectF(QPointF(groundOrigin(area, shadow, devicePixelRatio)) / devicePixelRatio,
                          shadow.deviceIndependentSize());
    }
    return covered;
}

QRegion PetFigureCache::shape(const QRectF& area, const QImage* picture, const PetPose& pose, bool attentive,
                              double devicePixelRatio)
{
    const QImage& body = swayImage(area, picture, pose, attentive, devicePixelRatio);
    const int step = std::clamp(pose.sway, -PetPose::kSwaySteps, PetPose::kSwaySteps);
    std::optional<QRegion>& bodyShape = swayShapes_[size_t(step + PetPose::kSwaySteps)];
    // The cut keeps the kept images' pixels at full strength: a window cut to the figure
    // has only its plain background under the figure's antialiased edge.
    if (!bodyShape)
        bodyShape = cutToPaintedShape(sway_[size_t(step + PetPose::kSwaySteps)]);
    const QPoint bodyAt = bodyOrigin(area, body, pose, devicePixelRatio);
    QRegion shape = bodyShape->translated(bodyAt);
    if (!picture) {
        const QImage& shadow = groundImage(area, devicePixelRatio);
        if (!groundShape_)
            groundShape_ = cutToPaintedShape(ground_);
        const QPoint groundAt = groundOrigin(area, shadow, devicePixelRatio);
        shape |= groundShape_->translated(groundAt);
        // Where the body's soft shadow lies over the one on the ground, the two together
        // may be opaque enough to show where neither alone is: there the body's cover is
        // laid over the ground's as the painter lays it, without drawing anything.
        const QRect overlap = QRect(groundAt, shadow.size()) & QRect(bodyAt, body.size());
        if (!overlap.isEmpty()) {
            QImage cover(overlap.size(), QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < overlap.height(); ++y) {
                const auto* ground =
                    reinterpret_cast<const QRgb*>(shadow.constScanLine(overlap.top() - groundAt.y() + y))
                    + (overlap.left() - groundAt.x());
                const auto* over = reinterpret_cast<const QRgb*>(body.constScanLine(overlap.top() - bodyAt.y() + y))
                    + (overlap.left() - bodyAt.x());
                auto* line = reinterpret_cast<QRgb*>(cover.scanLine(y));
                for (int x = 0; x < overlap.width(); ++x) {
                    const int top = qAlpha(over[x]);
                    line[x] = qRgba(0, 0, 0, top + byteMultiply(qAlpha(ground[x]), 255 - top));
                }
            }
            shape |= cutToPaintedShape(cover).translated(overlap.topLeft());
        }
    }
    return shape;
}

int PetFigureCache::keptShapes() const
{
    return int(std::count_if(swayShapes_.begin(), swayShapes_.end(), [](const auto& shape) { return shape.has_value(); }))
        + (groundShape_ ? 1 : 0);
}

void PetFigureCache::paint(QPainter& painter, const QRectF& area, const QImage* picture, const PetPose& pose,
                           bool attentive)
{
    const double ratio = paintDevicePixelRatio(painter);
    const QImage& body = swayImage(area, picture, pose, attentive, ratio);
    const double s = emberSide(area.size());
    if (!picture) {
        const QImage& shadow = groundImage(area, ratio);
        painter.drawImage(QPointF(groundOrigin(area, shadow, ratio)) / ratio, shadow);
    }
    const QPointF origin = QPointF(bodyOrigin(area, body, pose, ratio)) / ratio;
    painter.drawImage(origin, body);
    if (!picture) {
        // Each eye is copied from a kept image drawn at its quarter pixel, to where it
        // would be drawn turned with the body; at the body's few degrees of sway the
        // eye's own tilt does not show.
        const QTransform toDevice = QTransform()
                                        .translate(origin.x() * ratio + body.width() / 2, origin.y() * ratio + body.height() / 2)
                                        .scale(ratio, ratio)
                                        .rotate(swayDegrees(true, pose.sway));
        const QPoint anchor = eyeAnchor(s, pose.blink, ratio);
        for (int side : {-1, 1}) {
            const QPointF centre =
                toDevice.map(QPointF(pose.look + side * (kEyeGap + kEyeWidth) * s / 2, kEyeDrop * s));
            const int x = int(std::lround(centre.x() * 4));
            const int y = int(std::lround(centre.y() * 4));
            const int quarterX = ((x % 4) + 4) % 4;
            const int quarterY = ((y % 4) + 4) % 4;
            const QPoint whole((x - quarterX) / 4, (y - quarterY) / 4);
            painter.drawImage(QPointF(whole - anchor) / ratio, eyeImage(s, quarterX, quarterY, pose.blink, ratio));
        }
    }
}

const QImage& PetFigureCache::eyeImage(double s, int quarterX, int quarterY, bool blink, double devicePixelRatio)
{
    QImage& image = eyes_[size_t((blink ? 16 : 0) + 4 * quarterY + quarterX)];
    if (!image.isNull())
        return image;
    const QPoint anchor = eyeAnchor(s, blink, devicePixelRatio);
    image = QImage(2 * anchor.x() + 1, 2 * anchor.y() + 1, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = (QPointF(anchor) + QPointF(quarterX, quarterY) / 4) / devicePixelRatio;
    const QSizeF size(kEyeWidth * s, eyeHeightFor(s, blink));
    paintEmberEye(painter, QRectF(centre - QPointF(size.width(), size.height()) / 2, size), blink);
    return image;
}

int PetFigureCache::keptEyes() const
{
    return int(std::count_if(eyes_.begin(), eyes_.end(), [](const QImage& image) { return !image.isNull(); }));
}

void paintPetFigure(QPainter& painter, const QRectF& area, const QImage* picture, double t, bool still, bool attentive)
{
    PetFigureCache figure;
    figure.paint(painter, area, picture, petPose(!picture, t, still, paintDevicePixelRatio(painter)), attentive);
}

} // namespace plomvex
