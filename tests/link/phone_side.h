#pragma once

#include "link/companion_message.h"
#include "link/link_crypto.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace plomvex::test {

// A copy of a key's bytes, for a test peer and known-answer checks.
inline QByteArray keyBytes(const LinkKey& key)
{
    return QByteArray(reinterpret_cast<const char*>(key.data()), kLinkKeyBytes);
}

// The phone's half of the protocol, for driving the desktop side in tests.
struct PhoneSide {
    explicit PhoneSide(QByteArray pairingSecret) : secret(std::move(pairingSecret)) {}

    QByteArray secret;
    QByteArray sealKey;   // phone to desktop
    QByteArray openKey;   // desktop to phone
    std::uint64_t sent = 0;
    std::uint64_t received = 0;

    static QByteArray header(qsizetype length)
    {
        const auto n = std::uint32_t(length);
        QByteArray out(4, '\0');
        out[0] = char(n >> 24);
        out[1] = char(n >> 16);
        out[2] = char(n >> 8);
        out[3] = char(n);
        return out;
    }
    static QByteArray frame(const QByteArray& body) { return header(body.size()) + body; }

    void takeSalt(const QByteArray& salt)
    {
        sealKey = keyBytes(*deriveLinkKey(kPhoneToDesktopLabel, secret, salt));
        openKey = keyBytes(*deriveLinkKey(kDesktopToPhoneLabel, secret, salt));
    }
    QByteArray sealedBody(const CompanionMessage& message)
    {
        ++sent;
        return *sealBox(sealKey, encodeCompanionMessage(message).value(), counterData(sent));
    }
    QByteArray sealed(const CompanionMessage& message) { return frame(sealedBody(message)); }

    // Splits the desktop's stream into frame bodies; the rest stays in `stream`.
    static std::vector<QByteArray> bodies(QByteArray& stream)
    {
        std::vector<QByteArray> out;
        while (stream.size() >= 4) {
            const auto* b = reinterpret_cast<const unsigned char*>(stream.constData());
            const qsizetype n = qsizetype((std::uint32_t(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3]);
            if (stream.size() < 4 + n)
                break;
            out.push_back(stream.mid(4, n));
            stream.remove(0, 4 + n);
        }
        return out;
    }
    // Opens the desktop's sealed messages in order; nothing for a frame that fails.
    std::vector<std::optional<CompanionMessage>> open(const std::vector<QByteArray>& sealedBodies)
    {
        std::vector<std::optional<CompanionMessage>> out;
        for (const QByteArray& body : sealedBodies) {
            const std::optional<QByteArray> plain = openBox(openKey, body, counterData(received + 1));
            if (!plain) {
                out.push_back(std::nullopt);
                continue;
            }
            ++received;
            Outcome<CompanionMessage> message = decodeCompanionMessage(*plain);
            out.push_back(message ? std::optional(message.value()) : std::nullopt);
        }
        return out;
    }
};

} // namespace plomvex::test
