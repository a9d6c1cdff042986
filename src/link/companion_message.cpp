#include "link/companion_message.h"

#include "json/json_reading.h"
#include "model/json_coding.h"
#include "model/uuid_text.h"

#include <array>
#include <cmath>
#include <string_view>

namespace plomvex {

namespace {

using rapidjson::Value;

constexpr std::array<const char*, 5> kPhaseWords {"idle", "running", "hold", "paused", "onBreak"};
constexpr std::array<const char*, 6> kActionWords {"quarnel", "school", "stop", "startBreak", "resume", "confirm"};
// Case names in declaration order of CompanionMessage's alternatives.
constexpr std::array<const char*, 6> kCaseNames {"clock", "action", "selectQuarnel", "result", "wellness",
                                                 "handshake"};

template <typename Enum, size_t N>
std::optional<Enum> wordValue(const std::array<const char*, N>& words, const Value& value)
{
    if (!value.IsString())
        return std::nullopt;
    const std::string_view text(value.GetString(), value.GetStringLength());
    for (size_t i = 0; i < N; ++i)
        if (text == words[i])
            return Enum(i);
    return std::nullopt;
}

// ---- writing

void writeText(JsonWriter& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    out.String(utf8.constData(), rapidjson::SizeType(utf8.size()));
}

void writeUuid(JsonWriter& out, const QUuid& id)
{
    char text[kUuidTextLength];
    writeUuidText(id, text);
    out.String(text, kUuidTextLength);
}

bool writeClock(JsonWriter& out, const PhoneClock& clock)
{
    if (!std::isfinite(clock.elapsed))
        return false;
    out.StartObject();
    out.Key("revision");
    writeText(out, clock.revision);
    out.Key("phase");
    out.String(kPhaseWords[size_t(clock.phase)]);
    if (clock.name) {
        out.Key("name");
        writeText(out, *clock.name);
    }
    out.Key("elapsed");
    out.Double(clock.elapsed);
    if (clock.quarnelItems) {
        out.Key("quarnelItems");
        out.StartArray();
        for (const PhoneWorkItem& item : *clock.quarnelItems) {
            out.StartObject();
            out.Key("id");
            writeUuid(out, item.id);
            out.Key("name");
            writeText(out, item.name);
            out.EndObject();
        }
        out.EndArray();
    }
    if (clock.currentItemID) {
        out.Key("currentItemID");
        writeUuid(out, *clock.currentItemID);
    }
    out.EndObject();
    return true;
}

struct Writer {
    JsonWriter& out;
    QString error;

    bool operator()(const message::Clock& m)
    {
        out.Key("clock");
        out.StartObject();
        out.Key("_0");
        if (!writeClock(out, m.clock)) {
            error = QStringLiteral("clock.elapsed: not a finite number");
            return false;
        }
        out.EndObject();
        return true;
    }
    bool operator()(const message::Action& m)
    {
        out.Key("action");
        out.StartObject();
        out.Key("id");
        writeUuid(out, m.id);
        out.Key("action");
        out.String(kActionWords[size_t(m.action)]);
        out.Key("revision");
        writeText(out, m.revision);
        out.EndObject();
        return true;
    }
    bool operator()(const message::SelectQuarnel& m)
    {
        out.Key("selectQuarnel");
        out.StartObject();
        out.Key("id");
        writeUuid(out, m.id);
        out.Key("itemID");
        writeUuid(out, m.itemID);
        out.Key("revision");
        writeText(out, m.revision);
        out.EndObject();
        return true;
    }
    bool operator()(const message::Result& m)
    {
        out.Key("result");
        out.StartObject();
        out.Key("id");
        writeUuid(out, m.id);
        out.Key("accepted");
        out.Bool(m.accepted);
        out.EndObject();
        return true;
    }
    bool operator()(const message::Wellness& m)
    {
        out.Key("wellness");
        out.StartObject();
        out.Key("_0");
        if (!writeJson(out, m.entries, &error))
            return false;
        out.EndObject();
        return true;
    }
    bool operator()(const message::Handshake&)
    {
        out.Key("handshake");
        out.StartObject();
        out.EndObject();
        return true;
    }
};

// ---- reading

struct Reader {
    QString error;

