#include "platform/linux/vision/opencv_frame_detectors.h"

#include <QFileInfo>

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plomvex {
namespace {

// Detection runs on a copy at most this wide: pages, hands and faces at desk distance
// stay well above the detectors' smallest sizes, and it keeps a frame's analysis short.
constexpr int kWorkingWidth = 320;
constexpr int kSmallestFace = 20; // pixels of the working copy

// Skin in YCrCb: the chroma box that holds most skin tones under indoor light.
constexpr int kSkinCrLow = 135;
constexpr int kSkinCrHigh = 180;
constexpr int kSkinCbLow = 85;
constexpr int kSkinCbHigh = 135;
constexpr double kSmallestHandShare = 0.01; // of the frame's area
// A gap between two fingers: a hull defect at least this deep (share of the blob's
// longer side) whose sides meet at less than a right angle.
constexpr double kFingerGapDepth = 0.12;

// A page must stand out from the desk by its outline: a region this much of the frame
// before the bright-region fallback counts it as a document.
constexpr double kSmallestDocumentShare = 0.05;

// Within this many pixels of the working copy's edge a region touches the frame's edge.
constexpr int kEdgeMargin = 2;
// A region cut off by the frame's edge is reported reaching this far past it (a share of
// the frame): what lies beyond is unseen, so such a page is never wholly in view.
constexpr double kBeyondEdge = 0.05;
// A skin region that touches the frame's edge along more than this share of the frame's
// shorter side is the desk or the light, not a hand: an arm reaching in crosses the edge
// only along its own width.
constexpr double kLongestHandEdgeShare = 0.3;

cv::Mat rgbView(const CameraFrame& frame)
{
    const QImage& image = frame.image;
    if (image.format() == QImage::Format_RGB888)
        return cv::Mat(image.height(), image.width(), CV_8UC3, const_cast<uchar*>(image.constBits()),
                       size_t(image.bytesPerLine()));
    const QImage converted = image.convertToFormat(QImage::Format_RGB888);
    return cv::Mat(converted.height(), converted.width(), CV_8UC3, const_cast<uchar*>(converted.constBits()),
                   size_t(converted.bytesPerLine()))
        .clone();
}

cv::Mat shrunk(const cv::Mat& full)
{
    if (full.cols <= kWorkingWidth)
        return full;
    cv::Mat small;
    const double scale = double(kWorkingWidth) / full.cols;
    cv::resize(full, small, cv::Size(), scale, scale, cv::INTER_AREA);
    return small;
}

// The grey picture: the device's luma plane when it gave one, else from the colours.
cv::Mat greyWorkingCopy(const CameraFrame& frame)
{
    cv::Mat grey;
    if (frame.hasLuma() && frame.lumaWidth == frame.image.width() && frame.lumaHeight == frame.image.height()) {
        grey = cv::Mat(frame.lumaHeight, frame.lumaWidth, CV_8UC1, const_cast<char*>(frame.luma.constData()));
    } else {
        cv::cvtColor(rgbView(frame), grey, cv::COLOR_RGB2GRAY);
    }
    return shrunk(grey);
}

struct EdgeContact {
    bool left = false;
    bool right = false;
    bool top = false;
    bool bottom = false;
};

EdgeContact edgeContact(const cv::Rect& box, const cv::Size& size)
{
    return {box.x <= kEdgeMargin, box.x + box.width >= size.width - kEdgeMargin, box.y <= kEdgeMargin,
            box.y + box.height >= size.height - kEdgeMargin};
}

// A region reaching from one edge of the frame to the opposite one is the desk, the
// light or noise; a page seen whole never does.
bool spansFrame(const cv::Rect& box, const cv::Size& size)
{
    const EdgeContact touches = edgeContact(box, size);
    return (touches.left && touches.right) || (touches.top && touches.bottom);
}

// The box normalised to the frame (origin lower-left); a side on the frame's edge is
// moved past it.
QRectF reportedBox(const cv::Rect& box, const cv::Size& size)
{
    double left = double(box.x) / size.width;
    double right = double(box.x + box.width) / size.width;
    double bottom = 1.0 - double(box.y + box.height) / size.height;
    double top = 1.0 - double(box.y) / size.height;
    const EdgeContact touches = edgeContact(box, size);
    if (touches.left)
        left = -kBeyondEdge;
    if (touches.right)
        right = 1.0 + kBeyondEdge;
    if (touches.bottom)
        bottom = -kBeyondEdge;
    if (touches.top)
        top = 1.0 + kBeyondEdge;
    return QRectF(left, bottom, right - left, top - bottom);
}

// How far the outline runs along the frame's edge, in pixels.
double edgeRun(const std::vector<cv::Point>& outline, const cv::Size& size)
{
    double run = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const cv::Point& a = outline[i];
        const cv::Point& b = outline[(i + 1) % outline.size()];
        const bool sameSide = (a.x <= 0 && b.x <= 0) || (a.x >= size.width - 1 && b.x >= size.width - 1) ||
                              (a.y <= 0 && b.y <= 0) || (a.y >= size.height - 1 && b.y >= size.height - 1);
        if (sameSide)
            run += std::hypot(double(b.x - a.x), double(b.y - a.y));
    }
    return run;
}

QPointF normalisedPoint(const cv::Point& point, const cv::Size& size)
{
    return QPointF((point.x + 0.5) / size.width, 1.0 - (point.y + 0.5) / size.height);
}

double cornerAngle(const cv::Point& before, const cv::Point& at, const cv::Point& after)
{
    const cv::Point2d a = before - at;
    const cv::Point2d b = after - at;
    const double cosine = a.dot(b) / std::max(1e-9, std::hypot(a.x, a.y) * std::hypot(b.x, b.y));
    return std::acos(std::clamp(cosine, -1.0, 1.0)) * 180.0 / std::numbers::pi;
}

double overlapShare(const cv::Rect& a, const cv::Rect& b)
{
    const double shared = (a & b).area();
    return shared / std::max(1, std::min(a.area(), b.area()));
}

struct Candidate {
    cv::Rect box;
    double area;
};

bool touchesEdge(const cv::Rect& box, const cv::Size& size)
{
    const EdgeContact touches = edgeContact(box, size);
    return touches.left || touches.right || touches.top || touches.bottom;
}

// Keeps one of boxes that mostly cover one another (an outline's inner and outer edge),
// largest first. Of such boxes one wholly inside the frame wins over one cut by its edge:
// an arm reaching in over the page's lower edge draws an outline from the page's top to
// the frame's edge around the page's own.
std::vector<QRectF> distinctBoxes(std::vector<Candidate> candidates, int limit, const cv::Size& size)
{
    std::sort(candidates.begin(), candidates.end(), [&size](const Candidate& a, const Candidate& b) {
        const bool aCut = touchesEdge(a.box, size);
        const bool bCut = touchesEdge(b.box, size);
        return aCut != bCut ? !aCut : a.area > b.area;
    });
    std::vector<cv::Rect> kept;
    for (const Candidate& candidate : candidates) {
        if (int(kept.size()) >= limit)
            break;
        const bool repeated = std::any_of(kept.begin(), kept.end(), [&](const cv::Rect& other) {
            return overlapShare(candidate.box, other) > 0.8;
        });
        if (!repeated)
            kept.push_back(candidate.box);
    }
    std::vector<QRectF> boxes;
    for (const cv::Rect& box : kept)
        boxes.push_back(reportedBox(box, size));
    return boxes;
}

} // namespace

