#pragma once

#include "platform/threads/qt_delayed_calls.h"

#include <QObject>
#include <QString>

#include <functional>

class QPushButton;

namespace plomvex {

// How long a copy button says "Copied" before it offers the copy again.
inline constexpr double kCopiedShownSeconds = 2;

// A copy button's word after a copy: "Copied" for a moment, then its own title again, on
// the program's delayed calls; every copy button of the program says it alike. It lives
// as long as the button (its child); `calls` replaces the program's delayed calls in a
// test and must outlive it.
class CopiedFeedback : public QObject {
    Q_OBJECT

public:
    CopiedFeedback(QPushButton* button, QString title, DelayedCalls* calls = nullptr);
    ~CopiedFeedback() override;

    // After a copy: "Copied", and the title again once `kCopiedShownSeconds` have passed.
    void copied();
    // The title now (what was copied is no longer what the button would copy).
    void reset();
    bool showsCopied() const { return pending_.has_value(); }

private:
    void show(const QString& text);

    QPushButton* button_;
    QString title_;
    QtDelayedCalls own_;
    DelayedCalls& calls_;
    std::optional<DelayedCalls::CallID> pending_;
};

} // namespace plomvex
