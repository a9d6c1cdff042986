#pragma once

#include "pages/goal_fields.h"

#include <QWidget>

class QComboBox;
class QFormLayout;
class QLineEdit;

namespace plomvex {

// The four goal rows as form rows: "Track", "Weekly target (hours)", "Credit toward
// goal" and "Work context". They neither trim nor check; the container's save does.
class GoalFieldsView : public QWidget {
    Q_OBJECT

public:
    GoalFieldsView(const std::vector<WorkItem>& items, const GoalFieldsDraft& draft, QWidget* parent = nullptr);

    const GoalFieldsDraft& draft() const { return draft_; }
    // Offers the current work items, keeping the chosen scope.
    void setItems(const std::vector<WorkItem>& items);

    QComboBox* track() const { return track_; }
    QLineEdit* hours() const { return hours_; }
    QComboBox* basis() const { return basis_; }
    QLineEdit* context() const { return context_; }

signals:
    void changed();

private:
    void fillTrack();
    void showScope();

    GoalFieldsDraft draft_;
    std::vector<ScopeOption> options_;
    std::vector<WorkItem> items_;
    QComboBox* track_;
    QLineEdit* hours_;
    QComboBox* basis_;
    QLineEdit* context_;
};

// A form label in the sheets' text style.
QWidget* makeFormLabel(const QString& text, QWidget* parent);

// The sheets' form rows: labels beside fields that take the remaining width.
QFormLayout* makeSheetForm(QWidget* owner = nullptr);

// A section heading inside a picker: shown, never chosen.
void addPickerHeading(QComboBox* picker, const QString& title);

} // namespace plomvex
