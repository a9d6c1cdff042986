#include "home/home_settings_view.h"

#include "ui/dashboard_widgets.h"
#include "ui/name_label.h"
#include "ui/palette.h"
#include "ui/sheets.h"
#include "ui/style_action_button.h"
#include "ui/symbols.h"
#include "engine/tracker.h"
#include "home/home_wallpapers.h"
#include "home/wallpaper_images.h"
#include "platform/pictures/picture_handover.h"
#include "platform/linux/system/heap_return.h"
#include "ui/file_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <cmath>

namespace plomvex {

QString rotationIntervalLabel(std::int64_t seconds)
{
    if (seconds <= 59)
        return QString::number(seconds) + QStringLiteral(" seconds");
    if (seconds == 60)
        return QStringLiteral("1 minute");
    if (seconds == 3600)
        return QStringLiteral("1 hour");
    return QString::number(seconds / 60) + QStringLiteral(" minutes");
}

std::vector<std::int64_t> rotationIntervals()
{
    return {15, 30, 60, 300, 900, 1800, 3600};
}

QString homeSettingValueText(double value, const QString& unit)
{
    return QString::number(std::isfinite(value) ? qint64(std::round(value)) : 0) + unit;
}

std::optional<QString> importFailureMessage(int picked, int imported, const QStringList& reasons)
{
    const int failed = picked - imported;
    if (failed <= 0)
        return std::nullopt;
    QString message = failed == 1 ? QStringLiteral("1 image couldn\u2019t be imported.")
                                  : QString::number(failed) + QStringLiteral(" images couldn\u2019t be imported.");
    QStringList distinct = reasons;
    distinct.removeDuplicates();
    for (qsizetype i = 0; i < std::min<qsizetype>(distinct.size(), kShownImportReasons); ++i)
        message += QLatin1Char(' ') + distinct[i];
    if (distinct.size() > kShownImportReasons)
        message += QStringLiteral(" And %1 more.").arg(distinct.size() - kShownImportReasons);
    return message;
}

bool myImagesSelectable(bool nothingImported, WallpaperSource draftSource)
{
    return !nothingImported || draftSource == WallpaperSource::imported;
}

namespace {

const QColor kTileBase = rgbColor(0.071, 0.068, 0.063);
const QColor kTileLine = rgbColor(0.25, 0.225, 0.2);
const QColor kHighlight = rgbColor(1, 0.54, 0.34);

QLabel* caption(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(pixelFont(11, QFont::Normal));
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Palette::muted());
    label->setPalette(palette);
    return label;
}

// One wallpaper of the grid: its thumbnail (decoded off the main thread), its title,
// and for an imported one a remove button.
class WallpaperTile : public QAbstractButton {
public:
    WallpaperTile(const Wallpaper& wallpaper, QWidget* parent) : QAbstractButton(parent), wallpaper_(wallpaper)
    {
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Use ") + wallpaper.title);
        setAccessibleName(wallpaper.title);
        setMinimumWidth(HomeSettingsView::kTileMinimumWidth);
        setFixedHeight(73 + 6 + 16);
        auto* watcher = new QFutureWatcher<QImage>(this);
        connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher] {
            if (watcher->isCanceled())
                return;
            bitmap_ = watcher->result();
            update();
        });
        const QString path = wallpaper.path;
        const StopFlag stop = wallpaperWork().stopFlag();
        watcher->setFuture(wallpaperWork().run(
                                             [path, stop] { return downsampledImage(path, kTilePixels, &stop); }));
        if (wallpaper.isImported) {
            remove = new QPushButton(this);
            remove->setAccessibleName(QStringLiteral("Remove ") + wallpaper.title);
            remove->setFixedSize(22, 22);
            remove->setCursor(Qt::PointingHandCursor);
            remove->setStyleSheet(QStringLiteral("QPushButton { background: rgba(0,0,0,173); border: none; border-radius: 11px; }"));
        }
    }

    const Wallpaper& wallpaper() const { return wallpaper_; }
    void setSelected(bool selected)
    {
        if (selected == selected_)
            return;
        selected_ = selected;
        setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
        update();
    }
    QPushButton* remove = nullptr;

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (remove)
            remove->move(width() - 4 - remove->width(), 4);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF thumb(0.5, 0.5, width() - 1, 73);
        QPainterPath shape;
        shape.addRoundedRect(thumb, 7, 7);
        p.save();
        p.setClipPath(shape);
        p.fillRect(thumb, kTileBase);
        if (!bitmap_.isNull()) {
            const QImage filled = bitmap_.scaled(thumb.size().toSize(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            p.drawImage(QPointF(thumb.center().x() - filled.width() / 2.0, thumb.center().y() - filled.height() / 2.0), filled);
        } else {
            paintSymbol(p, QRectF(thumb.center() - QPointF(10, 10), QSizeF(20, 20)), QStringLiteral("photo.on.rectangle"),
                        Palette::muted(), 0.8);
        }
        p.restore();
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(selected_ ? kHighlight : kTileLine, selected_ ? 2 : 1));
        p.drawRoundedRect(selected_ ? thumb.adjusted(0.5, 0.5, -0.5, -0.5) : thumb, 7, 7);
        if (remove) {
            p.setPen(Qt::white);
            paintSymbol(p, QRectF(remove->geometry()).adjusted(6, 6, -6, -6), QStringLiteral("xmark"), Qt::white, 0.9);
        }
        p.setFont(pixelFont(11, QFont::Medium));
        p.setPen(Palette::text());
        const double check = selected_ ? 14 : 0;
        const QRectF line(0, 73 + 6, width() - check, 16);
        const QString title = nameLine(wallpaper_.title, p.font(), line.width());
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, title);
        if (selected_) {
            const double x = std::min(line.right(), double(p.fontMetrics().horizontalAdvance(title) + 5));
            paintSymbol(p, QRectF(x, line.top() + 3, 10, 10), QStringLiteral("checkmark"), kHighlight, 0.9);
        }
    }

