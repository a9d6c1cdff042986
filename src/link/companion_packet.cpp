#include "link/companion_packet.h"

#include "engine/atomic_file.h"
#include "engine/regular_file.h"
#include "engine/tracker.h"
#include "link/wellness_rules.h"
#include "model/day_review.h"
#include "json/json_reading.h"
#include "model/json_coding.h"
#include "model/text.h"
#include "model/work_evidence.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <variant>

namespace plomvex {

namespace {

constexpr std::size_t kMaxWorkDays = 60;
constexpr qsizetype kMaxLabel = 300;
constexpr double kMaxDayTotal = 172'800;

const char* kMissing = "The data couldn’t be read because it is missing.";
const char* kWrongFormat = "The data couldn’t be read because it isn’t in the correct format.";

// A refusal: the decoder's sentence, and where in the data it met the fault ("work[2].date")
// with what it found wrong there ("expected a number"), when known.
struct PacketFault {
    const char* text = nullptr;
    QString key;
    QString detail;
};

using PacketRead = std::variant<CompanionPacket, PacketFault>;

PacketRead fail(const char* text, QString key = {}, QString detail = {})
{
    return PacketFault {text, std::move(key), std::move(detail)};
}

PacketRead missing(const QString& key) { return fail(kMissing, key); }

PacketRead wrongFormat(const QString& key, const char* expected)
{
    return fail(kWrongFormat, key, QString::fromUtf8(expected));
}

PacketRead readPacket(const QByteArray& bytes);

} // namespace

bool isValidPacket(const CompanionPacket& packet)
{
    if (packet.version != 1 || packet.work.size() > kMaxWorkDays || packet.wellness.size() > kMaxWellnessEntries)
        return false;
    for (const CompanionWorkDay& day : packet.work)
        if (graphemeCount(day.label) > kMaxLabel || std::isnan(day.total) || day.total < 0 || day.total > kMaxDayTotal)
            return false;
    return std::all_of(packet.wellness.begin(), packet.wellness.end(), isValidWellnessEntry);
}

Outcome<QByteArray> encodeCompanionPacket(const CompanionPacket& packet)
{
    rapidjson::StringBuffer buffer;
    JsonWriter out(buffer);
    out.StartObject();
    out.Key("version");
    out.Int64(packet.version);
    out.Key("exportedAt");
    out.Double(packet.exportedAt);
    out.Key("work");
    out.StartArray();
    for (const CompanionWorkDay& day : packet.work) {
        if (!std::isfinite(day.date) || !std::isfinite(day.total))
            return Outcome<QByteArray>::failure(QStringLiteral("work: not a finite number"));
        out.StartObject();
        out.Key("date");
        out.Double(day.date);
        out.Key("total");
        out.Double(day.total);
        out.Key("label");
        const QByteArray label = day.label.toUtf8();
        out.String(label.constData(), rapidjson::SizeType(label.size()));
        out.EndObject();
    }
    out.EndArray();
    out.Key("wellness");
    QString error;
    if (!writeJson(out, packet.wellness, &error))
        return Outcome<QByteArray>::failure(error);
    out.EndObject();
    return QByteArray(buffer.GetString(), qsizetype(buffer.GetSize()));
}

Outcome<CompanionPacket> parseCompanionPacket(const QByteArray& bytes)
{
    PacketRead read = readPacket(bytes);
    if (auto* fault = std::get_if<PacketFault>(&read))
        return Outcome<CompanionPacket>::failure(QString::fromUtf8(fault->text));
    return std::get<CompanionPacket>(std::move(read));
}

namespace {

PacketRead readPacket(const QByteArray& bytes)
{
    if (bytes.size() > kMaxPacketBytes)
        return fail(kInvalidPacket);
    rapidjson::Document document;
    if (const auto fault = json::parse(document, std::string_view(bytes.constData(), size_t(bytes.size()))))
        return fail(kWrongFormat, {}, QStringLiteral("not JSON: ") + QString::fromStdString(fault->text()));
    if (!document.IsObject())
        return wrongFormat({}, "expected an object");

    CompanionPacket packet;
    const auto member = [&](const rapidjson::Value& object, const char* key) -> const rapidjson::Value* {
        const auto it = object.FindMember(key);
        return it == object.MemberEnd() || it->value.IsNull() ? nullptr : &it->value;
    };
    const rapidjson::Value* version = member(document, "version");
    const rapidjson::Value* exportedAt = member(document, "exportedAt");
    const rapidjson::Value* work = member(document, "work");
    const rapidjson::Value* wellness = member(document, "wellness");
    for (const auto& [value, key] : {std::pair {version, "version"}, {exportedAt, "exportedAt"}, {work, "work"},
                                      {wellness, "wellness"}})
        if (!value)
            return missing(QString::fromUtf8(key));
    if (!version->IsInt64())
        return wrongFormat(QStringLiteral("version"), "expected an integer");
    if (!exportedAt->IsNumber())
        return wrongFormat(QStringLiteral("exportedAt"), "expected a number");
    if (!work->IsArray())
        return wrongFormat(QStringLiteral("work"), "expected an array");
    packet.version = version->GetInt64();
    packet.exportedAt = exportedAt->GetDouble();
    for (rapidjson::SizeType index = 0; index < work->Size(); ++index) {
        const rapidjson::Value& day = (*work)[index];
        const QString at = QStringLiteral("work[%1]").arg(index);
        if (!day.IsObject())
            return wrongFormat(at, "expected an object");
        const rapidjson::Value* date = member(day, "date");
        const rapidjson::Value* total = member(day, "total");
        const rapidjson::Value* label = member(day, "label");
        for (const auto& [value, key] : {std::pair {date, "date"}, {total, "total"}, {label, "label"}})
            if (!value)
                return missing(at + QLatin1Char('.') + QString::fromUtf8(key));
        if (!date->IsNumber() || !total->IsNumber())
            return wrongFormat(at + (date->IsNumber() ? QStringLiteral(".total") : QStringLiteral(".date")),
                               "expected a number");
        if (!label->IsString())
            return wrongFormat(at + QStringLiteral(".label"), "expected a string");
        packet.work.push_back({date->GetDouble(), total->GetDouble(),
                               QString::fromUtf8(label->GetString(), qsizetype(label->GetStringLength()))});
    }
    Outcome<std::vector<WellnessEntry>> entries = readWellnessEntries(*wellness);
    if (!entries) {
        // The entries' reader locates its fault from the list's own top: "[3].at: expected
        // a number", or "top level: expected an array".
        const QString fault = entries.error();
        const qsizetype colon = fault.indexOf(QStringLiteral(": "));
        const QString within = colon < 0 ? QString() : fault.left(colon);
        return fail(kWrongFormat,
                    QStringLiteral("wellness") + (within == QStringLiteral("top level") ? QString() : within),
                    colon < 0 ? fault : fault.mid(colon + 2));
    }
    packet.wellness = std::move(entries).value();
    if (!isValidPacket(packet))
        return fail(kInvalidPacket);
    return packet;
}

} // namespace

CompanionWorkDay companionWorkDay(const Tracker& tracker, const DateInterval& day)
{
    TrackingData data = tracker.data();
    tracker.foldPendingEngagement(data);
    const Date effectiveNow = tracker.effectiveNow();
    const Calendar calendar = tracker.calendar();
    CompanionWorkDay out;
    out.date = day.start;
    out.label = statusText(makeDayReview(day, data, tracker.now(), effectiveNow, calendar));
    for (const WorkItem& item : data.items)
        out.total += itemEvidence(data, item.id, day, effectiveNow, calendar).counted;
    return out;
}

CompanionPacket workSummaryPacket(const Tracker& tracker)
{
    CompanionPacket packet;
    for (const DateInterval& day : dayIntervals(ReportPeriod::month, tracker.now(), tracker.calendar()))
        packet.work.push_back(companionWorkDay(tracker, day));
    packet.exportedAt = tracker.clock().now();
    return packet;
}

QString exportWorkSummary(const Tracker& tracker, const QString& path)
{
    const Outcome<QByteArray> bytes = encodeCompanionPacket(workSummaryPacket(tracker));
    if (!bytes)
        return bytes.error();
    const Status written = writeFileAtomically(
        path, std::string_view(bytes.value().constData(), size_t(bytes.value().size())), realFileSystem());
    return written ? QString::fromUtf8(kWorkSummaryExported) : written.error();
}

Outcome<BoundedRead> readBoundedFile(const QString& path, qsizetype limit)
{
    Outcome<std::unique_ptr<QFile>> opened = openRegularFile(path);
    if (!opened)
        return Outcome<BoundedRead>::failure(opened.error());
    QFile& file = *opened.value();
    if (file.size() > limit)
        return BoundedRead {{}, true};
    // The size can change under us: never read past one byte more.
    QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        return Outcome<BoundedRead>::failure(QStringLiteral("The file couldn’t be read. ") + file.errorString());
    if (bytes.size() > limit)
        return BoundedRead {{}, true};
    return BoundedRead {std::move(bytes), false};
}

namespace {

// The decoder's sentence alone names neither the file nor the fault; the page names both,
// so a hand-edited or half-copied export can be mended: "The data couldn’t be read because
// it is missing: “version” in “log.json”."
QString packetFaultText(const QString& path, const PacketFault& fault)
{
    QString text = QString::fromUtf8(fault.text);
    if (fault.key.isEmpty() && fault.detail.isEmpty())
        return text;
    text.chop(1); // its full stop
    const QString file = QStringLiteral("“") + QFileInfo(path).fileName() + QStringLiteral("”");
    text += fault.key.isEmpty() ? QStringLiteral(": ") + file
                                : QStringLiteral(": “") + fault.key + QStringLiteral("” in ") + file;
    if (!fault.detail.isEmpty())
        text += QStringLiteral(" (") + fault.detail + QLatin1Char(')');
    return text + QLatin1Char('.');
}

} // namespace

Outcome<std::vector<WellnessEntry>> readWellnessLog(const QString& path)
{
    using Result = Outcome<std::vector<WellnessEntry>>;
    const Outcome<BoundedRead> read = readBoundedFile(path, kMaxPacketBytes);
    if (!read)
        return Result::failure(read.error());
    if (read.value().tooLarge)
        return Result::failure(QString::fromUtf8(kInvalidPacket));
    PacketRead packet = readPacket(read.value().bytes);
    if (const auto* fault = std::get_if<PacketFault>(&packet))
        return Result::failure(packetFaultText(path, *fault));
    CompanionPacket& parsed = std::get<CompanionPacket>(packet);
    if (parsed.wellness.empty())
        return Result::failure(QString::fromUtf8(kNoWellnessInPacket));
    return std::move(parsed.wellness);
}

QString mergeWellnessLog(Tracker& tracker, const std::vector<WellnessEntry>& incoming)
{
    tracker.update([&incoming](TrackingData& data) {
        data.wellness = mergeWellnessEntries(data.wellness.value_or(std::vector<WellnessEntry> {}), incoming);
    });
    if (tracker.failure())
        return *tracker.failure();
    return QString::fromUtf8(kWellnessImported);
}

QString importWellnessLog(Tracker& tracker, const QString& path)
{
    const Outcome<std::vector<WellnessEntry>> entries = readWellnessLog(path);
    return entries ? mergeWellnessLog(tracker, entries.value()) : entries.error();
}

} // namespace plomvex
