#include "panels/work_choice_list.h"

#include "ui/dashboard_widgets.h"
#include "ui/name_label.h"
#include "ui/palette.h"
#include "ui/program_accent.h"
#include "ui/refresh_while_shown.h"
#include "ui/style_panel.h"
#include "ui/symbols.h"
#include "engine/tracker.h"
#include "ui/panel_widgets.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace plomvex {

namespace {

constexpr double kBackgroundRadius = 11;
constexpr double kRowRadius = 6;

bool sameSections(const std::vector<ChoiceSection>& a, const std::vector<ChoiceSection>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ChoiceSection& x, const ChoiceSection& y) {
        return x.group == y.group
            && std::equal(x.rows.begin(), x.rows.end(), y.rows.begin(), y.rows.end(), [](const auto& r, const auto& s) {
                   return r.item == s.item && r.mark == s.mark && r.enabled == s.enabled;
               });
    });
}

// A group header: symbol and title, semibold caption, muted.
class ChoiceHeader : public QWidget {
public:
    ChoiceHeader(const ChoiceSection& section, QWidget* parent) : QWidget(parent), symbol_(section.symbol)
    {
        setAccessibleName(section.title);
        // Like the rows, a header keeps its height; a short list scrolls instead of squeezing it.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QFont font;
        font.setPixelSize(12);
        font.setWeight(QFont::DemiBold);
        setFont(font);
    }
    QSize sizeHint() const override { return {120, QFontMetrics(font()).height() + 2}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const int side = QFontMetrics(font()).height();
        paintSymbol(painter, QRectF(0, (height() - side) / 2.0, side, side), symbol_, Palette::muted(), 0.75);
        painter.setPen(Palette::muted());
        painter.setFont(font());
        painter.drawText(QRect(side + 5, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, accessibleName());
    }

private:
    QString symbol_;
};

// A row: the name, then a check mark (current) or "Resume" (held).
class ChoiceRowButton : public QAbstractButton {
public:
    ChoiceRowButton(const ChoiceRow& row, QWidget* parent) : QAbstractButton(parent), mark_(row.mark)
    {
        setText(row.item.name);
        setAccessibleName(row.item.name);
        setEnabled(row.enabled);
        setCursor(Qt::PointingHandCursor);
        QFont font;
        font.setPixelSize(12);
        font.setWeight(QFont::Medium);
        setFont(font);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {200, QFontMetrics(font()).height() + 10}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill(Qt::white);
        fill.setAlphaF(0.07);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), kRowRadius, kRowRadius);
        const QFontMetrics metrics(font());
        int trailing = 0;
        if (mark_ == ChoiceRow::Mark::current) {
            const int side = metrics.height();
            trailing = side;
            paintSymbol(painter, QRectF(width() - 9 - side, (height() - side) / 2.0, side, side),
                        QStringLiteral("checkmark"), Palette::text(), 0.75);
        } else if (mark_ == ChoiceRow::Mark::resume) {
            const QString resume = QStringLiteral("Resume");
            trailing = metrics.horizontalAdvance(resume);
            painter.setPen(Palette::muted());
            painter.setFont(font());
            painter.drawText(QRect(width() - 9 - trailing, 0, trailing, height()), Qt::AlignVCenter, resume);
        }
        painter.setPen(Palette::text());
        painter.setFont(font());
        const int nameWidth = width() - 18 - trailing - (trailing ? 8 : 0);
        painter.drawText(QRect(9, 0, nameWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         nameLine(text(), font(), nameWidth));
    }

private:
    ChoiceRow::Mark mark_;
};

} // namespace

WorkChoiceList::WorkChoiceList(Tracker& tracker, bool allowsCurrent, Actions actions, QWidget* parent)
    : QWidget(parent), tracker_(tracker), allowsCurrent_(allowsCurrent), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("workChoiceList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(9, 9, 9, 9);
    column->setSpacing(7);
    auto* top = new QHBoxLayout();
    QLabel* title = new QLabel(QStringLiteral("All work"), this);
    QFont titleFont;
    titleFont.setPixelSize(13);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, Palette::text());
    title->setPalette(palette);
    top->addWidget(title);
    top->addStretch(1);
    auto* back = new TextButton(QString(), QStringLiteral("Back to circle"), programAccent(), 12, this);
    connect(back, &QPushButton::clicked, this, [this] {
        if (actions_.back)
            actions_.back();
    });
    top->addWidget(back);
    column->addLayout(top);

    auto* scroll = new QScrollArea(this);
    auto* body = new QWidget(scroll);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(7);
    rows_ = new QVBoxLayout();
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(7);
    bodyColumn->addLayout(rows_);
    if (actions_.addWork) {
        auto* add = new TextButton(QStringLiteral("plus"), QStringLiteral("New work…"), programAccent(), 12, body);
        connect(add, &QPushButton::clicked, this, [this] { actions_.addWork(); });
        bodyColumn->addWidget(add, 0, Qt::AlignLeft);
    }
    bodyColumn->addStretch(1);
    makeSeeThroughScrollArea(scroll, body);
    column->addWidget(scroll, 1);

    // Off screen the list only notes that it is behind and catches up when shown.
    auto* following = new RefreshWhileShown(this, [this] { refresh(); });
    connect(&tracker_, &Tracker::dataChanged, following, &RefreshWhileShown::follow);
    connect(&tracker_, &Tracker::nowChanged, following, &RefreshWhileShown::follow);
    refresh();
}

void WorkChoiceList::refresh()
{
    std::vector<ChoiceSection> next =
        workChoiceSections(tracker_.data(), tracker_.activeItem(), tracker_.now(), allowsCurrent_);
    if (built_ && sameSections(next, sections_))
        return; // a tick that changes no mark leaves the rows alone
    // The row just clicked may be the one that changed the list.
    clearLayoutLater(rows_);
    QWidget* body = rows_->parentWidget();
    for (const ChoiceSection& section : next) {
        rows_->addWidget(new ChoiceHeader(section, body));
        for (const ChoiceRow& row : section.rows) {
            auto* button = new ChoiceRowButton(row, body);
            const WorkItem item = row.item;
            connect(button, &QAbstractButton::clicked, this, [this, item] {
                if (actions_.onSelect)
                    actions_.onSelect(item);
            });
            rows_->addWidget(button);
        }
    }
    // Rows made while the list is on screen (it catches up as it is shown) are shown at
    // once: a layout would show them only on the next turn of the event loop.
    if (body->isVisible()) {
        for (int i = 0; i < rows_->count(); ++i)
            rows_->itemAt(i)->widget()->show();
    }
    sections_ = std::move(next);
    built_ = true;
}

void WorkChoiceList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, qRound(0.18 * 255)));
    painter.drawRoundedRect(QRectF(rect()), kBackgroundRadius, kBackgroundRadius);
}

} // namespace plomvex
