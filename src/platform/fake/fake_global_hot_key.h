#pragma once

#include "platform/global_hot_key.h"

namespace plomvex {

// A hot key tests press; `refuse` makes registration fail as a taken key does.
class FakeGlobalHotKey final : public GlobalHotKey {
    Q_OBJECT
public:
    using GlobalHotKey::GlobalHotKey;

    bool registerHotKey() override
    {
        registered_ = !refuse;
        return registered_;
    }
    void unregisterHotKey() override { registered_ = false; }
    bool registered() const override { return registered_; }

    // Delivers a press only while registered, as a real grab does.
    void press()
    {
        if (registered_)
            emit pressed();
    }

    bool refuse = false;

private:
    bool registered_ = false;
};

} // namespace plomvex
