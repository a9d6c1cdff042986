#pragma once

#include <QAbstractButton>
#include <QAccessible>

#include <optional>

namespace plomvex {

// A control we paint ourselves that acts on a click: a button to Qt, so Tab reaches it
// (a click does not take the focus from where the user was), Space and Enter press it,
// and a screen reader is told its `role` (a button, a link or a tab) and can press it,
// which is the same as the click. Its name is the widget's accessible name.
class PaintedControl : public QAbstractButton {
    Q_OBJECT
public:
    explicit PaintedControl(QAccessible::Role role, QWidget* parent = nullptr);

    QAccessible::Role accessibleRole() const { return role_; }
    // A tab says whether it is the chosen one; none for other controls.
    virtual std::optional<bool> selectedState() const { return std::nullopt; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Space acts at once: the control draws no pressed look to hold until the key is let go.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAccessible::Role role_;
};

} // namespace plomvex
