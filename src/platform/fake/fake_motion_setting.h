#pragma once

#include "platform/motion_setting.h"

namespace plomvex {

// A motion setting tests turn on and off.
class FakeMotionSetting final : public MotionSetting {
    Q_OBJECT
public:
    using MotionSetting::MotionSetting;

    bool reduceMotion() const override { return reduce_; }
    void setReduceMotion(bool reduce)
    {
        if (reduce_ == reduce)
            return;
        reduce_ = reduce;
        emit changed();
    }

private:
    bool reduce_ = false;
};

} // namespace plomvex
