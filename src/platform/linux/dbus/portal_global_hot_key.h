#pragma once

#include "platform/global_hot_key.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QVariantMap>

namespace plomvex {

// The hot key through the desktop portal's global shortcuts, for a Wayland session:
// the program asks for a session, binds its one shortcut (Control-Alt-Super-W unless the
// user picks another key when the desktop asks), and hears the portal's Activated
// signal. Only the portal's owner is heard, and only for this program's session.
class PortalGlobalHotKey final : public GlobalHotKey {
    Q_OBJECT
public:
    static constexpr const char* kShortcutID = "status-clock";

    explicit PortalGlobalHotKey(QDBusConnection bus, QObject* parent = nullptr);
    ~PortalGlobalHotKey() override;

    // Whether the desktop's portal offers global shortcuts at all (its interface has a
    // version).
    bool offered() const;

    // Asks the portal for the session; true when it took the request. The binding is
    // finished by the portal's answers; a refusal then leaves the program without a key.
    bool registerHotKey() override;
    void unregisterHotKey() override;
    bool registered() const override { return state_ != State::none && state_ != State::refused; }
    // The portal confirmed the binding.
    bool bound() const { return state_ == State::bound; }

private slots:
    void sessionCreated(uint response, const QVariantMap& results);
    void shortcutsBound(uint response, const QVariantMap& results);
    void activated(const QDBusObjectPath& session, const QString& shortcut, qulonglong timestamp,
                   const QVariantMap& options);

private:
    enum class State { none, creating, binding, bound, refused };

    // Calls a portal method that answers through a request object, listening to the
    // request's Response with `slot` from before the call; false when the call failed.
    bool request(const QString& method, QVariantList arguments, int optionsIndex, const char* slot);
    void endRequest();

    QDBusConnection bus_;
    State state_ = State::none;
    QString requestPath_;
    const char* requestSlot_ = nullptr;
    QString session_;
};

} // namespace plomvex
