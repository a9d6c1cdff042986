#include "ui/clock_ring.h"

#include "ui/glass_controls.h"
#include "ui/name_label.h"
#include "ui/popover.h"
#include "ui/accessible_control.h"
#include "ui/control_style.h"
#include "ui/dashboard_widgets.h"
#include "ui/palette.h"
#include "ui/program_accent.h"
#include "ui/style_action_button.h"
#include "ui/symbols.h"
#include "ui/tab_order.h"
#include "engine/tracker.h"
#include "model/duration_text.h"
#include "model/text.h"

#include <QComboBox>
#include <QEasingCurve>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace plomvex {

// --- quick clock ring ---

QPointF quickRingSlot(int index, int count, int side)
{
    const double y = (index - (count - 1) / 2.0) * 56;
    const double x = side * (std::sqrt(std::max(0.0, 102.0 * 102.0 - y * y)) + 87);
    return {x, y};
}

RingOrbitPlace ringOrbit(const QPointF& destination, double progress)
{
    const double p = std::clamp(progress, 0.0, 1.0);
    const double y = destination.y() / 0.43;
    const double radius = std::hypot(destination.x(), y);
    // Qt's y grows downward, so a smaller angle turns the choice back against the sweep.
    const double angle = std::atan2(y, destination.x()) - (1 - p) * 0.42 * M_PI;
    const double r = (0.58 + 0.42 * p) * radius;
    return {QPointF(r * std::cos(angle), 0.43 * r * std::sin(angle)), std::pow(p, 1.5)};
}

double ringRevealProgress(double elapsedMs, int index)
{
    const double t = (elapsedMs - kRingRevealWaitMs - index * kRingOrbitStaggerMs) / kRingOrbitMs;
    if (t <= 0)
        return 0;
    if (t >= 1)
        return 1;
    return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
}

QString quickRingAccessibleText(const WorkItem& item, bool workSide, const std::optional<QUuid>& activeID,
                                const std::set<QUuid>& heldIDs, bool allowsCurrent)
{
    const QString group = workSide ? QStringLiteral("Work") : QStringLiteral("School");
    const QString tail = QStringLiteral(", ") + group;
    if (activeID == item.id)
        return allowsCurrent ? QStringLiteral("Keep ") + item.name + tail : item.name + tail + QStringLiteral(", in progress");
    if (heldIDs.count(item.id))
        return QStringLiteral("Resume ") + item.name + tail;
    if (!activeID)
        return QStringLiteral("Clock in for ") + item.name + tail;
    return QStringLiteral("Switch to ") + item.name + tail;
}

namespace {

constexpr QSizeF kChoiceCapsule {158, 29};

// One choice of the ring: a capsule that turns amber under the pointer. It wears the
// keyboard's ring in the margin around the capsule: on the pet's ring it is staged in a
// graphics scene, out of the style's reach.
class ClockChoiceButton : public QAbstractButton {
public:
    explicit ClockChoiceButton(QWidget* parent) : QAbstractButton(parent)
    {
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setFixedSize((kChoiceCapsule + QSizeF(2 * kFocusRingMargin, 2 * kFocusRingMargin)).toSize());
        ControlStyle::setPaintsOwnFocusRing(this);
    }

    // Where the capsule lies in the button.
    QRectF capsule() const { return QRectF(QPointF(kFocusRingMargin, kFocusRingMargin), kChoiceCapsule); }

    // The ring changes what a button offers instead of making it anew: the pressed
    // button is still in the middle of its own click when the choice changes the ring.
    void setChoice(const WorkItem& item, bool workSide, const QString& mark, double typeScale)
    {
        const QString name = laidOutText(item.name);
        if (text() == name && workSide == workSide_ && mark == mark_ && typeScale == typeScale_)
            return;
        setText(name);
        setToolTip(name);
        workSide_ = workSide;
        mark_ = mark;
        typeScale_ = typeScale;
        update();
    }

