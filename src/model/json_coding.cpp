#include "model/json_coding.h"

#include "model/uuid_text.h"

#include <rapidjson/error/en.h>
#include <rapidjson/internal/dtoa.h>
#include <rapidjson/internal/itoa.h>

#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace plomvex {

namespace {

using rapidjson::Value;

// Offending texts are quoted in error messages up to this many characters.
constexpr qsizetype kQuotedTextLimit = 80;

// ---------------------------------------------------------------------------------------
// Where a value sits in the record, kept as a chain on the stack and turned into text
// (`completed[3].endReason`) only when something fails.

struct Path {
    const Path* parent = nullptr;
    std::string_view key;   // a member name, or empty
    qsizetype index = -1;   // an array position when >= 0

    Path member(std::string_view name) const { return Path{this, name, -1}; }
    Path element(qsizetype i) const { return Path{this, {}, i}; }

    QString text() const
    {
        QString prefix = parent ? parent->text() : QString();
        if (index >= 0)
            return prefix + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
        if (key.empty())
            return prefix;
        const QString name = QString::fromUtf8(key.data(), qsizetype(key.size()));
        return prefix.isEmpty() ? name : prefix + QLatin1Char('.') + name;
    }
};

QString located(const Path& path, const QString& what)
{
    const QString where = path.text();
    return (where.isEmpty() ? QStringLiteral("top level") : where) + QStringLiteral(": ") + what;
}

QString quoted(const QString& text)
{
    QString shown = text.size() > kQuotedTextLimit ? text.left(kQuotedTextLimit) + QStringLiteral("…") : text;
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

// The first fault of a read or a write, with its path; later ones are dropped.
struct FirstFault {
    QString error;

    bool failed() const { return !error.isEmpty(); }
    void fail(const Path& path, const QString& what)
    {
        if (error.isEmpty())
            error = located(path, what);
    }
};

// ---------------------------------------------------------------------------------------
// Type traits for the generic coders.

template <typename T> struct IsOptional : std::false_type {};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T> struct IsVector : std::false_type {};
template <typename T> struct IsVector<std::vector<T>> : std::true_type {};
template <typename T> struct IsVector<SharedList<T>> : std::true_type {};
template <typename T> struct IsSet : std::false_type {};
template <typename T> struct IsSet<std::set<T>> : std::true_type {};
template <typename T> struct IsMap : std::false_type {};
template <typename K, typename V> struct IsMap<QMap<K, V>> : std::true_type {};

template <typename R, typename T>
concept Is = std::same_as<std::remove_const_t<R>, T>;

// Stored enumerations: the reading half of each stored-text table.
std::optional<WorkGroup> parseStored(const QString& t, WorkGroup*) { return workGroupFromStoredText(t); }
std::optional<EvidenceLevel> parseStored(const QString& t, EvidenceLevel*) { return evidenceLevelFromStoredText(t); }
std::optional<EndReason> parseStored(const QString& t, EndReason*) { return endReasonFromStoredText(t); }
std::optional<AutomaticScreenScope> parseStored(const QString& t, AutomaticScreenScope*)
{
    return automaticScreenScopeFromStoredText(t);
}
std::optional<QuoteMood> parseStored(const QString& t, QuoteMood*) { return quoteMoodFromStoredText(t); }
std::optional<FocusMethod> parseStored(const QString& t, FocusMethod*) { return focusMethodFromStoredText(t); }
std::optional<HomeGoalStyle> parseStored(const QString& t, HomeGoalStyle*) { return homeGoalStyleFromStoredText(t); }
std::optional<WallpaperSource> parseStored(const QString& t, WallpaperSource*) { return wallpaperSourceFromStoredText(t); }
std::optional<FloatingStyle> parseStored(const QString& t, FloatingStyle*) { return floatingStyleFromStoredText(t); }
std::optional<FloatingAnchor> parseStored(const QString& t, FloatingAnchor*) { return floatingAnchorFromStoredText(t); }
std::optional<PetDesign> parseStored(const QString& t, PetDesign*) { return petDesignFromStoredText(t); }
std::optional<GoalBasis> parseStored(const QString& t, GoalBasis*) { return goalBasisFromStoredText(t); }
std::optional<AlertBand> parseStored(const QString& t, AlertBand*) { return alertBandFromStoredText(t); }
std::optional<AlertDelivery::State> parseStored(const QString& t, AlertDelivery::State*)
{
    return alertDeliveryStateFromStoredText(t);
}
std::optional<WellnessEntry::Kind> parseStored(const QString& t, WellnessEntry::Kind*)
{
    return wellnessKindFromStoredText(t);
}

// ---------------------------------------------------------------------------------------
// One field list per record, shared by the reader and the writer. A std::optional member
// is an optional key; every other member is a required key.

template <typename V, Is<WorkItem> R>
void fields(V& v, R& r)
{
    v("id", r.id);
    v("name", r.name);
    v("group", r.group);
    v("contextTerms", r.contextTerms);
}

template <typename V, Is<Session> R>
void fields(V& v, R& r)
{
    v("id", r.id);
    v("itemID", r.itemID);
    v("start", r.start);
    v("end", r.end);
    v("engagement", r.engagement);
    v("evidenceSpans", r.evidenceSpans);
    v("endReason", r.endReason);
    v("lastObservedAt", r.lastObservedAt);
    v("inactivityFailureAt", r.inactivityFailureAt);
}

template <typename V, Is<Engagement> R>
void fields(V& v, R& r)
{
    v("input", r.input);
    v("observed", r.observed);
    v("engaged", r.engaged);
    v("browser", r.browser);
}

template <typename V, Is<InputEvents> R>
void fields(V& v, R& r)
{
    v("clicks", r.clicks);
    v("scrolls", r.scrolls);
    v("typing", r.typing);
}

template <typename V, Is<EvidenceSpan> R>
void fields(V& v, R& r)
{
    v("level", r.level);
    v("start", r.start);
    v("end", r.end);
}

template <typename V, Is<WorkCheckIn> R>
void fields(V& v, R& r)
{
    v("cutoff", r.cutoff);
    v("deadline", r.deadline);
    v("followUpStarted", r.followUpStarted);
    v("phoneLikely", r.phoneLikely);
}

template <typename V, Is<AccountabilityPreferences> R>
void fields(V& v, R& r)
{
    v("checkIns", r.checkIns);
    v("idleMinutes", r.idleMinutes);
    v("replySeconds", r.replySeconds);
    v("screenChecks", r.screenChecks);
    v("cameraChecks", r.cameraChecks);
    v("inactivityCamera", r.inactivityCamera);
    v("periodicCamera", r.periodicCamera);
    v("automaticScreenScope", r.automaticScreenScope);
    v("screenSeconds", r.screenSeconds);
    v("cameraSeconds", r.cameraSeconds);
    v("switchAutomatically", r.switchAutomatically);
    v("pauseOnSystemEvents", r.pauseOnSystemEvents);
    v("stopAtBlockEnd", r.stopAtBlockEnd);
    v("quietCheckIns", r.quietCheckIns);
    v("checkInGraceSeconds", r.checkInGraceSeconds);
    v("saveScreenSamples", r.saveScreenSamples);
    v("saveCameraSamples", r.saveCameraSamples);
    v("captureDays", r.captureDays);
}

template <typename V, Is<HomeClockPreferences> R>
void fields(V& v, R& r)
{
    v("enabled", r.enabled);
    v("shade", r.shade);
    v("mood", r.mood);
    v("method", r.method);
    v("clockSize", r.clockSize);
    v("quoteSize", r.quoteSize);
    v("showGoal", r.showGoal);
    v("goalID", r.goalID);
    v("goalStyle", r.goalStyle);
}

template <typename V, Is<HomeAppearance> R>
void fields(V& v, R& r)
{
    v("autoRotate", r.autoRotate);
    v("rotationSeconds", r.rotationSeconds);
    v("source", r.source);
    v("showDate", r.showDate);
    v("dateSize", r.dateSize);
    v("typeScale", r.typeScale);
    v("showArrows", r.showArrows);
    v("arrowSize", r.arrowSize);
    v("arrowOpacity", r.arrowOpacity);
}

template <typename V, Is<FloatingPreferences> R>
void fields(V& v, R& r)
{
    v("style", r.style);
    v("anchor", r.anchor);
    v("opacity", r.opacity);
    v("size", r.size);
    v("showWhileIdle", r.showWhileIdle);
    v("petWhileIdle", r.petWhileIdle);
    v("petDesign", r.petDesign);
    v("roam", r.roam);
    v("customX", r.customX);
    v("customY", r.customY);
}

template <typename V, Is<FocusProgress> R>
void fields(V& v, R& r)
{
    v("itemID", r.itemID);
    v("baseline", r.baseline);
    v("breakUntil", r.breakUntil);
}

template <typename V, Is<WeeklyGoal> R>
void fields(V& v, R& r)
{
    v("id", r.id);
    v("scope", r.scope);
    v("targetHours", r.targetHours);
    v("basis", r.basis);
    v("context", r.context);
    v("email", r.email);
}

template <typename V, Is<GoalScope> R>
void fields(V& v, R& r)
{
    v("group", r.group);
    v("itemID", r.itemID);
}

template <typename V, Is<EmailRule> R>
void fields(V& v, R& r)
{
    v("recipient", r.recipient);
    v("belowPercent", r.belowPercent);
}

template <typename V, Is<WorkBlock> R>
void fields(V& v, R& r)
{
    v("id", r.id);
    v("itemID", r.itemID);
    v("weekdays", r.weekdays);
    v("startMinute", r.startMinute);
    v("endMinute", r.endMinute);
    v("specificDay", r.specificDay);
}

template <typename V, Is<BlockCompletion> R>
void fields(V& v, R& r)
{
    v("blockID", r.blockID);
    v("day", r.day);
}

template <typename V, Is<SwitchHold> R>
void fields(V& v, R& r)
{
    v("itemID", r.itemID);
    v("elapsed", r.elapsed);
    v("expiresAt", r.expiresAt);
    v("focusBaseline", r.focusBaseline);
}

template <typename V, Is<GroupClock> R>
void fields(V& v, R& r)
{
    v("group", r.group);
    v("elapsed", r.elapsed);
}

template <typename V, Is<GroupClockHold> R>
void fields(V& v, R& r)
{
    v("clock", r.clock);
    v("expiresAt", r.expiresAt);
}

template <typename V, Is<SchoolSite> R>
void fields(V& v, R& r)
{
    v("latitude", r.latitude);
    v("longitude", r.longitude);
}

template <typename V, Is<WorkReminder> R>
void fields(V& v, R& r)
{
    v("id", r.id);
    v("title", r.title);
    v("date", r.date);
    v("workID", r.workID);
}

template <typename V, Is<MeetingNote> R>
void fields(V& v, R& r)
{
    v("id", r.id);
    v("createdAt", r.createdAt);
    v("updatedAt", r.updatedAt);
    v("title", r.title);
    v("body", r.body);
    v("workItemID", r.workItemID);
}

template <typename V, Is<SpotifyShortcut> R>
void fields(V& v, R& r)
{
    v("id", r.id);
    v("name", r.name);
    v("playlist", r.playlist);
    v("track", r.track);
}

template <typename V, Is<AlertWeek> R>
void fields(V& v, R& r)
{
    v("start", r.start);
    v("duration", r.duration);
}

template <typename V, Is<AlertDelivery> R>
void fields(V& v, R& r)
{
    v("week", r.week);
    v("band", r.band);
    v("state", r.state);
    v("failureDetail", r.failureDetail);
}

template <typename V, Is<FocusBlockerPreferences> R>
void fields(V& v, R& r)
{
    v("enabled", r.enabled);
    v("adult", r.adult);
    v("youtube", r.youtube);
    v("tiktok", r.tiktok);
    v("social", r.social);
    v("customDomains", r.customDomains);
}

template <typename V, Is<WellnessEntry> R>
void fields(V& v, R& r)
{
    v("id", r.id);
    v("at", r.at);
    v("kind", r.kind);
    v("title", r.title);
    v("minutes", r.minutes);
    v("calories", r.calories);
    v("latitude", r.latitude);
    v("longitude", r.longitude);
    v("meal", r.meal);
    v("sets", r.sets);
}

template <typename V, Is<LiftSet> R>
void fields(V& v, R& r)
{
    v("id", r.id);
    v("exercise", r.exercise);
    v("reps", r.reps);
    v("kg", r.kg);
}

template <typename V, Is<TrackingData> R>
void fields(V& v, R& r)
{
    v("items", r.items);
    v("completed", r.completed);
    v("active", r.active);
    v("blocks", r.blocks);
    v("completions", r.completions);
    v("presetsInstalled", r.presetsInstalled);
    v("schoolSite", r.schoolSite);
    v("locationEnabled", r.locationEnabled);
    v("focusBlocker", r.focusBlocker);
    v("activityEnabled", r.activityEnabled);
    v("overlayEnabled", r.overlayEnabled);
    v("weeklyGoals", r.weeklyGoals);
    v("preferences", r.preferences);
    v("onboarded", r.onboarded);
    v("checkIn", r.checkIn);
    v("pausedItemID", r.pausedItemID);
    v("pausedReason", r.pausedReason);
    v("breakStartedAt", r.breakStartedAt);
    v("timerCarry", r.timerCarry);
    v("groupClock", r.groupClock);
    v("groupHolds", r.groupHolds);
    v("restoredGroupClockHistory", r.restoredGroupClockHistory);
    v("switchHolds", r.switchHolds);
    v("contextAnswers", r.contextAnswers);
    v("contextPromptsEnabled", r.contextPromptsEnabled);
    v("accentName", r.accentName);
    v("homeDisplayName", r.homeDisplayName);
    v("homeAppearance", r.homeAppearance);
    v("homeClock", r.homeClock);
    v("homeMusicEnabled", r.homeMusicEnabled);
    v("spotifyShortcuts", r.spotifyShortcuts);
    v("focusProgress", r.focusProgress);
    v("homeWallpaperID", r.homeWallpaperID);
    v("floatingPreferences", r.floatingPreferences);
    v("desktopClockEnabled", r.desktopClockEnabled);
    v("desktopClockQuotes", r.desktopClockQuotes);
    v("reminders", r.reminders);
    v("meetingNotes", r.meetingNotes);
    v("wellness", r.wellness);
    v("linkedWellness", r.linkedWellness);
    v("weeklyAlertsEnabledAt", r.weeklyAlertsEnabledAt);
    v("alertDeliveries", r.alertDeliveries);
}

// ---------------------------------------------------------------------------------------
// Reading. The first fault is kept and everything after it is skipped.

struct Reader : FirstFault {};

template <typename T>
void readValue(Reader& reader, const Value& json, const Path& path, T& out);

// The member of an object with the given name; the last one when it occurs more than once.
const Value* lastMember(const Value& object, std::string_view name)
{
    const Value* found = nullptr;
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
        const Value& key = it->name;
        if (key.GetStringLength() == name.size()
            && std::memcmp(key.GetString(), name.data(), name.size()) == 0)
            found = &it->value;
    }
    return found;
}

class FieldReader {
public:
    FieldReader(Reader& reader, const Value& object, const Path& path)
        : reader_(reader), object_(object), path_(path)
    {
    }

