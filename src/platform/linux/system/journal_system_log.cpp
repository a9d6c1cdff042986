#include "platform/linux/system/journal_system_log.h"

#include <systemd/sd-journal.h>
#include <syslog.h>

#include <cstdio>

namespace plomvex {

JournalSystemLog::JournalSystemLog(QByteArray subsystem, QByteArray category)
    : subsystem_(std::move(subsystem)), category_(std::move(category))
{
}

void JournalSystemLog::info(const QString& message)
{
    const QByteArray text = message.toUtf8();
    const int sent = sd_journal_send("MESSAGE=%s", text.constData(), "PRIORITY=%i", LOG_INFO,
                                     "SUBSYSTEM=%s", subsystem_.constData(), "CATEGORY=%s", category_.constData(),
                                     "SYSLOG_IDENTIFIER=plomvex", nullptr);
    if (sent < 0)
        std::fprintf(stderr, "plomvex [%s:%s] %s\n", subsystem_.constData(), category_.constData(), text.constData());
}

} // namespace plomvex