    template <typename T>
    Outcome<T> fail(const QString& what)
    {
        return Outcome<T>::failure(what);
    }

    const Value* member(const Value& object, const char* key)
    {
        const auto it = object.FindMember(key);
        if (it == object.MemberEnd() || it->value.IsNull())
            return nullptr;
        return &it->value;
    }

    std::optional<QString> text(const Value* value)
    {
        if (!value || !value->IsString())
            return std::nullopt;
        return QString::fromUtf8(value->GetString(), qsizetype(value->GetStringLength()));
    }

    std::optional<QUuid> uuid(const Value* value)
    {
        const std::optional<QString> t = text(value);
        return t ? uuidFromText(*t) : std::nullopt;
    }

    Outcome<PhoneClock> clock(const Value& object)
    {
        if (!object.IsObject())
            return fail<PhoneClock>(QStringLiteral("clock: expected an object"));
        PhoneClock clock;
        const std::optional<QString> revision = text(member(object, "revision"));
        if (!revision)
            return fail<PhoneClock>(QStringLiteral("clock.revision: expected a string"));
        clock.revision = *revision;
        const Value* phase = member(object, "phase");
        const std::optional<PhoneClock::Phase> word = phase ? wordValue<PhoneClock::Phase>(kPhaseWords, *phase)
                                                            : std::nullopt;
        if (!word)
            return fail<PhoneClock>(QStringLiteral("clock.phase: expected a phase word"));
        clock.phase = *word;
        if (const Value* name = member(object, "name")) {
            if (!name->IsString())
                return fail<PhoneClock>(QStringLiteral("clock.name: expected a string"));
            clock.name = text(name);
        }
        const Value* elapsed = member(object, "elapsed");
        if (!elapsed || !elapsed->IsNumber())
            return fail<PhoneClock>(QStringLiteral("clock.elapsed: expected a number"));
        clock.elapsed = elapsed->GetDouble();
        if (const Value* items = member(object, "quarnelItems")) {
            if (!items->IsArray())
                return fail<PhoneClock>(QStringLiteral("clock.quarnelItems: expected an array"));
            std::vector<PhoneWorkItem> list;
            for (const Value& item : items->GetArray()) {
                if (!item.IsObject())
                    return fail<PhoneClock>(QStringLiteral("clock.quarnelItems: expected objects"));
                const std::optional<QUuid> id = uuid(member(item, "id"));
                const std::optional<QString> itemName = text(member(item, "name"));
                if (!id || !itemName)
                    return fail<PhoneClock>(QStringLiteral("clock.quarnelItems: expected an id and a name"));
                list.push_back({*id, *itemName});
            }
            clock.quarnelItems = std::move(list);
        }
        if (const Value* current = member(object, "currentItemID")) {
            clock.currentItemID = uuid(current);
            if (!clock.currentItemID)
                return fail<PhoneClock>(QStringLiteral("clock.currentItemID: expected a UUID"));
        }
        return clock;
    }