    template <typename T>
    void operator()(const char* key, T& field)
    {
        if (reader_.failed())
            return;
        const Path path = path_.member(key);
        const Value* json = lastMember(object_, key);
        if constexpr (IsOptional<T>::value) {
            field.reset();
            if (!json || json->IsNull())
                return;
            typename T::value_type value{};
            readValue(reader_, *json, path, value);
            if (!reader_.failed())
                field = std::move(value);
        } else {
            if (!json)
                reader_.fail(path, QStringLiteral("missing"));
            else if (json->IsNull())
                reader_.fail(path, QStringLiteral("null where a value is required"));
            else
                readValue(reader_, *json, path, field);
        }
    }

private:
    Reader& reader_;
    const Value& object_;
    const Path& path_;
};

QString textOf(const Value& json)
{
    return QString::fromUtf8(json.GetString(), qsizetype(json.GetStringLength()));
}

std::string_view bytesOf(const Value& json)
{
    return {json.GetString(), json.GetStringLength()};
}

// A stored enumeration from its UTF-8 text. Texts already seen are remembered as bytes,
// so a long history costs no text conversion per value.
template <typename T>
std::optional<T> parseStoredBytes(std::string_view bytes)
{
    thread_local std::vector<std::pair<std::string, T>> seen;
    for (const auto& [text, value] : seen) {
        if (text == bytes)
            return value;
    }
    const std::optional<T> value =
        parseStored(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())), static_cast<T*>(nullptr));
    if (value)
        seen.emplace_back(std::string(bytes), *value);
    return value;
}

