#pragma once

#include "checks/camera/captures_content.h"
#include "platform/pictures/picture_handover.h"
#include "platform/threads/owned_pool.h"

#include <QAbstractListModel>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QListView;

namespace plomvex {

class Calendar;
class ChoiceButtons;
class RowControlsList;
class Tracker;

// The shown captures. A card's picture is read from its file the first time the card is
// painted, off the main thread and at the card's size (a large picture would otherwise
// hold the window and its full-size pixels); the card shows its kind's symbol until then.
// The pictures read are kept up to kCardPictureBytes, the least lately painted dropped
// first (and read again when painted again); a refused card keeps why, in its tooltip.
// The pictures of one listing are one batch: they may share a reader, a new listing's
// never do.
class CapturesModel final : public QAbstractListModel {
public:
    enum Role { titleRole = Qt::UserRole + 1, timeRole, kindRole, imageRole, pathRole };

    // Far more than a screen of cards at twice their size: a card is never dropped while
    // shown.
    static constexpr qsizetype kCardPictureBytes = 64 * 1024 * 1024;

    explicit CapturesModel(std::function<QString(Date)> timeText, QObject* parent = nullptr,
                           qsizetype cardPictureBytes = kCardPictureBytes);
    ~CapturesModel() override;

    void setCaptures(std::vector<CaptureFile> captures);
    // The size a card shows its picture at, in device pixels; pictures are read to cover it.
    void setThumbnailSize(QSize size) { thumbnailSize_ = size; }
    const std::vector<CaptureFile>& captures() const { return captures_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The bytes of the card pictures kept now.
    qsizetype keptPictureBytes() const { return images_.totalCost(); }

private:
    struct Card {
        QImage image;
        ImageRefusal refusal = ImageRefusal::none;
    };
    void read(const QString& path) const;
    void arrived(const QString& path, const GuardedImage& read);

    std::vector<CaptureFile> captures_;
    std::function<QString(Date)> timeText_;
    QSize thumbnailSize_{180, 108};
    mutable QCache<QString, Card> images_;
    mutable QSet<QString> reading_;
    std::shared_ptr<PictureBatch> batch_; // the reads under way hold it too
    std::unique_ptr<OwnedPool> readers_;
};

// A picture file decoded to cover `size` (its proportions kept, its orientation applied),
// cut to `size` about its middle, through the picture reader (readImageFile); refused when
// it cannot be read or `stop` is raised. Any thread.
GuardedImage readThumbnail(const QString& path, QSize size, const StopFlag* stop = nullptr,
                           const PictureBatch* batch = nullptr);

// Paints one capture card: the picture filling a 108 pt area (or the kind's symbol
// until it is read), then the title and the time; a card held down as pressed, and the
// keyboard's ring on the current card.
class CaptureCardDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    int cardWidth = 180; // the grid's column width
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The "Captures" page: the thumbnail settings and the newest captures as cards,
// filtered by kind. Reloads when a capture is saved.
class CapturesPage final : public QWidget {
public:
    struct Actions {
        // Each tells `done` whether something on the desktop showed the folder.
        std::function<void(const QString& folder, std::function<void(bool opened)> done)> openFolder;
        std::function<void(const QString& path, std::function<void(bool opened)> done)> reveal;
    };
    CapturesPage(Tracker& tracker, Actions actions, QWidget* parent = nullptr);

    void reload();
    void setKind(std::optional<CaptureKind> kind);
    void setOnlyCheckedWindows(bool only);
    const CapturesModel& model() const { return *model_; }
    QString errorText() const;
    // Says where a folder is when nothing on the desktop showed it.
    void folderNotShown(const QString& what, const QString& path);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refilter();
    void syncSettings();
    void syncError();
    void layoutGrid();

    Tracker& tracker_;
    Actions actions_;
    std::vector<CaptureFile> captures_;
    std::optional<QString> error_;
    std::optional<CaptureKind> kind_;
    bool onlyCheckedWindows_ = false;

    QCheckBox* keepScreen_;
    QCheckBox* keepCamera_;
    QComboBox* keepFor_;
    QLabel* errorLabel_;
    ChoiceButtons* kindButtons_;
    QCheckBox* onlyChecked_;
    RowControlsList* grid_;
    CaptureCardDelegate* cards_;
    QWidget* empty_;
    QLabel* emptyTitle_;
    QLabel* emptyHint_;
    CapturesModel* model_;
};

} // namespace plomvex
