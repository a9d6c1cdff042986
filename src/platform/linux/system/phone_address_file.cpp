#include "platform/linux/system/phone_address_file.h"

#include "platform/linux/system/owner_only_file.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtDebug>

namespace plomvex {

namespace {

// Far more than a few addresses take: anything longer is not ours.
constexpr qint64 kMaxFileBytes = 4096;

} // namespace

PhoneAddressFile::PhoneAddressFile(QString path) : path_(std::move(path)) {}

QString PhoneAddressFile::fileFor(const QString& dataFile)
{
    return QFileInfo(dataFile).absolutePath() + QStringLiteral("/phone-addresses.json");
}

QStringList PhoneAddressFile::load()
{
    const OwnFileRead read = readOwnFile(path_, kMaxFileBytes);
    if (read.state == OwnFileRead::State::missing)
        return {};
    if (read.state != OwnFileRead::State::read) {
        qWarning("The phone's saved addresses could not be read: %s", qPrintable(read.reason));
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(read.bytes);
    QStringList addresses;
    for (const QJsonValue& value : document.array()) {
        // Only addresses as the link names them count.
        const QHostAddress address(value.toString());
        if (address.isNull() || address.toString() != value.toString() || addresses.contains(value.toString()))
            continue;
        addresses.append(value.toString());
        if (std::size_t(addresses.size()) == kSavedPhoneAddresses)
            break;
    }
    return addresses;
}

void PhoneAddressFile::save(const QStringList& addresses)
{
    if (addresses.isEmpty()) {
        if (QFile::exists(path_) && !QFile::remove(path_))
            qWarning("The phone's saved addresses could not be removed from %s", qPrintable(path_));
        return;
    }
    const QByteArray bytes = QJsonDocument(QJsonArray::fromStringList(addresses)).toJson(QJsonDocument::Compact);
    if (const Status status = writeOwnerOnlyAtomically(path_, bytes); !status)
        qWarning("The phone's addresses could not be saved: %s", qPrintable(status.error()));
}

} // namespace plomvex