    void setOpacity(double opacity)
    {
        if (opacity == opacity_)
            return;
        opacity_ = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(opacity_);
        const bool lit = isEnabled() && (underMouse() || isDown());
        const QRectF bounds = this->capsule();
        const QRectF capsule = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(withAlpha(WallpaperPalette::amber(), 0.46), 1));
        p.setBrush(lit ? WallpaperPalette::amber() : withAlpha(WallpaperPalette::ink(), 0.94));
        p.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        if (ControlStyle::showsFocusRing(this))
            paintFocusRing(p, bounds, programAccent(), bounds.height() / 2);
        const QColor fg = lit ? WallpaperPalette::ink() : WallpaperPalette::paper();
        QFont font = pixelFont(12 * typeScale_, QFont::Medium);
        const QRectF inner = bounds.adjusted(10, 0, -10, 0);
        double markWidth = mark_.isEmpty() ? 0 : 14;
        const double room = inner.width() - markWidth;
        const double natural = QFontMetricsF(font).horizontalAdvance(text());
        if (natural > room)
            scaleFont(font, std::max(0.86, room / natural));
        p.setFont(font);
        const QString shown = nameLine(text(), font, room);
        const double textWidth = QFontMetricsF(font).horizontalAdvance(shown) + 1;
        const double total = textWidth + markWidth;
        const double x = workSide_ ? inner.right() - total : inner.left();
        if (!mark_.isEmpty())
            paintSymbol(p, QRectF(x, inner.center().y() - 5, 10, 10), mark_, fg, 0.9);
        p.setPen(fg);
        p.drawText(QRectF(x + markWidth, bounds.top(), textWidth, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   shown);
        if (!isEnabled())
            p.fillRect(rect(), Qt::transparent);
    }

    // The ring's margin takes no clicks.
    bool hitButton(const QPoint& pos) const override { return capsule().contains(QPointF(pos)); }

private:
    double opacity_ = 1;
    bool workSide_ = true;
    QString mark_;
    double typeScale_ = 1;
};

} // namespace

QuickClockRing::QuickClockRing(std::function<void(const WorkItem&)> onSelect, QWidget* parent)
    : QWidget(parent), onSelect_(std::move(onSelect)), reveal_(new QVariantAnimation(this))
{
    setFixedSize(kDialWidth + 2 * kDialMargin, kDialHeight + 2 * kDialMargin);
    setAttribute(Qt::WA_TranslucentBackground);
    // The fly-in runs on elapsed time; each choice eases on its own curve.
    reveal_->setStartValue(0.0);
    connect(reveal_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        elapsedMs_ = value.toDouble();
        placeChoices();
    });
    connect(reveal_, &QVariantAnimation::finished, this, [this] {
        revealed_ = true;
        placeChoices();
    });
}

void QuickClockRing::setChoices(const std::vector<WorkItem>& work, const std::vector<WorkItem>& school,
                                double typeScale, const std::optional<QUuid>& activeID,
                                const std::set<QUuid>& heldIDs, bool allowsCurrent)
{
    work_ = work;
    school_ = school;
    typeScale_ = typeScale;
    offered_.clear();
    size_t used = 0;
    const auto side = [&](const std::vector<WorkItem>& items, int s) {
        const int n = int(std::min<size_t>(items.size(), 4));
        for (int i = 0; i < n; ++i, ++used) {
            const WorkItem& item = items[size_t(i)];
            QString mark;
            if (activeID == item.id)
                mark = QStringLiteral("checkmark");
            else if (heldIDs.count(item.id))
                mark = QStringLiteral("pause.fill");
            if (used == buttons_.size()) {
                auto* button = new ClockChoiceButton(this);
                // The button reads its choice when clicked: the same button may offer
                // another item by then.
                connect(button, &QAbstractButton::clicked, this, [this, used] {
                    if (used >= offered_.size() || !onSelect_)
                        return;
                    const WorkItem chosen = offered_[used];
                    onSelect_(chosen);
                });
                buttons_.push_back(button);
            }
            auto* button = static_cast<ClockChoiceButton*>(buttons_[used]);
            button->setChoice(item, s < 0, mark, typeScale);
            button->setAccessibleName(quickRingAccessibleText(item, s < 0, activeID, heldIDs, allowsCurrent));
            button->setEnabled(!(activeID == item.id && !allowsCurrent));
            button->show();
            offered_.push_back(item);
        }
    };
    side(work_, -1);
    side(school_, +1);
    // Buttons no choice needs now wait hidden for a later one.
    for (size_t i = used; i < buttons_.size(); ++i)
        buttons_[i]->hide();
    placeChoices();
}

