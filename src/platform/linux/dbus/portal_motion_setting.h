#pragma once

#include "platform/motion_setting.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <optional>

namespace plomvex {

// The desktop's "enable-animations" of org.gnome.desktop.interface, read through the
// settings portal (org.freedesktop.portal.Settings) on the given bus and followed through
// its SettingChanged signal. The first read is asynchronous, so a slow or missing portal
// never holds up the caller; until it answers, and without a portal, motion stays on.
class PortalMotionSetting final : public MotionSetting {
    Q_OBJECT
public:
    explicit PortalMotionSetting(QDBusConnection bus, QObject* parent = nullptr);
    ~PortalMotionSetting() override;

    bool reduceMotion() const override { return enableAnimations_ == false; }
    // The desktop's value, absent until the portal gave one.
    std::optional<bool> enableAnimations() const { return enableAnimations_; }

private slots:
    // SettingChanged (namespace, key, value); taken as a whole message so any value type arrives.
    void onSettingChanged(const QDBusMessage& message);

private:
    void read();
    void apply(const QVariant& value);

    QDBusConnection bus_;
    std::optional<bool> enableAnimations_;
};

} // namespace plomvex
