#pragma once

#include <QString>

namespace plomvex {

// The system's log, one channel per subsystem and category.
class SystemLog {
public:
    virtual ~SystemLog() = default;
    virtual void info(const QString& message) = 0;
};

// The channel of the screen checks.
inline constexpr char kScreenLogSubsystem[] = "com.plomvex.macos";
inline constexpr char kScreenLogCategory[] = "ScreenChecks";

} // namespace plomvex
