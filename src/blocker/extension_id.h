#pragma once

#include <QByteArray>
#include <QString>

namespace plomvex {

// The id a Chromium browser gives an unpacked extension with this public key: the
// first 16 bytes of the key's SHA-256, each nibble (high first) as a letter "a".."p".
QString extensionIdFromPublicKey(const QByteArray& publicKey);

} // namespace plomvex
