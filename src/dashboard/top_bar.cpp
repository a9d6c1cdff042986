#include "dashboard/top_bar.h"

#include "ui/accessible_control.h"
#include "ui/control_style.h"
#include "dashboard/dashboard_wordmark.h"
#include "ui/palette.h"
#include "ui/dashboard_widgets.h"
#include "ui/style_panel.h"
#include "ui/symbols.h"

#include <QFrame>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace plomvex::Dashboard {

namespace {

constexpr int kMinimumGlassSize = 37;
constexpr int kNavigationWidth = 218;
constexpr int kNavigationPadding = 8;
constexpr int kNavigationSpacing = 3;
constexpr int kRowSymbolWidth = 17;
constexpr int kRowSpacing = 10;
constexpr int kRowHorizontalPadding = 9;
constexpr int kRowVerticalPadding = 5;
constexpr double kRowPointSize = 13;
constexpr double kSelectedFillOpacity = 0.12;
constexpr double kRowRadius = 6;

} // namespace

GlassGlyphLook glassGlyphLook(const QString& symbol)
{
    if (symbol == QLatin1String("gearshape"))
        return {29, 0.55};
    return {35, 0.78};
}

GlassGlyphButton::GlassGlyphButton(const QString& symbol, const QString& label, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), look_(glassGlyphLook(symbol))
{
    setAccessibleName(label);
    setToolTip(label);
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it was, as the popover it opens takes it
    // and hands it back; Tab still reaches the button.
    makeKeyboardButton(this);
    const int side = std::max(look_.size, kMinimumGlassSize);
    setFixedSize(side, side);
    ControlStyle::setRoundFocusRing(this, look_.size);
}

QSize GlassGlyphButton::sizeHint() const
{
    const int side = std::max(look_.size, kMinimumGlassSize);
    return {side, side};
}

void GlassGlyphButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(look_.opacity * (isDown() ? 0.8 : 1.0));
    const QRectF face((width() - look_.size) / 2.0, (height() - look_.size) / 2.0, look_.size, look_.size);
    QColor glass(255, 255, 255);
    glass.setAlphaF(0.1f);
    QColor rim(255, 255, 255);
    rim.setAlphaF(0.22f);
    painter.setPen(QPen(rim, 1));
    painter.setBrush(glass);
    painter.drawEllipse(face.adjusted(0.5, 0.5, -0.5, -0.5));
    paintSymbol(painter, face, symbol_, Qt::white, 0.46);
}

NavigationRow::NavigationRow(Page page, bool current, const QColor& accent, QWidget* parent)
    : QAbstractButton(parent), page_(page), current_(current), accent_(accent)
{
    setFont(pixelFont(kRowPointSize, QFont::Medium));
    setText(title(page));
    setAccessibleName(title(page));
    setCheckable(true); // the current page's row reads as selected
    setChecked(current);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize NavigationRow::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {kNavigationWidth - 2 * kNavigationPadding, metrics.height() + 2 * kRowVerticalPadding};
}

void NavigationRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = current_ ? accent_ : Palette::text();
    if (current_) {
        QColor fill = accent_;
        fill.setAlphaF(float(kSelectedFillOpacity));
        paintRoundedCard(painter, QRectF(rect()), kRowRadius, fill, QColor());
    }
    const int symbolHeight = height() - 2 * kRowVerticalPadding;
    int x = kRowHorizontalPadding;
    paintSymbol(painter, QRectF(x, kRowVerticalPadding, kRowSymbolWidth, symbolHeight), symbol(page_), ink, 0.9);
    x += kRowSymbolWidth + kRowSpacing;
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (current_) {
        const int check = symbolHeight * 3 / 4;
        paintSymbol(painter, QRectF(width() - kRowHorizontalPadding - check, (height() - check) / 2.0, check, check),
                    QStringLiteral("checkmark"), ink, 0.9);
    }
}

TopBar::TopBar(Actions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions))
{
    navigation_ = new GlassGlyphButton(QStringLiteral("line.3.horizontal"), QStringLiteral("Navigation"), this);
    clockSettings_ = new GlassGlyphButton(QStringLiteral("clock"), QStringLiteral("Clock settings"), this);
    settings_ = new GlassGlyphButton(QStringLiteral("gearshape"), QStringLiteral("Settings"), this);
    connect(navigation_, &QAbstractButton::clicked, this, [this] {
        if (actions_.navigation)
            actions_.navigation();
    });
    connect(clockSettings_, &QAbstractButton::clicked, this, [this] {
        if (actions_.clockSettings)
            actions_.clockSettings();
    });
    connect(settings_, &QAbstractButton::clicked, this, [this] {
        if (actions_.settings)
            actions_.settings();
    });
}