private:
    Wallpaper wallpaper_;
    QImage bitmap_;
    bool selected_ = false;
};

} // namespace

HomeSettingsView::HomeSettingsView(Tracker& tracker, HomeWallpapers& wallpapers, QWidget* parent)
    : QWidget(parent), tracker_(tracker), wallpapers_(wallpapers)
{
    draftTimer_.setSingleShot(true);
    draftTimer_.setInterval(kHomeDraftDelayMs);
    connect(&draftTimer_, &QTimer::timeout, this, &HomeSettingsView::saveDraft);

    auto* body = new QVBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(16);
    const auto title = [this](const QString& text) {
        auto* label = new QLabel(text, this);
        label->setFont(pixelFont(17, QFont::DemiBold));
        return label;
    };

    // The Home section.
    body->addWidget(title(QStringLiteral("Home")));
    auto* columns = new QHBoxLayout();
    columns->setSpacing(32);
    auto* left = new QVBoxLayout();
    auto* right = new QVBoxLayout();
    left->setSpacing(13);
    right->setSpacing(13);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    body->addLayout(columns);
    const auto valueSlider = [this](QVBoxLayout* column, const QString& label, int low, int high, const QString& unit,
                                    std::function<void(HomeAppearance&, double)> set) {
        ValueSlider slider;
        auto* block = new QWidget(this);
        auto* blockColumn = new QVBoxLayout(block);
        blockColumn->setContentsMargins(0, 0, 0, 0);
        blockColumn->setSpacing(4);
        auto* row = new QHBoxLayout();
        auto* name = new QLabel(label, block);
        name->setFont(pixelFont(12, QFont::Medium));
        row->addWidget(name);
        row->addStretch(1);
        slider.value = new QLabel(block);
        slider.value->setFont(pixelFont(12, QFont::Medium));
        QPalette palette = slider.value->palette();
        palette.setColor(QPalette::WindowText, Palette::muted());
        slider.value->setPalette(palette);
        row->addWidget(slider.value);
        blockColumn->addLayout(row);
        slider.slider = new QSlider(Qt::Horizontal, block);
        slider.slider->setRange(low, high);
        slider.slider->setAccessibleName(label);
        blockColumn->addWidget(slider.slider);
        column->addWidget(block);
        connect(slider.slider, &QSlider::valueChanged, this, [this, set, slider, unit](int value) {
            slider.value->setText(homeSettingValueText(value, unit));
            changeDraft([set, value](HomeAppearance& a) { set(a, value); });
        });
        return slider;
    };
    showDate_ = new QCheckBox(QStringLiteral("Show date"), this);
    left->addWidget(showDate_);
    connect(showDate_, &QCheckBox::toggled, this, [this](bool on) { changeDraft([on](HomeAppearance& a) { a.showDate = on; }); });
    dateSize_ = valueSlider(left, QStringLiteral("Date size"), 10, 26, QStringLiteral(" pt"),
                            [](HomeAppearance& a, double v) { a.dateSize = v; });
    typeScale_ = valueSlider(left, QStringLiteral("Home font size"), 75, 125, QStringLiteral("%"),
                             [](HomeAppearance& a, double v) { a.typeScale = v; });
    showArrows_ = new QCheckBox(QStringLiteral("Show wallpaper arrows"), this);
    right->addWidget(showArrows_);
    connect(showArrows_, &QCheckBox::toggled, this, [this](bool on) { changeDraft([on](HomeAppearance& a) { a.showArrows = on; }); });
    arrowSize_ = valueSlider(right, QStringLiteral("Arrow size"), 28, 60, QStringLiteral(" pt"),
                             [](HomeAppearance& a, double v) { a.arrowSize = v; });
    arrowOpacity_ = valueSlider(right, QStringLiteral("Arrow opacity"), 30, 100, QStringLiteral("%"),
                                [](HomeAppearance& a, double v) { a.arrowOpacity = v; });

    // The Wallpapers section.
    auto* header = new QHBoxLayout();
    header->addWidget(title(QStringLiteral("Wallpapers")));
    header->addStretch(1);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 0);
    progress_->setFixedSize(60, 6);
    progress_->setTextVisible(false);
    progress_->hide();
    header->addWidget(progress_);
    upload_ = new ActionButton(QStringLiteral("plus"), QStringLiteral("Upload images"), true, this);
    connect(upload_, &QPushButton::clicked, this, &HomeSettingsView::openImporter);
    header->addWidget(upload_);
    body->addLayout(header);
    auto* rotation = new QHBoxLayout();
    rotation->setSpacing(17);
    autoRotate_ = new QCheckBox(QStringLiteral("Auto-rotate"), this);
    rotation->addWidget(autoRotate_);
    connect(autoRotate_, &QCheckBox::toggled, this, [this](bool on) { changeDraft([on](HomeAppearance& a) { a.autoRotate = on; }); });
    interval_ = new QComboBox(this);
    interval_->setAccessibleName(QStringLiteral("Change every"));
    for (std::int64_t seconds : rotationIntervals())
        interval_->addItem(rotationIntervalLabel(seconds), qint64(seconds));
    rotation->addWidget(new QLabel(QStringLiteral("Change every"), this));
    rotation->addWidget(interval_);
    connect(interval_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            changeDraft([index](HomeAppearance& a) { a.rotationSeconds = rotationIntervals()[size_t(index)]; });
    });
    source_ = new QComboBox(this);
    source_->setAccessibleName(QStringLiteral("Images"));
    for (WallpaperSource source : allWallpaperSources())
        source_->addItem(storedText(source));
    rotation->addWidget(new QLabel(QStringLiteral("Images"), this));
    rotation->addWidget(source_);
    connect(source_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            changeDraft([index](HomeAppearance& a) { a.source = allWallpaperSources()[size_t(index)]; });
    });
    rotation->addStretch(1);
    body->addLayout(rotation);
    message_ = caption(this);
    message_->hide();
    body->addWidget(message_);
    grid_ = new QWidget(this);
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setContentsMargins(0, 0, 0, 0);
    gridLayout_->setHorizontalSpacing(kTileSpacing);
    gridLayout_->setVerticalSpacing(13);
    body->addWidget(grid_);
    // Narrowing the page takes columns away, so the grid asks only for one column's width.
    grid_->setMinimumWidth(kTileMinimumWidth);
    grid_->installEventFilter(this);
    hint_ = caption(this);
    hint_->setText(QStringLiteral("Upload an image to use your own wallpapers. Home is showing the built-in library."));
    body->addWidget(hint_);

    connect(&wallpapers_, &HomeWallpapers::changed, this, &HomeSettingsView::renderLibrary);
    connect(&tracker_, &Tracker::dataChanged, this, &HomeSettingsView::renderLibrary);
    applyDraft();
    renderLibrary();
}

