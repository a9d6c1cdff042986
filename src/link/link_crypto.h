#pragma once

#include <QByteArray>

#include <array>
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

// A 32-byte key (the pairing code, or a key derived from it) that overwrites its bytes
// when it is reset, moved from or destroyed. It cannot be copied: every copy would be one
// more place the key could be left behind in memory.
class LinkKey {
public:
    // Nothing unless `bytes` holds exactly 32 bytes.
    static std::optional<LinkKey> fromBytes(const QByteArray& bytes);

    LinkKey(LinkKey&& other) noexcept;
    LinkKey& operator=(LinkKey&& other) noexcept;
    LinkKey(const LinkKey&) = delete;
    LinkKey& operator=(const LinkKey&) = delete;
    ~LinkKey();

    const unsigned char* data() const { return bytes_.data(); }
    // The bytes where they are, not copied; valid only while the key lives.
    QByteArray view() const;

private:
    friend std::optional<LinkKey> deriveLinkKey(const char*, const QByteArray&, const QByteArray&);
    LinkKey() = default;
    std::array<unsigned char, 32> bytes_ {};
};

// Overwrites the bytes of a key kept in a QByteArray and empties it. Bytes still shared
// with another array are left to that array: writing them here would first copy them.
void wipeKeyBytes(QByteArray& bytes);

// 32 bytes from the system's secure generator, or nothing when it fails.
std::optional<QByteArray> randomBytes32();

// HKDF-SHA256 of the pairing secret with the connection's salt and a direction label:
// one 32-byte AES-256 key. Nothing when the library fails.
std::optional<LinkKey> deriveLinkKey(const char* label, const QByteArray& secret, const QByteArray& salt);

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
// The same with the key held by the link.
std::optional<QByteArray> sealBox(const LinkKey& key, const QByteArray& plaintext, const QByteArray& additionalData);
std::optional<QByteArray> openBox(const LinkKey& key, const QByteArray& box, const QByteArray& additionalData);

} // namespace plomvex
