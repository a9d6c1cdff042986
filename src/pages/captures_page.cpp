#include "pages/captures_page.h"
#include "model/linux_wording.h"

#include "ui/choice_buttons.h"
#include "ui/dashboard_widgets.h"
#include "ui/locale_texts.h"
#include "ui/name_label.h"
#include "ui/palette.h"
#include "ui/program_accent.h"
#include "ui/row_controls_list.h"
#include "ui/style_action_button.h"
#include "ui/style_panel.h"
#include "engine/tracker.h"
#include "platform/pictures/picture_handover.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace plomvex {
namespace {

constexpr int kCardMinimumWidth = 180;
constexpr int kGridSpacing = 12;
constexpr int kImageHeight = 108;
constexpr int kCaptionPadding = 9;
constexpr double kCaptureCardRadius = 9;
constexpr int kGridMinimumHeight = 180; // a row of cards
// Pictures read side by side: one slow picture holds up only its own card.
constexpr int kThumbnailReaders = 2;

QLabel* captionLabel(const QString& text, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(11);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setWordWrap(true);
    return label;
}

QLabel* headingLabel(const QString& text, int pixelSize, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

// Abbreviated month, day, and the time with seconds as the user's locale writes it.
QString captureTimeText(const Calendar& calendar, Date date)
{
    const QLocale& locale = calendar.locale();
    const bool twelveHour = locale.timeFormat(QLocale::ShortFormat).contains(QLatin1String("ap"), Qt::CaseInsensitive);
    return abbreviatedMonthDayText(calendar.localDate(date), locale) + QStringLiteral(", ")
           + locale.toString(calendar.localTime(date),
                             twelveHour ? QStringLiteral("h:mm:ss AP") : QStringLiteral("HH:mm:ss"));
}

} // namespace

GuardedImage readThumbnail(const QString& path, QSize size, const StopFlag* stop, const PictureBatch* batch)
{
    return readImageFile(path, size, ImageFit::covering, stop, {}, batch);
}

CapturesModel::CapturesModel(std::function<QString(Date)> timeText, QObject* parent, qsizetype cardPictureBytes)
    : QAbstractListModel(parent), timeText_(std::move(timeText)), images_(cardPictureBytes),
      batch_(std::make_shared<PictureBatch>()), readers_(std::make_unique<OwnedPool>(kThumbnailReaders))
{
}

CapturesModel::~CapturesModel()
{
    // Pictures not yet begun are dropped and a running decode gives up at its next read,
    // so the model never waits for a slow picture.
    readers_.reset();
}

void CapturesModel::read(const QString& path) const
{
    if (reading_.contains(path))
        return;
    reading_.insert(path);
    const QSize size = thumbnailSize_;
    const StopFlag stop = readers_->stopFlag();
    QPointer<CapturesModel> model(const_cast<CapturesModel*>(this));
    readers_->start([model, path, size, stop, batch = batch_] {
        const GuardedImage read = readThumbnail(path, size, &stop, batch.get());
        if (stop.requested())
            return;
        QMetaObject::invokeMethod(model, [model, path, read] {
            if (model)
                model->arrived(path, read);
        }, Qt::QueuedConnection);
    });
}

void CapturesModel::arrived(const QString& path, const GuardedImage& read)
{
    reading_.remove(path);
    const auto shown = std::find_if(captures_.begin(), captures_.end(),
                                    [&](const CaptureFile& capture) { return capture.path == path; });
    if (shown == captures_.end())
        return; // no longer listed
    // An unreadable file stays blank rather than being tried on every paint; it costs a
    // little, so a folder of them is bounded too.
    constexpr qsizetype kRefusedCardBytes = 1024;
    images_.insert(path, new Card {read.image, read.refusal}, std::max(read.image.sizeInBytes(), kRefusedCardBytes));
    const QModelIndex at = index(int(shown - captures_.begin()));
    emit dataChanged(at, at, {imageRole});
}

void CapturesModel::setCaptures(std::vector<CaptureFile> captures)
{
    if (captures == captures_)
        return;
    beginResetModel();
    captures_ = std::move(captures);
    // Pictures of captures no longer shown are dropped with them.
    QSet<QString> listed;
    for (const CaptureFile& capture : captures_)
        listed.insert(capture.path);
    for (const QString& path : images_.keys())
        if (!listed.contains(path))
            images_.remove(path);
    // A reader that read the last listing reads none of this one.
    batch_ = std::make_shared<PictureBatch>();
    endResetModel();
}

int CapturesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(captures_.size()); }

