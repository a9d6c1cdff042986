#pragma once

#include "platform/phone_address_store.h"

namespace plomvex {

// Phone addresses kept in memory; counts the saves.
class FakePhoneAddressStore final : public PhoneAddressStore {
public:
    QStringList saved;
    int saves = 0;

    QStringList load() override { return saved; }
    void save(const QStringList& addresses) override
    {
        saved = addresses;
        ++saves;
    }
};

} // namespace plomvex
