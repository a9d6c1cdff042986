#include "home/home_spotify_widget.h"
#include "model/linux_wording.h"

#include "ui/painted_control.h"
#include "ui/dashboard_widgets.h"
#include "ui/name_label.h"
#include "ui/palette.h"
#include "ui/program_accent.h"
#include "ui/style_action_button.h"
#include "ui/symbols.h"
#include "engine/tracker.h"
#include "home/home_music_content.h"
#include "music/spotify_links.h"
#include "platform/pictures/picture_handover.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>

#include <cmath>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace plomvex {
namespace {

constexpr int kPopoverInset = 16;
constexpr int kPopoverSpacing = 12;
constexpr int kTextBlockMaxWidth = 148;
// Artwork is shown 29 px wide; a picture of more pixels than a square of this side is
// not decoded at all.
constexpr int kArtworkMaxSide = 4096;

const QColor kNoteGreen = QColor::fromRgbF(0.12f, 0.84f, 0.38f, 0.9f);

} // namespace

MusicFlatButton::MusicFlatButton(const QString& symbol, const QString& text, double symbolSize, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(symbol)
    , symbolSize_(symbolSize)
    , colour_(Palette::text())
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    if (!text.isEmpty() && !symbol.isEmpty())
        setAccessibleName(text);
}

void MusicFlatButton::setSymbol(const QString& symbol)
{
    if (symbol_ == symbol)
        return;
    symbol_ = symbol;
    update();
}

void MusicFlatButton::setColour(const QColor& colour)
{
    colour_ = colour;
    update();
}

QSize MusicFlatButton::sizeHint() const
{
    const int symbolWidth = symbol_.isEmpty() ? 0 : int(symbolSize_ + 6);
    const int textWidth = text().isEmpty() ? 0 : QFontMetrics(pixelFont(12, QFont::Medium)).horizontalAdvance(text()) + 6;
    return {std::max(symbolWidth + textWidth, 20), std::max(int(symbolSize_ + 8), 22)};
}

void MusicFlatButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = colour_;
    if (!isEnabled())
        colour.setAlphaF(colour.alphaF() * 0.35f);
    else if (isDown())
        colour.setAlphaF(colour.alphaF() * 0.7f);
    qreal x = 0;
    if (!symbol_.isEmpty()) {
        const QRectF symbolRect(0, 0, text().isEmpty() ? width() : symbolSize_ + 6, height());
        paintSymbol(painter, symbolRect.adjusted(0, (height() - symbolSize_) / 2, 0, -(height() - symbolSize_) / 2),
            symbol_, colour, 1.0);
        x = symbolRect.width();
    }
    if (!text().isEmpty()) {
        painter.setPen(colour);
        painter.setFont(pixelFont(12, QFont::Medium));
        const QRectF textRect(x, 0, width() - x, height());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
            nameLine(text(), painter.font(), textRect.width()));
    }
}

int musicTextWidth(const QString& text, const QFont& font)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

QString musicCardLine(const QString& text, const QFont& font, double width)
{
    return nameLine(text, font, width);
}

void paintMusicRecord(QPainter& painter, const QRectF& rect, double angle, bool hasTrack, bool hasArtworkUrl,
    const QImage& artwork)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre = rect.center();
    const double scale = rect.width() / HomeSpotifyWidget::kRecordSize;
    // Soft shadow, then the disc turned about its centre.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 60));
    painter.drawEllipse(centre + QPointF(0, 1.5 * scale), 24 * scale, 24 * scale);
    painter.translate(centre);
    painter.rotate(angle);
    painter.setBrush(QColor(18, 18, 20));
    painter.setPen(QPen(QColor(255, 255, 255, 70), 1));
    painter.drawEllipse(QPointF(0, 0), 23.5 * scale, 23.5 * scale);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 28), 0.8));
    for (const double diameter : {37.0, 41.0, 45.0})
        painter.drawEllipse(QPointF(0, 0), diameter / 2 * scale, diameter / 2 * scale);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 190));
    painter.drawRoundedRect(QRectF(-1 * scale, -(19 + 2.5) * scale, 2 * scale, 5 * scale), 1, 1);

    const QRectF label(-14.5 * scale, -14.5 * scale, 29 * scale, 29 * scale);
    if (hasTrack && hasArtworkUrl) {
        if (!artwork.isNull()) {
            QPainterPath circle;
            circle.addEllipse(label);
            painter.setClipPath(circle);
            const QImage filled = artwork.scaled(label.size().toSize(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            painter.drawImage(label.center() - QPointF(filled.width() / 2.0, filled.height() / 2.0), filled);
            painter.setClipping(false);
        } else {
            painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.16f));
            painter.drawEllipse(label);
        }
    } else {
        paintSymbol(painter, label.adjusted(7 * scale, 7 * scale, -7 * scale, -7 * scale), QStringLiteral("music.note"),
            kNoteGreen, 1.0);
    }
    painter.restore();
}

