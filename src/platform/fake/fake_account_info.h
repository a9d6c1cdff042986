#pragma once

#include "platform/account_info.h"

#include <utility>

namespace plomvex {

class FakeAccountInfo final : public AccountInfo {
public:
    explicit FakeAccountInfo(QString fullName = {}) : fullName_(std::move(fullName)) {}
    QString fullUserName() const override { return fullName_; }
    void setFullUserName(QString fullName) { fullName_ = std::move(fullName); }

private:
    QString fullName_;
};

} // namespace plomvex