bool QuickClockRing::revealing() const
{
    return reveal_->state() == QAbstractAnimation::Running;
}

double QuickClockRing::progress(int index) const
{
    if (revealed_ && !revealing())
        return 1;
    if (!orbitsOnAppear_ || reduceMotion_)
        return 1;
    return ringRevealProgress(elapsedMs_, index);
}

void QuickClockRing::placeChoices()
{
    const QPointF centre(width() / 2.0, height() / 2.0);
    size_t button = 0;
    for (const auto& [items, s] : {std::pair {&work_, -1}, std::pair {&school_, +1}}) {
        const int n = int(std::min<size_t>(items->size(), 4));
        for (int i = 0; i < n && button < offered_.size(); ++i, ++button) {
            const RingOrbitPlace place = ringOrbit(quickRingSlot(i, n, s), progress(i));
            // The slot is 174 wide: the connector's 16 on the inner side, then the capsule.
            const QPointF slot = centre + place.offset;
            const double left = s > 0 ? slot.x() - 87 + 16 : slot.x() - 87;
            auto* choice = static_cast<ClockChoiceButton*>(buttons_[button]);
            const QPointF capsule = choice->capsule().topLeft();
            choice->move(int(std::round(left - capsule.x())), int(std::round(slot.y() - 14.5 - capsule.y())));
            choice->setOpacity(place.opacity);
        }
    }
    update();
}

void QuickClockRing::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    revealed_ = false;
    elapsedMs_ = 0;
    if (orbitsOnAppear_ && !reduceMotion_) {
        const int last = int(std::max(std::min<size_t>(work_.size(), 4), std::min<size_t>(school_.size(), 4)));
        reveal_->setDuration(int(kRingRevealWaitMs + std::max(0, last - 1) * kRingOrbitStaggerMs + kRingOrbitMs));
        reveal_->setEndValue(double(reveal_->duration()));
        reveal_->start();
    } else {
        revealed_ = true;
    }
    placeChoices();
}

void QuickClockRing::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Gone before the wait was over: the next showing flies in anew.
    reveal_->stop();
}

QList<QAbstractButton*> QuickClockRing::choices() const
{
    return QList<QAbstractButton*>(buttons_.begin(), buttons_.begin() + qsizetype(offered_.size()));
}

