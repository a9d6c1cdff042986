// The store's file: beside the data file, owner-only, replaced atomically, and moved aside
// rather than written over when it does not read.
#include "platform/linux/notifications/freedesktop_reminder_notifications.h"

#include "platform/linux/system/owner_only_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

namespace plomvex {

namespace {

// Appended to the data file's name for its store.
const QString kStoreSuffix = QStringLiteral(".reminder-notifications");
// Where a store that is not one is kept aside: the first free of ".corrupt",
// ".corrupt-2", ... so an earlier one is never overwritten.
const QString kCorruptSuffix = QStringLiteral(".corrupt");
constexpr int kMaxCorruptNames = 100;

// Renames `from` to `to` unless something is at `to` already.
bool renameWithoutReplacing(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: the same, with a moment between look and move.
    struct stat info {};
    if (::lstat(to.constData(), &info) == 0 || errno != ENOENT) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

} // namespace

QString FreedesktopReminderNotifications::storeFileFor(const QString& dataFile)
{
    // Whichever path leads to the data file, its one store.
    const QFileInfo info(dataFile);
    const QString canonical = info.canonicalFilePath();
    return (canonical.isEmpty() ? info.absoluteFilePath() : canonical) + kStoreSuffix;
}

void FreedesktopReminderNotifications::moveStoreAside(const QString& reason)
{
    // Kept aside rather than emptied, so what it held can still be looked at; the next
    // save starts a new store.
    const QByteArray from = QFile::encodeName(storeFile_);
    for (int n = 1; n <= kMaxCorruptNames; ++n) {
        const QString aside = storeFile_ + kCorruptSuffix + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
        if (renameWithoutReplacing(from, QFile::encodeName(aside))) {
            qWarning("Reminder notifications could not be read (%s); the store was moved to %s.", qPrintable(reason),
                     qPrintable(aside));
            return;
        }
        if (errno != EEXIST && errno != ENOTEMPTY)
            break;
    }
    qWarning("Reminder notifications could not be read (%s), nor moved aside: %s", qPrintable(reason),
             std::strerror(errno));
}

Status FreedesktopReminderNotifications::save() const
{
    if (storeUnreadable_)
        return Status::failure(QStringLiteral("the store could not be read, and is not written over"));
    if (pending_.isEmpty() && delivered_.isEmpty() && !QFileInfo::exists(storeFile_))
        return Status::success();
    return writeOwnerOnlyAtomically(storeFile_, encodeReminderStore({pending_, delivered_}));
}

void FreedesktopReminderNotifications::saveOrLog()
{
    if (const Status saved = save(); !saved)
        qWarning("Reminder notifications could not be saved: %s", qPrintable(saved.error()));
}

} // namespace plomvex