MusicPopover::MusicPopover(QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // A window of its own: it takes the dark palette itself rather than from the page.
    setPalette(darkPalette(programAccent()));
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPopoverInset, kPopoverInset, kPopoverInset, kPopoverInset);
    column->setSpacing(kPopoverSpacing);

    title = makeTextLabel(QStringLiteral("Spotify"), 15, QFont::DemiBold, Palette::text(), this);
    title->setWordWrap(true);
    title->setMaximumHeight(QFontMetrics(title->font()).lineSpacing() * 2);
    column->addWidget(title);
    artist = makeCaption(QString(), this);
    column->addWidget(artist);

    statusText = makeCaption(shown(wording::kSpotifyRefused), this);
    statusText->setWordWrap(true);
    column->addWidget(statusText);
    // MPRIS has no permission setting to open: a refusal only says so.
    connectButton = new ActionButton(QStringLiteral("Connect Spotify"), false, this);
    neverDefault(connectButton);
    column->addWidget(connectButton, 0, Qt::AlignLeft);

    transport = new QWidget(this);
    auto* transportRow = new QHBoxLayout(transport);
    transportRow->setContentsMargins(0, 0, 0, 0);
    transportRow->setSpacing(18);
    const auto transportButton = [&](const QString& symbol, const QString& name) {
        auto* button = new MusicFlatButton(symbol, QString(), 14, transport);
        button->setFixedSize(26, 25);
        button->setAccessibleName(name);
        button->setToolTip(name);
        transportRow->addWidget(button);
        return button;
    };
    previousButton = transportButton(QStringLiteral("backward.end.fill"), QStringLiteral("Previous track"));
    rewindButton = transportButton(QStringLiteral("gobackward.10"), QStringLiteral("Rewind 10 seconds"));
    playPauseButton = transportButton(QStringLiteral("play.fill"), QStringLiteral("Play"));
    nextButton = transportButton(QStringLiteral("forward.end.fill"), QStringLiteral("Next track"));
    transportRow->addStretch();
    column->addWidget(transport);

    column->addWidget(makeHairline(this));

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(makeTextLabel(QStringLiteral("Playlist shortcuts"), 12, QFont::DemiBold, Palette::text(), this));
    header->addStretch();
    headerButton = new MusicFlatButton(QString(), QStringLiteral("Add playlist"), 0, this);
    headerButton->setColour(programAccent());
    header->addWidget(headerButton);
    column->addLayout(header);

    list = new QScrollArea(this);
    list->setFrameShape(QFrame::NoFrame);
    list->setWidgetResizable(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    rows = new QWidget(list);
    rows->setAutoFillBackground(false);
    auto* rowsColumn = new QVBoxLayout(rows);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(6);
    list->setWidget(rows);
    // The scroll area fills what it holds; the rows sit on the popover's own fill.
    rows->setAutoFillBackground(false);
    list->viewport()->setAutoFillBackground(false);
    column->addWidget(list);

    editor = new QWidget(this);
    auto* editorColumn = new QVBoxLayout(editor);
    editorColumn->setContentsMargins(0, 0, 0, 0);
    editorColumn->setSpacing(6);
    nameField = new QLineEdit(editor);
    nameField->setPlaceholderText(QStringLiteral("Shortcut name"));
    playlistField = new QLineEdit(editor);
    playlistField->setPlaceholderText(QStringLiteral("Spotify playlist link"));
    trackField = new QLineEdit(editor);
    trackField->setPlaceholderText(QStringLiteral("Link to a starting track in this playlist"));
    for (QLineEdit* field : {nameField, playlistField, trackField})
        editorColumn->addWidget(field);
    saveButton = new ActionButton(QStringLiteral("Save shortcut"), false, editor);
    neverDefault(saveButton);
    editorColumn->addWidget(saveButton, 0, Qt::AlignLeft);
    column->addWidget(editor);

    problemLine = makeTextLabel(QString(), 12, QFont::Normal, QColor(255, 159, 10), this);
    problemLine->setWordWrap(true);
    column->addWidget(problemLine);
}

void MusicPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Palette::line(), 1));
    painter.setBrush(Palette::canvas());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void MusicPopover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    emit closed();
}

