#pragma once

#include "checks/verification.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace plomvex {

// The advice line for a framing, and whether the page is framed well enough to work.
QString framingInstruction(PaperFraming framing);
bool framingReady(PaperFraming framing);

// What the framing guide shows: the advice, whether it is ready, and the live preview.
// Setters publish only changes.
class PaperFramingState : public QObject {
    Q_OBJECT

public:
    static const QString startingText;
    static const QString lostSightText;

    const QString& instruction() const { return instruction_; }
    bool ready() const { return ready_; }
    // The guide's camera runs; `preview` is its latest frame (null before the first).
    bool previewing() const { return previewing_; }
    const QImage& preview() const { return preview_; }

    void update(PaperFraming framing);
    void setInstruction(const QString& instruction);
    void setReady(bool ready);
    void setPreviewing(bool previewing);
    void setPreviewFrame(const QImage& frame);

signals:
    void instructionChanged();
    void readyChanged();
    void previewChanged();

private:
    QString instruction_ = startingText;
    bool ready_ = false;
    bool previewing_ = false;
    QImage preview_;
};

// The guide's window, made by the views: it shows a state and runs `close` from its button.
class PaperGuideWindow {
public:
    virtual ~PaperGuideWindow() = default;
    // Centres the window on the screen under the pointer and brings it to the front
    // without taking focus.
    virtual void showCentred() = 0;
    virtual void orderOut() = 0;
};
using PaperGuideWindowMaker =
    std::function<std::unique_ptr<PaperGuideWindow>(PaperFramingState& state, std::function<void()> close)>;

// The framing guide the paper-work mode opens: its state and, where the program has
// views, its window.
class PaperFramingPanel {
public:
    PaperFramingPanel(const PaperGuideWindowMaker& makeWindow, std::function<void()> close);
    ~PaperFramingPanel();

    PaperFramingState state;

    void show(bool lostSight);
    void orderOut();
    void showFailure(const QString& text);
    bool visible() const { return visible_; }

private:
    std::unique_ptr<PaperGuideWindow> window_;
    bool visible_ = false;
};

} // namespace plomvex
