#pragma once

#include <QColor>
#include <QPushButton>

class QPainter;

namespace plomvex {

// What an action button looks like in one state.
struct ActionStyleLook {
    QColor fill;
    QColor foreground;
    bool border = false;
    double opacity = 1;
    QColor borderColour; // none: the palette's line
};

ActionStyleLook actionStyleLook(bool prominent, bool enabled, bool pressed, const QColor& accent);

// The button's font, size and drawing, for views that paint buttons themselves (list rows).
QFont actionStyleFont();
QSize actionStyleSize(const QString& symbol, const QString& text);
void paintActionStyle(QPainter& painter, const QRectF& rect, const QString& symbol, const QString& text,
                      const ActionStyleLook& look);

// The shared button: 13 pt semibold, 12 x 8 pt padding, radius-7 fill; prominent
// buttons are filled with the widget's work accent and carry dark text.
class ActionButton : public QPushButton {
public:
    ActionButton(const QString& text, bool prominent, QWidget* parent = nullptr);
    // With a leading symbol (a name of the symbol table).
    ActionButton(const QString& symbol, const QString& text, bool prominent, QWidget* parent = nullptr);

    bool prominent() const { return prominent_; }
    void setProminent(bool prominent)
    {
        if (prominent == prominent_)
            return;
        prominent_ = prominent;
        update();
    }
    // A button that removes or deletes something: its label and border in ember, so it
    // never looks like the Cancel beside it.
    void setDestructive(bool destructive)
    {
        if (destructive == destructive_)
            return;
        destructive_ = destructive;
        update();
    }
    bool destructive() const { return destructive_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    bool prominent_;
    bool destructive_ = false;
};

} // namespace plomvex
