#pragma once

#include "ui/dashboard_widgets.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QAbstractButton>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace plomvex {

// A filled circle the size of the widget, in one colour: the state dots of the panels.
class StateDot : public QWidget {
public:
    StateDot(int diameter, const QColor& colour, QWidget* parent = nullptr);
    void setColour(const QColor& colour);
    const QColor& colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
};

// A rounded backdrop filling the widget (a capsule up to `maxRadius`), with an optional
// hairline edge; the widgets laid out on it sit in front.
class CapsuleFrame : public QWidget {
public:
    CapsuleFrame(const QColor& fill, const QColor& edge, double maxRadius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    QColor edge_; // none when fully transparent
    double maxRadius_;
};

// "Remind me to work on this": the bell, or a turning spinner while a draft is being
// prepared. `plain` draws the bell muted (the text colour under the pointer) on nothing;
// `glass` draws it white on a round glass.
class RemindBellButton : public QAbstractButton {
public:
    enum class Look { plain, glass };
    RemindBellButton(Look look, int size, QWidget* parent = nullptr);
    // The spinner turns only while it shows and motion is wanted.
    void setPreparing(bool preparing, bool reduceMotion);
    bool preparing() const { return preparing_; }
    bool spinning() const { return spin_.isActive(); }
    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void syncSpin();

    Look look_;
    bool preparing_ = false;
    bool reduceMotion_ = false;
    int turn_ = 0;
    QTimer spin_;
};

// One line of plain text that fits the width the layout gives it. It first shrinks its font,
// down to `minimumScale` of its size; what still does not fit is then either cut at its end
// with an ellipsis (names) or narrowed (times: this desktop's fonts can be wider than the
// ones the panel widths were chosen for, and a time must not lose its last digits). Its
// minimum width is nil, so it never widens a fixed panel.
class FittingLine : public QLabel {
public:
    enum class Overflow { elide, narrow };
    FittingLine(double minimumScale, Overflow overflow, QWidget* parent = nullptr);
    // The factor the font size is drawn at for the current text and width (1 when it fits).
    double drawnScale() const;
    // The text as drawn: cut with an ellipsis when an eliding line is still too wide at
    // its smallest size, else the whole text (a narrowed line keeps every character).
    QString drawnText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double minimumScale_;
    Overflow overflow_;
};

// A borderless text button (optionally with a leading symbol) in one colour.
class TextButton : public QPushButton {
public:
    TextButton(const QString& symbol, const QString& text, const QColor& colour, double pointSize,
               QWidget* parent = nullptr);
    void setColour(const QColor& colour);
    // Drawn in its panel's work accent from now on, whichever accent the user picks later.
    void followAccent();
    // The colour it draws in now.
    QColor colour() const;
    QSize sizeHint() const override;
    // Its text may give way to what stands beside it (it is drawn cut with "…"), down to a
    // few letters: a long name in it never widens its panel.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QColor colour_;
    bool followsAccent_ = false;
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
