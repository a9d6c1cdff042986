#include "platform/linux/dbus/geoclue_location_provider.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <cmath>

namespace plomvex {

namespace {
const QString kService = QStringLiteral("org.freedesktop.GeoClue2");
const QString kManagerPath = QStringLiteral("/org/freedesktop/GeoClue2/Manager");
const QString kManagerInterface = QStringLiteral("org.freedesktop.GeoClue2.Manager");
const QString kClientInterface = QStringLiteral("org.freedesktop.GeoClue2.Client");
const QString kLocationInterface = QStringLiteral("org.freedesktop.GeoClue2.Location");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// GeoClue's accuracy levels and the coarsest accuracy, in metres, each one promises.
constexpr uint kAccuracyExact = 8;
constexpr uint kAccuracyStreet = 6;
constexpr uint kAccuracyNeighborhood = 5;
constexpr uint kAccuracyCity = 4;
constexpr uint kAccuracyCountry = 1;
constexpr double kStreetMetres = 1000;
constexpr double kNeighborhoodMetres = 3000;
constexpr double kCityMetres = 15000;
constexpr double kCountryMetres = 300000;

uint accuracyLevelFor(double metres)
{
    if (metres < kStreetMetres)
        return kAccuracyExact;
    if (metres < kNeighborhoodMetres)
        return kAccuracyStreet;
    if (metres < kCityMetres)
        return kAccuracyNeighborhood;
    if (metres < kCountryMetres)
        return kAccuracyCity;
    return kAccuracyCountry;
}

bool isAccessDenied(const QDBusError& error)
{
    return error.type() == QDBusError::AccessDenied;
}

bool isServiceMissing(const QDBusError& error)
{
    return error.type() == QDBusError::ServiceUnknown || error.type() == QDBusError::Disconnected
        || error.type() == QDBusError::UnknownObject || error.type() == QDBusError::UnknownMethod;
}

// GeoClue's Timestamp: seconds and microseconds since 1970.
std::optional<Date> timestampOf(const QVariant& value)
{
    if (!value.canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = value.value<QDBusArgument>();
    quint64 seconds = 0;
    quint64 microseconds = 0;
    argument.beginStructure();
    argument >> seconds >> microseconds;
    argument.endStructure();
    if (seconds == 0)
        return std::nullopt;
    return double(seconds) + double(microseconds) / 1e6 - kReferenceDateOffset;
}
} // namespace

GeoClueLocationProvider::GeoClueLocationProvider(QDBusConnection bus, const Clock& clock, QString desktopId,
    QObject* parent)
    : LocationProvider(parent), bus_(std::move(bus)), clock_(clock), desktopId_(std::move(desktopId)),
      accuracyLevel_(kAccuracyExact)
{
}

GeoClueLocationProvider::~GeoClueLocationProvider()
{
    stopClient();
}

bool GeoClueLocationProvider::servicesEnabled() const
{
    double uptime = clock_.uptime();
    if (serviceKnown_ && uptime - serviceCheckedAt_ < kServiceCheckInterval)
        return serviceFound_;
    serviceKnown_ = true;
    serviceCheckedAt_ = uptime;
    serviceFound_ = false;
    if (!bus_.isConnected() || !bus_.interface())
        return false;
    QDBusConnectionInterface* bus = bus_.interface();
    serviceFound_ = bus->isServiceRegistered(kService).value()
        || bus->activatableServiceNames().value().contains(kService);
    return serviceFound_;
}

void GeoClueLocationProvider::configure(double desiredAccuracy, double distanceFilter)
{
    accuracyLevel_ = accuracyLevelFor(desiredAccuracy);
    distanceThreshold_ = distanceFilter > 0 ? uint(std::lround(distanceFilter)) : 0;
    if (!clientPath_.isEmpty()) {
        setClientProperty(QStringLiteral("RequestedAccuracyLevel"), accuracyLevel_);
        setClientProperty(QStringLiteral("DistanceThreshold"), distanceThreshold_);
    }
}

void GeoClueLocationProvider::requestAuthorization()
{
    if (authorization_ == LocationAuthorization::notDetermined)
        startClient();
}

void GeoClueLocationProvider::startUpdating()
{
    wantUpdates_ = true;
    if (authorization_ == LocationAuthorization::authorized)
        startClient();
}

void GeoClueLocationProvider::stopUpdating()
{
    wantUpdates_ = false;
    stopClient();
}

void GeoClueLocationProvider::startClient()
{
    if (starting_ || active_ || !servicesEnabled())
        return;
    starting_ = true;
    if (!clientPath_.isEmpty()) {
        QDBusMessage start = QDBusMessage::createMethodCall(kService, clientPath_, kClientInterface,
            QStringLiteral("Start"));
        auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(start), this);
        connect(call, &QDBusPendingCallWatcher::finished, this, &GeoClueLocationProvider::onStarted);
        return;
    }
    QDBusMessage create = QDBusMessage::createMethodCall(kService, kManagerPath, kManagerInterface,
        QStringLiteral("GetClient"));
    auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(create), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, &GeoClueLocationProvider::onClientCreated);
}

