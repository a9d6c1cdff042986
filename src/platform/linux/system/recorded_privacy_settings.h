#pragma once

#include "platform/privacy_settings.h"

namespace plomvex {

// The desktop has no privacy panes for screen recording or the camera: the
// request is kept (for the pages to tell what was asked) and nothing opens.
class RecordedPrivacySettings final : public PrivacySettings {
public:
    void open(const QString& address) override { lastRequest_ = address; }
    const QString& lastRequest() const { return lastRequest_; }

private:
    QString lastRequest_;
};

} // namespace plomvex
