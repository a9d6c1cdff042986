#include "blocker/extension_id.h"

#include <QCryptographicHash>

namespace plomvex {

namespace {
constexpr int kIdDigestBytes = 16;
}

QString extensionIdFromPublicKey(const QByteArray& publicKey)
{
    const QByteArray digest = QCryptographicHash::hash(publicKey, QCryptographicHash::Sha256);
    QString id;
    id.reserve(kIdDigestBytes * 2);
    for (int i = 0; i < kIdDigestBytes; ++i) {
        const auto byte = static_cast<unsigned char>(digest[i]);
        id.append(QChar(u'a' + (byte >> 4)));
        id.append(QChar(u'a' + (byte & 0x0f)));
    }
    return id;
}

} // namespace plomvex