void HomeSettingsView::loadDraft()
{
    draft_ = effectiveHomeAppearance(tracker_.data().homeAppearance);
    applyDraft();
}

void HomeSettingsView::applyDraft()
{
    const auto setSlider = [](const ValueSlider& s, double value, const QString& unit) {
        const QSignalBlocker block(s.slider);
        s.slider->setValue(int(std::lround(value)));
        s.value->setText(homeSettingValueText(value, unit));
    };
    {
        const QSignalBlocker a(showDate_), b(showArrows_), c(autoRotate_), d(interval_), e(source_);
        showDate_->setChecked(draft_.showDate);
        showArrows_->setChecked(draft_.showArrows);
        autoRotate_->setChecked(draft_.autoRotate);
        const std::vector<std::int64_t> intervals = rotationIntervals();
        const auto at = std::find(intervals.begin(), intervals.end(), draft_.rotationSeconds);
        interval_->setCurrentIndex(at == intervals.end() ? 3 : int(at - intervals.begin()));
        source_->setCurrentIndex(int(draft_.source));
    }
    setSlider(dateSize_, draft_.dateSize, QStringLiteral(" pt"));
    setSlider(typeScale_, draft_.typeScale, QStringLiteral("%"));
    setSlider(arrowSize_, draft_.arrowSize, QStringLiteral(" pt"));
    setSlider(arrowOpacity_, draft_.arrowOpacity, QStringLiteral("%"));
    // A disabled control keeps its value; it is saved with the draft.
    dateSize_.slider->parentWidget()->setEnabled(draft_.showDate);
    arrowSize_.slider->parentWidget()->setEnabled(draft_.showArrows);
    arrowOpacity_.slider->parentWidget()->setEnabled(draft_.showArrows);
    interval_->setEnabled(draft_.autoRotate);
    renderLibrary();
}