void QuickClockRing::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const qreal opacity = p.opacity();
    // The guide, the headings and the connectors are light amber: blended over a light
    // desktop they would all but vanish, so each lies on a dark keyline of its own.
    const QColor keyline(0, 0, 0, 110);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(keyline, 3));
    p.drawEllipse(centre, 102, 102);
    p.setPen(QPen(withAlpha(WallpaperPalette::amber(), 0.62), 1));
    p.drawEllipse(centre, 102, 102);
    const auto side = [&](const std::vector<WorkItem>& items, int s, const QString& header, const QString& symbol) {
        if (items.empty())
            return;
        QFont font = pixelFont(10 * typeScale_, QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        p.setFont(font);
        const QPointF headerCentre = centre + QPointF(188 * s, -107);
        const double textWidth = QFontMetricsF(font).horizontalAdvance(header);
        const double total = 14 + textWidth;
        const QRectF box(headerCentre.x() - total / 2, headerCentre.y() - 8, total, 16);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(Palette::canvas(), 0.55));
        p.drawRoundedRect(box.adjusted(-6, -1, 6, 1), 9, 9);
        paintSymbol(p, QRectF(box.left(), box.top() + 3, 10, 10), symbol, WallpaperPalette::amber(), 0.9);
        shadowText(p, QRectF(box.left() + 14, box.top(), textWidth + 2, 16), Qt::AlignLeft | Qt::AlignVCenter, header,
                   WallpaperPalette::amber());
        const int n = int(std::min<size_t>(items.size(), 4));
        p.setPen(Qt::NoPen);
        for (int i = 0; i < n; ++i) {
            const RingOrbitPlace place = ringOrbit(quickRingSlot(i, n, s), progress(i));
            const QPointF slot = centre + place.offset;
            p.setOpacity(opacity * place.opacity);
            // The dot sits on the guide circle, the line runs out to the capsule.
            const double dotX = slot.x() - 87 * s;
            p.setBrush(keyline);
            p.drawEllipse(QPointF(dotX + 2 * s, slot.y()), 3.5, 3.5);
            p.drawRect(QRectF(s > 0 ? dotX + 4 : dotX - 16, slot.y() - 1.5, 12, 3));
            p.setBrush(WallpaperPalette::amber());
            p.drawEllipse(QPointF(dotX + 2 * s, slot.y()), 2, 2);
            p.setBrush(withAlpha(WallpaperPalette::amber(), 0.65));
            p.drawRect(QRectF(s > 0 ? dotX + 4 : dotX - 16, slot.y() - 0.5, 12, 1));
        }
    };
    side(work_, -1, QStringLiteral("Work"), QStringLiteral("briefcase"));
    side(school_, +1, QStringLiteral("School"), QStringLiteral("graduationcap"));
}

// --- clock-in dial ---

namespace {

class DialDisc : public QAbstractButton {
public:
    DialDisc(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(int(kDiscSize) + 14, int(kDiscSize) + 14);
        setCursor(Qt::PointingHandCursor);
        setAccessibleDescription(QStringLiteral("Opens the full work list"));
        // Round the hairline circling the disc.
        ControlStyle::setRoundFocusRing(this, kDiscSize + 11);
    }
    std::function<void()> entered;
    double typeScale = 1;
    QString symbol = QStringLiteral("arrow.right");

    bool hitButton(const QPoint& pos) const override
    {
        const QPointF d = QPointF(pos) - QRectF(rect()).center();
        return std::hypot(d.x(), d.y()) <= kDiscSize / 2;
    }

protected:
    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        if (entered)
            entered();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(rect()).center();
        p.setPen(QPen(withAlpha(WallpaperPalette::amber(), 0.62), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, kDiscSize / 2 + 5.5, kDiscSize / 2 + 5.5);
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? WallpaperPalette::amber().darker(108) : WallpaperPalette::amber());
        p.drawEllipse(c, kDiscSize / 2, kDiscSize / 2);
        const double symbolSide = 17;
        QFont font = pixelFont(13 * typeScale, QFont::DemiBold);
        const QFontMetricsF fm(font);
        const double room = kDiscSize - 10;
        if (fm.horizontalAdvance(text()) > room)
            scaleFont(font, std::max(0.76, room / fm.horizontalAdvance(text())));
        const double textHeight = QFontMetricsF(font).height();
        const double top = c.y() - (symbolSide + 8 + textHeight) / 2;
        paintSymbol(p, QRectF(c.x() - symbolSide / 2, top, symbolSide, symbolSide), symbol, WallpaperPalette::ink(), 0.8);
        p.setFont(font);
        p.setPen(WallpaperPalette::ink());
        p.drawText(QRectF(c.x() - room / 2, top + symbolSide + 8, room, textHeight), Qt::AlignCenter,
                   nameLine(text(), font, room));
    }
};

} // namespace

