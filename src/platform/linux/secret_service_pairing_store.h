#pragma once

#include "platform/pairing_store.h"

#include <QDBusConnection>
#include <QObject>
#include "platform/owned_pool.h"

#include <memory>

namespace plomvex {

// The pairing code in the desktop's Secret Service (GNOME Keyring, KWallet) through
// libsecret: one item with the attributes service "com.plomvex.local-clock" and account
// "pairing-v1", holding the 32 raw bytes. A lookup runs on a thread of its own: a locked
// keyring is asked to unlock once per run (its prompt never holds the program's
// window), and after that only looked at. The keyring is followed on `bus`: when it
// starts or a collection changes (is unlocked), `onChanged` runs.
class SecretServicePairingStore final : public QObject, public PairingStore {
    Q_OBJECT
public:
    explicit SecretServicePairingStore(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~SecretServicePairingStore() override;

    void lookUp(LookedUp done) override;
    bool save(const QByteArray& code) override;
    RemoveResult remove() override;

    // The lookup itself, blocking: for the lookup thread (and tests).
    struct Cancel;
    static Lookup lookUpNow(bool mayAskToUnlock, Cancel* cancel = nullptr);

private slots:
    void keyringChanged();

private:
    QDBusConnection bus_;
    std::shared_ptr<Cancel> cancel_;
    bool asked_ = false;
    OwnedPool pool_;
};

} // namespace plomvex
