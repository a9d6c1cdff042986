#pragma once

#include "checks/camera/paper_framing_panel.h"
#include "panels/panel_geometry.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace plomvex {

class ActionButton;
class PanelWindow;
class PanelWindows;

inline constexpr QSizeF kPaperGuideSize {512, 514};

// The guide's frame: centred on the visible frame of the first screen whose frame holds
// the pointer, else of the first (primary) screen; none without screens.
std::optional<QRectF> paperGuideFrame(const std::vector<DesktopScreen>& screens, const QPointF& pointer,
                                      const QSizeF& size = kPaperGuideSize);

// The preview box inside a content width: 4:3, the whole width.
QRectF paperPreviewBox(double left, double top, double width);

// What the guide draws: title, the live preview with its framing box, the advice and
// the close button. Repaints on the state's changes only.
class PaperGuideView final : public QWidget {
public:
    PaperGuideView(PaperFramingState& state, std::function<void()> close, QWidget* parent = nullptr);

    QString buttonText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutButton();

    PaperFramingState& state_;
    ActionButton* button_;
};

// The guide as an always-on-top panel that never takes the focus.
class PaperGuidePanelWindow final : public PaperGuideWindow {
public:
    PaperGuidePanelWindow(PaperFramingState& state, std::function<void()> close, PanelWindows* windows);
    ~PaperGuidePanelWindow() override;

    void showCentred() override;
    void orderOut() override;
    PanelWindow& window() const { return *window_; }

private:
    std::unique_ptr<PanelWindow> window_;
};

} // namespace plomvex
