#include "panels/paper_guide_window.h"
#include "model/linux_wording.h"

#include "ui/palette.h"
#include "ui/style_action_button.h"
#include "panels/panel_window.h"

#include <QPainter>
#include <QPainterPath>

namespace plomvex {
namespace {
constexpr double kPadding = 17;
constexpr double kSpacing = 12;
constexpr double kTitleHeight = 30;
constexpr double kAdviceHeight = 36;
constexpr double kBoxInset = 29;
const QColor kReadyGreen = rgbColor(0.2, 0.78, 0.35);
} // namespace

std::optional<QRectF> paperGuideFrame(const std::vector<DesktopScreen>& screens, const QPointF& pointer,
                                      const QSizeF& size)
{
    if (screens.empty())
        return std::nullopt;
    const DesktopScreen* target = &screens.front();
    for (const DesktopScreen& screen : screens) {
        if (containsPoint(screen.frame, pointer)) {
            target = &screen;
            break;
        }
    }
    const QPointF centre = target->visibleFrame.center();
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

QRectF paperPreviewBox(double left, double top, double width) { return QRectF(left, top, width, width * 3 / 4); }

PaperGuideView::PaperGuideView(PaperFramingState& state, std::function<void()> close, QWidget* parent)
    : QWidget(parent), state_(state), button_(new ActionButton(QString(), true, this))
{
    setAccessibleName(QStringLiteral("PLOMVEX Paper Work camera guide"));
    connect(button_, &QPushButton::clicked, this, [close = std::move(close)] {
        if (close)
            close();
    });
    auto changed = [this] {
        button_->setText(buttonText());
        layoutButton();
        update();
    };
    connect(&state_, &PaperFramingState::instructionChanged, this, changed);
    connect(&state_, &PaperFramingState::readyChanged, this, changed);
    connect(&state_, &PaperFramingState::previewChanged, this, qOverload<>(&QWidget::update));
    button_->setText(buttonText());
}

QString PaperGuideView::buttonText() const
{
    return state_.ready() ? QStringLiteral("Use this angle") : QStringLiteral("Close guide");
}

void PaperGuideView::resizeEvent(QResizeEvent*) { layoutButton(); }

void PaperGuideView::layoutButton()
{
    const QSize hint = button_->sizeHint();
    button_->setGeometry(int(width() - kPadding - hint.width()), int(height() - kPadding - hint.height()),
                         hint.width(), hint.height());
}

void PaperGuideView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Palette::canvas());
    const double width = this->width() - 2 * kPadding;

    QFont title = font();
    title.setPixelSize(23);
    title.setWeight(QFont::DemiBold);
    painter.setFont(title);
    painter.setPen(Palette::text());
    painter.drawText(QRectF(kPadding, kPadding, width, kTitleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Frame your paper"));

    const QRectF box = paperPreviewBox(kPadding, kPadding + kTitleHeight + kSpacing, width);
    QPainterPath clip;
    clip.addRoundedRect(box, 9, 9);
    painter.save();
    painter.setClipPath(clip);
    painter.fillRect(box, Qt::black);
    if (state_.previewing()) {
        const QImage& frame = state_.preview();
        if (!frame.isNull()) {
            // The whole frame, letter-boxed, never cropped.
            QSizeF shown = QSizeF(frame.size()).scaled(box.size(), Qt::KeepAspectRatio);
            QRectF target(box.center() - QPointF(shown.width() / 2, shown.height() / 2), shown);
            painter.drawImage(target, frame);
        }
        QPen pen(state_.ready() ? kReadyGreen : QColor::fromRgbF(1, 1, 1, 0.65), 2);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        if (!state_.ready())
            pen.setDashPattern({3.5, 3}); // 7 on, 6 off at a 2 pt line
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(kBoxInset + 1, kBoxInset + 1, -kBoxInset - 1, -kBoxInset - 1), 8, 8);
    }
    painter.restore();

    QFont advice = font();
    advice.setPixelSize(13);
    advice.setWeight(QFont::Medium);
    painter.setFont(advice);
    painter.setPen(state_.ready() ? kReadyGreen : Palette::text());
    const QRectF adviceRect(kPadding, box.bottom() + kSpacing, width, kAdviceHeight);
    const QString mark = state_.ready() ? QStringLiteral("✓ ") : QString();
    painter.drawText(adviceRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, mark + state_.instruction());

    QFont caption = font();
    caption.setPixelSize(11);
    painter.setFont(caption);
    painter.setPen(Palette::muted());
    const QRect buttonRect = button_->geometry();
    painter.drawText(QRectF(kPadding, buttonRect.top(), width, buttonRect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     shown(wording::kPaperPreview));
}

PaperGuidePanelWindow::PaperGuidePanelWindow(PaperFramingState& state, std::function<void()> close,
                                             PanelWindows* windows)
    : window_(std::make_unique<PanelWindow>(
          PanelLook{QStringLiteral("PLOMVEX Paper Work camera guide"), kPaperGuideSize, 13, true}, windows))
{
    window_->setContent(new PaperGuideView(state, std::move(close)));
}

PaperGuidePanelWindow::~PaperGuidePanelWindow() = default;

void PaperGuidePanelWindow::showCentred()
{
    const DesktopLayout layout = currentDesktopLayout();
    if (const std::optional<QRectF> frame = paperGuideFrame(layout.screens, layout.pointer))
        window_->applyFrame(*frame, layout.space);
    window_->orderFront();
}

void PaperGuidePanelWindow::orderOut() { window_->orderOut(); }

} // namespace plomvex
