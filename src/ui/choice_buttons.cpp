#include "ui/choice_buttons.h"

#include "ui/palette.h"


#include <QAbstractButton>

namespace plomvex {

void lookLikeChoice(QAbstractButton* button, int sidePadding)
{
    button->setStyleSheet(QStringLiteral("QAbstractButton { color: %1; background: %2; border: 1px solid %3;"
                                         " padding: 4px %6px; }"
                                         "QAbstractButton:checked { background: %4; color: %5; }")
                              .arg(Palette::text().name(), Palette::card().name(), Palette::line().name(),
                                   Palette::line().name(), Palette::text().name())
                              .arg(sidePadding));
}

ChoiceButtons::ChoiceButtons(QObject* parent) : QObject(parent) {}

void ChoiceButtons::addButton(QAbstractButton* button, int id)
{
    button->setCheckable(true);
    buttons_.emplace_back(button, id);
    connect(button, &QAbstractButton::toggled, this, [this, button](bool on) {
        if (on)
            checked(button);
    });
    connect(button, &QAbstractButton::clicked, this, [this, button, id] {
        // A click on the checked button unchecks it on the way; the choice stays.
        button->setChecked(true);
        emit idClicked(id);
    });
    if (button->isChecked())
        checked(button);
}

QAbstractButton* ChoiceButtons::button(int id) const
{
    for (const auto& [button, buttonId] : buttons_) {
        if (buttonId == id)
            return button;
    }
    return nullptr;
}

int ChoiceButtons::checkedId() const
{
    for (const auto& [button, id] : buttons_) {
        if (button && button->isChecked())
            return id;
    }
    return -1;
}

void ChoiceButtons::checked(QAbstractButton* on)
{
    for (const auto& [button, id] : buttons_) {
        if (button && button != on)
            button->setChecked(false);
    }
}

} // namespace plomvex
