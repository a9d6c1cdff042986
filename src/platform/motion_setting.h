#pragma once

#include <QObject>

namespace plomvex {

// The desktop's wish for less motion: while it is set, animations are left out and the
// same changes happen at once. Unknown (no desktop setting to read) counts as motion on.
// Main thread.
class MotionSetting : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~MotionSetting() override = default;

    virtual bool reduceMotion() const = 0;

signals:
    // The value of reduceMotion changed.
    void changed();
};

} // namespace plomvex