    Outcome<CompanionMessage> payload(size_t caseIndex, const Value& body)
    {
        using Out = Outcome<CompanionMessage>;
        const QString name = QString::fromLatin1(kCaseNames[caseIndex]);
        if (!body.IsObject())
            return Out::failure(name + QStringLiteral(": expected an object"));
        switch (caseIndex) {
        case 0: {
            const Value* inner = member(body, "_0");
            if (!inner)
                return Out::failure(QStringLiteral("clock._0: missing"));
            Outcome<PhoneClock> decoded = clock(*inner);
            if (!decoded)
                return Out::failure(decoded.error());
            return CompanionMessage(message::Clock {std::move(decoded).value()});
        }
        case 1: {
            const std::optional<QUuid> id = uuid(member(body, "id"));
            const Value* word = member(body, "action");
            const std::optional<PhoneClockAction> action =
                word ? wordValue<PhoneClockAction>(kActionWords, *word) : std::nullopt;
            const std::optional<QString> revision = text(member(body, "revision"));
            if (!id || !action || !revision)
                return Out::failure(QStringLiteral("action: expected an id, an action word and a revision"));
            return CompanionMessage(message::Action {*id, *action, *revision});
        }
        case 2: {
            const std::optional<QUuid> id = uuid(member(body, "id"));
            const std::optional<QUuid> itemID = uuid(member(body, "itemID"));
            const std::optional<QString> revision = text(member(body, "revision"));
            if (!id || !itemID || !revision)
                return Out::failure(QStringLiteral("selectQuarnel: expected an id, an itemID and a revision"));
            return CompanionMessage(message::SelectQuarnel {*id, *itemID, *revision});
        }
        case 3: {
            const std::optional<QUuid> id = uuid(member(body, "id"));
            const Value* accepted = member(body, "accepted");
            if (!id || !accepted || !accepted->IsBool())
                return Out::failure(QStringLiteral("result: expected an id and accepted"));
            return CompanionMessage(message::Result {*id, accepted->GetBool()});
        }
        case 4: {
            const Value* inner = member(body, "_0");
            if (!inner)
                return Out::failure(QStringLiteral("wellness._0: missing"));
            Outcome<std::vector<WellnessEntry>> entries = readWellnessEntries(*inner);
            if (!entries)
                return Out::failure(QStringLiteral("wellness._0: ") + entries.error());
            return CompanionMessage(message::Wellness {std::move(entries).value()});
        }
        default:
            return CompanionMessage(message::Handshake {});
        }
    }
};

} // namespace

QString phaseWord(PhoneClock::Phase phase)
{
    return QString::fromLatin1(kPhaseWords[size_t(phase)]);
}

QString actionWord(PhoneClockAction action)
{
    return QString::fromLatin1(kActionWords[size_t(action)]);
}

Outcome<QByteArray> encodeCompanionMessage(const CompanionMessage& message)
{
    rapidjson::StringBuffer buffer;
    JsonWriter out(buffer);
    out.StartObject();
    Writer writer {out, {}};
    if (!std::visit(writer, message))
        return Outcome<QByteArray>::failure(writer.error);
    out.EndObject();
    return QByteArray(buffer.GetString(), qsizetype(buffer.GetSize()));
}

Outcome<CompanionMessage> decodeCompanionMessage(const QByteArray& json)
{
    using Out = Outcome<CompanionMessage>;
    rapidjson::Document document;
    if (const auto fault = json::parse(document, std::string_view(json.constData(), size_t(json.size()))))
        return Out::failure(QString::fromUtf8(fault->what.data(), qsizetype(fault->what.size())));
    if (!document.IsObject())
        return Out::failure(QStringLiteral("top level: expected an object"));

    // Only the case names count; a name repeated in the object counts once, its last
    // value wins, as everywhere else in our JSON.
    std::optional<size_t> found;
    const Value* body = nullptr;
    for (auto it = document.MemberBegin(); it != document.MemberEnd(); ++it) {
        const std::string_view key(it->name.GetString(), it->name.GetStringLength());
        for (size_t i = 0; i < kCaseNames.size(); ++i) {
            if (key != kCaseNames[i])
                continue;
            if (found && *found != i)
                return Out::failure(QString::fromLatin1(kWrongKeyCount));
            found = i;
            body = &it->value;
        }
    }
    if (!found)
        return Out::failure(QString::fromLatin1(kWrongKeyCount));
    Reader reader;
    return reader.payload(*found, *body);
}

} // namespace plomvex