ClockInDial::ClockInDial(Tracker& tracker, std::function<void()> addWork, QWidget* parent)
    : QWidget(parent), tracker_(tracker), addWork_(std::move(addWork))
{
    setFixedSize(kDialWidth + 2 * kDialMargin, kDialHeight + 2 * kDialMargin);
    setAttribute(Qt::WA_TranslucentBackground);
    markTabRing(this);
    ring_ = new QuickClockRing([this](const WorkItem& item) { clockIn(item); }, this);
    ring_->hide();
    // The ring fades in and out with every fan-out and fold.
    ringFade_ = new QGraphicsOpacityEffect(ring_);
    ringFade_->setEnabled(false);
    ring_->setGraphicsEffect(ringFade_);
    ringAnimation_ = new QVariantAnimation(this);
    ringAnimation_->setDuration(kDialAnimationMs);
    ringAnimation_->setEasingCurve(QEasingCurve::OutQuad);
    connect(ringAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        setRingOpacity(value.toDouble());
    });
    connect(ringAnimation_, &QVariantAnimation::finished, this, [this] {
        if (ringAnimation_->endValue().toDouble() == 0)
            ring_->hide();
    });
    auto* disc = new DialDisc(this);
    disc->move((width() - disc->width()) / 2, (height() - disc->height()) / 2);
    disc->entered = [this] {
        if (!pickerOpen())
            setExpanded(true);
    };
    disc_ = disc;
    connect(disc_, &QAbstractButton::clicked, this, &ClockInDial::openPicker);
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+K")), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
        if (isVisible())
            openPicker();
    });

    popover_ = new Popover(this);
    popover_->setFixedWidth(318);
    auto* column = new QVBoxLayout(popover_);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(15);
    auto* heading = new QLabel(QStringLiteral("What are you working on?"), popover_);
    heading->setFont(pixelFont(20, QFont::DemiBold));
    // Wider fonts than the one the popover's width was set for would cut the question off.
    heading->setWordWrap(true);
    heading->setAccessibleName(heading->text());
    column->addWidget(heading);
    picker_ = new QComboBox(popover_);
    picker_->setAccessibleName(QStringLiteral("Work item"));
    column->addWidget(picker_);
    auto* row = new QHBoxLayout();
    auto* newWork = new QPushButton(QStringLiteral("New work\u2026"), popover_);
    newWork->setFlat(true);
    newWork->setAutoDefault(false);
    newWork_ = newWork;
    row->addWidget(newWork);
    row->addStretch(1);
    confirm_ = new ActionButton(title(false), true, popover_);
    confirm_->setDefault(true);
    row->addWidget(confirm_);
    column->addLayout(row);
    connect(picker_, &QComboBox::currentIndexChanged, this, [this] { syncConfirm(); });
    connect(newWork, &QPushButton::clicked, this, [this] {
        popover_->hide();
        if (addWork_)
            addWork_();
    });
    connect(confirm_, &QPushButton::clicked, this, &ClockInDial::confirmSelection);
    refresh();
}

QString ClockInDial::title(bool hasActiveItem)
{
    return hasActiveItem ? QStringLiteral("Switch work") : QStringLiteral("Clock in");
}

bool ClockInDial::pickerOpen() const
{
    return popover_->isVisible();
}

void ClockInDial::setChoices(std::vector<WorkItem> work, std::vector<WorkItem> school, double typeScale)
{
    if (work == work_ && school == school_ && typeScale == typeScale_)
        return;
    work_ = std::move(work);
    school_ = std::move(school);
    typeScale_ = typeScale;
    static_cast<DialDisc*>(disc_)->typeScale = typeScale;
    disc_->update();
    syncRing();
}

void ClockInDial::refresh()
{
    const bool active = tracker_.activeItem().has_value();
    auto* disc = static_cast<DialDisc*>(disc_);
    if (disc->text() != title(active)) {
        disc->setText(title(active));
        disc->setAccessibleName(title(active));
        disc->symbol = active ? QStringLiteral("arrow.left.arrow.right") : QStringLiteral("arrow.right");
        disc->update();
        confirm_->setText(title(active));
        confirm_->updateGeometry();
    }
    if (pickerOpen())
        fillPicker();
}

void ClockInDial::setExpanded(bool expanded)
{
    if (expanded == expanded_)
        return;
    expanded_ = expanded;
    syncRing();
}

