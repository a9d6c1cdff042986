#pragma once

#include <QObject>

namespace plomvex {

// The hot key as the menu, the log and the README name it.
inline constexpr const char* kHotKeyName = "Ctrl+Alt+Super+W";

// The program's one global hot key (Control-Alt-Super-W). A refused registration (another
// program holds the key) leaves the program without a hot key; the caller says so.
class GlobalHotKey : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~GlobalHotKey() override = default;

    // True when the key is now held for the program.
    virtual bool registerHotKey() = 0;
    virtual void unregisterHotKey() = 0;
    virtual bool registered() const = 0;
    // False where the desktop offers no global hot key at all, so a refusal is no clash.
    virtual bool available() const { return true; }

signals:
    void pressed();
};

} // namespace plomvex
