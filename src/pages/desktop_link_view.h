#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace plomvex {

class ActionButton;
class DesktopLink;
class SecretClipboard;
class SymbolLabel;

// One line: the link's status with its symbol, warm while a phone is connected.
class LinkStatus : public QWidget {
public:
    explicit LinkStatus(QWidget* parent = nullptr);
    void setState(const QString& status, bool connected);

private:
    SymbolLabel* idle_;
    SymbolLabel* live_;
    QLabel* text_;
};

// The pairing panel of the phone page: the link's state, creating, showing, copying and
// removing the pairing code, asking a locked keyring to unlock, where a phone that cannot
// discover the link connects, and the last pairing error. The code stays hidden until
// asked for each time the view is shown.
class DesktopLinkView : public QWidget {
    Q_OBJECT

public:
    DesktopLinkView(DesktopLink& bridge, SecretClipboard& clipboard, QWidget* parent = nullptr);

    bool showCode() const { return showCode_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    DesktopLink& bridge_;
    SecretClipboard& clipboard_;
    bool showCode_ = false;

    LinkStatus* status_;
    ActionButton* create_;
    ActionButton* toggle_;
    ActionButton* unpair_;
    ActionButton* unlock_;
    QWidget* codeRow_;
    QLabel* code_;
    QLabel* pasteHint_;
    QLabel* directAddress_;
    QLabel* note_;
};

} // namespace plomvex