void HomeSettingsView::changeDraft(const std::function<void(HomeAppearance&)>& edit)
{
    edit(draft_);
    applyDraft();
    if (ready_)
        draftTimer_.start(); // a burst of changes is written once, after the last
}

void HomeSettingsView::saveDraft()
{
    draftTimer_.stop();
    const HomeAppearance normalized = draft_.normalized();
    if (normalized != effectiveHomeAppearance(tracker_.data().homeAppearance))
        tracker_.updateHomeAppearance(normalized);
}

void HomeSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    loadDraft();
    ready_ = true;
    wallpapers_.relist();
}

void HomeSettingsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (ready_)
        saveDraft();
}

void HomeSettingsView::renderLibrary()
{
    const bool nothingImported = wallpapers_.imported().empty();
    if (auto* model = qobject_cast<QStandardItemModel*>(source_->model()))
        model->item(int(WallpaperSource::imported))->setEnabled(myImagesSelectable(nothingImported, draft_.source));
    hint_->setVisible(draft_.source == WallpaperSource::imported && nothingImported);
    message_->setVisible(importMessage_.has_value());
    message_->setText(importMessage_.value_or(QString()));
    upload_->setEnabled(!importing_);
    progress_->setVisible(importing_);

    // Every wallpaper, whatever the source filter says: built-in first, then imported.
    std::vector<Wallpaper> all = wallpapers_.builtIn();
    all.insert(all.end(), wallpapers_.imported().begin(), wallpapers_.imported().end());
    std::vector<QString> ids;
    for (const Wallpaper& w : all)
        ids.push_back(w.id);
    const std::optional<Wallpaper> current = wallpapers_.current();
    const std::optional<QString> selection = current ? std::optional<QString>(current->id) : std::nullopt;
    if (ids != shownTiles_) {
        while (QLayoutItem* item = gridLayout_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (size_t i = 0; i < all.size(); ++i) {
            auto* tile = new WallpaperTile(all[i], grid_);
            const Wallpaper wallpaper = all[i];
            connect(tile, &QAbstractButton::clicked, this, [this, wallpaper] { selectWallpaper(wallpaper); });
            if (tile->remove)
                connect(tile->remove, &QPushButton::clicked, this, [this, wallpaper] { confirmRemoval(wallpaper); });
            gridLayout_->addWidget(tile, 0, int(i));
        }
        gridColumns_ = 0;
        arrangeTiles();
        shownTiles_ = ids;
        shownSelection_.reset();
    }
    for (int i = 0; i < gridLayout_->count(); ++i) {
        if (auto* tile = dynamic_cast<WallpaperTile*>(gridLayout_->itemAt(i)->widget()))
            tile->setSelected(selection == tile->wallpaper().id);
    }
    shownSelection_ = selection;
}

bool HomeSettingsView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::Resize)
        arrangeTiles();
    return QWidget::eventFilter(watched, event);
}

