#pragma once

#include "platform/system_log.h"

#include <QStringList>

namespace plomvex {

// Keeps every line it is given.
class FakeSystemLog final : public SystemLog {
public:
    QStringList lines;
    void info(const QString& message) override { lines.append(message); }
};

} // namespace plomvex
