#pragma once

#include "link/companion_link.h"
#include "link/companion_message.h"
#include "platform/pairing_store.h"
#include "platform/phone_address_store.h"
#include "model/linux_wording.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace plomvex {

class Tracker;

// Pairing texts of the link view.
inline constexpr const char* kPairingSaveFailed = wording::kPairingSaveFailed.shown;
inline constexpr const char* kPairingRemoveFailed = "Couldn’t remove the saved pairing.";
inline constexpr const char* kPairingLocked =
    "This computer is paired with a phone, but your keyring (Secret Service) is locked. Unlock it to connect.";
inline constexpr const char* kPairingWaitingForKeyring =
    "Your keyring (Secret Service) is still asking for its password to unlock. Answer its prompt, and PLOMVEX "
    "connects once it is unlocked.";
// While the keyring's own prompt asks the user (to unlock, or to choose a password for a
// new keyring), and when the user cancelled it.
inline constexpr const char* kPairingAskingToUnlock =
    "Your keyring (Secret Service) is asking for its password to unlock. Answer its prompt, and PLOMVEX connects "
    "once it is unlocked.";
inline constexpr const char* kPairingAskingToSave =
    "Your keyring (Secret Service) is asking for a password before it saves the pairing code. Answer its prompt, "
    "and PLOMVEX goes on as soon as you do.";
inline constexpr const char* kPairingAskingToRemove =
    "Your keyring (Secret Service) is asking for its password before it removes the saved pairing. Answer its "
    "prompt, and PLOMVEX goes on as soon as you do.";
inline constexpr const char* kPairingSaveCancelled =
    "Your keyring’s prompt was cancelled, so the pairing code was not saved.";
inline constexpr const char* kPairingRemoveCancelled =
    "Your keyring’s prompt was cancelled, so the saved pairing was not removed and this computer stays paired.";
inline constexpr const char* kPairingNoKeyring =
    "No keyring (Secret Service) answers, so a pairing can’t be read or saved. Start GNOME Keyring or KWallet "
    "(or install one); PLOMVEX looks again as soon as one runs.";

// Whether the stored pairing could be read.
enum class PairingAccess {
    readable,   // read, or nothing stored
    lookingUp,  // the first lookup has not answered (the keyring may be asking to unlock)
    locked,     // a pairing is there, but the keyring stays locked
    waiting,    // the keyring's unlock prompt has been open for long; looked up again once answered
    noKeyring,  // no keyring answers
};

// What the keyring's open prompt is asking the user for, as far as the link knows.
enum class KeyringAsking {
    nothing,
    toUnlock, // a lookup or "Unlock" waits on it
    toSave,   // a new pairing code waits on it
    toRemove, // "Unpair iPhone" waits on it
};

// Joins the Tracker to the phone link: keeps the pairing code, turns the Tracker's state
// into the clock the phone shows, sends it when it changes and every fifth tick, carries
// out the phone's requests (each checked against the revision the phone was looking at)
// and mirrors the phone's wellness log. Main thread only.
class DesktopLink : public QObject {
    Q_OBJECT

public:
    // `customDataFile`: the program runs on a data file of its own choosing, so the
    // stored pairing is not used at launch. A pairing that cannot be read yet (a locked
    // or absent keyring) is looked up again when the keyring says it changed.
    DesktopLink(Tracker& tracker, std::unique_ptr<CompanionLink> link, PairingStore& store, bool customDataFile,
                QObject* parent = nullptr);
    // Wipes the pairing code it holds.
    ~DesktopLink() override;

    bool paired() const { return paired_; }
    PairingAccess access() const { return access_; }
    // A save, a removal or an unlock request is waiting for the keyring (which may be
    // showing its unlock prompt); the pairing's actions wait for it too.
    bool busy() const { return saving_ || removing_ || unlocking_; }
    KeyringAsking keyringAsking() const;
    const std::optional<QString>& note() const { return note_; }
    const std::optional<QByteArray>& key() const { return key_; }
    CompanionLink& link() const { return *link_; }
    const std::optional<PhoneClock>& lastSent() const { return lastSent_; }

    // Where the phone's last addresses are kept with the pairing; none keeps them only
    // for the run. Set before `startIfPaired`.
    void setPhoneAddressStore(PhoneAddressStore* store) { addressStore_ = store; }
    const QStringList& phoneAddresses() const { return phoneAddresses_; }

    void startIfPaired();
    // Each answers later, when the keyring does; nothing is started while `busy`.
    void createPairing();
    void unpair();
    // A pairing the keyring keeps locked: asks it to unlock again.
    void unlock();
    void sendClock();

    PhoneClock clockSnapshot() const;
    // Carried out for the phone; true when the clock moved as asked.
    bool perform(PhoneClockAction action, const QString& revision);
    bool selectQuarnelItem(const QUuid& itemID, const QString& revision);
    void importWellness(const std::vector<WellnessEntry>& entries);
    void handle(const CompanionMessage& message);
    void syncClock();

signals:
    void pairingChanged(); // paired, note, key, access or busy
    void pairingCreated(); // a new code was saved and the link started with it

private:
    void lookUp();
    // A pairing may be there but could not be read yet: looked up again when the keyring changes.
    bool unreadable() const
    {
        return access_ == PairingAccess::locked || access_ == PairingAccess::noKeyring
            || access_ == PairingAccess::waiting;
    }
    void lookedUp(const PairingStore::Lookup& lookup);
    // `fresh`: a new pairing, which no address of an earlier phone's comes with.
    void setKey(const QByteArray& code, bool fresh);
    void setPhoneAddresses(const QStringList& addresses);
    void setNote(std::optional<QString> note);
    void forgetPairing();

    QPointer<Tracker> tracker_;
    std::unique_ptr<CompanionLink> link_;
    PairingStore& store_;
    const bool customDataFile_;
    bool paired_ = false;
    PairingAccess access_ = PairingAccess::readable;
    bool lookingUp_ = false;
    bool lookAgain_ = false; // the keyring changed while a lookup was in flight
    bool saving_ = false;
    bool removing_ = false;
    bool unlocking_ = false;
    bool keyringAsking_ = false; // the store says the keyring's prompt is open
    std::optional<QString> note_;
    std::optional<QByteArray> key_;
    std::optional<PhoneClock> lastSent_;
    PhoneAddressStore* addressStore_ = nullptr;
    QStringList phoneAddresses_;
};

// The pairing code as the user copies it: unpadded base64url, 43 characters.
QString pairingCodeText(const QByteArray& code);

} // namespace plomvex