std::optional<std::int64_t> integerOf(Reader& reader, const Value& json, const Path& path)
{
    if (json.IsInt64())
        return json.GetInt64();
    if (json.IsUint64()) {
        reader.fail(path, QStringLiteral("integer out of range"));
        return std::nullopt;
    }
    if (json.IsDouble()) {
        // A whole number written with a fraction part (3.0) is still a whole number.
        const double d = json.GetDouble();
        constexpr double kTwoTo63 = 9223372036854775808.0;
        if (!std::isfinite(d) || d != std::trunc(d)) {
            reader.fail(path, QStringLiteral("expected an integer"));
            return std::nullopt;
        }
        if (d < -kTwoTo63 || d >= kTwoTo63) {
            reader.fail(path, QStringLiteral("integer out of range"));
            return std::nullopt;
        }
        return static_cast<std::int64_t>(d);
    }
    reader.fail(path, QStringLiteral("expected an integer"));
    return std::nullopt;
}

template <typename T>
void readValue(Reader& reader, const Value& json, const Path& path, T& out)
{
    if constexpr (std::is_same_v<T, bool>) {
        if (!json.IsBool())
            return reader.fail(path, QStringLiteral("expected true or false"));
        out = json.GetBool();
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        if (const auto value = integerOf(reader, json, path))
            out = *value;
    } else if constexpr (std::is_same_v<T, double>) {
        if (!json.IsNumber())
            return reader.fail(path, QStringLiteral("expected a number"));
        const double value = json.GetDouble();
        if (!std::isfinite(value))
            return reader.fail(path, QStringLiteral("not a finite number"));
        out = value;
    } else if constexpr (std::is_same_v<T, QString>) {
        if (!json.IsString())
            return reader.fail(path, QStringLiteral("expected a string"));
        out = textOf(json);
    } else if constexpr (std::is_same_v<T, QUuid>) {
        if (!json.IsString())
            return reader.fail(path, QStringLiteral("expected a UUID string"));
        const auto id = uuidFromText(bytesOf(json));
        if (!id)
            return reader.fail(path, QStringLiteral("not a UUID: ") + quoted(textOf(json)));
        out = *id;
    } else if constexpr (std::is_enum_v<T>) {
        if (!json.IsString())
            return reader.fail(path, QStringLiteral("expected a string"));
        const auto value = parseStoredBytes<T>(bytesOf(json));
        if (!value)
            return reader.fail(path, QStringLiteral("unknown value ") + quoted(textOf(json)));
        out = *value;
    } else if constexpr (IsVector<T>::value || IsSet<T>::value) {
        if (!json.IsArray())
            return reader.fail(path, QStringLiteral("expected an array"));
        out.clear();
        if constexpr (IsVector<T>::value)
            out.reserve(json.Size());
        qsizetype index = 0;
        for (const Value& element : json.GetArray()) {
            typename T::value_type value{};
            readValue(reader, element, path.element(index++), value);
            if (reader.failed())
                return;
            if constexpr (IsVector<T>::value)
                out.push_back(std::move(value));
            else
                out.insert(std::move(value));
        }
    } else if constexpr (IsMap<T>::value) {
        if (!json.IsObject())
            return reader.fail(path, QStringLiteral("expected an object"));
        out.clear();
        for (auto it = json.MemberBegin(); it != json.MemberEnd(); ++it) {
            const std::string_view name(it->name.GetString(), it->name.GetStringLength());
            typename T::mapped_type value{};
            readValue(reader, it->value, path.member(name), value);
            if (reader.failed())
                return;
            out.insert(textOf(it->name), std::move(value)); // a repeated name: the last wins
        }
    } else {
        if (!json.IsObject())
            return reader.fail(path, QStringLiteral("expected an object"));
        FieldReader visitor(reader, json, path);
        fields(visitor, out);
    }
}

