#pragma once

#include "platform/frame_detectors.h"

namespace plomvex {

// Scripted detectors: each answers with its field (a failure when its error is set) and
// counts its calls.
class FakeFrameDetectors final : public FrameDetectors {
public:
    int faces = 0;
    std::vector<ImageLabel> labels;
    std::vector<QRectF> pageRectangles;
    std::vector<QRectF> documentRegions;
    std::vector<DetectedHand> detectedHands;
    std::optional<QString> faceError, classifyError, rectangleError, documentError, handError;
    int classifyCalls = 0;
    int documentCalls = 0;

    Outcome<int> faceCount(const CameraFrame&) override { return answer(faces, faceError); }
    Outcome<std::vector<ImageLabel>> classify(const CameraFrame&) override
    {
        ++classifyCalls;
        return answer(labels, classifyError);
    }
    Outcome<std::vector<QRectF>> rectangles(const CameraFrame&, const RectangleSearch&) override
    {
        return answer(pageRectangles, rectangleError);
    }
    Outcome<std::vector<QRectF>> documents(const CameraFrame&) override
    {
        ++documentCalls;
        return answer(documentRegions, documentError);
    }
    Outcome<std::vector<DetectedHand>> hands(const CameraFrame&, int) override
    {
        return answer(detectedHands, handError);
    }

private:
    template <typename T>
    static Outcome<T> answer(const T& value, const std::optional<QString>& error)
    {
        return error ? Outcome<T>::failure(*error) : Outcome<T>(value);
    }
};

} // namespace plomvex