void HomeSettingsView::arrangeTiles()
{
    // As many columns as the width holds, each at least a tile's minimum wide.
    const int columns = adaptiveColumnCount(grid_->width(), kTileMinimumWidth, kTileSpacing);
    if (columns == gridColumns_)
        return;
    std::vector<QWidget*> tiles;
    while (QLayoutItem* item = gridLayout_->takeAt(0)) {
        tiles.push_back(item->widget());
        delete item;
    }
    for (int c = 0; c < std::max(columns, gridLayout_->columnCount()); ++c)
        gridLayout_->setColumnStretch(c, c < columns ? 1 : 0);
    for (size_t i = 0; i < tiles.size(); ++i)
        gridLayout_->addWidget(tiles[i], int(i) / columns, int(i) % columns);
    gridColumns_ = columns;
}

void HomeSettingsView::selectWallpaper(const Wallpaper& wallpaper)
{
    saveDraft();
    wallpapers_.choose(wallpaper);
    loadDraft();
}

void HomeSettingsView::confirmRemoval(const Wallpaper& wallpaper)
{
    // The question heads the sheet itself (a window caption is cut short or not shown at
    // all by some window managers); the title under it is the user's own text, never markup.
    const QString id = wallpaper.id;
    QDialog* sheet = openRemovalConfirmation(window(), QStringLiteral("Remove this image from PLOMVEX?"), wallpaper.title,
                                             QStringLiteral("Remove image"),
                                             [self = QPointer(this), id] {
                                                 if (self)
                                                     self->wallpapers_.remove(id);
                                             });
    sheet->setObjectName(QStringLiteral("wallpaperRemoval"));
}

void HomeSettingsView::openImporter()
{
    QFileDialog* dialog = makeFileDialog(this, QStringLiteral("Upload images"), FileDialogKind::images);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilter(imageFileNameFilter());
    connect(dialog, &QFileDialog::filesSelected, this, &HomeSettingsView::importFiles);
    dialog->open();
}

void HomeSettingsView::importFiles(const QStringList& files)
{
    if (files.isEmpty())
        return;
    importing_ = true;
    importMessage_.reset();
    renderLibrary();
    const QString folder = wallpapers_.folder();
    // The import runs to its end even when this view goes away: its results belong to
    // the wallpapers, which live on; only the view's own draft waits for the view.
    struct Imported {
        std::vector<Wallpaper> wallpapers;
        QStringList failures; // each one's sentence
    };
    auto* watcher = new QFutureWatcher<Imported>(&wallpapers_);
    QPointer<HomeSettingsView> view(this);
    HomeWallpapers* wallpapers = &wallpapers_;
    const int picked = int(files.size());
    connect(watcher, &QFutureWatcher<Imported>::finished, wallpapers, [watcher, view, wallpapers, picked] {
        watcher->deleteLater();
        // A stopped pool (the quit) brings no list: nothing was imported.
        const Imported result = watcher->isCanceled() ? Imported() : watcher->result();
        const std::vector<Wallpaper>& imported = result.wallpapers;
        wallpapers->relist();
        if (view) {
            view->importing_ = false;
            view->importMessage_ = importFailureMessage(picked, int(imported.size()), result.failures);
        }
        if (!imported.empty()) {
            const auto listed = std::find_if(wallpapers->imported().begin(), wallpapers->imported().end(),
                                             [&](const Wallpaper& w) { return w.id == imported.front().id; });
            if (listed != wallpapers->imported().end()) {
                // A late completion still chooses the new image, but a settings view that
                // is gone or off screen no longer saves its draft over newer settings.
                const bool viewShown = view && view->isVisible();
                if (viewShown)
                    view->saveDraft();
                wallpapers->choose(*listed);
                if (viewShown)
                    view->loadDraft();
            }
        }
        if (view)
            view->renderLibrary();
    });
    const StopFlag stop = wallpaperWork().stopFlag();
    watcher->setFuture(wallpaperWork().run([files, folder, stop] {
        Imported imported;
        for (const QString& file : files) {
            if (stop.requested())
                break;
            Outcome<Wallpaper> one = importWallpaperImage(file, folder, &stop);
            if (one)
                imported.wallpapers.push_back(std::move(one).value());
            else
                imported.failures.append(one.error());
        }
        returnFreedMemory();
        return imported;
    }));
}

} // namespace plomvex