template <typename T>
Outcome<T> readRecord(const Value& json)
{
    Reader reader;
    T value{};
    readValue(reader, json, Path{}, value);
    if (reader.failed())
        return Outcome<T>::failure(reader.error);
    return value;
}

// ---------------------------------------------------------------------------------------
// Writing. Stops at the first non-finite number; the half-written text is discarded.

} // namespace

class SessionPieces;

namespace {

// Compact JSON written straight into one byte string, the same text rapidjson's writer
// makes: the data file is encoded without a growing buffer copied at the end, and
// without a converted copy of every text.
class TextOut {
public:
    explicit TextOut(std::size_t capacity) { text_.resize(std::max<std::size_t>(capacity, 64)); }

    void StartObject() { open('{'); }
    void EndObject() { close('}'); }
    void StartArray() { open('['); }
    void EndArray() { close(']'); }
    void Key(const char* key) { Key(key, std::strlen(key)); }
    void Key(const char* key, std::size_t length)
    {
        String(key, length);
        room(1);
        put(':');
        first_ = true;
    }
    void Bool(bool value)
    {
        room(6);
        separate();
        const char* text = value ? "true" : "false";
        const std::size_t length = value ? 4 : 5;
        std::memcpy(at_(), text, length);
        used_ += length;
        first_ = false;
    }
    void Int64(std::int64_t value)
    {
        room(24);
        separate();
        used_ = std::size_t(rapidjson::internal::i64toa(value, at_()) - text_.data());
        first_ = false;
    }
    void Double(double value)
    {
        room(28);
        separate();
        used_ = std::size_t(rapidjson::internal::dtoa(value, at_()) - text_.data());
        first_ = false;
    }
    void String(const char* bytes, std::size_t length)
    {
        room(length * 6 + 3); // every byte escaped at worst
        separate();
        put('"');
        escape(bytes, length);
        put('"');
        first_ = false;
    }
    void Text(const QString& text)
    {
        // Most stored texts are ASCII: copied and escaped without a UTF-8 copy.
        const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
        const qsizetype length = text.size();
        for (qsizetype i = 0; i < length; ++i) {
            if (units[i] >= 0x80) {
                const QByteArray utf8 = text.toUtf8();
                String(utf8.constData(), std::size_t(utf8.size()));
                return;
            }
        }
        room(std::size_t(length) * 6 + 3);
        separate();
        put('"');
        for (qsizetype i = 0; i < length; ++i)
            escapeByte(static_cast<unsigned char>(units[i]));
        put('"');
        first_ = false;
    }

