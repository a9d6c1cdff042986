#pragma once

#include <QObject>

namespace plomvex {

// The hot key as the menu, the log and the README name it.
inline constexpr const char* kHotKeyName = "Ctrl+Alt+Super+W";

// The program's one global hot key (Control-Alt-Super-W). A refused registration leaves
// the program without a hot key; nothing is reported.
class GlobalHotKey : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~GlobalHotKey() override = default;

    // True when the key is now held for the program.
    virtual bool registerHotKey() = 0;
    virtual void unregisterHotKey() = 0;
    virtual bool registered() const = 0;

signals:
    void pressed();
};

} // namespace plomvex