struct OpenCvFrameDetectors::Cascade {
    cv::CascadeClassifier classifier;
};

QString OpenCvFrameDetectors::defaultFaceCascade()
{
    return QStringLiteral("/usr/share/opencv4/haarcascades/haarcascade_frontalface_alt2.xml");
}

OpenCvFrameDetectors::OpenCvFrameDetectors(QString faceCascade) : faceCascade_(std::move(faceCascade)) {}

OpenCvFrameDetectors::~OpenCvFrameDetectors() = default;

Outcome<int> OpenCvFrameDetectors::faceCount(const CameraFrame& frame)
{
    std::lock_guard lock(cascadeMutex_);
    if (!cascade_) {
        auto loaded = std::make_unique<Cascade>();
        if (!QFileInfo(faceCascade_).isFile())
            return Outcome<int>::failure(QStringLiteral("Face detection is unavailable: %1 is missing").arg(faceCascade_));
        try {
            loaded->classifier.load(faceCascade_.toStdString());
        } catch (const cv::Exception&) {
        }
        if (loaded->classifier.empty())
            return Outcome<int>::failure(QStringLiteral("Face detection is unavailable: %1 could not be read")
                                             .arg(faceCascade_));
        cascade_ = std::move(loaded);
    }
    if (frame.image.isNull())
        return 0;
    cv::Mat grey = greyWorkingCopy(frame).clone();
    cv::equalizeHist(grey, grey);
    std::vector<cv::Rect> faces;
    cascade_->classifier.detectMultiScale(grey, faces, 1.1, 3, 0, cv::Size(kSmallestFace, kSmallestFace));
    return int(faces.size());
}

