#include "ui/dashboard_widgets.h"

#include "ui/copied_feedback.h"

#include "ui/name_label.h"
#include "ui/palette.h"
#include "ui/style_action_button.h"
#include "ui/style_panel.h"
#include "model/text.h"

#include <QClipboard>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QTimer>
#include <QLayout>

#include <algorithm>

namespace plomvex {

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

QFont pixelFont(double size, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(std::max(1, qRound(size)));
    font.setWeight(weight);
    return font;
}

QLabel* makeTextLabel(const QString& text, double pointSize, QFont::Weight weight, const QColor& colour,
                      QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(laidOutText(text));
    setLabelLook(label, pointSize, weight, colour);
    return label;
}

void setLabelLook(QLabel* label, double pointSize, QFont::Weight weight, const QColor& colour)
{
    QFont font = label->font();
    font.setPixelSize(qRound(pointSize));
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

void setTextIfChanged(QLabel* label, const QString& text)
{
    const QString shown = laidOutText(text);
    if (label->text() != shown)
        label->setText(shown);
}

void clearLayoutLater(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearLayoutLater(inner);
        }
        delete item;
    }
}

int adaptiveColumnCount(int width, int minimum, int spacing)
{
    return std::max(1, (width + spacing) / std::max(1, minimum + spacing));
}

QString limitedLines(const QString& text, const QFont& font, int width, int maxLines)
{
    if (width <= 0 || maxLines <= 0 || text.isEmpty())
        return text;
    return nameLines(text, font, width, maxLines).join(QLatin1Char('\n'));
}

namespace {

constexpr const char* kFullTextProperty = "plomvexFullText";
constexpr const char* kMaxLinesProperty = "plomvexMaxLines";

// Lays the label's full text out again whenever its width changes.
class LineLimit : public QObject {
public:
    using QObject::QObject;

    static void apply(QLabel* label) { apply(label, label->contentsRect().width()); }
    static void apply(QLabel* label, int width)
    {
        const QString full = label->property(kFullTextProperty).toString();
        const int maxLines = label->property(kMaxLinesProperty).toInt();
        const QString shown = limitedLines(full, label->font(), width, maxLines);
        if (label->text() != shown)
            label->setText(shown);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)
            apply(static_cast<QLabel*>(watched));
        return false;
    }
};

} // namespace

void limitLines(QLabel* label, int maxLines)
{
    label->setWordWrap(true);
    label->setProperty(kMaxLinesProperty, maxLines);
    label->installEventFilter(new LineLimit(label));
}

void setLimitedText(QLabel* label, const QString& text)
{
    const QString full = laidOutText(text);
    const QVariant shown = label->property(kFullTextProperty);
    if (shown.isValid() && shown.toString() == full)
        return;
    label->setProperty(kFullTextProperty, full);
    label->setToolTip(plainToolTip(full));
    label->setAccessibleName(full);
    LineLimit::apply(label);
}

void layOutLimitedText(QLabel* label, int width)
{
    const QMargins margins = label->contentsMargins();
    LineLimit::apply(label, width - margins.left() - margins.right() - 2 * label->margin());
}

QLabel* makeCaption(const QString& text, QWidget* parent)
{
    return makeTextLabel(text, 12, QFont::Normal, Palette::muted(), parent);
}

QFrame* makeHairline(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Palette::line());
    line->setPalette(palette);
    return line;
}

QWidget* makeFolderPathRow(const QString& path, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel* label = makeCaption(path, row);
    label->setObjectName(QStringLiteral("folderPath"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(11);
    label->setFont(mono);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAccessibleName(path);
    auto* copy = new ActionButton(QStringLiteral("Copy"), false, row);
    copy->setAccessibleDescription(QStringLiteral("Copies the folder’s path"));
    // Says it was done, as the program's other copies do, and then offers it again.
    auto* copied = new CopiedFeedback(copy, QStringLiteral("Copy"));
    QObject::connect(copy, &QPushButton::clicked, row, [path, copied] {
        QGuiApplication::clipboard()->setText(path);
        copied->copied();
    });
    layout->addWidget(label, 1);
    layout->addWidget(copy, 0, Qt::AlignTop);
    return row;
}

QLabel* makeEditorFailureLine(const QColor& colour, QWidget* parent)
{
    QLabel* line = makeTextLabel(QString(), 12, QFont::Normal, colour, parent);
    line->setObjectName(QStringLiteral("editorFailure"));
    line->setWordWrap(true);
    return line;
}

void neverDefault(QPushButton* button)
{
    button->setAutoDefault(false);
    button->setDefault(false);
}

void makeDefaultAction(QPushButton* button)
{
    // Not auto-default: no other button becomes the default while it has the focus.
    button->setAutoDefault(false);
    button->setDefault(true);
}

QWidget* makePlaceholderView(const QString& title, QWidget* parent)
{
    auto* card = new PanelCard(parent);
    card->layout()->addWidget(makeTextLabel(title, 15, QFont::DemiBold, Palette::text(), card));
    card->layout()->addWidget(makeCaption(QStringLiteral("This page is not available yet."), card));
    return card;
}

} // namespace plomvex
