#pragma once

#include "platform/pairing_store.h"

namespace plomvex {

// The pairing code in the desktop's Secret Service (GNOME Keyring, KWallet) through
// libsecret: one item with the attributes service "com.plomvex.local-clock" and account
// "pairing-v1", holding the 32 raw bytes. No Secret Service reads as no pairing.
class SecretServicePairingStore final : public PairingStore {
public:
    std::optional<QByteArray> read() override;
    bool save(const QByteArray& code) override;
    RemoveResult remove() override;
};

} // namespace plomvex
