// A row of filters or segments: one is chosen, and Tab stops at every one of them.
#include "ui/choice_buttons.h"

#include "support/program_style.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

TEST(ChoiceButtons, OneStaysChosenAndTabStopsAtEveryButton)
{
    const test::ProgramStyle style;
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    ChoiceButtons choices(&window);
    std::vector<QAbstractButton*> buttons;
    for (const char* label : {"All", "Screen", "Camera"}) {
        auto* button = new QToolButton(&window);
        button->setText(QString::fromLatin1(label));
        row->addWidget(button);
        choices.addButton(button, int(buttons.size()) - 1);
        buttons.push_back(button);
    }
    auto* after = new QPushButton(QStringLiteral("After"), &window);
    row->addWidget(after);
    buttons[0]->setChecked(true);
    std::vector<int> clicked;
    QObject::connect(&choices, &ChoiceButtons::idClicked, [&](int id) { clicked.push_back(id); });
    EXPECT_EQ(choices.checkedId(), -1);
    EXPECT_EQ(choices.button(1), buttons[2]);
    EXPECT_EQ(choices.button(7), nullptr);

    buttons[1]->click();
    EXPECT_EQ(choices.checkedId(), 0);
    EXPECT_FALSE(buttons[0]->isChecked());
    buttons[1]->click();
    EXPECT_TRUE(buttons[1]->isChecked()) << "clicking the chosen one keeps it chosen";
    buttons[2]->setChecked(true);
    EXPECT_EQ(choices.checkedId(), 1) << "checked by hand, the others let go";
    EXPECT_FALSE(buttons[1]->isChecked());
    EXPECT_EQ(clicked, (std::vector<int> {0, 0}));

    window.show();
    window.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return window.isActiveWindow(); }));
    buttons[0]->setFocus(Qt::TabFocusReason);
    for (QWidget* next : {buttons[1], buttons[2], static_cast<QAbstractButton*>(after)}) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << "Tab stops at every button, chosen or not";
    }

    clicked.clear();
    const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Space};
    for (Qt::Key key : keys) {
        buttons[0]->setFocus(Qt::TabFocusReason);
        buttons[1]->setChecked(true);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(buttons[0], &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(buttons[0], &release);
        EXPECT_EQ(choices.checkedId(), -1) << "key " << key;
    }
    EXPECT_EQ(clicked, (std::vector<int> {-1, -1}));
}

} // namespace
} // namespace plomvex
