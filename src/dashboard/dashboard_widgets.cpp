#include "dashboard/dashboard_widgets.h"

#include "dashboard/palette.h"
#include "dashboard/style_panel.h"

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
    label->setText(text);
    QFont font = label->font();
    font.setPixelSize(qRound(pointSize));
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

void setTextIfChanged(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

int adaptiveColumnCount(int width, int minimum, int spacing)
{
    return std::max(1, (width + spacing) / std::max(1, minimum + spacing));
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

QWidget* makePlaceholderView(const QString& title, QWidget* parent)
{
    auto* card = new PanelCard(parent);
    card->layout()->addWidget(makeTextLabel(title, 15, QFont::DemiBold, Palette::text(), card));
    card->layout()->addWidget(makeCaption(QStringLiteral("This page is not available yet."), card));
    return card;
}

} // namespace plomvex
