#pragma once

#include "platform/system_log.h"

#include <QByteArray>

namespace plomvex {

// Writes to journald with the subsystem and category as their own fields, so
// `journalctl SUBSYSTEM=com.plomvex.macos CATEGORY=ScreenChecks` finds the lines;
// falls back to standard error where no journal listens.
class JournalSystemLog final : public SystemLog {
public:
    JournalSystemLog(QByteArray subsystem, QByteArray category);
    void info(const QString& message) override;

private:
    QByteArray subsystem_;
    QByteArray category_;
};

} // namespace plomvex
