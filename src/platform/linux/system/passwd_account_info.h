#pragma once

#include "platform/account_info.h"

#include <QByteArray>

namespace plomvex {

// The account's full name from its passwd entry: the GECOS field up to the first comma
// (the rest holds office, phone numbers and the like).
class PasswdAccountInfo final : public AccountInfo {
public:
    QString fullUserName() const override;

    // The full name within a GECOS field.
    static QString fullNameFromGecos(const QByteArray& gecos);
};

} // namespace plomvex
