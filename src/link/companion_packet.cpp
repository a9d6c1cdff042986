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

#include <cmath>

namespace plomvex {

namespace {

constexpr std::size_t kMaxWorkDays = 60;
constexpr qsizetype kMaxLabel = 300;
constexpr double kMaxDayTotal = 172'800;

const char* kMissing = "The data couldn’t be read because it is missing.";
const char* kWrongFormat = "The data couldn’t be read because it isn’t in the correct format.";

Outcome<CompanionPacket> fail(const char* text)
{
    return Outcome<CompanionPacket>::failure(QString::fromUtf8(text));
}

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
    if (bytes.size() > kMaxPacketBytes)
        return fail(kInvalidPacket);
    rapidjson::Document document;
    if (json::parse(document, std::string_view(bytes.constData(), size_t(bytes.size()))) || !document.IsObject())
        return fail(kWrongFormat);

    CompanionPacket packet;
    const auto member = [&](const rapidjson::Value& object, const char* key) -> const rapidjson::Value* {
        const auto it = object.FindMember(key);
        return it == object.MemberEnd() || it->value.IsNull() ? nullptr : &it->value;
    };
    const rapidjson::Value* version = member(document, "version");
    const rapidjson::Value* exportedAt = member(document, "exportedAt");
    const rapidjson::Value* work = member(document, "work");
    const rapidjson::Value* wellness = member(document, "wellness");
    if (!version || !exportedAt || !work || !wellness)
        return fail(kMissing);
    if (!version->IsInt64() || !exportedAt->IsNumber() || !work->IsArray())
        return fail(kWrongFormat);
    packet.version = version->GetInt64();
    packet.exportedAt = exportedAt->GetDouble();
    for (const rapidjson::Value& day : work->GetArray()) {
        if (!day.IsObject())
            return fail(kWrongFormat);
        const rapidjson::Value* date = member(day, "date");
        const rapidjson::Value* total = member(day, "total");
        const rapidjson::Value* label = member(day, "label");
        if (!date || !total || !label)
            return fail(kMissing);
        if (!date->IsNumber() || !total->IsNumber() || !label->IsString())
            return fail(kWrongFormat);
        packet.work.push_back({date->GetDouble(), total->GetDouble(),
                               QString::fromUtf8(label->GetString(), qsizetype(label->GetStringLength()))});
    }
    Outcome<std::vector<WellnessEntry>> entries = readWellnessEntries(*wellness);
    if (!entries)
        return Outcome<CompanionPacket>::failure(QString::fromUtf8(kWrongFormat));
    packet.wellness = std::move(entries).value();
    if (!isValidPacket(packet))
        return fail(kInvalidPacket);
    return packet;
}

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

Outcome<std::vector<WellnessEntry>> readWellnessLog(const QString& path)
{
    using Result = Outcome<std::vector<WellnessEntry>>;
    const Outcome<BoundedRead> read = readBoundedFile(path, kMaxPacketBytes);
    if (!read)
        return Result::failure(read.error());
    if (read.value().tooLarge)
        return Result::failure(QString::fromUtf8(kInvalidPacket));
    Outcome<CompanionPacket> packet = parseCompanionPacket(read.value().bytes);
    if (!packet)
        return Result::failure(packet.error());
    if (packet.value().wellness.empty())
        return Result::failure(QString::fromUtf8(kNoWellnessInPacket));
    return std::move(packet.value().wellness);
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
