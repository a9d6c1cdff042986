#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace plomvex {

// Sizes of the link's sealing.
inline constexpr qsizetype kLinkKeyBytes = 32;    // pairing code, salt and each AES-256 key
inline constexpr qsizetype kLinkNonceBytes = 12;
inline constexpr qsizetype kLinkTagBytes = 16;
inline constexpr qsizetype kSealedOverhead = kLinkNonceBytes + kLinkTagBytes;

// The HKDF info labels, 26 ASCII bytes each; the phone app uses the same two.
inline constexpr const char* kDesktopToPhoneLabel = "plomvex-link v1 mac->phone";
inline constexpr const char* kPhoneToDesktopLabel = "plomvex-link v1 phone->mac";

// 32 bytes from the system's secure generator, or nothing when it fails.
std::optional<QByteArray> randomBytes32();

// HKDF-SHA256 of the pairing secret with the connection's salt and a direction label:
// one 32-byte AES-256 key. Nothing when the library fails.
std::optional<QByteArray> deriveLinkKey(const char* label, const QByteArray& secret, const QByteArray& salt);

// The additional data of the n-th sealed message of a direction: n as 8 bytes, big-endian.
QByteArray counterData(std::uint64_t n);

// AES-256-GCM in the combined layout: 12-byte random nonce, ciphertext, 16-byte tag.
// Nothing on any failure.
std::optional<QByteArray> sealBox(const QByteArray& key, const QByteArray& plaintext,
                                  const QByteArray& additionalData);
// The same with a given nonce; only for known-answer tests of the format.
std::optional<QByteArray> sealBoxWithNonce(const QByteArray& key, const QByteArray& nonce,
                                           const QByteArray& plaintext, const QByteArray& additionalData);
// Opens a combined box; nothing when it is shorter than nonce and tag, or when the key,
// the data or the additional data do not match.
std::optional<QByteArray> openBox(const QByteArray& key, const QByteArray& box, const QByteArray& additionalData);

} // namespace plomvex
