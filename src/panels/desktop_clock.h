#pragma once

#include "model/desktop_quote_cycle.h"
#include "model/home_preferences.h"
#include "panels/panel_geometry.h"
#include "platform/threads/qt_delayed_calls.h"

#include <QObject>
#include <QRegion>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

namespace plomvex {

class PanelWindow;
class PanelWindows;
class Tracker;
struct DesktopLayout;
struct TrackingData;

inline constexpr QSizeF kDesktopClockSize {344, 205};

// Whether the desktop clock shows: turned on, not in the companion style (the pet shows
// the time instead), an item clocked in (a paused one does not count) and the session
// active (not asleep or locked).
bool desktopClockVisible(const TrackingData& data, FloatingStyle style, bool itemActive, bool inactive);
// Whether quotes may show: the clock shows, quotes are not turned off and no check-in waits.
bool desktopQuotesOn(const TrackingData& data, bool visible);
// The screen the clock goes on: the one holding the dragged centre of the floating clock,
// else the first; none without screens.
std::optional<size_t> desktopClockScreen(const FloatingPreferences& preferences,
                                         const std::vector<DesktopScreen>& screens);
// Centred at the top of the visible frame, 12 pt under it.
QPointF desktopClockOrigin(const QRectF& visibleFrame, const QSizeF& size);

// The clock's face: the time and date on glass, and under them the quote when there is
// one, fading in and out (at once while motion is reduced). The time is redrawn once a
// minute while the face is on screen.
class DesktopClockFace : public QWidget {
public:
    explicit DesktopClockFace(QWidget* parent = nullptr);

    void setQuote(const std::optional<DesktopQuote>& quote, bool reduceMotion);
    const std::optional<DesktopQuote>& quote() const { return quote_; }
    double quoteOpacity() const { return quoteOpacity_; }
    // Tests pin the time shown.
    void setTimeSource(std::function<QDateTime()> now) { now_ = std::move(now); }
    bool minuteTimerRunning() const { return minute_ != 0; }
    // The glass it draws, in its own coordinates: the time block, and the quote's card from
    // the moment a quote comes until it has faded out. `changed` hears of every change.
    QRegion outline() const;
    void setOutlineChanged(std::function<void()> changed);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void scheduleMinute();
    void notifyOutline();
    QRectF timeBlock() const;
    QRectF quoteCard() const;

    std::optional<DesktopQuote> quote_;
    std::optional<DesktopQuote> shown_; // what is drawn, kept while it fades out
    double quoteOpacity_ = 0;
    QVariantAnimation fade_;
    QtDelayedCalls delays_;
    DelayedCalls::CallID minute_ = 0; // the next minute's turn
    std::function<QDateTime()> now_;
    std::function<void()> outlineChanged_;
};

// The owner of the desktop quote clock: the schedule, the published quote and the
// panel, made the first time the clock shows. The tick drives it.
class DesktopClock final : public QObject {
public:
    DesktopClock(Tracker& tracker, PanelWindows* windows, QObject* parent = nullptr);
    ~DesktopClock() override;

    void update(bool inactive, double uptime);

    const DesktopQuoteCycle& cycle() const { return cycle_; }
    const std::optional<DesktopQuote>& quote() const { return quote_; }
    PanelWindow* window() const { return window_; }
    DesktopClockFace* face() const { return face_; }

    void setDesktopLayout(std::function<DesktopLayout()> layout) { layout_ = std::move(layout); }
    void setRandom(QRandomGenerator* random) { random_ = random; }

private:
    void makePanel();
    // Managed by the window manager and kept below the others, or floating above them on its own.
    void applyMode(bool managed);
    void hide();

    Tracker& tracker_;
    PanelWindows* windows_;
    QRandomGenerator* random_;
    DesktopQuoteCycle cycle_;
    std::optional<DesktopQuote> quote_;
    PanelWindow* window_ = nullptr;
    DesktopClockFace* face_ = nullptr;
    std::function<DesktopLayout()> layout_;
};

} // namespace plomvex
