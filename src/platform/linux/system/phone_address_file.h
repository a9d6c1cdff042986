#pragma once

#include "platform/phone_address_store.h"

#include <QString>

namespace plomvex {

// The phone's addresses in a small owner-only file of the program's own beside the data
// file: a JSON array of address texts, the latest first. The data file's format stays as
// it is. A file that is not such a list is taken for none (and replaced at the next save).
class PhoneAddressFile final : public PhoneAddressStore {
public:
    explicit PhoneAddressFile(QString path);

    // Beside the data file, in its folder.
    static QString fileFor(const QString& dataFile);

    QStringList load() override;
    void save(const QStringList& addresses) override;

private:
    QString path_;
};

} // namespace plomvex