HomeSpotifyWidget::HomeSpotifyWidget(Tracker& tracker, MusicPlayer& player, QWidget* parent)
    : PaintedControl(QAccessible::Button, parent)
    , tracker_(tracker)
    , playback_(player)
    , popover_(new MusicPopover(this))
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Spotify playback"));
    // The keys and a screen reader's press click it; the mouse opens it at the press.
    connect(this, &QAbstractButton::clicked, this, [this] { setOpen(!isOpen()); });
    setToolTip(QStringLiteral("Spotify playback"));
    setAttribute(Qt::WA_Hover);

    pollTimer_.setSingleShot(true);
    connect(&pollTimer_, &QTimer::timeout, this, &HomeSpotifyWidget::poll);
    connect(&playback_, &SpotifyPlayback::finished, this, [this] {
        if (onScreen_)
            pollTimer_.start(kPollIntervalMs);
    });
    frameTimer_.setInterval(kMaxFrameIntervalMs);
    connect(&frameTimer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    connect(&playback_, &SpotifyPlayback::stateChanged, this, &HomeSpotifyWidget::refresh);
    connect(&playback_, &SpotifyPlayback::busyChanged, this, &HomeSpotifyWidget::refresh);
    connect(&tracker_, &Tracker::dataChanged, this, &HomeSpotifyWidget::refresh);

    MusicPopover* p = popover_;
    const auto command = [this](SpotifyCommand::Kind kind) {
        return [this, kind] { perform(SpotifyCommand::of(kind), false); };
    };
    connect(p->previousButton, &QAbstractButton::clicked, this, command(SpotifyCommand::Kind::previous));
    connect(p->rewindButton, &QAbstractButton::clicked, this, command(SpotifyCommand::Kind::backTen));
    connect(p->playPauseButton, &QAbstractButton::clicked, this, command(SpotifyCommand::Kind::playPause));
    connect(p->nextButton, &QAbstractButton::clicked, this, command(SpotifyCommand::Kind::next));
    connect(p->connectButton, &QAbstractButton::clicked, this, [this] { perform(std::nullopt, true); });
    connect(p->headerButton, &QAbstractButton::clicked, this, [this] {
        editing_ = !editing_;
        problem_.reset();
        refresh();
    });
    connect(p->saveButton, &QAbstractButton::clicked, this, &HomeSpotifyWidget::saveShortcut);
    connect(p, &MusicPopover::closed, this, [this] { update(); });
    refresh();
}

HomeSpotifyWidget::~HomeSpotifyWidget() = default;

QSize HomeSpotifyWidget::sizeHint() const
{
    const MusicButtonContent content = musicButtonContent(playback_.state());
    int width = kRecordSize + 8;
    if (content.showsText) {
        const int title = musicTextWidth(content.title, pixelFont(12, QFont::DemiBold));
        const int artist = musicTextWidth(content.artist, pixelFont(10, QFont::Medium));
        width += std::min(std::max(title, artist), kTextBlockMaxWidth) + 9;
    }
    return {width, kRecordSize + 8};
}

void HomeSpotifyWidget::setReduceMotion(bool reduceMotion)
{
    reduceMotion_ = reduceMotion;
    refresh();
}

double HomeSpotifyWidget::nowSeconds() const { return tracker_.clock().now(); }

void HomeSpotifyWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const MusicButtonContent content = musicButtonContent(playback_.state());
    const QRectF record(width() - 4 - kRecordSize, (height() - kRecordSize) / 2.0, kRecordSize, kRecordSize);
    if (content.showsText) {
        const double textRight = record.left() - 9;
        const double textWidth = std::min<double>(kTextBlockMaxWidth, textRight - 4);
        const QRectF block(textRight - textWidth, 4, textWidth, height() - 8);
        const QFont titleFont = pixelFont(12, QFont::DemiBold);
        const QFont artistFont = pixelFont(10, QFont::Medium);
        const int titleHeight = QFontMetrics(titleFont).height();
        const int artistHeight = QFontMetrics(artistFont).height();
        const double top = block.center().y() - (titleHeight + artistHeight) / 2.0;
        const auto drawLine = [&](const QString& text, const QFont& font, double y, int lineHeight, double opacity) {
            painter.setFont(font);
            const QString elided = musicCardLine(text, font, block.width());
            const QRectF line(block.left(), y, block.width(), lineHeight);
            painter.setPen(QColor(0, 0, 0, 110)); // soft shadow on any wallpaper
            painter.drawText(line.translated(0, 1), Qt::AlignRight | Qt::AlignVCenter, elided);
            QColor colour = Qt::white;
            colour.setAlphaF(float(opacity));
            painter.setPen(colour);
            painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, elided);
        };
        drawLine(content.title, titleFont, top, titleHeight, 1.0);
        drawLine(content.artist, artistFont, top + titleHeight, artistHeight, 0.77);
    }
    const std::optional<SpotifyTrack> track = readyTrack(playback_.state());
    paintMusicRecord(painter, record, recordAngle(playback_.state(), reduceMotion_, nowSeconds()), track.has_value(),
        track && track->artwork, artwork_);
}

void HomeSpotifyWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        setOpen(!isOpen());
}

void HomeSpotifyWidget::showEvent(QShowEvent* event)
{
    PaintedControl::showEvent(event);
    onScreen_ = true;
    if (!playback_.busy())
        poll();
    refresh();
}

void HomeSpotifyWidget::hideEvent(QHideEvent* event)
{
    PaintedControl::hideEvent(event);
    onScreen_ = false;
    pollTimer_.stop();
    frameTimer_.stop();
}

void HomeSpotifyWidget::poll()
{
    if (onScreen_)
        perform(std::nullopt, false);
}

void HomeSpotifyWidget::perform(const std::optional<SpotifyCommand>& command, bool interactive)
{
    pollTimer_.stop();
    playback_.perform(command, interactive);
}

bool HomeSpotifyWidget::isOpen() const { return popover_->isVisible(); }

void HomeSpotifyWidget::setOpen(bool open)
{
    if (open == isOpen())
        return;
    if (!open) {
        popover_->hide();
        return;
    }
    refresh();
    popover_->adjustSize();
    placePopover();
    popover_->show();
}

void HomeSpotifyWidget::placePopover()
{
    // Above the button, centred on it, kept on its screen.
    const QSize size = popover_->sizeHint().expandedTo(QSize(MusicPopover::kWidth, 0));
    const QPoint top = mapToGlobal(QPoint(width() / 2, 0));
    QRect frame(QPoint(top.x() - size.width() / 2, top.y() - size.height() - 6), size);
    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        frame.moveLeft(std::clamp(frame.left(), available.left(), std::max(available.left(), available.right() - size.width())));
        if (frame.top() < available.top())
            frame.moveTop(mapToGlobal(QPoint(0, height())).y() + 6);
    }
    popover_->setGeometry(frame);
}

void HomeSpotifyWidget::saveShortcut()
{
    MusicPopover* p = popover_;
    const std::optional<SpotifyShortcut> shortcut =
        shortcutFromInput(p->nameField->text(), p->playlistField->text(), p->trackField->text());
    if (!shortcut) {
        problem_ = QString::fromUtf8(kShortcutInputMessage);
        refresh();
        return;
    }
    if (tracker_.update([&](TrackingData& data) { upsertSpotifyShortcut(data, *shortcut); })) {
        editing_ = false;
        problem_.reset();
        p->nameField->clear();
        p->playlistField->clear();
        p->trackField->clear();
    } else {
        problem_ = tracker_.failure().value_or(QString());
    }
    refresh();
}

void HomeSpotifyWidget::refresh()
{
    const SpotifyPlayerState& state = playback_.state();
    const std::vector<SpotifyShortcut> shortcuts = tracker_.data().spotifyShortcuts.value_or(std::vector<SpotifyShortcut> {});
    // "Connect Spotify" that found no player to start says so, unless a problem of the
    // shortcut editor is on show.
    const std::optional<QString> problem = problem_ ? problem_
        : playback_.playerMissing()                  ? std::optional<QString>(QString::fromUtf8(kSpotifyNotInstalled))
                                                     : std::nullopt;
    const MusicPopoverContent content =
        musicPopoverContent(state, playback_.busy(), int(shortcuts.size()), editing_, problem);
    const MusicButtonContent button = musicButtonContent(state);
    setAccessibleDescription(button.accessibleValue);

    MusicPopover* p = popover_;
    setTextIfChanged(p->title, content.title);
    setTextIfChanged(p->artist, content.artist);
    p->artist->setVisible(content.showsTrack && !content.artist.isEmpty());
    p->transport->setVisible(content.showsTrack);
    for (QAbstractButton* transport : {static_cast<QAbstractButton*>(p->previousButton),
             static_cast<QAbstractButton*>(p->rewindButton), static_cast<QAbstractButton*>(p->playPauseButton),
             static_cast<QAbstractButton*>(p->nextButton)})
        transport->setEnabled(content.transportEnabled);
    if (content.showsTrack) {
        p->playPauseButton->setSymbol(content.playPauseSymbol);
        p->playPauseButton->setAccessibleName(content.playPauseName);
        p->playPauseButton->setToolTip(content.playPauseName);
    }
    using Status = MusicPopoverContent::Status;
    p->statusText->setVisible(content.status == Status::denied);
    p->connectButton->setVisible(content.status == Status::connect || content.status == Status::reconnect);
    p->connectButton->setText(content.status == Status::reconnect ? QStringLiteral("Reconnect Spotify")
                                                                  : QStringLiteral("Connect Spotify"));
    p->connectButton->setEnabled(content.connectEnabled);
    p->headerButton->setText(content.headerAction);
    p->headerButton->updateGeometry();

    if (shortcuts != shownShortcuts_) {
        shownShortcuts_ = shortcuts;
        rebuildShortcutRows();
    }
    p->list->setVisible(content.listHeight > 0);
    p->list->setFixedHeight(content.listHeight);
    for (QAbstractButton* play : shortcutPlayButtons_)
        play->setEnabled(content.shortcutPlayEnabled);
    p->editor->setVisible(content.editorShown);
    p->problemLine->setVisible(content.problem.has_value());
    setTextIfChanged(p->problemLine, content.problem.value_or(QString()));
    if (p->isVisible()) {
        p->adjustSize();
        placePopover();
    }

    const std::optional<SpotifyTrack> track = readyTrack(state);
    loadArtwork(track ? track->artwork : std::nullopt);
    const bool turns = onScreen_ && recordTurns(state, reduceMotion_);
    if (turns != frameTimer_.isActive())
        turns ? frameTimer_.start() : frameTimer_.stop();
    updateGeometry();
    update();
}