QVariant CapturesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(captures_.size()))
        return {};
    const CaptureFile& capture = captures_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case titleRole:
        return captureTitle(capture);
    case Qt::ToolTipRole: {
        const Card* card = images_.object(capture.path);
        const QString why = card ? imageRefusalWords(card->refusal) : QString();
        if (why.isEmpty())
            return shown(wording::kRevealCapture);
        return QStringLiteral("This file %1.\n%2").arg(why, shown(wording::kRevealCapture));
    }
    case timeRole:
        return timeText_ ? timeText_(capture.date) : QString();
    case kindRole:
        return int(capture.kind);
    case pathRole:
        return capture.path;
    case imageRole: {
        if (const Card* card = images_.object(capture.path))
            return card->image;
        read(capture.path); // when the card is first painted
        return QImage();
    }
    default:
        return {};
    }
}

QSize CaptureCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const int line = option.fontMetrics.height();
    return QSize(cardWidth, kImageHeight + 2 * kCaptionPadding + 2 * line + 3);
}

void CaptureCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(option.rect);
    QPainterPath shape;
    shape.addRoundedRect(card, kCaptureCardRadius, kCaptureCardRadius);
    painter->setClipPath(shape);
    painter->fillRect(card, Palette::card());

    const QRectF imageArea(card.left(), card.top(), card.width(), kImageHeight);
    painter->fillRect(imageArea, Palette::canvas());
    const QImage image = index.data(CapturesModel::imageRole).value<QImage>();
    if (!image.isNull()) {
        // Fills the area keeping its proportions; the card's corners cut what overflows.
        const QSizeF shown = QSizeF(image.size()).scaled(imageArea.size(), Qt::KeepAspectRatioByExpanding);
        painter->save();
        painter->setClipRect(imageArea, Qt::IntersectClip);
        painter->drawImage(QRectF(imageArea.center() - QPointF(shown.width() / 2, shown.height() / 2), shown), image);
        painter->restore();
    } else {
        painter->setPen(Palette::muted());
        const bool camera = index.data(CapturesModel::kindRole).toInt() == int(CaptureKind::camera);
        painter->drawText(imageArea, Qt::AlignCenter, camera ? QStringLiteral("◉") : QStringLiteral("▭"));
    }

    QFont caption = option.font;
    caption.setPixelSize(11);
    QFont title = caption;
    title.setWeight(QFont::DemiBold);
    const QFontMetricsF metrics(caption);
    const QRectF text = QRectF(card.left() + kCaptionPadding, imageArea.bottom() + kCaptionPadding,
                               card.width() - 2 * kCaptionPadding, metrics.height());
    painter->setFont(title);
    painter->setPen(Palette::text());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                      nameLine(index.data(CapturesModel::titleRole).toString(), caption, text.width()));
    painter->setFont(caption);
    painter->setPen(Palette::muted());
    painter->drawText(text.translated(0, metrics.height() + 3), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(CapturesModel::timeRole).toString());
    const auto* grid = qobject_cast<const RowControlsList*>(option.widget);
    if (grid && grid->pressedControl(index) >= 0)
        painter->fillRect(card, QColor(0, 0, 0, 60));
    if (grid && grid->ringsControl(option, index, 0)) {
        // Inside the card, its outer edge on the card's: the grid repaints a card's own
        // rectangle only.
        const double inset = kFocusRingMargin;
        paintFocusRing(*painter, QRectF(card).adjusted(inset, inset, -inset, -inset), programAccent(),
                       kCaptureCardRadius - inset);
    }
    painter->restore();
}