Outcome<std::vector<ImageLabel>> OpenCvFrameDetectors::classify(const CameraFrame&)
{
    return std::vector<ImageLabel>{};
}

Outcome<std::vector<QRectF>> OpenCvFrameDetectors::rectangles(const CameraFrame& frame, const RectangleSearch& search)
{
    if (frame.image.isNull())
        return std::vector<QRectF>{};
    cv::Mat grey = greyWorkingCopy(frame);
    cv::Mat edges;
    cv::GaussianBlur(grey, edges, cv::Size(5, 5), 0);
    cv::Canny(edges, edges, 40, 120);
    cv::dilate(edges, edges, cv::Mat());
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(edges, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);

    const double shorterFrameSide = std::min(grey.cols, grey.rows);
    std::vector<Candidate> candidates;
    for (const auto& contour : contours) {
        const double perimeter = cv::arcLength(contour, true);
        if (perimeter < 4 * search.minimumSize * shorterFrameSide)
            continue;
        std::vector<cv::Point> quad;
        cv::approxPolyDP(contour, quad, 0.02 * perimeter, true);
        if (quad.size() != 4 || !cv::isContourConvex(quad))
            continue;
        bool square = true;
        for (size_t i = 0; i < 4 && square; ++i)
            square = std::abs(cornerAngle(quad[(i + 3) % 4], quad[i], quad[(i + 1) % 4]) - 90.0) <=
                     search.quadratureTolerance;
        if (!square)
            continue;
        const cv::RotatedRect fitted = cv::minAreaRect(quad);
        const double shorter = std::min(fitted.size.width, fitted.size.height);
        const double longer = std::max(fitted.size.width, fitted.size.height);
        if (longer <= 0 || shorter / longer < search.minimumAspectRatio || shorter / shorterFrameSide < search.minimumSize)
            continue;
        // How closely the traced outline fills its quadrilateral.
        const double quadArea = cv::contourArea(quad);
        const double outlineArea = cv::contourArea(contour);
        const double confidence = std::min(quadArea, outlineArea) / std::max(1.0, std::max(quadArea, outlineArea));
        if (confidence < search.minimumConfidence)
            continue;
        const cv::Rect box = cv::boundingRect(quad);
        if (spansFrame(box, grey.size()))
            continue;
        candidates.push_back({box, quadArea});
    }
    return distinctBoxes(std::move(candidates), search.maximumObservations, grey.size());
}

Outcome<std::vector<QRectF>> OpenCvFrameDetectors::documents(const CameraFrame& frame)
{
    if (frame.image.isNull())
        return std::vector<QRectF>{};
    cv::Mat grey = greyWorkingCopy(frame);
    cv::Mat bright;
    cv::GaussianBlur(grey, bright, cv::Size(5, 5), 0);
    cv::threshold(bright, bright, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    cv::morphologyEx(bright, bright, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5)));
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(bright, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    const double frameArea = double(grey.cols) * grey.rows;
    const double shorterFrameSide = std::min(grey.cols, grey.rows);
    // A bright region is a document only within the limits of a page's outline: big
    // enough, not a sliver, filling the quadrilateral around it, and not the whole frame
    // (that is the lighting, or a band of the desk).
    const RectangleSearch limits;
    std::vector<Candidate> candidates;
    for (const auto& contour : contours) {
        const double area = cv::contourArea(contour);
        const cv::Rect box = cv::boundingRect(contour);
        if (area < kSmallestDocumentShare * frameArea || spansFrame(box, grey.size()))
            continue;
        const cv::RotatedRect fitted = cv::minAreaRect(contour);
        const double shorter = std::min(fitted.size.width, fitted.size.height);
        const double longer = std::max(fitted.size.width, fitted.size.height);
        if (longer <= 0 || shorter / longer < limits.minimumAspectRatio || shorter / shorterFrameSide < limits.minimumSize
            || area / std::max(1.0, double(fitted.size.area())) < limits.minimumConfidence)
            continue;
        candidates.push_back({box, area});
    }
    return distinctBoxes(std::move(candidates), 1, grey.size());
}