void ClockInDial::syncRing()
{
    const bool shows = expanded_ && !pickerOpen() && (!work_.empty() || !school_.empty());
    if (shows)
        ring_->setChoices(work_, school_, typeScale_, std::nullopt, {}, false);
    disc_->raise();
    const double target = shows ? 1 : 0;
    const bool running = ringAnimation_->state() == QAbstractAnimation::Running;
    if (running && ringAnimation_->endValue().toDouble() == target)
        return;
    if (!running && ring_->isVisible() == shows && ringOpacity() == target)
        return;
    ringAnimation_->stop();
    if (reduceMotion_ || !isVisible()) {
        setRingOpacity(target);
        ring_->setVisible(shows);
        return;
    }
    if (!ring_->isVisible()) {
        if (!shows)
            return;
        setRingOpacity(0);
        ring_->show();
    }
    ringAnimation_->setStartValue(ringOpacity());
    ringAnimation_->setEndValue(target);
    ringAnimation_->start();
}

double ClockInDial::ringOpacity() const
{
    return ringFade_->isEnabled() ? ringFade_->opacity() : 1.0;
}

void ClockInDial::setRingOpacity(double opacity)
{
    // Fully opaque, the ring paints directly rather than through the effect's buffer.
    ringFade_->setOpacity(opacity);
    ringFade_->setEnabled(opacity < 1);
}

void ClockInDial::fillPicker()
{
    // Keeps the selection by id while the list is filled again.
    const QVariant selected = picker_->currentData();
    const QSignalBlocker block(picker_);
    picker_->clear();
    picker_->addItem(QStringLiteral("Choose a work item"));
    auto* model = qobject_cast<QStandardItemModel*>(picker_->model());
    const std::optional<WorkItem> active = tracker_.activeItem();
    const std::pair<WorkGroup, QString> groups[] = {
        {WorkGroup::quarnel, QStringLiteral("Work")},
        {WorkGroup::school, QStringLiteral("School")},
        {WorkGroup::personal, QStringLiteral("Personal")},
    };
    for (const auto& [group, name] : groups) {
        bool headed = false;
        for (const WorkItem& item : tracker_.data().items) {
            if (item.effectiveGroup() != group)
                continue;
            if (!headed) {
                picker_->insertSeparator(picker_->count());
                picker_->addItem(name);
                if (model) {
                    QStandardItem* header = model->item(picker_->count() - 1);
                    header->setFlags(Qt::NoItemFlags);
                    QFont bold = header->font();
                    bold.setBold(true);
                    header->setFont(bold);
                }
                headed = true;
            }
            picker_->addItem(item.name, item.id);
            if (model && active && active->id == item.id)
                model->item(picker_->count() - 1)->setEnabled(false);
        }
    }
    const int index = selected.isValid() ? picker_->findData(selected) : 0;
    picker_->setCurrentIndex(std::max(0, index));
    syncConfirm();
}

void ClockInDial::syncConfirm()
{
    const QVariant selected = picker_->currentData();
    const std::optional<WorkItem> active = tracker_.activeItem();
    confirm_->setEnabled(selected.isValid() && !(active && active->id == selected.toUuid()));
}

void ClockInDial::openPicker()
{
    picker_->setCurrentIndex(0);
    setExpanded(false);
    fillPicker();
    picker_->setCurrentIndex(0);
    syncConfirm();
    popover_->showBelow(disc_);
    syncRing();
}

void ClockInDial::clockIn(const WorkItem& item)
{
    // The item may live in the record the start replaces: keep its id first.
    const QUuid id = item.id;
    tracker_.startWork(id, tracker_.currentDate(), false);
    const std::optional<WorkItem> active = tracker_.activeItem();
    if (active && active->id == id) {
        popover_->hide();
        setExpanded(false);
    }
}

void ClockInDial::confirmSelection()
{
    const QVariant selected = picker_->currentData();
    if (!selected.isValid())
        return;
    for (const WorkItem& item : tracker_.data().items) {
        if (item.id == selected.toUuid()) {
            clockIn(item);
            return;
        }
    }
}

void ClockInDial::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setExpanded(false);
}

} // namespace plomvex