    std::size_t size() const { return used_; }
    std::string_view view() const { return std::string_view(text_.data(), used_); }
    void clear()
    {
        used_ = 0;
        first_ = true;
    }

    std::string take()
    {
        text_.resize(used_);
        return std::move(text_);
    }

    // When set, a record's completed sessions are handed to it instead of written here.
    SessionPieces* sessionPieces = nullptr;

private:
    char* at_() { return text_.data() + used_; }
    void put(char c) { text_[used_++] = c; }
    void room(std::size_t bytes)
    {
        // One more for the separator before a value.
        if (used_ + bytes + 1 > text_.size())
            text_.resize(std::max(text_.size() * 2, used_ + bytes + 1));
    }
    void separate()
    {
        if (!first_)
            put(',');
    }
    void open(char bracket)
    {
        room(1);
        separate();
        put(bracket);
        first_ = true;
    }
    void close(char bracket)
    {
        room(1);
        put(bracket);
        first_ = false;
    }
    void escape(const char* bytes, std::size_t length)
    {
        for (std::size_t i = 0; i < length; ++i)
            escapeByte(static_cast<unsigned char>(bytes[i]));
    }
    // As rapidjson escapes: quote, backslash and control characters; other bytes as they are.
    void escapeByte(unsigned char c)
    {
        static constexpr char kHex[] = "0123456789ABCDEF";
        if (c >= 0x20 && c != '"' && c != '\\') {
            put(char(c));
            return;
        }
        put('\\');
        switch (c) {
        case '"': put('"'); return;
        case '\\': put('\\'); return;
        case '\b': put('b'); return;
        case '\t': put('t'); return;
        case '\n': put('n'); return;
        case '\f': put('f'); return;
        case '\r': put('r'); return;
        default:
            put('u');
            put('0');
            put('0');
            put(kHex[c >> 4]);
            put(kHex[c & 0xF]);
        }
    }

