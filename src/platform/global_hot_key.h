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

    // Gives `window` (a native window of the program) the keyboard in answer to the latest
    // press of the key, and remembers the window that had it. False where the desktop
    // leaves this to the toolkit, which then asks for it the ordinary way.
    virtual bool giveKeyboard(quintptr window)
    {
        (void)window;
        return false;
    }
    // Hands the keyboard back to the window that had it before `giveKeyboard`, while
    // `window` still holds it; nothing where the window that had it is gone.
    virtual void returnKeyboard(quintptr window) { (void)window; }

signals:
    void pressed();
};

} // namespace plomvex
