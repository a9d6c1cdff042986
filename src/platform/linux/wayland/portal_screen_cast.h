#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

namespace plomvex {

// One monitor the desktop portal shares: the PipeWire node that carries its picture and
// where it lies on the desktop (empty when the portal does not say).
struct PortalStream {
    quint32 nodeID = 0;
    QRect area;

    bool operator==(const PortalStream&) const = default;
};

// The conversation with the desktop portal's ScreenCast (org.freedesktop.portal.Desktop):
// a session, one monitor selected, the share started, and the PipeWire remote that
// carries its picture. The portal may ask the user; it hands back a restore token, kept
// owner-only in `tokenFile`, with which a later start restores the same grant without
// asking again. Every answer arrives as a Response signal of a Request object, believed
// only from the portal's owner on the request's own path. Main thread.
class PortalScreenCast final : public QObject {
    Q_OBJECT
public:
    enum class State {
        idle,        // nothing asked yet, or the share ended
        starting,    // waiting for the portal (and perhaps the user)
        started,     // streams and the PipeWire remote are ready
        refused,     // the user cancelled or the portal declined
        unavailable, // no portal, or no ScreenCast on it
    };

    PortalScreenCast(QDBusConnection bus, QString tokenFile, QObject* parent = nullptr);
    ~PortalScreenCast() override;
    PortalScreenCast(const PortalScreenCast&) = delete;
    PortalScreenCast& operator=(const PortalScreenCast&) = delete;

    // The token file beside a data file.
    static QString tokenFileFor(const QString& dataFile);

    // Whether a grant from an earlier run can be restored.
    bool hasRestoreToken() const;
    // Starts the conversation unless one runs or the share is on; `stateChanged` tells
    // how it ended.
    void start();
    // Ends the share (the portal session is closed).
    void close();

    State state() const { return state_; }
    QList<PortalStream> streams() const { return streams_; }
    // The PipeWire remote of the share; invalid unless started.
    QDBusUnixFileDescriptor pipeWireRemote() const { return remote_; }

signals:
    void stateChanged(PortalScreenCast::State state);

private slots:
    void onResponse(const QDBusMessage& message);
    void onSessionClosed(const QDBusMessage& message);

private:
    enum class Step { none, createSession, selectSources, start };

    QString nextHandleToken();
    void listenForResponse(const QString& path);
    void stopListening();
    void callRequest(Step step, const QString& method, const QVariantList& arguments, const QString& handleToken);
    void sessionCreated(const QVariantMap& results);
    void sourcesSelected();
    void shareStarted(const QVariantMap& results);
    void openRemote();
    void finish(State state);
    void endSession(bool closeOnPortal);
    QString readRestoreToken() const;
    void keepRestoreToken(const QString& token);

    QDBusConnection bus_;
    QString tokenFile_;
    State state_ = State::idle;
    Step step_ = Step::none;
    QString requestPath_; // where the pending step's Response comes from
    QString sessionPath_;
    QList<PortalStream> streams_;
    QDBusUnixFileDescriptor remote_;
    quint64 serial_ = 0; // makes every conversation's tokens new; late replies of older ones are dropped
    int handleCount_ = 0;
};

} // namespace plomvex
