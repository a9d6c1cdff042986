#pragma once

#include <QString>

namespace plomvex {

// Facts about the user account the program runs as.
class AccountInfo {
public:
    virtual ~AccountInfo() = default;
    // The account's full name ("Ada Lovelace"); empty when none is recorded.
    virtual QString fullUserName() const = 0;
};

} // namespace plomvex
