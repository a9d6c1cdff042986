#pragma once

#include <QListView>
#include <QPersistentModelIndex>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class QPainter;
class QStyleOptionViewItem;

namespace plomvex {

// The keyboard's ring as the program's style draws it around a focused control: this far
// outside the control, this wide.
inline constexpr int kRowFocusRingMargin = 3;
inline constexpr double kRowFocusRingWidth = 2;
inline constexpr double kRowFocusRingRadius = 6;
// Paints the ring around a row's control painted in `control`.
void paintRowFocusRing(QPainter& painter, const QRect& control, const QColor& accent);

// A control painted on a row (a button, a symbol, or the whole card): the list's own
// number for it, where it sits in the viewport and what it is called (its button text, or
// what a screen reader says of it).
struct RowControl {
    int id = -1;
    QRect rect;
    QString name;
};

// A list whose rows carry painted controls that act as buttons do. A control acts when
// the mouse is let go over the one it was pressed on, and shows as pressed meanwhile; the
// pointing hand shows over it; a double click off the controls is the row's own action;
// the context menu is the row's. From the keyboard, Up and Down choose the row (the
// view's own keys), Left and Right the control in it, Enter or Space presses that control
// (the row's first at the start), and the menu key or Shift+F10 asks for the row's menu.
//
// For screen readers each row is an accessible list item, named by the model's
// Qt::AccessibleTextRole, whose actions are its controls by name and whose children are
// its controls as buttons; the list's description names the control Enter presses.
//
// The page says what controls a row has with `setControls` and acts on the signals.
class RowControlsList : public QListView {
    Q_OBJECT

public:
    // The controls of the row `index` shown in `rect` (in the viewport), left to right.
    using ControlsOf = std::function<std::vector<RowControl>(const QModelIndex& index, const QRect& rect)>;

    explicit RowControlsList(QWidget* parent = nullptr);

    void setControls(ControlsOf controls);
    // The row's controls where the row is now.
    std::vector<RowControl> controls(const QModelIndex& index) const;
    QRect controlRect(const QModelIndex& index, int control) const;
    // The control of a row at `point` (in the viewport), or -1.
    int controlAt(const QModelIndex& index, const QPoint& point) const;

    // The control Enter presses in the current row, or -1 when it has none.
    int focusedControl() const;
    // The control held down in `index`'s row, or -1.
    int pressedControl(const QModelIndex& index) const;
    // Whether the control `control` of the row painted with `option` wears the keyboard's ring.
    bool ringsControl(const QStyleOptionViewItem& option, const QModelIndex& index, int control) const;
    // Whether the keyboard's ring shows on the row painted with `option`.
    static bool ringsRow(const QStyleOptionViewItem& option);

    // Presses a control of a row as a click on it does.
    void pressControl(const QModelIndex& index, int control);
    // Asks for the row's menu where the keyboard is (under the row).
    void requestMenu(const QModelIndex& index);

    // The list's description names the control Enter presses, so a screen reader tells it
    // as Left and Right move; a page whose rows change calls it after a change.
    void describeFocus();

signals:
    void controlPressed(const QModelIndex& index, int control);
    void rowDoubleClicked(const QModelIndex& index);
    void menuRequested(const QModelIndex& index, const QPoint& globalPosition);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool viewportEvent(QEvent* event) override;

private:
    void setFocusedControl(int control);
    void setPressed(const QModelIndex& index, int control);
    void tellFocusedControl();

    ControlsOf controls_;
    int focused_ = -1; // the control chosen with Left and Right; -1: the row's first
    QPersistentModelIndex pressedRow_;
    int pressed_ = -1;
    bool pressedOnControl_ = false; // the last press, which a double click follows
};

} // namespace plomvex
