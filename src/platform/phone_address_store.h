#pragma once

#include <QStringList>

#include <cstddef>

namespace plomvex {

// The phone's addresses kept with the pairing, the latest first: each has the link's
// place of its own.
inline constexpr std::size_t kSavedPhoneAddresses = 4;

// Where the paired phone's last addresses are kept with the pairing, so that after a
// relaunch each still has the link's place of its own. Main thread; the list is a few
// short lines, read once at launch and written when the phone comes from a new address.
class PhoneAddressStore {
public:
    virtual ~PhoneAddressStore() = default;
    // The saved addresses, the latest first; none when nothing usable is saved.
    virtual QStringList load() = 0;
    // Replaces them; an empty list forgets them.
    virtual void save(const QStringList& addresses) = 0;
};

} // namespace plomvex
