#include "link/desktop_link.h"

#include "engine/tracker.h"
#include "link/link_crypto.h"
#include "link/wellness_rules.h"
#include "model/uuid_text.h"

#include <utility>

namespace plomvex {

namespace {
constexpr const char* kNoSession = "none";
} // namespace

DesktopLink::DesktopLink(Tracker& tracker, std::unique_ptr<CompanionLink> link, PairingStore& store,
                         bool customDataFile, QObject* parent)
    : QObject(parent), tracker_(&tracker), link_(std::move(link)), store_(store), customDataFile_(customDataFile)
{
    QPointer<DesktopLink> self(this);
    link_->onReady = [self] {
        if (self)
            self->sendClock();
    };
    link_->onMessage = [self](const CompanionMessage& message) {
        if (self)
            self->handle(message);
    };
    link_->onPhoneAddresses = [self](const QStringList& addresses) {
        // A word from a link already stopped for an unpairing saves nothing.
        if (self && self->paired_)
            self->setPhoneAddresses(addresses);
    };
    store_.onChanged = [self] {
        if (!self)
            return;
        // A lookup in flight may have been answered by the keyring that just went away
        // (cancelled when it left): it looks again once answered, whatever it found.
        if (self->lookingUp_) {
            self->lookAgain_ = true;
            return;
        }
        if (self->unreadable())
            self->lookUp();
    };
    store_.onAsking = [self](bool asking) {
        if (!self || self->keyringAsking_ == asking)
            return;
        self->keyringAsking_ = asking;
        emit self->pairingChanged();
    };
    // Queued, so the sync reads the data after the change is complete.
    connect(&tracker, &Tracker::dataChanged, this, &DesktopLink::syncClock, Qt::QueuedConnection);
}

DesktopLink::~DesktopLink()
{
    if (key_)
        wipeKeyBytes(*key_);
    store_.onChanged = nullptr;
    store_.onAsking = nullptr;
}

KeyringAsking DesktopLink::keyringAsking() const
{
    if (!keyringAsking_)
        return KeyringAsking::nothing;
    if (saving_)
        return KeyringAsking::toSave;
    if (removing_)
        return KeyringAsking::toRemove;
    return KeyringAsking::toUnlock;
}

void DesktopLink::startIfPaired()
{
    if (customDataFile_)
        return;
    access_ = PairingAccess::lookingUp;
    emit pairingChanged();
    lookUp();
}

void DesktopLink::lookUp()
{
    if (lookingUp_)
        return;
    lookingUp_ = true;
    QPointer<DesktopLink> self(this);
    store_.lookUp([self](const PairingStore::Lookup& lookup) {
        if (!self)
            return;
        self->lookingUp_ = false;
        self->lookedUp(lookup);
        if (std::exchange(self->lookAgain_, false) && self->unreadable())
            self->lookUp();
    });
}

void DesktopLink::lookedUp(const PairingStore::Lookup& lookup)
{
    // Created or removed by the user meanwhile: that answer is the newer one.
    if (access_ == PairingAccess::readable)
        return;
    switch (lookup.state) {
    case PairingStore::Lookup::State::found:
        access_ = PairingAccess::readable;
        if (lookup.code.size() == kLinkKeyBytes)
            setKey(lookup.code, false);
        else
            emit pairingChanged();
        return;
    case PairingStore::Lookup::State::none:
        access_ = PairingAccess::readable;
        break;
    case PairingStore::Lookup::State::locked:
        access_ = PairingAccess::locked;
        break;
    case PairingStore::Lookup::State::noStore:
        access_ = PairingAccess::noKeyring;
        break;
    case PairingStore::Lookup::State::waiting:
        access_ = PairingAccess::waiting;
        break;
    }
    emit pairingChanged();
}

void DesktopLink::setKey(const QByteArray& code, bool fresh)
{
    if (key_)
        wipeKeyBytes(*key_);
    key_ = code;
    paired_ = true;
    if (fresh) {
        phoneAddresses_.clear();
        if (addressStore_)
            addressStore_->save({});
    } else
        phoneAddresses_ = addressStore_ ? addressStore_->load() : phoneAddresses_;
    link_->setPhoneAddresses(phoneAddresses_);
    emit pairingChanged();
    link_->start(code);
}

void DesktopLink::setPhoneAddresses(const QStringList& addresses)
{
    if (addresses == phoneAddresses_)
        return;
    phoneAddresses_ = addresses;
    if (addressStore_)
        addressStore_->save(addresses);
}

void DesktopLink::setNote(std::optional<QString> note)
{
    note_ = std::move(note);
    emit pairingChanged();
}

void DesktopLink::unlock()
{
    if (access_ != PairingAccess::locked || busy())
        return;
    unlocking_ = true;
    emit pairingChanged();
    QPointer<DesktopLink> self(this);
    store_.askToUnlock([self](const PairingStore::Lookup& lookup) {
        if (!self)
            return;
        self->unlocking_ = false;
        emit self->pairingChanged();
        self->lookedUp(lookup);
    });
}

void DesktopLink::createPairing()
{
    // Never over a pairing that is there but cannot be read yet: the phone holds its code.
    if (access_ != PairingAccess::readable || busy())
        return;
    std::optional<QByteArray> code = randomBytes32();
    if (!code) {
        setNote(QString::fromUtf8(kPairingSaveFailed));
        return;
    }
    saving_ = true;
    emit pairingChanged();
    QPointer<DesktopLink> self(this);
    const auto saving = std::make_shared<QByteArray>(std::move(*code));
    store_.save(*saving, [self, code = saving](PairingStore::SaveResult result) {
        if (self) {
            self->saving_ = false;
            if (result == PairingStore::SaveResult::saved) {
                self->setKey(*code, true);
                self->setNote(std::nullopt);
                emit self->pairingCreated();
            } else if (result == PairingStore::SaveResult::cancelled) {
                self->setNote(QString::fromUtf8(kPairingSaveCancelled));
            } else {
                self->setNote(QString::fromUtf8(kPairingSaveFailed));
            }
        }
        wipeKeyBytes(*code);
    });
}

void DesktopLink::unpair()
{
    if (busy())
        return;
    removing_ = true;
    emit pairingChanged();
    QPointer<DesktopLink> self(this);
    store_.remove([self](PairingStore::RemoveResult result) {
        if (!self)
            return;
        self->removing_ = false;
        if (result == PairingStore::RemoveResult::failed) {
            self->setNote(QString::fromUtf8(kPairingRemoveFailed));
            return;
        }
        if (result == PairingStore::RemoveResult::cancelled) {
            self->setNote(QString::fromUtf8(kPairingRemoveCancelled));
            return;
        }
        self->forgetPairing();
    });
}

void DesktopLink::forgetPairing()
{
    if (key_)
        wipeKeyBytes(*key_);
    key_.reset();
    paired_ = false;
    access_ = PairingAccess::readable;
    note_.reset();
    lastSent_.reset();
    // The phone's addresses go with its pairing.
    setPhoneAddresses({});
    link_->setPhoneAddresses({});
    emit pairingChanged();
    link_->stop();
}

PhoneClock DesktopLink::clockSnapshot() const
{
    PhoneClock clock;
    if (!tracker_)
        return clock;
    const Tracker& tracker = *tracker_;
    const TrackingData& data = tracker.data();
    const std::optional<WorkItem> active = tracker.activeItem();
    const std::optional<WorkItem> paused = tracker.pausedItem();

    if (data.checkIn)
        clock.phase = PhoneClock::Phase::hold;
    else if (data.active)
        clock.phase = PhoneClock::Phase::running;
    else if (data.breakStartedAt)
        clock.phase = PhoneClock::Phase::onBreak;
    else if (paused)
        clock.phase = PhoneClock::Phase::paused;
    else
        clock.phase = PhoneClock::Phase::idle;

    std::optional<QUuid> session;
    if (data.active)
        session = data.active->id;
    else if (!data.completed.empty())
        session = data.completed.back().id;
    clock.revision = (session ? uuidText(*session) : QString::fromLatin1(kNoSession)) + QLatin1Char('/')
        + phaseWord(clock.phase);

    const std::optional<WorkItem>& onClock = active ? active : paused;
    if (onClock) {
        clock.name = onClock->name;
        clock.currentItemID = onClock->id;
    }
    clock.elapsed = tracker.timerSeconds();
    std::vector<PhoneWorkItem> items;
    for (const WorkItem& item : data.items)
        if (item.group == WorkGroup::quarnel)
            items.push_back({item.id, item.name});
    clock.quarnelItems = std::move(items);
    return clock;
}

void DesktopLink::sendClock()
{
    if (!paired_ || !link_->connected() || !tracker_)
        return;
    PhoneClock clock = clockSnapshot();
    link_->send(message::Clock {clock});
    lastSent_ = std::move(clock);
}

void DesktopLink::syncClock()
{
    const PhoneClock clock = clockSnapshot();
    if (!lastSent_ || lastSent_->revision != clock.revision || lastSent_->name != clock.name
        || lastSent_->quarnelItems != clock.quarnelItems)
        sendClock();
}

bool DesktopLink::perform(PhoneClockAction action, const QString& revision)
{
    if (!tracker_)
        return false;
    Tracker& tracker = *tracker_;
    const PhoneClock before = clockSnapshot();
    if (revision != before.revision)
        return false;
    const Date now = tracker.clock().now();
    switch (action) {
    case PhoneClockAction::quarnel:
    case PhoneClockAction::school:
        if (const std::optional<WorkItem> item =
                tracker.itemToStart(action == PhoneClockAction::quarnel ? WorkGroup::quarnel : WorkGroup::school))
            tracker.startWork(item->id, now, false);
        break;
    case PhoneClockAction::stop:
        tracker.clockOut();
        break;
    case PhoneClockAction::startBreak:
        tracker.takeBreak();
        break;
    case PhoneClockAction::resume:
        if (const std::optional<WorkItem> item = tracker.pausedItem())
            tracker.startWork(item->id, now, false);
        break;
    case PhoneClockAction::confirm:
        if (before.phase != PhoneClock::Phase::hold)
            return false;
        tracker.confirmPresence(now);
        break;
    }
    return clockSnapshot().revision != before.revision;
}

bool DesktopLink::selectQuarnelItem(const QUuid& itemID, const QString& revision)
{
    if (!tracker_)
        return false;
    Tracker& tracker = *tracker_;
    if (revision != clockSnapshot().revision)
        return false;
    const std::vector<WorkItem>& items = tracker.data().items;
    const auto item = std::find_if(items.begin(), items.end(), [&](const WorkItem& candidate) {
        return candidate.id == itemID && candidate.group == WorkGroup::quarnel;
    });
    if (item == items.end())
        return false;
    const std::optional<WorkItem> active = tracker.activeItem();
    if (!active || active->id != itemID)
        tracker.startWork(itemID, tracker.clock().now(), false);
    const std::optional<WorkItem> now = tracker.activeItem();
    return now && now->id == itemID;
}

void DesktopLink::importWellness(const std::vector<WellnessEntry>& entries)
{
    if (!tracker_ || entries.size() > kMaxWellnessEntries)
        return;
    if (!std::all_of(entries.begin(), entries.end(), isValidWellnessEntry))
        return;
    const std::vector<WellnessEntry> merged = mergeWellnessEntries({}, entries);
    const std::vector<WellnessEntry> stored = tracker_->data().linkedWellness.value_or(std::vector<WellnessEntry> {});
    if (merged != stored)
        tracker_->updateLinkedWellness(merged);
}

void DesktopLink::handle(const CompanionMessage& message)
{
    if (!paired_ || !link_->connected() || !tracker_)
        return;
    std::optional<std::pair<QUuid, bool>> answer;
    if (const auto* action = std::get_if<message::Action>(&message))
        answer = {action->id, perform(action->action, action->revision)};
    else if (const auto* select = std::get_if<message::SelectQuarnel>(&message))
        answer = {select->id, selectQuarnelItem(select->itemID, select->revision)};
    else if (const auto* wellness = std::get_if<message::Wellness>(&message))
        importWellness(wellness->entries);
    if (answer) {
        // The phone gets the new clock before the answer.
        sendClock();
        link_->send(message::Result {answer->first, answer->second});
    }
}

QString pairingCodeText(const QByteArray& code)
{
    return QString::fromLatin1(code.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace plomvex
