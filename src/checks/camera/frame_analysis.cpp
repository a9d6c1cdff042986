#include "checks/camera/frame_analysis.h"

#include <QStringList>

namespace plomvex {

Outcome<PresenceFindings> DetectorFrameAnalyzer::presence(const CameraFrame& frame, bool checkPhone)
{
    Outcome<int> faces = detectors_.faceCount(frame);
    if (!faces)
        return Outcome<PresenceFindings>::failure(faces.error());
    PresenceFindings found;
    found.face = faces.value() > 0;
    if (checkPhone) {
        Outcome<std::vector<ImageLabel>> labels = detectors_.classify(frame);
        if (!labels)
            return Outcome<PresenceFindings>::failure(labels.error());
        found.phone = labelsShowPhone(labels.value());
    }
    return found;
}

Outcome<PaperWorkFrame> DetectorFrameAnalyzer::readPaperFrame(const CameraFrame& frame)
{
    Outcome<std::vector<QRectF>> rectangles = detectors_.rectangles(frame, RectangleSearch{});
    if (!rectangles)
        return Outcome<PaperWorkFrame>::failure(rectangles.error());
    Outcome<std::vector<DetectedHand>> hands = detectors_.hands(frame, maximumHands);
    if (!hands)
        return Outcome<PaperWorkFrame>::failure(hands.error());

    PaperWorkFrame read;
    read.pages = std::move(rectangles).value();
    const bool anyLarge = std::any_of(read.pages.begin(), read.pages.end(), [](const QRectF& page) {
        return page.width() * page.height() >= largePageArea;
    });
    if (!anyLarge) {
        // A failed document search leaves the rectangles as they are.
        if (Outcome<std::vector<QRectF>> documents = detectors_.documents(frame))
            read.pages.insert(read.pages.end(), documents.value().begin(), documents.value().end());
    }
    for (const DetectedHand& detected : hands.value()) {
        if (std::optional<PaperWorkFrame::Hand> hand = handFromJoints(detected))
            read.hands.push_back(*hand);
    }
    read.light = sampleLumaGrid(frame);
    return read;
}

bool labelsShowPhone(const std::vector<ImageLabel>& labels)
{
    static const QStringList phoneLabels = {
        QStringLiteral("phone"),       QStringLiteral("cellular_telephone"), QStringLiteral("cell_phone"),
        QStringLiteral("mobile_phone"), QStringLiteral("smartphone"),        QStringLiteral("cellular telephone"),
        QStringLiteral("cell phone"),  QStringLiteral("mobile phone"),
    };
    return std::any_of(labels.begin(), labels.end(), [](const ImageLabel& label) {
        return label.confidence >= DetectorFrameAnalyzer::phoneConfidence &&
               phoneLabels.contains(label.identifier.toLower());
    });
}

std::optional<PaperWorkFrame::Hand> handFromJoints(const DetectedHand& hand)
{
    auto confident = [](const std::optional<DetectedJoint>& joint) {
        return joint && joint->confidence >= DetectorFrameAnalyzer::jointConfidence;
    };
    QPointF sum;
    int counted = 0;
    for (const auto* knuckle : {&hand.middleKnuckle, &hand.indexKnuckle, &hand.ringKnuckle}) {
        if (confident(*knuckle)) {
            sum += (*knuckle)->point;
            ++counted;
        }
    }
    if (counted >= 2) {
        const QPointF centre = sum / counted;
        return PaperWorkFrame::Hand{centre, centre, centre};
    }
    if (confident(hand.thumbTip) && confident(hand.indexTip))
        return PaperWorkFrame::Hand{hand.thumbTip->point, hand.indexTip->point, std::nullopt};
    return std::nullopt;
}

std::optional<PaperLumaGrid> sampleLumaGrid(const CameraFrame& frame)
{
    if (!frame.hasLuma())
        return std::nullopt;
    const int width = frame.lumaWidth;
    const int height = frame.lumaHeight;
    const auto* plane = reinterpret_cast<const std::uint8_t*>(frame.luma.constData());
    PaperLumaGrid grid;
    grid.values.resize(PaperLumaGrid::cells);
    for (int index = 0; index < PaperLumaGrid::cells; ++index) {
        const int row = index / PaperLumaGrid::columns;
        const int column = index % PaperLumaGrid::columns;
        const int y = height * (2 * row + 1) / (2 * PaperLumaGrid::rows);
        const int x = width * (2 * column + 1) / (2 * PaperLumaGrid::columns);
        grid.values[size_t(index)] = plane[size_t(y) * size_t(width) + size_t(x)];
    }
    return grid;
}

} // namespace plomvex
