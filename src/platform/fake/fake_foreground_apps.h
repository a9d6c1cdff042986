#pragma once

#include "platform/foreground_apps.h"

namespace plomvex {

// The front and running applications a test sets by hand.
class FakeForegroundApps final : public ForegroundApps {
public:
    bool available() const override { return available_; }
    std::optional<ApplicationInfo> frontApplication() override
    {
        return available_ ? front_ : std::nullopt;
    }
    QList<ApplicationInfo> runningApplications() override
    {
        ++runningQueries_;
        return available_ ? running_ : QList<ApplicationInfo> {};
    }

    void setAvailable(bool available) { available_ = available; }
    void setFront(std::optional<ApplicationInfo> front) { front_ = std::move(front); }
    void setRunning(QList<ApplicationInfo> running) { running_ = std::move(running); }
    // How often the running list was asked for (it is meant to be cached by callers).
    int runningQueries() const { return runningQueries_; }

private:
    bool available_ = true;
    std::optional<ApplicationInfo> front_;
    QList<ApplicationInfo> running_;
    int runningQueries_ = 0;
};

} // namespace plomvex