Outcome<std::vector<DetectedHand>> OpenCvFrameDetectors::hands(const CameraFrame& frame, int maximumHands)
{
    std::vector<DetectedHand> found;
    if (frame.image.isNull() || maximumHands <= 0)
        return found;
    cv::Mat colours = shrunk(rgbView(frame));
    cv::Mat ycrcb;
    cv::cvtColor(colours, ycrcb, cv::COLOR_RGB2YCrCb);
    cv::Mat skin;
    cv::inRange(ycrcb, cv::Scalar(0, kSkinCrLow, kSkinCbLow), cv::Scalar(255, kSkinCrHigh, kSkinCbHigh), skin);
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3));
    cv::morphologyEx(skin, skin, cv::MORPH_OPEN, kernel);
    cv::morphologyEx(skin, skin, cv::MORPH_CLOSE, kernel);
    std::vector<std::vector<cv::Point>> blobs;
    cv::findContours(skin, blobs, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    std::sort(blobs.begin(), blobs.end(), [](const auto& a, const auto& b) {
        return cv::contourArea(a) > cv::contourArea(b);
    });

    const cv::Size size = skin.size();
    const double frameArea = double(size.width) * size.height;
    for (const auto& blob : blobs) {
        if (int(found.size()) >= maximumHands)
            break;
        const double area = cv::contourArea(blob);
        if (area < kSmallestHandShare * frameArea || blob.size() < 5)
            break;
        if (edgeRun(blob, size) > kLongestHandEdgeShare * std::min(size.width, size.height))
            continue;
        std::vector<int> hullIndices;
        cv::convexHull(blob, hullIndices, false, false);
        std::vector<cv::Point> hull;
        for (int index : hullIndices)
            hull.push_back(blob[size_t(index)]);
        const double solidity = area / std::max(1.0, cv::contourArea(hull));
        // An open hand leaves gaps between its fingers; a compact blob (a face, an arm,
        // a closed fist) fills its hull and earns little confidence.
        const float confidence = float(std::clamp((0.97 - solidity) / 0.3, 0.0, 1.0));

        const cv::Rect box = cv::boundingRect(blob);
        const double longerSide = std::max(box.width, box.height);
        struct Gap {
            cv::Point bottom;
            cv::Point start;
            cv::Point end;
            double depth;
        };
        std::vector<Gap> gaps;
        std::sort(hullIndices.begin(), hullIndices.end());
        if (hullIndices.size() > 3) {
            std::vector<cv::Vec4i> defects;
            try {
                cv::convexityDefects(blob, hullIndices, defects);
            } catch (const cv::Exception&) {
                defects.clear(); // a self-crossing outline has no usable defects
            }
            for (const cv::Vec4i& defect : defects) {
                const double depth = defect[3] / 256.0;
                const cv::Point start = blob[size_t(defect[0])];
                const cv::Point end = blob[size_t(defect[1])];
                const cv::Point bottom = blob[size_t(defect[2])];
                if (depth >= kFingerGapDepth * longerSide && cornerAngle(start, bottom, end) < 90.0)
                    gaps.push_back({bottom, start, end, depth});
            }
        }

        DetectedHand hand;
        if (gaps.size() >= 2) {
            // The bottoms of the deepest finger gaps lie along the knuckles.
            std::sort(gaps.begin(), gaps.end(), [](const Gap& a, const Gap& b) { return a.depth > b.depth; });
            gaps.resize(std::min<size_t>(gaps.size(), 3));
            std::sort(gaps.begin(), gaps.end(), [](const Gap& a, const Gap& b) { return a.bottom.x < b.bottom.x; });
            std::optional<DetectedJoint>* knuckles[] = {&hand.indexKnuckle, &hand.middleKnuckle, &hand.ringKnuckle};
            for (size_t i = 0; i < gaps.size(); ++i)
                *knuckles[i] = DetectedJoint{normalisedPoint(gaps[i].bottom, size), confidence};
        }
        if (!gaps.empty()) {
            // The two fingers on either side of the deepest gap: a pinch is thumb and index.
            const Gap& widest = *std::max_element(gaps.begin(), gaps.end(), [](const Gap& a, const Gap& b) {
                return a.depth < b.depth;
            });
            const bool startLeft = widest.start.x <= widest.end.x;
            hand.thumbTip = DetectedJoint{normalisedPoint(startLeft ? widest.start : widest.end, size), confidence};
            hand.indexTip = DetectedJoint{normalisedPoint(startLeft ? widest.end : widest.start, size), confidence};
        }
        found.push_back(hand);
    }
    return found;
}

} // namespace plomvex