CapturesPage::CapturesPage(Tracker& tracker, Actions actions, QWidget* parent)
    : QWidget(parent), tracker_(tracker), actions_(std::move(actions))
{
    setAccessibleName(QStringLiteral("Captures"));
    const QString folder = CaptureLibrary::besideDataFile(tracker_.file()).root();
    auto* column = new QVBoxLayout(this);
    column->setSpacing(18);
    column->setContentsMargins(0, 0, 0, 0);

    // Storage.
    auto* storage = new QVBoxLayout;
    storage->setSpacing(10);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(headingLabel(QStringLiteral("Capture storage"), 16, this));
    titleRow->addStretch();
    auto* openFolder = new ActionButton(QStringLiteral("Open captures folder"), false, this);
    auto* showLog = new ActionButton(shown(wording::kShowSessionLog), false, this);
    titleRow->addWidget(openFolder);
    titleRow->addWidget(showLog);
    storage->addLayout(titleRow);
    connect(openFolder, &QPushButton::clicked, this, [this, folder] {
        const Status created = CaptureLibrary(folder).createFolder();
        if (!created) {
            error_ = created.error();
            syncError();
            return;
        }
        if (actions_.openFolder)
            actions_.openFolder(folder, [self = QPointer<CapturesPage>(this), folder](bool opened) {
                if (self && !opened)
                    self->folderNotShown(QStringLiteral("the captures folder"), folder);
            });
        reload();
    });
    connect(showLog, &QPushButton::clicked, this, [this] {
        const QString logFolder = QFileInfo(tracker_.file()).absolutePath();
        if (actions_.openFolder)
            actions_.openFolder(logFolder, [self = QPointer<CapturesPage>(this), logFolder](bool opened) {
                if (self && !opened)
                    self->folderNotShown(QStringLiteral("the session log’s folder"), logFolder);
            });
    });
    storage->addWidget(makeFolderPathRow(folder, this));

    auto* toggles = new QHBoxLayout;
    toggles->setSpacing(20);
    keepScreen_ = new QCheckBox(QStringLiteral("Keep screen thumbnails"), this);
    keepCamera_ = new QCheckBox(QStringLiteral("Keep camera thumbnails"), this);
    toggles->addWidget(keepScreen_);
    toggles->addWidget(keepCamera_);
    toggles->addStretch();
    storage->addLayout(toggles);
    auto setFlag = [this](std::optional<bool> AccountabilityPreferences::*field, bool on) {
        AccountabilityPreferences preferences = tracker_.accountabilityPreferences();
        preferences.*field = on;
        tracker_.applyPreferences(preferences);
        syncSettings(); // a refused write shows the stored value again
    };
    connect(keepScreen_, &QCheckBox::clicked, this,
            [setFlag](bool on) { setFlag(&AccountabilityPreferences::saveScreenSamples, on); });
    connect(keepCamera_, &QCheckBox::clicked, this,
            [setFlag](bool on) { setFlag(&AccountabilityPreferences::saveCameraSamples, on); });

    auto* keepRow = new QHBoxLayout;
    keepRow->addWidget(new QLabel(QStringLiteral("Keep for"), this));
    keepFor_ = new QComboBox(this);
    keepFor_->setAccessibleName(QStringLiteral("Keep for"));
    for (int days : kKeepForDays)
        keepFor_->addItem(dayCountText(days, QStringLiteral("1 day"), QStringLiteral(" days")), days);
    keepRow->addWidget(keepFor_);
    keepRow->addStretch();
    storage->addLayout(keepRow);
    connect(keepFor_, &QComboBox::activated, this, [this](int at) {
        AccountabilityPreferences preferences = tracker_.accountabilityPreferences();
        preferences.captureDays = keepFor_->itemData(at).toInt();
        tracker_.applyPreferences(preferences);
        syncSettings();
    });
    storage->addWidget(captionLabel(shown(wording::kThumbnailsPrivacy),
                                    Palette::muted(), this));
    errorLabel_ = captionLabel(QString(), Palette::ember(), this);
    // It may name where a file is, for the user to copy.
    errorLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    storage->addWidget(errorLabel_);
    column->addLayout(storage);

    // Recent captures and the kind filter.
    auto* recentRow = new QHBoxLayout;
    recentRow->addWidget(headingLabel(QStringLiteral("Recent captures"), 18, this));
    recentRow->addStretch();
    kindButtons_ = new ChoiceButtons(this);
    const std::pair<QString, int> kinds[] = {
        {QStringLiteral("All"), -1}, {QStringLiteral("Screen"), int(CaptureKind::screen)},
        {QStringLiteral("Camera"), int(CaptureKind::camera)}};
    for (const auto& [label, id] : kinds) {
        auto* button = new QToolButton(this);
        button->setText(label);
        button->setCheckable(true);
        button->setChecked(id < 0);
        lookLikeChoice(button);
        kindButtons_->addButton(button, id);
        recentRow->addWidget(button);
    }
    connect(kindButtons_, &ChoiceButtons::idClicked, this, [this](int id) {
        setKind(id < 0 ? std::nullopt : std::optional(CaptureKind(id)));
    });
    column->addLayout(recentRow);
    onlyChecked_ = new QCheckBox(QStringLiteral("Only checked windows"), this);
    onlyChecked_->setVisible(false);
    connect(onlyChecked_, &QCheckBox::toggled, this, [this](bool on) { setOnlyCheckedWindows(on); });
    column->addWidget(onlyChecked_);

    model_ = new CapturesModel(
        [calendar = tracker_.calendar()](Date date) { return captureTimeText(calendar, date); }, this);
    // A card is one control: a click, Enter or Space shows its file, as does a screen reader.
    grid_ = new RowControlsList(this);
    grid_->setViewMode(QListView::IconMode);
    grid_->setFlow(QListView::LeftToRight);
    grid_->setWrapping(true);
    grid_->setResizeMode(QListView::Adjust);
    grid_->setMovement(QListView::Static);
    grid_->setUniformItemSizes(true);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setFrameShape(QFrame::NoFrame);
    // The cards wrap to the width; only the rows scroll, in the grid's own viewport.
    scrollInOwnViewport(grid_, this, kGridMinimumHeight);
    grid_->setModel(model_);
    cards_ = new CaptureCardDelegate(grid_);
    grid_->setItemDelegate(cards_);
    grid_->viewport()->installEventFilter(this);
    grid_->setAccessibleName(QStringLiteral("Recent captures"));
    grid_->setControls([](const QModelIndex&, const QRect& card) {
        return std::vector<RowControl> {{0, card, shown(wording::kRevealCapture)}};
    });
    connect(grid_, &RowControlsList::controlPressed, this, [this](const QModelIndex& index) {
        const QString capture = index.data(CapturesModel::pathRole).toString();
        if (actions_.reveal)
            actions_.reveal(capture, [self = QPointer<CapturesPage>(this), capture](bool opened) {
                if (self && !opened)
                    self->folderNotShown(QStringLiteral("the capture"), capture);
            });
    });
    column->addWidget(grid_, 1);

    empty_ = new QWidget(this);
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    emptyColumn->setSpacing(6);
    emptyTitle_ = headingLabel(QString(), 15, empty_);
    emptyHint_ = captionLabel(QString(), Palette::muted(), empty_);
    emptyColumn->addWidget(emptyTitle_);
    emptyColumn->addWidget(emptyHint_);
    column->addWidget(empty_);
    column->addStretch();

    connect(&tracker_, &Tracker::captureLibraryRevisionChanged, this, &CapturesPage::reload);
    connect(&tracker_, &Tracker::captureLibraryErrorChanged, this, &CapturesPage::syncError);
    connect(&tracker_, &Tracker::dataChanged, this, &CapturesPage::syncSettings);
    syncSettings();
    refilter();
}

void CapturesPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    tracker_.applyCaptureRetention(true);
    reload();
}

// The grid's own viewport decides the columns: the page's layout resizes it only after
// the page itself has been resized, so the page's size would lay out a stale width.
bool CapturesPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_->viewport() && event->type() == QEvent::Resize)
        layoutGrid();
    return QWidget::eventFilter(watched, event);
}

void CapturesPage::layoutGrid()
{
    // Adaptive columns at least 180 pt wide, sharing the width.
    // The list wraps within its largest viewport less room for the scroll bar it may need.
    const int scrollBar = grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_->verticalScrollBar());
    const int width = std::max(kCardMinimumWidth, grid_->maximumViewportSize().width() - scrollBar - 1);
    const int columns = adaptiveColumnCount(width - kGridSpacing, kCardMinimumWidth, kGridSpacing);
    // Each grid cell is a card and its spacing, so the cells of one row fill the width
    // without spilling into a sideways scroll.
    const int cardWidth = (width - columns * kGridSpacing) / columns;
    cards_->cardWidth = cardWidth;
    model_->setThumbnailSize(QSize(cardWidth, kImageHeight) * grid_->devicePixelRatioF());
    QStyleOptionViewItem option;
    option.initFrom(grid_);
    const int cardHeight = cards_->sizeHint(option, {}).height();
    grid_->setGridSize(QSize(cardWidth + kGridSpacing, cardHeight + kGridSpacing));
    grid_->doItemsLayout();
}

