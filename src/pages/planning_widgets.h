#pragma once

#include "engine/tracker.h"
#include "model/tracking_data.h"
#include "ui/sheets.h"

#include <QDialog>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace plomvex {

class ChoiceButtons;

// A row of mutually exclusive segments; `chosen` runs with the index the user picks.
class SegmentedControl : public QWidget {
    Q_OBJECT

public:
    SegmentedControl(const QStringList& labels, int width, QWidget* parent = nullptr);
    void setCurrent(int index);
    int current() const;
    QPushButton* segment(int index) const;

signals:
    void chosen(int index);

private:
    ChoiceButtons* group_;
    std::vector<QPushButton*> segments_;
};

// A widget drawn as a continuous rounded rectangle in one fill (clear when invalid).
class RoundedFill : public QWidget {
public:
    RoundedFill(double radius, const QColor& fill, QWidget* parent = nullptr);
    void setFill(const QColor& fill);
    const QColor& fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
    QColor fill_;
};

// A thin bar filled to a share of its width in the work accent.
class ProgressLine : public QWidget {
public:
    explicit ProgressLine(const QString& accessibleName, QWidget* parent = nullptr);
    void setShare(double share); // clamped to 0...1
    double share() const { return share_; }
    QSize sizeHint() const override { return {120, 6}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double share_ = 0;
};


// Opens an editor sheet that saves through the Tracker. `Editor` is made with the Tracker,
// `args` and the sheet as parent, and has `save()` and the signals `saved` and `cancelled`.
// The Tracker's failure text is cleared when the sheet opens and whenever it goes away,
// so the sheet's failure line shows only what happened while it was open.
template <typename Editor, typename... Args>
Sheet* openEditorSheet(QWidget* parent, Tracker& tracker, int width, const QString& name, Args&&... args);

// A label for the failure text of a sheet that follows the Tracker's `failure`.
QLabel* makeTrackerFailureLine(Tracker& tracker, QWidget* parent);

} // namespace plomvex

namespace plomvex {

// The record as the planning pages count it: the running session's engagement and
// inferred time not yet saved are added. Copies the record only when something is pending.
class FoldedRecord {
public:
    explicit FoldedRecord(const Tracker& tracker);
    const TrackingData& data() const { return copy_ ? *copy_ : *data_; }

private:
    const TrackingData* data_;
    std::optional<TrackingData> copy_;
};

} // namespace plomvex

namespace plomvex {

template <typename Editor, typename... Args>
Sheet* openEditorSheet(QWidget* parent, Tracker& tracker, int width, const QString& name, Args&&... args)
{
    tracker.clearFailure();
    auto* sheet = new Sheet(parent, width, 24, 16);
    sheet->setObjectName(name);
    auto* editor = new Editor(tracker, std::forward<Args>(args)..., sheet);
    sheet->content()->addWidget(editor);
    QObject::connect(editor, &Editor::saved, sheet, &QDialog::accept);
    QObject::connect(editor, &Editor::cancelled, sheet, &QDialog::reject);
    QObject::connect(sheet, &QDialog::finished, &tracker, [&tracker] { tracker.clearFailure(); });
    sheet->open();
    return sheet;
}

} // namespace plomvex