void HomeSpotifyWidget::rebuildShortcutRows()
{
    QLayout* column = popover_->rows->layout();
    // A row's remove button changes the shortcuts from inside its own click.
    clearLayoutLater(column);
    shortcutPlayButtons_.clear();
    for (const SpotifyShortcut& shortcut : shownShortcuts_) {
        auto* row = new QWidget(popover_->rows);
        row->setFixedHeight(20);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        auto* play = new MusicFlatButton(QStringLiteral("play.circle"), shortcut.name, 13, row);
        play->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(play, &QAbstractButton::clicked, this,
            [this, shortcut] { perform(SpotifyCommand::playlist(shortcut), false); });
        auto* remove = new MusicFlatButton(QStringLiteral("minus.circle"), QString(), 13, row);
        remove->setColour(Palette::muted());
        remove->setAccessibleName(QStringLiteral("Remove ") + shortcut.name);
        remove->setFixedSize(22, 20);
        const QUuid id = shortcut.id;
        connect(remove, &QAbstractButton::clicked, this,
            [this, id] { tracker_.update([&](TrackingData& data) { removeSpotifyShortcut(data, id); }); });
        line->addWidget(play, 1);
        line->addWidget(remove);
        column->addWidget(row);
        shortcutPlayButtons_.push_back(play);
    }
}

void HomeSpotifyWidget::loadArtwork(const std::optional<QUrl>& url)
{
    const QUrl wanted = url.value_or(QUrl());
    if (wanted == artworkUrl_)
        return;
    artworkUrl_ = wanted;
    artwork_ = QImage();
    if (wanted.isEmpty() || wanted.scheme() != QLatin1String("https"))
        return;
    if (!network_)
        network_ = new QNetworkAccessManager(this);
    QNetworkRequest request(wanted);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(10'000);
    QNetworkReply* reply = network_->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kArtworkMaxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, wanted] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError || wanted != artworkUrl_)
            return;
        readArtwork(wanted, reply->readAll());
    });
}

void HomeSpotifyWidget::readArtwork(const QUrl& url, QByteArray bytes)
{
    // Bytes from the internet, of whatever a player names: decoded by the picture reader
    // outside the program, in the formats it reads for local files, off the main thread.
    // A picture it refuses leaves the faint circle.
    if (!artworkReads_)
        artworkReads_ = std::make_unique<OwnedPool>(1);
    const StopFlag stop = artworkReads_->stopFlag();
    artworkReads_->start([this, url, bytes = std::move(bytes), stop] {
        ImageLimits limits;
        limits.maxPixels = qint64(kArtworkMaxSide) * kArtworkMaxSide;
        limits.maxFileBytes = kArtworkMaxBytes;
        GuardedImage read = readImageBytes(
            bytes, QSize(kArtworkPixels, kArtworkPixels), ImageFit::covering, &stop, limits);
        if (stop.requested())
            return;
        // The widget outlives this: its pool stops and waits for the read before it goes.
        QMetaObject::invokeMethod(this, [this, url, image = std::move(read.image)] {
            if (url != artworkUrl_)
                return;
            artwork_ = image;
            update();
        }, Qt::QueuedConnection);
    });
}

} // namespace plomvex
