#pragma once

#include "ui/activity_content.h"
#include "ui/render_coalescer.h"

#include <QWidget>

#include <map>

class QLabel;

namespace plomvex {

class Tracker;

// The live activity table: the evidence heading and the signal rows. Its rows are made
// once and shown, hidden and retitled as the Tracker publishes.
class ActivityDetails : public QWidget {
    Q_OBJECT

public:
    ActivityDetails(Tracker& tracker, bool expanded, QWidget* parent = nullptr);
    const ActivityDetailsContent& content() const { return content_; }
    // The value label of a row (shown or not), for tests.
    QLabel* value(const QString& label) const;
    // The line under a row naming where its signal comes from (shown or not), for tests.
    QLabel* source(const QString& label) const;

private:
    void render();

    Tracker& tracker_;
    const bool expanded_;
    ActivityDetailsContent content_;
    bool rendered_ = false;
    QLabel* heading_;
    struct RowLabels {
        QLabel* label;
        QLabel* value;
        QLabel* source;
    };
    std::map<QString, RowLabels> rows_;
    QLabel* unavailable_;
    RenderCoalescer rendering_{this, [this] { render(); }};
};

} // namespace plomvex