    std::string text_;
    std::size_t used_ = 0;
    bool first_ = true;
};

template <typename Out>
struct Writer : FirstFault {
    explicit Writer(Out& out) : out(out) {}

    Out& out;
};

template <typename Out, typename T>
void writeValue(Writer<Out>& writer, const T& value, const Path& path);

// Hands the sessions to `pieces` (defined with the cache below).
void collectSessions(SessionPieces& pieces, Writer<TextOut>& writer, const SharedList<Session>& sessions,
                     const Path& path);

template <typename Out>
class FieldWriter {
public:
    FieldWriter(Writer<Out>& writer, const Path& path) : writer_(writer), path_(path) {}

    template <typename T>
    void operator()(const char* key, const T& field)
    {
        if (writer_.failed())
            return;
        if constexpr (std::is_same_v<Out, TextOut> && std::is_same_v<T, SharedList<Session>>) {
            if (SessionPieces* pieces = writer_.out.sessionPieces) {
                writer_.out.Key(key);
                writer_.out.StartArray();
                collectSessions(*pieces, writer_, field, path_.member(key));
                writer_.out.EndArray();
                return;
            }
        }
        if constexpr (IsOptional<T>::value) {
            if (!field)
                return;
            writer_.out.Key(key);
            writeValue(writer_, *field, path_.member(key));
        } else {
            writer_.out.Key(key);
            writeValue(writer_, field, path_.member(key));
        }
    }

private:
    Writer<Out>& writer_;
    const Path& path_;
};

void writeText(JsonWriter& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    out.String(utf8.constData(), rapidjson::SizeType(utf8.size()));
}

void writeText(TextOut& out, const QString& text)
{
    out.Text(text);
}

void writeBytes(JsonWriter& out, std::string_view bytes)
{
    out.String(bytes.data(), rapidjson::SizeType(bytes.size()));
}

void writeBytes(TextOut& out, std::string_view bytes)
{
    out.String(bytes.data(), bytes.size());
}

// A stored enumeration's text as UTF-8, made once per value.
template <typename T>
std::string_view storedBytes(T value)
{
    thread_local std::vector<std::pair<T, std::string>> made;
    for (const auto& [known, text] : made) {
        if (known == value)
            return text;
    }
    made.emplace_back(value, storedText(value).toStdString());
    return made.back().second;
}

template <typename Out, typename T>
void writeValue(Writer<Out>& writer, const T& value, const Path& path)
{
    Out& out = writer.out;
    if constexpr (std::is_same_v<T, bool>) {
        out.Bool(value);
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        out.Int64(value);
    } else if constexpr (std::is_same_v<T, double>) {
        if (!std::isfinite(value))
            return writer.fail(path, QStringLiteral("not a finite number"));
        out.Double(value);
    } else if constexpr (std::is_same_v<T, QString>) {
        writeText(out, value);
    } else if constexpr (std::is_same_v<T, QUuid>) {
        char text[kUuidTextLength];
        writeUuidText(value, text);
        writeBytes(out, std::string_view(text, kUuidTextLength));
    } else if constexpr (std::is_enum_v<T>) {
        writeBytes(out, storedBytes(value));
    } else if constexpr (IsVector<T>::value || IsSet<T>::value) {
        out.StartArray();
        qsizetype index = 0;
        for (const auto& element : value) {
            writeValue(writer, element, path.element(index++));
            if (writer.failed())
                return;
        }
        out.EndArray();
    } else if constexpr (IsMap<T>::value) {
        out.StartObject();
        for (auto it = value.cbegin(); it != value.cend(); ++it) {
            const QByteArray key = it.key().toUtf8();
            out.Key(key.constData(), rapidjson::SizeType(key.size()));
            writeValue(writer, it.value(), path.member(std::string_view(key.constData(), key.size())));
            if (writer.failed())
                return;
        }
        out.EndObject();
    } else {
        out.StartObject();
        FieldWriter<Out> visitor(writer, path);
        fields(visitor, value);
        if (writer.failed())
            return;
        out.EndObject();
    }
}

template <typename Out, typename T>
bool writeRecord(Out& out, const T& value, QString* error)
{
    Writer<Out> writer(out);
    writeValue(writer, value, Path{});
    if (writer.failed() && error)
        *error = writer.error;
    return !writer.failed();
}

} // namespace

