#pragma once

#include "dashboard/dashboard_window.h"
#include "ui/render_coalescer.h"
#include "ui/home_content.h"
#include "home/home_spotify_widget.h"
#include "model/wallpaper_library.h"
#include "platform/threads/qt_delayed_calls.h"

#include <QFutureWatcher>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;

class QSpacerItem;

namespace plomvex {

class ActionButton;
class ClockInDial;
class GlassButton;
class HomeGoalDisplay;
class HomeSpotifyWidget;
class HomeWallpapers;
class MusicPlayer;
class Tracker;

// The dashboard's Home page: a wallpaper backdrop with the large clock or the clock-in
// dial, the greeting and week summary, the status row and the wallpaper arrows. Built
// once; the Tracker's and the window's changes update it in place. While on screen it
// keeps the quote fresh, decodes the wallpaper off the main thread and rotates it.
class WorkHome : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> switchView;    // turns the dashboard's work selection over
        std::function<void()> openAnalytics;
        std::function<void()> addWork;
    };
    // The flags come from the dashboard each time it changes its view state.
    using Flags = std::function<Dashboard::HomeFlags()>;

    WorkHome(Tracker& tracker, HomeWallpapers& wallpapers, MusicPlayer* musicPlayer, Flags flags, Actions actions,
             std::function<QString()> fullUserName, QWidget* parent = nullptr);
    ~WorkHome() override;

    // Made by the dashboard's home slot.
    static QWidget* make(const Dashboard::PageContext& context, HomeWallpapers& wallpapers, MusicPlayer* musicPlayer,
                         std::function<QString()> fullUserName = {});

    // How long the clock and the work selection take to swap.
    static constexpr int kSwitchMs = 300;
    // The desktop's reduced-motion preference: the layout switch, the dial's fan-out and
    // the wallpaper cross-fade then happen at once.
    void setReduceMotion(bool reduce);
    bool switching() const { return switching_.state() == QAbstractAnimation::Running; }
    // Brings the page up to date now (tests; the page otherwise follows its signals).
    void render();

    bool showingClock() const { return showingClock_; }
    const std::optional<QString>& displayedWallpaper() const { return displayedID_; }
    bool decodingWallpaper() const { return decodingID_.has_value(); }
    QWidget* clockColumn() const { return clock_; }
    GlassButton* previousArrow() const { return previous_; }
    GlassButton* nextArrow() const { return next_; }
    GlassButton* switchButton() const { return switch_; }
    ClockInDial* dial() const { return dial_; }
    HomeGoalDisplay* dialGoal() const { return dialGoal_; }
    HomeSpotifyWidget* musicCard() const { return music_; }
    QLabel* timeLabel() const { return time_; }
    QLabel* welcomeLabel() const { return welcome_; }
    QLabel* weekSummaryLabel() const { return weekSummary_; }
    QLabel* cardLabel() const { return cardLabel_; }
    QLabel* noticeLabel() const { return notice_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void stopRotation();
    void build();
    void tick();
    void place();
    void syncQuoteTask();
    void syncWallpaperTask();
    void syncRotation();
    void applyDecoded(const QString& id, const QImage& image);
    // The widgets of both layouts; the shown layout's drawn into one page-sized picture.
    std::array<QWidget*, 4> layoutLayers() const;
    QPixmap layoutPicture();

    Tracker& tracker_;
    HomeWallpapers& wallpapers_;
    MusicPlayer* musicPlayer_;
    Flags flags_;
    Actions actions_;
    std::function<QString()> fullUserName_;
    std::optional<QString> accountName_;
    RenderCoalescer rendering_;
    bool reduceMotion_ = false;
    bool showingClock_ = false;
    bool canSwitch_ = false;

    // The quote task's key, and the rotation's.
    std::optional<std::pair<bool, QuoteMood>> quoteKey_;
    std::optional<std::tuple<bool, std::int64_t, std::optional<QString>>> rotationKey_;
    QtDelayedCalls delays_;
    DelayedCalls::CallID rotation_ = 0; // the next wallpaper's turn, while one waits
    QTimer clockTick_;

    // The wallpaper on screen, and the one fading out.
    std::optional<QString> displayedID_;
    QImage displayed_;
    QImage previous_image_;
    // The last pictures scaled to fill the home, by picture and size: a child's repaint
    // (the session's clock, each second) repaints the backdrop under it, and scaling the
    // whole picture again for each of those cost a few percent of a core.
    struct Filled {
        qint64 picture = 0;
        QSize size;
        QImage image;
    };
    std::array<Filled, 2> filled_;
    const QImage& filledImage(const QImage& picture);
    QVariantAnimation fade_;
    QVariantAnimation switching_;
    QPixmap leaving_;
    QPixmap entering_;
    bool paintingLayers_ = false;
    std::optional<QString> decodingID_;
    // A wallpaper whose file could not be decoded: not tried again while it stays current.
    std::optional<QString> undecodableID_;
    QFutureWatcher<QImage>* decoding_ = nullptr;
    int decodeGeneration_ = 0;

    // The clock layout.
    QWidget* clock_ = nullptr;
    HomeGoalDisplay* clockGoal_ = nullptr;
    QSpacerItem* clockGoalGap_ = nullptr; // under the goal, only while it shows
    QLabel* time_ = nullptr;
    QLabel* mark_ = nullptr;
    QLabel* clockDate_ = nullptr;
    QWidget* capsule_ = nullptr;
    QLabel* capsuleText_ = nullptr;
    ActionButton* resumeWork_ = nullptr;
    QWidget* quote_ = nullptr;
    QLabel* quoteLine_ = nullptr;
    QLabel* quoteAuthor_ = nullptr;

    // The dial layout.
    HomeGoalDisplay* dialGoal_ = nullptr;
    QWidget* greeting_ = nullptr;
    QLabel* welcome_ = nullptr;
    QLabel* anotherDay_ = nullptr;
    QLabel* question_ = nullptr;
    QWidget* summaryButton_ = nullptr;
    QLabel* weekSummary_ = nullptr;
    ClockInDial* dial_ = nullptr;

    // The bottom row and the floating buttons.
    QWidget* bottom_ = nullptr;
    QWidget* card_ = nullptr;
    QLabel* cardSymbol_ = nullptr;
    QLabel* cardLabel_ = nullptr;
    QLabel* cardTime_ = nullptr;
    ActionButton* cardPrimary_ = nullptr;
    ActionButton* cardSecondary_ = nullptr;
    HomeWorkCard shownCard_;
    QLabel* bottomDate_ = nullptr;
    QLabel* notice_ = nullptr;
    QWidget* scheduled_ = nullptr;
    QLabel* scheduledText_ = nullptr;
    std::optional<WorkItem> scheduledItem_;
    QWidget* arrows_ = nullptr;
    GlassButton* previous_ = nullptr;
    GlassButton* next_ = nullptr;
    GlassButton* switch_ = nullptr;
    QPointer<HomeSpotifyWidget> music_;
};

} // namespace plomvex
