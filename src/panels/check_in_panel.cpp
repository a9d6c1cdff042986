#include "panels/check_in_panel.h"

#include "ui/palette.h"
#include "ui/program_accent.h"
#include "ui/style_panel.h"
#include "ui/symbols.h"
#include "engine/tracker.h"
#include "panels/check_in_notice.h"
#include "panels/panel_window.h"
#include "ui/work_menus.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace plomvex {

namespace {
constexpr int kPadding = 18;

// "PLOMVEX check-in" with its symbol, in the accent colour.
class CheckInTitle : public QWidget {
public:
    explicit CheckInTitle(QWidget* parent) : QWidget(parent)
    {
        QFont font;
        font.setPixelSize(12);
        font.setWeight(QFont::DemiBold);
        setFont(font);
        setAccessibleName(QStringLiteral("PLOMVEX check-in"));
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(accessibleName()) + metrics.height() + 6, metrics.height() + 2};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = programAccent();
        const int side = QFontMetrics(font()).height();
        paintSymbol(painter, QRectF(0, (height() - side) / 2.0, side, side), QStringLiteral("clock.badge.exclamationmark"),
                    accent, 0.8);
        painter.setPen(accent);
        painter.setFont(font());
        painter.drawText(QRect(side + 6, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, accessibleName());
    }
};
} // namespace

CenteredCheckIn::CenteredCheckIn(Tracker& tracker, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("centeredCheckIn"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(10);
    auto* header = new QHBoxLayout();
    header->addWidget(new CheckInTitle(this));
    header->addStretch(1);
    header->addWidget(new QuietWorkMenu(tracker, this));
    column->addLayout(header);
    notice_ = new CheckInNotice(tracker, false, this);
    column->addWidget(notice_);
    column->addStretch(1);
}

int CenteredCheckIn::neededHeight(int width) const
{
    notice_->layOutFor(width - 2 * kPadding);
    // Texts set since the last layout pass have only asked for one; the column would
    // measure the notice at its old height (a question shortened while shown kept the
    // panel at its two-line height).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return layout()->totalHeightForWidth(width);
}

void CenteredCheckIn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintRoundedCard(painter, QRectF(rect()), kCardRadius, Palette::canvas(), Palette::line());
}

InactivityPanel::InactivityPanel(Tracker& tracker, PanelWindows* windows, QObject* parent)
    : QObject(parent), tracker_(tracker), layout_(currentDesktopLayout)
{
    PanelLook look {QStringLiteral("PLOMVEX inactivity check"), kCheckInPanelSize, kCardRadius, true};
    look.takesKeyboard = true; // answered with keys too
    panel_ = new PanelWindow(look, windows);
    content_ = new CenteredCheckIn(tracker_, panel_);
    panel_->setContent(content_);
}

InactivityPanel::~InactivityPanel()
{
    delete panel_;
}

void InactivityPanel::update()
{
    if (!checkInPanelWanted(tracker_)) {
        panel_->orderOut();
        return;
    }
    // Measured with the text it is about to show: off screen the notice lags behind.
    if (!panel_->isVisible())
        content_->notice()->refresh();
    const int width = int(kCheckInPanelSize.width());
    const double needed = content_->neededHeight(width);
    // Once shown the panel keeps its place; it is centred again only when shown anew. A
    // text of another height resizes it about its own centre.
    if (panel_->isVisible()) {
        const double height = std::max(kCheckInPanelSize.height(), needed);
        if (std::abs(panel_->height() - height) < 1)
            return;
        const DesktopLayout layout = layout_();
        const QRectF frame = panel_->desktopFrame(layout.space);
        panel_->setDesktopFrame(QRectF(frame.x(), frame.center().y() - height / 2, frame.width(), height),
                                layout.space);
        return;
    }
    const DesktopLayout layout = layout_();
    const std::optional<size_t> screen = centredPanelScreen(layout.screens, std::nullopt, layout.pointer);
    if (!screen)
        return;
    // The whole screen's centre, docks and panels included: the question sits where the
    // eye goes first, not shifted by a panel along one edge.
    panel_->setDesktopFrame(checkInPanelFrame(layout.screens[*screen].frame, needed), layout.space);
    panel_->orderFront();
}

} // namespace plomvex
