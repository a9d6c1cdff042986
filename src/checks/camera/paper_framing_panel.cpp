#include "checks/camera/paper_framing_panel.h"

namespace plomvex {

const QString PaperFramingState::startingText = QStringLiteral("Starting the camera…");
const QString PaperFramingState::lostSightText =
    QStringLiteral("The camera lost sight of the page or your hand. Adjust the view below.");

QString framingInstruction(PaperFraming framing)
{
    switch (framing) {
    case PaperFraming::findPage:
        return QStringLiteral("Tilt the camera down toward the desk until all four corners of the page are visible.");
    case PaperFraming::fitPage:
        return QStringLiteral("Center the page in the camera view and leave a little space around the edges.");
    case PaperFraming::moveCloser:
        return QStringLiteral("Bring the page closer so it fills more of the camera view.");
    case PaperFraming::showHand:
        return QStringLiteral("Page in view. If you’re writing, keep your hand in the camera view when possible.");
    case PaperFraming::ready:
        return QStringLiteral("Page and writing hand in view. Keep this angle while you work.");
    }
    return {};
}

bool framingReady(PaperFraming framing) { return framing == PaperFraming::showHand || framing == PaperFraming::ready; }

void PaperFramingState::update(PaperFraming framing)
{
    setInstruction(framingInstruction(framing));
    setReady(framingReady(framing));
}

void PaperFramingState::setInstruction(const QString& instruction)
{
    if (instruction_ == instruction)
        return;
    instruction_ = instruction;
    emit instructionChanged();
}

void PaperFramingState::setReady(bool ready)
{
    if (ready_ == ready)
        return;
    ready_ = ready;
    emit readyChanged();
}

void PaperFramingState::setPreviewing(bool previewing)
{
    if (previewing_ == previewing)
        return;
    previewing_ = previewing;
    if (!previewing)
        preview_ = QImage();
    emit previewChanged();
}

void PaperFramingState::setPreviewFrame(const QImage& frame)
{
    if (!previewing_)
        return;
    preview_ = frame;
    emit previewChanged();
}

PaperFramingPanel::PaperFramingPanel(const PaperGuideWindowMaker& makeWindow, std::function<void()> close)
{
    if (makeWindow)
        window_ = makeWindow(state, std::move(close));
}

PaperFramingPanel::~PaperFramingPanel() = default;

void PaperFramingPanel::show(bool lostSight)
{
    state.setReady(false);
    state.setInstruction(lostSight ? PaperFramingState::lostSightText : PaperFramingState::startingText);
    visible_ = true;
    if (window_)
        window_->showCentred();
}

void PaperFramingPanel::orderOut()
{
    visible_ = false;
    if (window_)
        window_->orderOut();
}

void PaperFramingPanel::showFailure(const QString& text)
{
    state.setPreviewing(false);
    state.setReady(false);
    state.setInstruction(text);
}

} // namespace plomvex