Outcome<TrackingData> decodeTrackingData(std::string_view bytes)
{
    std::string text(bytes); // parsed in place: the document's strings point into it
    return decodeTrackingDataInPlace(text);
}

namespace {

// Where the first byte sits that does not begin a well-formed UTF-8 sequence (RFC 3629:
// no overlong forms, no surrogates, nothing past U+10FFFF), or npos. The same sequences
// the parser's own check refuses, in one pass that skips runs of ASCII a word at a time.
std::size_t malformedUtf8At(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        std::uint64_t word;
        while (i + sizeof word <= size) {
            std::memcpy(&word, bytes + i, sizeof word);
            if (word & 0x8080808080808080ULL)
                break;
            i += sizeof word;
        }
        if (i >= size)
            break;
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF; // the second byte's range
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return i;
        }
        if (size - i < length || bytes[i + 1] < low || bytes[i + 1] > high)
            return i;
        for (std::size_t k = 2; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return i;
        }
        i += length;
    }
    return std::string_view::npos;
}

// The data file is checked for UTF-8 as a whole before it is parsed: much faster than the
// parser's check, character by character inside every string, on a long history.
constexpr unsigned kDataFileParseFlags = kJsonParseFlags & ~unsigned(rapidjson::kParseValidateEncodingFlag);

} // namespace

Outcome<TrackingData> decodeTrackingDataInPlace(std::string& text)
{
    if (const size_t malformed = malformedUtf8At(text); malformed != std::string::npos) {
        return Outcome<TrackingData>::failure(
            QStringLiteral("not valid JSON: %1 (at byte %2)")
                .arg(QString::fromUtf8(rapidjson::GetParseError_En(rapidjson::kParseErrorStringInvalidEncoding)))
                .arg(malformed));
    }
    rapidjson::Document document;
    if (const auto fault = json::parseInPlace<kDataFileParseFlags>(document, text))
        return Outcome<TrackingData>::failure(QStringLiteral("not valid JSON: ") + QString::fromStdString(fault->text()));
    if (!document.IsObject())
        return Outcome<TrackingData>::failure(QStringLiteral("the top level is not a JSON object"));
    return readRecord<TrackingData>(document);
}

Outcome<std::string> encodeTrackingData(const TrackingData& data)
{
    // Sized after the last file written, so the text is laid down once without growing.
    thread_local std::size_t lastSize = 0;
    TextOut out(lastSize + lastSize / 8 + 4096);
    QString error;
    if (!writeRecord(out, data, &error))
        return Outcome<std::string>::failure(error);
    std::string text = out.take();
    lastSize = text.size();
    return text;
}

// Finds the kept text of each session or makes it, and notes where the texts go.
class SessionPieces {
public:
    SessionPieces(SessionTextCache& cache, EncodedPieces& out) : cache_(cache), out_(out) {}

    void collect(Writer<TextOut>& writer, const SharedList<Session>& sessions, const Path& path)
    {
        using Entries = std::vector<SessionTextCache::Entry>;
        Entries& kept = cache_.entries_;
        cache_.reused_ = 0;
        cache_.encoded_ = 0;
        // Most saves leave the history as it was (the periodic save of a running session):
        // its joined text is then written as it stands.
        bool unchanged = kept.size() == sessions.size();
        for (std::size_t i = 0; unchanged && i < kept.size(); ++i)
            unchanged = kept[i].session.get() == &sessions[i];
        if (unchanged) {
            cache_.reused_ = kept.size();
        } else {
            rebuild(writer, sessions, path);
            if (writer.failed())
                return;
        }
        out_.sessionsAt_ = writer.out.size();
        out_.sessions_ = cache_.text_;
    }

    static bool prepare(const SharedList<Session>& sessions, SessionTextCache& cache, std::size_t count)
    {
        std::vector<SessionTextCache::Entry>& kept = cache.entries_;
        std::size_t i = kept.size();
        if (i > sessions.size() || (i > 0 && kept[i - 1].session.get() != &sessions[i - 1]))
            return false;
        const Path root;
        const Path list = root.member("completed");
        TextOut scratch(4096);
        Writer<TextOut> single(scratch);
        for (const std::size_t end = std::min(sessions.size(), i + count); i < end; ++i) {
            scratch.clear();
            writeValue(single, sessions[i], list.element(qsizetype(i)));
            if (single.failed())
                return false; // the save that writes it reports why
            append(cache.text_, kept, sessions.share(i), scratch.view());
        }
        return i < sessions.size();
    }