void CapturesPage::reload()
{
    const Outcome<std::vector<CaptureFile>> listed =
        CaptureLibrary::besideDataFile(tracker_.file()).list(kCapturesListed);
    if (listed) {
        captures_ = listed.value();
        error_.reset();
    } else {
        error_ = listed.error();
    }
    syncError();
    refilter();
}

void CapturesPage::setKind(std::optional<CaptureKind> kind)
{
    kind_ = kind;
    if (QAbstractButton* button = kindButtons_->button(kind ? int(*kind) : -1))
        button->setChecked(true);
    onlyChecked_->setVisible(kind_ == CaptureKind::screen);
    refilter();
}

void CapturesPage::setOnlyCheckedWindows(bool only)
{
    onlyCheckedWindows_ = only;
    if (onlyChecked_->isChecked() != only)
        onlyChecked_->setChecked(only);
    refilter();
}

QString CapturesPage::errorText() const { return errorLabel_->text(); }

void CapturesPage::refilter()
{
    model_->setCaptures(filteredCaptures(captures_, kind_, onlyCheckedWindows_));
    const bool none = model_->rowCount() == 0;
    grid_->setVisible(!none);
    empty_->setVisible(none);
    emptyTitle_->setText(emptyCapturesTitle(kind_));
    emptyHint_->setText(emptyCapturesHint(kind_, onlyCheckedWindows_));
    layoutGrid();
}

void CapturesPage::syncSettings()
{
    const AccountabilityPreferences preferences = tracker_.accountabilityPreferences();
    keepScreen_->setChecked(preferences.saveScreenSamples.value_or(false));
    keepCamera_->setChecked(preferences.saveCameraSamples.value_or(false));
    const std::optional<int> days = keepForDays(preferences);
    keepFor_->setCurrentIndex(days ? keepFor_->findData(*days) : -1);
}

void CapturesPage::folderNotShown(const QString& what, const QString& path)
{
    error_ = QStringLiteral("No file manager opened %1. It is at %2").arg(what, QDir::toNativeSeparators(path));
    syncError();
}

void CapturesPage::syncError()
{
    // The page's own error first; the library's save and pruning errors otherwise.
    const std::optional<QString> shown = error_ ? error_ : tracker_.captureLibraryError();
    errorLabel_->setText(shown.value_or(QString()));
    errorLabel_->setVisible(shown.has_value());
}

} // namespace plomvex
