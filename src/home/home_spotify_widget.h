#pragma once

#include "ui/painted_control.h"

#include "music/spotify_playback.h"
#include "platform/threads/owned_pool.h"

#include <QAbstractButton>
#include <QFrame>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QScrollArea;
class QVBoxLayout;

namespace plomvex {

class ActionButton;
class MusicPlayer;
class Tracker;

// A borderless button drawing a symbol and, optionally, a text, dimmed when disabled.
class MusicFlatButton : public QAbstractButton {
public:
    MusicFlatButton(const QString& symbol, const QString& text, double symbolSize, QWidget* parent = nullptr);
    void setSymbol(const QString& symbol);
    void setColour(const QColor& colour);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    double symbolSize_;
    QColor colour_;
};

// The turning record: artwork (or a note) in its centre.
// The room a line of the card's text needs: its advance at full precision, rounded up,
// so a text measured here is never elided when drawn by musicCardLine in that width.
int musicTextWidth(const QString& text, const QFont& font);
// The line as the card draws it in `width`: whole when it fits, else elided.
QString musicCardLine(const QString& text, const QFont& font, double width);

void paintMusicRecord(QPainter& painter, const QRectF& rect, double angle, bool hasTrack, bool hasArtworkUrl,
    const QImage& artwork);

// The popover of the music card: track, transport, connection help and the playlist
// shortcuts with their editor. Built once; `refresh` applies the current state.
class MusicPopover : public QFrame {
    Q_OBJECT

public:
    static constexpr int kWidth = 298;

    explicit MusicPopover(QWidget* parent = nullptr);

    QLabel* title;
    QLabel* artist;
    QLabel* statusText;
    ActionButton* connectButton;
    QWidget* transport;
    MusicFlatButton* previousButton;
    MusicFlatButton* rewindButton;
    MusicFlatButton* playPauseButton;
    MusicFlatButton* nextButton;
    MusicFlatButton* headerButton;
    QScrollArea* list;
    QWidget* rows;
    QWidget* editor;
    QLineEdit* nameField;
    QLineEdit* playlistField;
    QLineEdit* trackField;
    ActionButton* saveButton;
    QLabel* problemLine;

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

// The music card on the home page: the current track beside a small turning record,
// and a popover to steer the player. Polls the player every 3 s while on screen.
class HomeSpotifyWidget : public PaintedControl {
    Q_OBJECT

public:
    static constexpr int kPollIntervalMs = 3000;
    static constexpr int kRecordSize = 48;
    static constexpr int kMaxFrameIntervalMs = 1000 / 18 + 1;
    static constexpr qint64 kArtworkMaxBytes = 4 * 1024 * 1024;
    // The side of the box the artwork is read to cover: the record's 29-point label on a
    // screen of twice the density, with room.
    static constexpr int kArtworkPixels = 64;

    HomeSpotifyWidget(Tracker& tracker, MusicPlayer& player, QWidget* parent = nullptr);
    ~HomeSpotifyWidget() override;

    SpotifyPlayback& playback() { return playback_; }
    MusicPopover* popover() { return popover_; }
    void setReduceMotion(bool reduceMotion);
    void setOpen(bool open);
    bool isOpen() const;
    bool editing() const { return editing_; }
    const std::optional<QString>& problem() const { return problem_; }
    // The editor's save button: validates, saves through the Tracker and clears the editor.
    void saveShortcut();

    QSize sizeHint() const override;
    // Where the artwork is downloaded from, in place of the widget's own (tests only,
    // before the first track).
    void setArtworkNetwork(QNetworkAccessManager* network) { network_ = network; }
    const QImage& artwork() const { return artwork_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void poll();
    void perform(const std::optional<SpotifyCommand>& command, bool interactive);
    void refresh();
    void rebuildShortcutRows();
    void loadArtwork(const std::optional<QUrl>& url);
    void readArtwork(const QUrl& url, QByteArray bytes);
    void placePopover();
    double nowSeconds() const;

    Tracker& tracker_;
    SpotifyPlayback playback_;
    MusicPopover* popover_;
    QTimer pollTimer_;
    QTimer frameTimer_;
    bool onScreen_ = false;
    bool reduceMotion_ = false;
    bool editing_ = false;
    std::optional<QString> problem_;
    std::vector<SpotifyShortcut> shownShortcuts_;
    std::vector<QAbstractButton*> shortcutPlayButtons_;
    QNetworkAccessManager* network_ = nullptr;
    QUrl artworkUrl_;
    QImage artwork_;
    // Last, so it stops (and waits for a read under way) before anything a read's answer
    // would reach goes.
    std::unique_ptr<OwnedPool> artworkReads_;
};

} // namespace plomvex
