#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWindow>

#include <functional>

namespace plomvex::test {

// Types `text` one key at a time, each press and release sent to the window that has the
// keyboard, which hands it to its focus as the keyboard's would be; `betweenKeys` runs after
// each key, for what happens on screen while the user types (the clock's tick, a render).
inline void typeKeys(const QString& text, const std::function<void()>& betweenKeys = {})
{
    QWindow* receiver = QGuiApplication::focusWindow();
    if (!receiver)
        return;
    for (const QChar character : text) {
        const int key = character.isLetter() ? character.toUpper().unicode() : character.unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(character));
        QApplication::sendEvent(receiver, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(character));
        QApplication::sendEvent(receiver, &release);
        if (betweenKeys)
            betweenKeys();
    }
}

} // namespace plomvex::test
