#include "blocker/focus_blocker_lease.h"

#include "model/json_coding.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <unistd.h>

namespace plomvex {

namespace {
// The lease outlives two missed renewals (every 5 s) and lapses shortly after a third.
constexpr double kLeaseLifetimeSeconds = 16;

Outcome<QByteArray> encodeLease(const FocusBlockerPreferences& preferences, double uptimeNow)
{
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    QString error;
    writer.StartObject();
    writer.Key("pid");
    writer.Int(static_cast<int>(::getpid()));
    writer.Key("expiresAt");
    if (!writer.Double(uptimeNow + kLeaseLifetimeSeconds))
        return Outcome<QByteArray>::failure(QStringLiteral("expiresAt: not a finite number"));
    writer.Key("preferences");
    if (!writeJson(writer, preferences, &error))
        return Outcome<QByteArray>::failure(QStringLiteral("preferences.") + error);
    writer.EndObject();
    return QByteArray(buffer.GetString(), static_cast<qsizetype>(buffer.GetSize()));
}

Status writeAtomically(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes a temporary file beside the target and renames it over.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return Status::failure(error);
    }
    if (!file.commit())
        return Status::failure(file.errorString());
    return Status::success();
}

Status removeLease(const QString& path)
{
    QFile file(path);
    // A lease that is already gone is what we want, not an error.
    if (!file.remove() && file.exists())
        return Status::failure(file.errorString());
    return Status::success();
}
} // namespace

Status writeFocusBlockerLease(const std::optional<FocusBlockerPreferences>& preferences,
                              const QString& directory, double uptimeNow)
{
    const QString path = QDir(directory).filePath(QString::fromLatin1(kFocusBlockerLeaseFileName));
    if (!preferences || !preferences->enabled)
        return removeLease(path);
    auto bytes = encodeLease(*preferences, uptimeNow);
    if (!bytes)
        return Status::failure(bytes.error());
    return writeAtomically(path, bytes.value());
}

} // namespace plomvex
