#pragma once

#include "ui/work_choices.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace plomvex {

class Tracker;

// "All work": every work item by group, the current one checked, held ones marked
// "Resume"; it hands the chosen item to its owner. Rows are remade only when what they
// show changed.
class WorkChoiceList : public QWidget {
public:
    struct Actions {
        std::function<void(const WorkItem&)> onSelect;
        std::function<void()> back;
        std::function<void()> addWork; // empty: no "New work…" button
    };

    WorkChoiceList(Tracker& tracker, bool allowsCurrent, Actions actions, QWidget* parent = nullptr);
    void refresh();
    const std::vector<ChoiceSection>& sections() const { return sections_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tracker& tracker_;
    bool allowsCurrent_;
    Actions actions_;
    std::vector<ChoiceSection> sections_;
    bool built_ = false;
    QVBoxLayout* rows_ = nullptr;
};

} // namespace plomvex