void TopBar::apply(const State& state, const QColor& accent)
{
    const bool onHome = state.page == Page::home;
    if (!wordmark_ || wordmarkClickable_ != !onHome) {
        // A click on the wordmark itself goes home, which replaces it.
        if (wordmark_) {
            wordmark_->hide();
            wordmark_->deleteLater();
        }
        wordmarkClickable_ = !onHome;
        wordmark_ = new Wordmark(wordmarkClickable_, this);
        wordmark_->setShadow(onHome);
        connect(wordmark_, &Wordmark::clicked, this, [this] {
            if (actions_.wordmark)
                actions_.wordmark();
        });
        wordmark_->lower();
        wordmark_->show();
    }
    clockSettings_->setVisible(onHome);

    // Popovers follow their flags; one closed by the user reports through `closed`.
    if (state.navigationOpen) {
        if (!navigationPopover_) {
            navigationPopover_ = new Popover(this);
            navigationPopover_->closed = [this] {
                navigationPopover_->deleteLater();
                if (actions_.navigationClosed)
                    actions_.navigationClosed();
            };
        }
        fillNavigation(state.page, accent);
        if (!navigationPopover_->isVisible())
            navigationPopover_->showBelow(navigation_);
    } else if (navigationPopover_) {
        Popover* popover = navigationPopover_;
        navigationPopover_ = nullptr;
        popover->closed = nullptr;
        popover->hide();
        popover->deleteLater();
    }

    if (state.clockControlsOpen && onHome) {
        if (!clockPopover_) {
            clockPopover_ = new Popover(this);
            auto* layout = new QVBoxLayout(clockPopover_);
            layout->setContentsMargins(kNavigationPadding, kNavigationPadding, kNavigationPadding, kNavigationPadding);
            if (actions_.clockControls) {
                if (QWidget* content = actions_.clockControls(clockPopover_))
                    layout->addWidget(content);
            }
            clockPopover_->closed = [this] {
                clockPopover_->deleteLater();
                if (actions_.clockControlsClosed)
                    actions_.clockControlsClosed();
            };
            clockPopover_->showBelow(clockSettings_);
        }
    } else if (clockPopover_) {
        Popover* popover = clockPopover_;
        clockPopover_ = nullptr;
        popover->closed = nullptr;
        popover->hide();
        popover->deleteLater();
    }
    layoutChildren();
}

void TopBar::fillNavigation(Page current, const QColor& accent)
{
    Popover* popover = navigationPopover_;
    delete popover->layout();
    for (QWidget* child : popover->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    auto* layout = new QVBoxLayout(popover);
    layout->setContentsMargins(kNavigationPadding, kNavigationPadding, kNavigationPadding, kNavigationPadding);
    layout->setSpacing(kNavigationSpacing);
    const auto addRows = [&](const std::vector<Page>& pages) {
        for (Page page : pages) {
            auto* row = new NavigationRow(page, page == current, accent, popover);
            connect(row, &QAbstractButton::clicked, this, [this, page] {
                if (actions_.navigationRow)
                    actions_.navigationRow(page);
            });
            layout->addWidget(row);
        }
    };
    addRows(navigationUpperPages());
    layout->addSpacing(4);
    auto* divider = new QFrame(popover);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(Palette::line().name()));
    layout->addWidget(divider);
    layout->addSpacing(4);
    addRows(navigationLowerPages());
    popover->setFixedWidth(kNavigationWidth);
}

void TopBar::resizeEvent(QResizeEvent*)
{
    layoutChildren();
}

void TopBar::layoutChildren()
{
    const auto centreY = [this](QWidget* w) { return (height() - w->height()) / 2; };
    navigation_->move(0, centreY(navigation_));
    int right = width();
    settings_->move(right - settings_->width(), centreY(settings_));
    right -= settings_->width() + 6;
    clockSettings_->move(right - clockSettings_->width(), centreY(clockSettings_));
    if (wordmark_)
        wordmark_->move((width() - wordmark_->width()) / 2, centreY(wordmark_));
}

} // namespace plomvex::Dashboard
