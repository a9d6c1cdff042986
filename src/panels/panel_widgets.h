#pragma once

#include <QColor>
#include <QFont>
#include <QPushButton>
#include <QToolButton>

namespace plomvex {

// The system font at a pixel size and weight (sizes are in points, one pixel each).
QFont pixelFont(double size, QFont::Weight weight);
QColor withAlpha(QColor colour, double alpha);

// A borderless text button (optionally with a leading symbol) in one colour.
class TextButton : public QPushButton {
public:
    TextButton(const QString& symbol, const QString& text, const QColor& colour, double pointSize,
               QWidget* parent = nullptr);
    void setColour(const QColor& colour);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QColor colour_;
};

// A pull-down menu button labelled with a symbol and a title, at its ideal size.
class SymbolMenuButton : public QToolButton {
public:
    SymbolMenuButton(const QString& symbol, const QString& title, QWidget* parent = nullptr);
    void setLabel(const QString& symbol, const QString& title);
    const QString& symbol() const { return symbol_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
};

} // namespace plomvex
