#include "ui/row_controls_list.h"

#include "ui/control_style.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace plomvex {

void paintRowFocusRing(QPainter& painter, const QRect& control, const QColor& accent)
{
    paintFocusRing(painter, QRectF(control), accent, kRowFocusRingRadius - kFocusRingMargin);
}

namespace {

// Qt's own accessibility of item views lives in private classes; the rows and their
// controls are told to screen readers through these nodes of the public interface
// instead. Rows are created as a reader asks for them and follow their row through the
// model's moves; they end with the row or the list.

class RowNode;

QRect globalRect(const RowControlsList* list, const QRect& inViewport)
{
    return {list->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size()};
}

class ControlNode final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ControlNode(RowControlsList* list, const QPersistentModelIndex& index, int control, QAccessibleInterface* row)
        : list_(list), index_(index), control_(control), row_(row)
    {
    }

    std::optional<RowControl> shown() const
    {
        if (!list_ || !index_.isValid())
            return std::nullopt;
        for (const RowControl& control : list_->controls(index_))
            if (control.id == control_)
                return control;
        return std::nullopt;
    }

    bool isValid() const override { return shown().has_value(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return row_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        const std::optional<RowControl> control = shown();
        return control && t == QAccessible::Name ? control->name : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        const std::optional<RowControl> control = shown();
        return control ? globalRect(list_, control->rect) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        state.focused = list_ && list_->hasFocus() && list_->currentIndex() == index_
                        && list_->focusedControl() == control_;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && isValid())
            list_->pressControl(index_, control_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<RowControlsList> list_;
    QPersistentModelIndex index_;
    int control_;
    QAccessibleInterface* row_;
};

class RowNode final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    RowNode(RowControlsList* list, const QModelIndex& index) : list_(list), index_(index) {}
    ~RowNode() override
    {
        for (const auto& [control, id] : controls_)
            QAccessible::deleteAccessibleInterface(id);
    }

    const QPersistentModelIndex& index() const { return index_; }

    bool isValid() const override { return list_ && index_.isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(list_.data()); }
    int childCount() const override { return isValid() ? int(list_->controls(index_).size()) : 0; }
    QAccessibleInterface* child(int at) const override
    {
        if (!isValid())
            return nullptr;
        const std::vector<RowControl> shown = list_->controls(index_);
        if (at < 0 || at >= int(shown.size()))
            return nullptr;
        const int control = shown[std::size_t(at)].id;
        const auto known = std::find_if(controls_.begin(), controls_.end(), [&](const auto& c) { return c.first == control; });
        if (known != controls_.end())
            return QAccessible::accessibleInterface(known->second);
        auto* node = new ControlNode(list_, index_, control, const_cast<RowNode*>(this));
        controls_.emplace_back(control, QAccessible::registerAccessibleInterface(node));
        return node;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int at = 0; at < childCount(); ++at)
            if (this->child(at) == child)
                return at;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int at = 0; at < childCount(); ++at)
            if (QAccessibleInterface* node = child(at); node && node->rect().contains(x, y))
                return node;
        return nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name: {
            const QString said = index_.data(Qt::AccessibleTextRole).toString();
            return said.isEmpty() ? index_.data(Qt::DisplayRole).toString() : said;
        }
        case QAccessible::Description:
            return index_.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return isValid() ? globalRect(list_, list_->visualRect(index_)) : QRect(); }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        state.focusable = true;
        state.selectable = list_->selectionMode() != QAbstractItemView::NoSelection;
        state.selected = list_->selectionModel() && list_->selectionModel()->isSelected(index_);
        state.focused = list_->hasFocus() && list_->currentIndex() == index_;
        state.offscreen = !list_->viewport()->rect().intersects(list_->visualRect(index_));
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    // The row's actions are its controls.
    QStringList actionNames() const override
    {
        QStringList names;
        if (isValid())
            for (const RowControl& control : list_->controls(index_))
                names << control.name;
        return names;
    }
    void doAction(const QString& name) override
    {
        if (!isValid())
            return;
        for (const RowControl& control : list_->controls(index_)) {
            if (control.name == name) {
                list_->pressControl(index_, control.id);
                return;
            }
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<RowControlsList> list_;
    QPersistentModelIndex index_;
    mutable std::vector<std::pair<int, QAccessible::Id>> controls_;
};

class ListNode final : public QAccessibleWidget {
public:
    explicit ListNode(RowControlsList* list) : QAccessibleWidget(list, QAccessible::List) {}
    ~ListNode() override
    {
        for (QAccessible::Id id : rows_)
            QAccessible::deleteAccessibleInterface(id);
    }

    RowControlsList* list() const { return static_cast<RowControlsList*>(widget()); }

    int childCount() const override
    {
        const QAbstractItemModel* model = list()->model();
        return model ? model->rowCount(list()->rootIndex()) : 0;
    }
    QAccessibleInterface* child(int at) const override
    {
        const QAbstractItemModel* model = list()->model();
        if (!model || at < 0 || at >= childCount())
            return nullptr;
        const QModelIndex index = model->index(at, 0, list()->rootIndex());
        dropGone();
        for (QAccessible::Id id : rows_) {
            auto* node = static_cast<RowNode*>(QAccessible::accessibleInterface(id));
            if (node->index() == index)
                return node;
        }
        auto* node = new RowNode(list(), index);
        rows_.push_back(QAccessible::registerAccessibleInterface(node));
        return node;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (QAccessible::Id id : rows_)
            if (QAccessible::accessibleInterface(id) == child)
                return static_cast<const RowNode*>(child)->index().row();
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QModelIndex index = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = list()->currentIndex();
        return list()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

private:
    // Rows whose row went away end here.
    void dropGone() const
    {
        std::erase_if(rows_, [](QAccessible::Id id) {
            auto* node = static_cast<RowNode*>(QAccessible::accessibleInterface(id));
            if (node->index().isValid())
                return false;
            QAccessible::deleteAccessibleInterface(id);
            return true;
        });
    }

    mutable std::vector<QAccessible::Id> rows_;
};

QAccessibleInterface* rowControlsAccessible(const QString&, QObject* object)
{
    if (auto* list = qobject_cast<RowControlsList*>(object))
        return new ListNode(list);
    return nullptr;
}

} // namespace

RowControlsList::RowControlsList(QWidget* parent) : QListView(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(rowControlsAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

void RowControlsList::setControls(ControlsOf controls)
{
    controls_ = std::move(controls);
}

std::vector<RowControl> RowControlsList::controls(const QModelIndex& index) const
{
    if (!controls_ || !index.isValid() || index.model() != model())
        return {};
    return controls_(index, visualRect(index));
}

QRect RowControlsList::controlRect(const QModelIndex& index, int control) const
{
    for (const RowControl& shown : controls(index))
        if (shown.id == control)
            return shown.rect;
    return {};
}

int RowControlsList::controlAt(const QModelIndex& index, const QPoint& point) const
{
    for (const RowControl& shown : controls(index))
        if (shown.rect.contains(point))
            return shown.id;
    return -1;
}

int RowControlsList::focusedControl() const
{
    // The control chosen stays chosen from row to row; a row without it is on its first.
    const std::vector<RowControl> shown = controls(currentIndex());
    if (shown.empty())
        return -1;
    for (const RowControl& control : shown)
        if (control.id == focused_)
            return focused_;
    return shown.front().id;
}

int RowControlsList::pressedControl(const QModelIndex& index) const
{
    return pressedRow_.isValid() && pressedRow_ == index ? pressed_ : -1;
}

bool RowControlsList::ringsRow(const QStyleOptionViewItem& option)
{
    return (option.state & QStyle::State_HasFocus) && ControlStyle::keyboardInUse();
}

bool RowControlsList::ringsControl(const QStyleOptionViewItem& option, const QModelIndex& index, int control) const
{
    return ringsRow(option) && index == currentIndex() && focusedControl() == control;
}

void RowControlsList::pressControl(const QModelIndex& index, int control)
{
    if (controlRect(index, control).isNull())
        return;
    const QPersistentModelIndex row(index); // a copy: the press may change the model
    emit controlPressed(row, control);
}

void RowControlsList::requestMenu(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    scrollTo(index);
    const QRect row = visualRect(index);
    emit menuRequested(index, viewport()->mapToGlobal(QPoint(row.left(), row.bottom())));
}

void RowControlsList::setFocusedControl(int control)
{
    focused_ = control;
    update(currentIndex());
    describeFocus();
    tellFocusedControl();
}

void RowControlsList::describeFocus()
{
    QString name;
    const int focused = focusedControl();
    for (const RowControl& control : controls(currentIndex()))
        if (control.id == focused)
            name = control.name;
    if (accessibleDescription() != name)
        setAccessibleDescription(name);
}

void RowControlsList::tellFocusedControl()
{
    if (!QAccessible::isActive() || !hasFocus() || !currentIndex().isValid())
        return;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(this);
    QAccessibleInterface* row = list ? list->child(currentIndex().row()) : nullptr;
    if (!row)
        return;
    const std::vector<RowControl> shown = controls(currentIndex());
    for (std::size_t at = 0; at < shown.size(); ++at) {
        if (shown[at].id != focusedControl())
            continue;
        if (QAccessibleInterface* control = row->child(int(at))) {
            QAccessibleEvent event(control, QAccessible::Focus);
            QAccessible::updateAccessibility(&event);
        }
    }
}

void RowControlsList::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    describeFocus();
}

void RowControlsList::setPressed(const QModelIndex& index, int control)
{
    if (pressedRow_.isValid())
        update(pressedRow_);
    pressedRow_ = index;
    pressed_ = control;
    if (index.isValid())
        update(index);
}

void RowControlsList::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (current.isValid() && modifiers == Qt::ShiftModifier && event->key() == Qt::Key_F10) {
        requestMenu(current);
        event->accept();
        return;
    }
    if (!current.isValid() || modifiers != Qt::NoModifier) {
        QListView::keyPressEvent(event);
        return;
    }
    const std::vector<RowControl> shown = controls(current);
    const auto focused =
        std::find_if(shown.begin(), shown.end(), [&](const RowControl& c) { return c.id == focusedControl(); });
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        // A row of one control leaves the arrows to the view (a grid moves between cards).
        if (shown.size() > 1) {
            const bool right = event->key() == Qt::Key_Right;
            if (right && focused + 1 != shown.end())
                setFocusedControl((focused + 1)->id);
            else if (!right && focused != shown.begin() && focused != shown.end())
                setFocusedControl((focused - 1)->id);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (focused != shown.end()) {
            pressControl(current, focused->id);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Menu:
        requestMenu(current);
        event->accept();
        return;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

void RowControlsList::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    const int control = event->button() == Qt::LeftButton ? controlAt(index, at) : -1;
    pressedOnControl_ = control >= 0;
    if (control < 0) {
        QListView::mousePressEvent(event);
        return;
    }
    // A control pressed is the control the keyboard is on, as with a button.
    setCurrentIndex(index);
    setFocusedControl(control);
    setPressed(index, control);
    event->accept();
}

void RowControlsList::mouseMoveEvent(QMouseEvent* event)
{
    if (pressedRow_.isValid()) {
        event->accept();
        return;
    }
    // The pointing hand over what acts on a click, as over a button.
    const QPoint at = event->position().toPoint();
    if (controlAt(indexAt(at), at) >= 0)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
    QListView::mouseMoveEvent(event);
}

void RowControlsList::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressedRow_.isValid() || event->button() != Qt::LeftButton) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    // Acts only when released over the control it was pressed on, as a button does.
    const QModelIndex index = pressedRow_;
    const int control = pressed_;
    setPressed({}, -1);
    event->accept();
    const QPoint at = event->position().toPoint();
    if (indexAt(at) == index && controlAt(index, at) == control)
        pressControl(index, control);
}

void RowControlsList::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        QListView::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    const int control = controlAt(index, at);
    if (control >= 0) {
        // The second click of a quick pair on a control is a click of its own.
        setCurrentIndex(index);
        setPressed(index, control);
        return;
    }
    // A pair that began on a control that is gone since (a Start that turned into
    // "Current") is no double click on the row.
    if (!pressedOnControl_)
        emit rowDoubleClicked(index);
}

void RowControlsList::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    if (event->reason() != QContextMenuEvent::Mouse) {
        requestMenu(currentIndex());
        return;
    }
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    emit menuRequested(index, event->globalPos());
}

bool RowControlsList::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave)
        viewport()->unsetCursor();
    return QListView::viewportEvent(event);
}

} // namespace plomvex
