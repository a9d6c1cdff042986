#pragma once

#include "ui/panel_widgets.h"

namespace plomvex {

class Tracker;

// "Switch work" ("Choose work" while nothing is active): one submenu per group with its
// items and a new-item entry. Its entries are made each time it opens.
class SwitchWorkMenu : public SymbolMenuButton {
public:
    explicit SwitchWorkMenu(Tracker& tracker, QWidget* parent = nullptr);
    void refresh();

private:
    void fillMenu();
    Tracker& tracker_;
};

// The quiet-work menu: shown only while an item is active outside paper mode; its
// label is the kind in force.
class QuietWorkMenu : public SymbolMenuButton {
public:
    explicit QuietWorkMenu(Tracker& tracker, QWidget* parent = nullptr);
    void refresh();

private:
    void fillMenu();
    Tracker& tracker_;
};

} // namespace plomvex
