#pragma once

#include "platform/tray_hosts.h"

namespace plomvex {

// A tray whose presence the test sets; `appear` plays a panel that starts later.
class FakeTrayHosts final : public TrayHosts {
public:
    bool present = false;

    bool available() const override { return present; }
    void appear()
    {
        present = true;
        emit appeared();
    }
};

} // namespace plomvex
