#include "pages/goal_fields_view.h"

#include "ui/dashboard_widgets.h"
#include "ui/name_label.h"
#include "ui/palette.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QStandardItemModel>

namespace plomvex {

void addPickerHeading(QComboBox* picker, const QString& title)
{
    picker->addItem(title);
    auto* model = static_cast<QStandardItemModel*>(picker->model());
    QStandardItem* heading = model->item(picker->count() - 1);
    heading->setFlags(Qt::NoItemFlags);
    QFont font = heading->font();
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
}

QFormLayout* makeSheetForm(QWidget* owner)
{
    auto* form = new QFormLayout(owner);
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(10);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}

QWidget* makeFormLabel(const QString& text, QWidget* parent)
{
    return makeTextLabel(text, 13, QFont::Normal, Palette::text(), parent);
}

GoalFieldsView::GoalFieldsView(const std::vector<WorkItem>& items, const GoalFieldsDraft& draft, QWidget* parent)
    : QWidget(parent), draft_(draft), items_(items)
{
    QFormLayout* form = makeSheetForm(this);

    track_ = new NamePicker(this);
    track_->setObjectName(QStringLiteral("goalTrack"));
    track_->setAccessibleName(QStringLiteral("Track"));
    fillTrack();
    connect(track_, &QComboBox::activated, this, [this](int index) {
        const int option = track_->itemData(index).toInt();
        if (option < 0 || option >= int(options_.size()))
            return;
        draft_.scope = options_[option].scope;
        emit changed();
    });
    form->addRow(makeFormLabel(QStringLiteral("Track"), this), track_);

    hours_ = new QLineEdit(draft_.hours, this);
    hours_->setObjectName(QStringLiteral("goalHours"));
    hours_->setPlaceholderText(QStringLiteral("e.g. 50"));
    hours_->setAccessibleName(QStringLiteral("Weekly target (hours)"));
    connect(hours_, &QLineEdit::textEdited, this, [this](const QString& text) {
        draft_.hours = text;
        emit changed();
    });
    form->addRow(makeFormLabel(QStringLiteral("Weekly target (hours)"), this), hours_);

    basis_ = new QComboBox(this);
    basis_->setObjectName(QStringLiteral("goalBasis"));
    basis_->setAccessibleName(QStringLiteral("Credit toward goal"));
    for (GoalBasis basis : allGoalBases())
        basis_->addItem(storedText(basis), int(basis));
    basis_->setCurrentIndex(basis_->findData(int(draft_.basis)));
    connect(basis_, &QComboBox::activated, this, [this](int index) {
        draft_.basis = GoalBasis(basis_->itemData(index).toInt());
        emit changed();
    });
    form->addRow(makeFormLabel(QStringLiteral("Credit toward goal"), this), basis_);

    context_ = new QLineEdit(draft_.context, this);
    context_->setObjectName(QStringLiteral("goalContext"));
    context_->setPlaceholderText(QStringLiteral("Project names or phrases, separated by commas"));
    context_->setAccessibleName(QStringLiteral("Work context"));
    connect(context_, &QLineEdit::textEdited, this, [this](const QString& text) {
        draft_.context = text;
        emit changed();
    });
    form->addRow(makeFormLabel(QStringLiteral("Work context"), this), context_);
}

void GoalFieldsView::setItems(const std::vector<WorkItem>& items)
{
    if (items == items_)
        return;
    items_ = items;
    fillTrack();
}

void GoalFieldsView::fillTrack()
{
    options_ = scopeGroupOptions();
    const std::vector<ScopeOption> itemOptions = scopeItemOptions(items_);
    options_.insert(options_.end(), itemOptions.begin(), itemOptions.end());
    track_->clear();
    addPickerHeading(track_, QStringLiteral("Groups"));
    for (int index = 0; index < 3; ++index)
        track_->addItem(options_[index].title, index);
    addPickerHeading(track_, QStringLiteral("Work items"));
    for (int index = 3; index < int(options_.size()); ++index)
        track_->addItem(options_[index].title, index);
    showScope();
}

void GoalFieldsView::showScope()
{
    for (int option = 0; option < int(options_.size()); ++option) {
        if (options_[option].scope == draft_.scope) {
            track_->setCurrentIndex(track_->findData(option));
            return;
        }
    }
    // A scope no entry names (its item was removed) shows nothing chosen.
    track_->setCurrentIndex(-1);
}

} // namespace plomvex