    bool encode(const TrackingData& data, QString* error)
    {
        TextOut out(4096); // the record without its history is small
        out.sessionPieces = this;
        if (!writeRecord(out, data, error))
            return false;
        out_.outer_ = out.take();
        return true;
    }

private:
    static void append(std::string& text, std::vector<SessionTextCache::Entry>& entries,
                       std::shared_ptr<const Session> session, std::string_view sessionText)
    {
        if (!entries.empty())
            text.push_back(',');
        entries.push_back({std::move(session), text.size(), sessionText.size()});
        text.append(sessionText);
    }

    // Makes the joined text of `sessions` anew, from the kept texts of the sessions it holds
    // and new texts of the others.
    void rebuild(Writer<TextOut>& writer, const SharedList<Session>& sessions, const Path& path)
    {
        using Entries = std::vector<SessionTextCache::Entry>;
        Entries& kept = cache_.entries_;
        const std::string& keptText = cache_.text_;
        Entries next;
        next.reserve(sessions.size());
        std::string text;
        text.reserve(keptText.size() + keptText.size() / 8 + 4096);
        // Sessions usually stay where they were; the index by value is made only when
        // one moved (a session removed before it).
        std::unordered_map<const Session*, std::size_t> byValue;
        TextOut scratch(4096);
        Writer<TextOut> single(scratch);
        for (std::size_t i = 0; i < sessions.size(); ++i) {
            const Session* session = &sessions[i];
            std::size_t found = kept.size();
            if (i < kept.size() && kept[i].session.get() == session) {
                found = i;
            } else if (!kept.empty()) {
                if (byValue.empty()) {
                    byValue.reserve(kept.size());
                    for (std::size_t k = 0; k < kept.size(); ++k) {
                        if (kept[k].session)
                            byValue.emplace(kept[k].session.get(), k);
                    }
                }
                if (const auto it = byValue.find(session); it != byValue.end())
                    found = it->second;
            }
            if (found < kept.size() && kept[found].session) { // empty once taken: a value listed twice
                SessionTextCache::Entry& entry = kept[found];
                append(text, next, std::move(entry.session), std::string_view(keptText).substr(entry.at, entry.size));
                ++cache_.reused_;
                continue;
            }
            scratch.clear();
            writeValue(single, *session, path.element(qsizetype(i)));
            if (single.failed()) {
                if (!writer.failed())
                    writer.error = single.error; // it names the session's place in the list
                break;
            }
            append(text, next, sessions.share(i), scratch.view());
            ++cache_.encoded_;
        }
        kept = std::move(next);
        cache_.text_ = std::move(text);
    }

    SessionTextCache& cache_;
    EncodedPieces& out_;
};

namespace {

void collectSessions(SessionPieces& pieces, Writer<TextOut>& writer, const SharedList<Session>& sessions,
                     const Path& path)
{
    pieces.collect(writer, sessions, path);
}

} // namespace

Outcome<EncodedPieces> encodeTrackingData(const TrackingData& data, SessionTextCache& cache)
{
    EncodedPieces encoded;
    SessionPieces pieces(cache, encoded);
    QString error;
    if (!pieces.encode(data, &error))
        return Outcome<EncodedPieces>::failure(error);
    return encoded;
}

bool prepareSessionTexts(const SharedList<Session>& sessions, SessionTextCache& cache, std::size_t count)
{
    return SessionPieces::prepare(sessions, cache, count);
}

std::vector<std::string_view> EncodedPieces::pieces() const
{
    const std::string_view outer(outer_);
    return {outer.substr(0, sessionsAt_), sessions_, outer.substr(sessionsAt_)};
}

std::size_t EncodedPieces::size() const
{
    return outer_.size() + sessions_.size();
}

std::string EncodedPieces::joined() const
{
    std::string text;
    text.reserve(size());
    for (std::string_view piece : pieces())
        text.append(piece);
    return text;
}

bool writeJson(JsonWriter& writer, const FocusBlockerPreferences& value, QString* error)
{
    return writeRecord(writer, value, error);
}

bool writeJson(JsonWriter& writer, const WellnessEntry& value, QString* error)
{
    return writeRecord(writer, value, error);
}

bool writeJson(JsonWriter& writer, const std::vector<WellnessEntry>& values, QString* error)
{
    return writeRecord(writer, values, error);
}

Outcome<FocusBlockerPreferences> readFocusBlockerPreferences(const rapidjson::Value& value)
{
    return readRecord<FocusBlockerPreferences>(value);
}

Outcome<WellnessEntry> readWellnessEntry(const rapidjson::Value& value)
{
    return readRecord<WellnessEntry>(value);
}

Outcome<std::vector<WellnessEntry>> readWellnessEntries(const rapidjson::Value& value)
{
    return readRecord<std::vector<WellnessEntry>>(value);
}

} // namespace plomvex
