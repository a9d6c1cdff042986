#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>
#include <QString>

#include <optional>

class QPainter;

namespace plomvex {

// The symbols of the dashboard and panels are named as the designs name them
// ("house", "chart.bar.xaxis", ...) and drawn from the Font Awesome icon font.

// The glyph standing for a symbol name; none for a name the table does not hold.
std::optional<QChar> symbolGlyph(const QString& name);

// The icon font at a pixel size; the application font is loaded on first use.
// False from symbolFontAvailable when the font file is missing (symbols are then left out).
QFont symbolFont(double pixelSize);
bool symbolFontAvailable();

// Draws the symbol centred in `rect`, its glyph `scale` of the rectangle's height.
void paintSymbol(QPainter& painter, const QRectF& rect, const QString& name, const QColor& colour,
                 double scale = 0.85);

// A square label showing one symbol in one colour.
class SymbolLabel : public QWidget {
public:
    SymbolLabel(const QString& name, int size, const QColor& colour, QWidget* parent = nullptr);
    const QString& symbol() const { return name_; }
    void setColour(const QColor& colour);
    void setSymbol(const QString& name);
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    int size_;
    QColor colour_;
};

} // namespace plomvex