void GeoClueLocationProvider::onClientCreated(QDBusPendingCallWatcher* call)
{
    call->deleteLater();
    QDBusPendingReply<QDBusObjectPath> reply = *call;
    if (reply.isError()) {
        starting_ = false;
        if (isServiceMissing(reply.error()))
            serviceFound_ = false;
        emit failed(reply.error().message());
        return;
    }
    clientPath_ = reply.value().path();
    bus_.connect(kService, clientPath_, kClientInterface, QStringLiteral("LocationUpdated"), this,
        SLOT(onLocationUpdated(QDBusObjectPath, QDBusObjectPath)));
    // Messages to one peer arrive in order, so these are in place before Start.
    setClientProperty(QStringLiteral("DesktopId"), desktopId_);
    setClientProperty(QStringLiteral("RequestedAccuracyLevel"), accuracyLevel_);
    setClientProperty(QStringLiteral("DistanceThreshold"), distanceThreshold_);
    QDBusMessage start = QDBusMessage::createMethodCall(kService, clientPath_, kClientInterface,
        QStringLiteral("Start"));
    auto* started = new QDBusPendingCallWatcher(bus_.asyncCall(start), this);
    connect(started, &QDBusPendingCallWatcher::finished, this, &GeoClueLocationProvider::onStarted);
}

void GeoClueLocationProvider::onStarted(QDBusPendingCallWatcher* call)
{
    call->deleteLater();
    starting_ = false;
    QDBusPendingReply<> reply = *call;
    if (reply.isError()) {
        if (isAccessDenied(reply.error())) {
            setAuthorization(LocationAuthorization::denied);
            return;
        }
        if (isServiceMissing(reply.error())) {
            serviceFound_ = false;
            clientPath_.clear();
        }
        emit failed(reply.error().message());
        return;
    }
    active_ = true;
    setAuthorization(LocationAuthorization::authorized);
    // The start may only have been the permission request.
    if (!wantUpdates_)
        stopClient();
}

void GeoClueLocationProvider::stopClient()
{
    if (!active_ || clientPath_.isEmpty())
        return;
    active_ = false;
    QDBusMessage stop = QDBusMessage::createMethodCall(kService, clientPath_, kClientInterface,
        QStringLiteral("Stop"));
    bus_.asyncCall(stop);
}

void GeoClueLocationProvider::setAuthorization(LocationAuthorization authorization)
{
    if (authorization_ == authorization)
        return;
    authorization_ = authorization;
    emit authorizationChanged();
}

void GeoClueLocationProvider::setClientProperty(const QString& name, const QVariant& value)
{
    QDBusMessage set = QDBusMessage::createMethodCall(kService, clientPath_, kPropertiesInterface,
        QStringLiteral("Set"));
    set << kClientInterface << name << QVariant::fromValue(QDBusVariant(value));
    bus_.asyncCall(set);
}

void GeoClueLocationProvider::onLocationUpdated(const QDBusObjectPath&, const QDBusObjectPath& newLocation)
{
    // GeoClue may report the first fix before the reply to Start arrives.
    if ((active_ || starting_) && newLocation.path() != QLatin1String("/"))
        readLocation(newLocation);
}

void GeoClueLocationProvider::readLocation(const QDBusObjectPath& location)
{
    QDBusMessage getAll = QDBusMessage::createMethodCall(kService, location.path(), kPropertiesInterface,
        QStringLiteral("GetAll"));
    getAll << kLocationInterface;
    auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(getAll), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        QDBusPendingReply<QVariantMap> reply = *finished;
        if (reply.isError()) {
            emit failed(reply.error().message());
            return;
        }
        const QVariantMap properties = reply.value();
        bool latitudeOk = false;
        bool longitudeOk = false;
        bool accuracyOk = false;
        LocationFix fix;
        fix.latitude = properties.value(QStringLiteral("Latitude")).toDouble(&latitudeOk);
        fix.longitude = properties.value(QStringLiteral("Longitude")).toDouble(&longitudeOk);
        fix.horizontalAccuracy = properties.value(QStringLiteral("Accuracy")).toDouble(&accuracyOk);
        if (!latitudeOk || !longitudeOk || !std::isfinite(fix.latitude) || !std::isfinite(fix.longitude)) {
            emit failed(QStringLiteral("The location service sent a position without coordinates."));
            return;
        }
        // An unknown accuracy makes the fix unusable for proximity, as an invalid one is.
        if (!accuracyOk || !std::isfinite(fix.horizontalAccuracy))
            fix.horizontalAccuracy = -1;
        fix.timestamp = timestampOf(properties.value(QStringLiteral("Timestamp"))).value_or(clock_.now());
        if (active_ || starting_)
            emit locationsUpdated({fix});
    });
}

} // namespace plomvex
