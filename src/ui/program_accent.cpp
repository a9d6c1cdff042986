#include "ui/program_accent.h"

#include "ui/palette.h"

#include <QApplication>
#include <QWidget>

namespace plomvex {

namespace {

QColor& chosenAccent()
{
    static QColor accent = Palette::ember();
    return accent;
}

} // namespace

QColor programAccent()
{
    return chosenAccent();
}

void setProgramAccent(const QColor& accent)
{
    if (chosenAccent() == accent)
        return;
    chosenAccent() = accent;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QApplication::setPalette(darkPalette(accent));
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            window->update();
    }
}

} // namespace plomvex
