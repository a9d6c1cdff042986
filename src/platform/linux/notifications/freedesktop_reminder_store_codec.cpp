// The store's bytes: JSON, read with the program's own reader, so a store from a newer or
// damaged file keeps every entry that still reads.
#include "platform/linux/notifications/freedesktop_reminder_notifications.h"

#include "json/json_reading.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>
#include <string_view>

namespace plomvex {

namespace {

using Pending = FreedesktopReminderNotifications::Pending;
using Delivered = FreedesktopReminderNotifications::Delivered;
using Server = FreedesktopReminderNotifications::Server;
using Store = FreedesktopReminderNotifications::Store;

QJsonObject serverObject(const Server& server)
{
    return QJsonObject {{QStringLiteral("bus"), server.bus}, {QStringLiteral("server"), server.name}};
}

// ---- reading

using rapidjson::Value;

// The last member of that name, as everywhere in the program's JSON.
const Value* member(const Value& object, std::string_view name)
{
    const Value* found = nullptr;
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it)
        if (std::string_view(it->name.GetString(), it->name.GetStringLength()) == name)
            found = &it->value;
    return found;
}

std::optional<QString> text(const Value& object, std::string_view name)
{
    const Value* value = member(object, name);
    if (!value || !value->IsString())
        return std::nullopt;
    return QString::fromUtf8(value->GetString(), qsizetype(value->GetStringLength()));
}

std::optional<Server> readServer(const Value& object)
{
    const std::optional<QString> bus = text(object, "bus");
    const std::optional<QString> name = text(object, "server");
    if (!bus || !name || name->isEmpty())
        return std::nullopt;
    return Server {*bus, *name};
}

std::optional<Pending> readPending(const Value& object)
{
    if (!object.IsObject())
        return std::nullopt;
    const std::optional<QString> identifier = text(object, "identifier");
    const std::optional<QString> title = text(object, "title");
    const std::optional<QString> body = text(object, "body");
    const Value* due = member(object, "due");
    if (!identifier || identifier->isEmpty() || !title || !body || !due || !due->IsNumber()
        || !std::isfinite(due->GetDouble()))
        return std::nullopt;
    Pending pending {*identifier, *title, *body, due->GetDouble(), std::nullopt};
    if (const Value* by = member(object, "maybeShownBy"); by && by->IsObject())
        pending.maybeShownBy = readServer(*by);
    const auto flag = [&object](std::string_view name) {
        const Value* value = member(object, name);
        return value && value->IsBool() && value->GetBool();
    };
    pending.answeredSince = pending.maybeShownBy && flag("answeredSince");
    pending.offeredAgain = flag("offeredAgain");
    return pending;
}

std::optional<Delivered> readDelivered(const Value& object)
{
    if (!object.IsObject())
        return std::nullopt;
    const std::optional<QString> identifier = text(object, "identifier");
    const std::optional<Server> server = readServer(object);
    const Value* id = member(object, "id");
    if (!identifier || identifier->isEmpty() || !server || !id || !id->IsUint64() || id->GetUint64() == 0
        || id->GetUint64() > std::numeric_limits<quint32>::max())
        return std::nullopt;
    return Delivered {*identifier, *server, quint32(id->GetUint64())};
}

} // namespace

QByteArray encodeReminderStore(const Store& store)
{
    QJsonArray requests;
    for (const Pending& request : store.pending) {
        QJsonObject object {{QStringLiteral("identifier"), request.identifier},
                            {QStringLiteral("title"), request.title},
                            {QStringLiteral("body"), request.body},
                            {QStringLiteral("due"), request.due}};
        if (request.maybeShownBy)
            object.insert(QStringLiteral("maybeShownBy"), serverObject(*request.maybeShownBy));
        if (request.maybeShownBy && request.answeredSince)
            object.insert(QStringLiteral("answeredSince"), true);
        if (request.offeredAgain)
            object.insert(QStringLiteral("offeredAgain"), true);
        requests.append(object);
    }
    QJsonObject top {{QStringLiteral("requests"), requests}};
    if (!store.delivered.isEmpty()) {
        QJsonArray delivered;
        for (const Delivered& shown : store.delivered) {
            QJsonObject object = serverObject(shown.server);
            object.insert(QStringLiteral("identifier"), shown.identifier);
            object.insert(QStringLiteral("id"), qint64(shown.id));
            delivered.append(object);
        }
        top.insert(QStringLiteral("delivered"), delivered);
    }
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

std::optional<Store> decodeReminderStore(const QByteArray& bytes)
{
    rapidjson::Document document;
    if (json::parse(document, std::string_view(bytes.constData(), size_t(bytes.size()))) || !document.IsObject())
        return std::nullopt;
    const Value* requests = member(document, "requests");
    const Value* delivered = member(document, "delivered");
    if (!requests || !requests->IsArray() || (delivered && !delivered->IsArray()))
        return std::nullopt;
    Store store;
    for (const Value& value : requests->GetArray())
        if (std::optional<Pending> pending = readPending(value))
            store.pending.append(std::move(*pending));
    if (delivered)
        for (const Value& value : delivered->GetArray())
            if (std::optional<Delivered> shown = readDelivered(value))
                store.delivered.append(std::move(*shown));
    return store;
}

QByteArray encodePendingReminders(const QList<Pending>& pending)
{
    return encodeReminderStore({pending, {}});
}

QList<Pending> decodePendingReminders(const QByteArray& bytes)
{
    std::optional<Store> store = decodeReminderStore(bytes);
    return store ? std::move(store->pending) : QList<Pending> {};
}

} // namespace plomvex
