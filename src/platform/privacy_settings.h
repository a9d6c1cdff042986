#pragma once

#include <QString>

namespace plomvex {

// The system settings pane where the user grants a permission.
class PrivacySettings {
public:
    virtual ~PrivacySettings() = default;
    virtual void open(const QString& address) = 0;
};

} // namespace plomvex
