#include "dashboard/session_log_page.h"

#include "ui/dashboard_widgets.h"
#include "dashboard/dashboard_window.h"
#include "ui/name_label.h"
#include "ui/palette.h"
#include "dashboard/session_log_model.h"
#include "ui/program_accent.h"
#include "ui/style_panel.h"
#include "ui/symbols.h"
#include "engine/tracker.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace plomvex {

namespace {

constexpr int kRowPadding = 8;
constexpr int kRowSpacing = 12;
constexpr int kStackSpacing = 4;
constexpr int kSymbolSize = 18;
constexpr int kNamePixels = 14;
constexpr int kDetailPixels = 12;

} // namespace

SessionLogDelegate::SessionLogDelegate(const SessionLogModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), name_(pixelFont(kNamePixels, QFont::DemiBold)),
      detail_(pixelFont(kDetailPixels, QFont::Normal)), duration_(QFontDatabase::systemFont(QFontDatabase::FixedFont))
{
    // The duration in the name's size, in the fixed-width face so the digits line up.
    duration_.setPixelSize(kNamePixels);
    duration_.setWeight(QFont::Medium);
}

int SessionLogDelegate::rowHeight(int lines) const
{
    const int names = QFontMetrics(name_).height() + kStackSpacing + QFontMetrics(detail_).height();
    const int evidence = lines > 0 ? lines * QFontMetrics(detail_).height() + (lines - 1) * kStackSpacing : 0;
    const int content = std::max({names, evidence, kSymbolSize, QFontMetrics(duration_).height()});
    return kRowPadding + content + kRowPadding + 1;
}

QSize SessionLogDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return {option.rect.width(), rowHeight(model_.lineCount(index.row()))};
}

void SessionLogDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const SessionLogRow& row = model_.row(index.row());
    const QColor accent = programAccent();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);

    QRect area = option.rect;
    area.setBottom(area.bottom() - 1); // the divider
    const QRect content = area.adjusted(0, kRowPadding, 0, -kRowPadding);
    const int middle = content.center().y();
    const QFontMetrics nameMetrics(name_);
    const QFontMetrics detailMetrics(detail_);
    const QFontMetrics durationMetrics(duration_);

    // Right to left: duration, "Active", evidence lines, inactivity note.
    int right = content.right();
    const auto placeRight = [&](const QString& text, const QFont& font, const QColor& colour) {
        const QFontMetrics metrics(font);
        const int width = metrics.horizontalAdvance(text);
        const QRect box(right - width + 1, middle - metrics.height() / 2, width, metrics.height());
        painter->setFont(font);
        painter->setPen(colour);
        painter->drawText(box, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text);
        right -= width + kRowSpacing;
    };
    placeRight(row.duration, duration_, Palette::text());
    if (row.showsActive)
        placeRight(QString::fromUtf8(kActiveSessionText), detail_, accent);
    if (!row.evidenceLines.isEmpty()) {
        int width = 0;
        for (const QString& line : row.evidenceLines)
            width = std::max(width, detailMetrics.horizontalAdvance(line));
        const int lines = int(row.evidenceLines.size());
        const int height = lines * detailMetrics.height() + (lines - 1) * kStackSpacing;
        int top = middle - height / 2;
        painter->setFont(detail_);
        painter->setPen(Palette::muted());
        for (const QString& line : row.evidenceLines) {
            painter->drawText(QRect(right - width + 1, top, width, detailMetrics.height()),
                              Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, line);
            top += detailMetrics.height() + kStackSpacing;
        }
        right -= width + kRowSpacing;
    }
    if (row.showsInactivityAdjustment)
        placeRight(QString::fromUtf8(kInactivityAdjustmentText), detail_, accent);

    // Left: symbol, then the name over the detail, the stack centred in the row.
    const QRectF symbol(content.left(), middle - kSymbolSize / 2.0, kSymbolSize, kSymbolSize);
    paintSymbol(*painter, symbol, row.symbol, row.running ? accent : Palette::muted());
    const int left = content.left() + kSymbolSize + kRowSpacing;
    const int width = std::max(0, right + kRowSpacing - kRowSpacing - left);
    const int stack = nameMetrics.height() + kStackSpacing + detailMetrics.height();
    const int top = middle - stack / 2;
    painter->setFont(name_);
    painter->setPen(Palette::text());
    painter->drawText(QRect(left, top, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      nameLine(row.name, name_, width));
    painter->setFont(detail_);
    painter->setPen(Palette::muted());
    painter->drawText(QRect(left, top + nameMetrics.height() + kStackSpacing, width, detailMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      nameLine(row.detail, detail_, width));

    if (row.hasDivider)
        painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), Palette::line());
    painter->restore();
}

SessionLogPage::SessionLogPage(Tracker& tracker, QWidget* parent)
    : QWidget(parent), tracker_(tracker), updating_(this, [this] {
          model_->update();
          syncEmpty();
      }),
      ticking_(this, [this] { model_->updateRunning(); })
{
    model_ = new SessionLogModel([this]() -> const TrackingData& { return tracker_.data(); },
                                 [this] { return tracker_.effectiveNow(); }, tracker_.calendar(), this);
    delegate_ = new SessionLogDelegate(*model_, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new PanelCard(this);
    auto* cardLayout = static_cast<QVBoxLayout*>(card->layout());
    cardLayout->setSpacing(0);
    empty_ = makeTextLabel(QString::fromUtf8(kNoSessionsText), 17, QFont::DemiBold, Palette::text(), card);
    cardLayout->addWidget(empty_);

    // The list scrolls in its own viewport and lays out and paints only the rows in sight,
    // so the page costs the same on any history.
    list_ = new QListView(card);
    list_->setObjectName(QStringLiteral("sessionList"));
    list_->setAccessibleName(QStringLiteral("Session log"));
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->viewport()->setAutoFillBackground(false);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    scrollInOwnViewport(list_, this, kListMinimumHeight);
    cardLayout->addWidget(list_);
    layout->addWidget(card);
    // What a short card leaves of the height stays below it.
    below_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    layout->addSpacerItem(below_);

    // A row whose evidence lines changed in number changes height.
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex&, const QList<int>& roles) {
                if (roles.contains(SessionLogModel::LineCountRole)) {
                    emit delegate_->sizeHintChanged(from);
                    syncEmpty();
                }
            });
    connect(&tracker_, &Tracker::dataChanged, this, &SessionLogPage::scheduleUpdate);
    connect(&tracker_, &Tracker::nowChanged, this, &SessionLogPage::scheduleTick);
    syncEmpty();
}

void SessionLogPage::syncEmpty()
{
    const int rows = model_->rowCount();
    empty_->setVisible(rows == 0);
    list_->setVisible(rows > 0);
    // A short history ends the card under its last row; a long one fills the window and
    // scrolls. Only the rows up to a screen's height are measured, whatever the history.
    const int height = fittedListHeight(rows, [this](int i) { return delegate_->rowHeight(model_->lineCount(i)); });
    const bool fitted = height <= kTallestFittedList;
    if (fitted) {
        list_->setFixedHeight(std::max(height, 1));
    } else {
        list_->setMinimumHeight(kListMinimumHeight);
        list_->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    list_->setSizePolicy(QSizePolicy::Expanding, fitted ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    below_->changeSize(0, 0, QSizePolicy::Minimum, fitted || rows == 0 ? QSizePolicy::Expanding : QSizePolicy::Minimum);
    layout()->invalidate();
}

QWidget* makeSessionLogPage(const Dashboard::PageContext& context)
{
    return new SessionLogPage(context.tracker, context.parent);
}

} // namespace plomvex
