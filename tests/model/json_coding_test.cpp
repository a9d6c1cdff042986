#include "model/json_coding.h"
#include "model/uuid_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace plomvex {
namespace {

const QUuid kItemId = QUuid::fromString(QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301"));
const QUuid kOtherId = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000AB"));

// A record with every optional field present, at every level.
TrackingData fullRecord()
{
    TrackingData d;
    d.items = {WorkItem{kItemId, QStringLiteral("Essay \u2019draft\u2019 \U0001F4DA"), WorkGroup::school,
                        QStringLiteral("essay, draft")}};
    Session s;
    s.id = kOtherId;
    s.itemID = kItemId;
    s.start = 0;
    s.end = 3600.25;
    s.engagement = Engagement{InputEvents{3, 4, std::numeric_limits<std::int64_t>::max()}, 3600, 1200.5, 0.1};
    s.evidenceSpans = std::vector<EvidenceSpan>{{EvidenceLevel::inferred, 0, 10},
                                                {EvidenceLevel::confirmed, 10, 20}};
    s.endReason = EndReason::quit;
    s.lastObservedAt = 3599;
    s.inactivityFailureAt = 3500;
    d.completed = {s};
    d.active = Session{kItemId, kOtherId, 5000, std::nullopt, Engagement{}, std::vector<EvidenceSpan>{},
                       std::nullopt, std::nullopt, std::nullopt};
    d.blocks = std::vector<WorkBlock>{{kOtherId, kItemId, {2, 4, 6}, 540, 1440, 7.5e8}};
    d.completions = std::vector<BlockCompletion>{{kOtherId, -86400.5}};
    d.presetsInstalled = true;
    d.schoolSite = SchoolSite{-33.8688, 151.2093};
    d.locationEnabled = false;
    d.focusBlocker = FocusBlockerPreferences{true, false, true, false, true, {QStringLiteral("a.example"),
                                                                          QStringLiteral("b.example")}};
    d.activityEnabled = true;
    d.overlayEnabled = false;
    d.weeklyGoals = std::vector<WeeklyGoal>{{kOtherId, GoalScope{WorkGroup::quarnel, kItemId}, 12.5,
                                             GoalBasis::supported, QStringLiteral("report"),
                                             EmailRule{QStringLiteral("me@example.com"), 80}}};
    AccountabilityPreferences p;
    p.checkIns = true;
    p.idleMinutes = 7;
    p.replySeconds = 120;
    p.screenChecks = true;
    p.cameraChecks = true;
    p.inactivityCamera = true;
    p.periodicCamera = false;
    p.automaticScreenScope = AutomaticScreenScope::all;
    p.screenSeconds = 20;
    p.cameraSeconds = 40;
    p.switchAutomatically = true;
    p.pauseOnSystemEvents = false;
    p.stopAtBlockEnd = true;
    p.quietCheckIns = true;
    p.checkInGraceSeconds = 30;
    p.saveScreenSamples = true;
    p.saveCameraSamples = false;
    p.captureDays = 14;
    d.preferences = p;
    d.onboarded = true;
    d.checkIn = WorkCheckIn{100, 190, 150, true};
    d.pausedItemID = kItemId;
    d.pausedReason = EndReason::scheduledEnd;
    d.breakStartedAt = 42;
    d.timerCarry = 61.5;
    d.groupClock = GroupClock{WorkGroup::personal, 30};
    d.groupHolds = std::vector<GroupClockHold>{{GroupClock{WorkGroup::school, 12}, 9999}};
    d.restoredGroupClockHistory = true;
    d.switchHolds = std::vector<SwitchHold>{{kItemId, 300, 4000, 1500}};
    d.contextAnswers = QMap<QString, QUuid>{{QStringLiteral("org.mozilla.firefox"), kItemId},
                                            {QStringLiteral("code"), kOtherId}};
    d.contextPromptsEnabled = false;
    d.accentName = QStringLiteral("Mint");
    d.homeDisplayName = QString();
    d.homeAppearance = HomeAppearance{false, 900, WallpaperSource::imported, false, 14, 110, false, 40, 60};
    d.homeClock = HomeClockPreferences{true, 50, QuoteMood::strategy, FocusMethod::deepFocus, 80, 120,
                                       false, kOtherId, HomeGoalStyle::ring};
    d.homeMusicEnabled = true;
    d.spotifyShortcuts = std::vector<SpotifyShortcut>{
        {kOtherId, QStringLiteral("Focus"), QStringLiteral("spotify:playlist:1"), QStringLiteral("spotify:track:2")}};
    d.focusProgress = FocusProgress{kItemId, 1500, 1800};
    d.homeWallpaperID = QStringLiteral("dunes");
    d.floatingPreferences = FloatingPreferences{FloatingStyle::companion, FloatingAnchor::topLeft, 80, 110, true,
                                                false, PetDesign::silverCoupe, true, 12.5, -40};
    d.desktopClockEnabled = true;
    d.desktopClockQuotes = false;
    d.reminders = std::vector<WorkReminder>{{kOtherId, QStringLiteral("Call"), 777, kItemId}};
    d.meetingNotes = std::vector<MeetingNote>{
        {kOtherId, 1, 2, QStringLiteral("Sync"), QStringLiteral("line 1\nline 2\t\"quoted\""), kItemId}};
    const WellnessEntry workout{kOtherId, 55, WellnessEntry::Kind::workout, QStringLiteral("Gym"), 45, 300,
                                51.5, -0.12, QStringLiteral("none"),
                                std::vector<LiftSet>{{kItemId, QStringLiteral("Squat"), 5, 100.5}}};
    d.wellness = std::vector<WellnessEntry>{workout};
    d.linkedWellness = std::vector<WellnessEntry>{workout};
    d.weeklyAlertsEnabledAt = 123.456;
    d.alertDeliveries = std::vector<AlertDelivery>{
        {AlertWeek{1234.5, 604800}, AlertBand::checkIn, AlertDelivery::State::needsReview, QStringLiteral("bounced")}};
    return d;
}

TrackingData decodeOk(const std::string& json)
{
    const auto decoded = decodeTrackingData(json);
    EXPECT_TRUE(decoded.ok()) << decoded.error().toStdString() << "\n" << json;
    return decoded.ok() ? decoded.value() : TrackingData{};
}

std::string encodeOk(const TrackingData& data)
{
    const auto encoded = encodeTrackingData(data);
    EXPECT_TRUE(encoded.ok()) << encoded.error().toStdString();
    return encoded.ok() ? encoded.value() : std::string();
}

// A data file holding the given members besides empty items and completed lists.
std::string withMembers(const std::string& members)
{
    return R"({"items":[],"completed":[])" + (members.empty() ? std::string() : "," + members) + "}";
}

const std::string kSession = R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","itemID":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","start":10)";

std::string withSession(const std::string& extra)
{
    return R"({"items":[],"completed":[)" + kSession + "}," + kSession + extra + "}]}";
}

TEST(JsonCoding, RefusesFaultyFilesNamingWhatAndWhere)
{
    struct Case {
        const char* name;
        std::string json;
        const char* error; // a part of the error text
    };
    const Case cases[] = {
        {"empty file", "", "not valid JSON"},
        {"truncated", R"({"items":[],"completed":[)", "not valid JSON"},
        {"trailing text", withMembers("") + "x", "not valid JSON"},
        {"NaN literal", withMembers(R"("timerCarry":NaN)"), "not valid JSON"},
        {"number too big for a double", withMembers(R"("timerCarry":1e400)"), "not valid JSON"},
        {"invalid UTF-8", withMembers("\"homeDisplayName\":\"\xC3\x28\""), "not valid JSON"},
        {"overlong form", withMembers("\"homeDisplayName\":\"\xC0\xAF\""), "Invalid encoding"},
        {"overlong three-byte form", withMembers("\"homeDisplayName\":\"\xE0\x80\xAF\""), "Invalid encoding"},
        {"surrogate", withMembers("\"homeDisplayName\":\"\xED\xA0\x80\""), "Invalid encoding"},
        {"beyond U+10FFFF", withMembers("\"homeDisplayName\":\"\xF4\x90\x80\x80\""), "Invalid encoding"},
        {"cut-off sequence at the end", withMembers("") + "\xF0\x9F\x93", "Invalid encoding"},
        {"stray continuation byte after ASCII", withMembers("\"homeDisplayName\":\"abcdefghij\x80\""), "Invalid encoding"},
        {"top level array", "[]", "the top level is not a JSON object"},
        {"top level string", "\"x\"", "the top level is not a JSON object"},
        {"missing items", R"({"completed":[]})", "items: missing"},
        {"missing completed", R"({"items":[],"active":null})", "completed: missing"},
        {"null completed", R"({"items":[],"completed":null})", "completed: null"},
        {"items not an array", R"({"items":{},"completed":[]})", "items: expected an array"},
        {"bool as text", withMembers(R"("onboarded":"true")"), "onboarded: expected true or false"},
        {"text as number", withMembers(R"("homeWallpaperID":5)"), "homeWallpaperID: expected a string"},
        {"bad UUID", R"({"items":[{"id":"not-a-uuid","name":"A"}],"completed":[]})",
         "items[0].id: not a UUID: \"not-a-uuid\""},
        {"UUID in braces", withMembers(R"("pausedItemID":"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}")"),
         "pausedItemID: not a UUID"},
        {"UUID without hyphens", withMembers(R"("pausedItemID":"3F2504E04F8911D39A0C0305E82C3301")"),
         "pausedItemID: not a UUID"},
        {"UUID with a non-hex digit", withMembers(R"("pausedItemID":"3F2504E0-4F89-11D3-9A0C-0305E82C330G")"),
         "pausedItemID: not a UUID"},
        {"unknown end reason in a nested session", withSession(R"(,"endReason":"Foo")"),
         "completed[1].endReason: unknown value \"Foo\""},
        {"hyphen for the middle dot", withSession(R"(,"endReason":"Paused - app closed")"),
         "completed[1].endReason: unknown value"},
        {"lower-case stored text", withSession(R"(,"endReason":"stopped")"), "completed[1].endReason: unknown value"},
        {"unknown paused reason", withMembers(R"("pausedReason":"Napping")"), "pausedReason: unknown value"},
        {"engagement missing browser", withSession(R"(,"engagement":{"observed":1,"engaged":1})"),
         "completed[1].engagement.browser: missing"},
        {"fractional count", withSession(R"(,"engagement":{"input":{"clicks":1.5,"scrolls":0,"typing":0},"observed":1,"engaged":1,"browser":0})"),
         "completed[1].engagement.input.clicks: expected an integer"},
        {"count above 64 bits", withSession(R"(,"engagement":{"input":{"clicks":9223372036854775808,"scrolls":0,"typing":0},"observed":1,"engaged":1,"browser":0})"),
         "completed[1].engagement.input.clicks: integer out of range"},
        {"huge count written as a real", withMembers(R"("preferences":{"checkIns":true,"idleMinutes":1e300,"replySeconds":90,"screenChecks":false,"cameraChecks":false})"),
         "preferences.idleMinutes: integer out of range"},
        {"preferences missing replySeconds", withMembers(R"("preferences":{"checkIns":true,"idleMinutes":5,"screenChecks":false,"cameraChecks":false})"),
         "preferences.replySeconds: missing"},
        {"home appearance missing arrowSize", withMembers(R"("homeAppearance":{"autoRotate":true,"rotationSeconds":300,"source":"All images","showDate":true,"dateSize":12,"typeScale":100,"showArrows":true,"arrowOpacity":75})"),
         "homeAppearance.arrowSize: missing"},
        {"pet design as display words", withMembers(R"("floatingPreferences":{"style":"Glass timer","anchor":"Top left","opacity":90,"size":100,"showWhileIdle":false,"roam":false,"petDesign":"Graphite GT"})"),
         "floatingPreferences.petDesign: unknown value \"Graphite GT\""},
        {"weekly goal without context", withMembers(R"("weeklyGoals":[{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","scope":{},"targetHours":5,"basis":"Counted time"}])"),
         "weeklyGoals[0].context: missing"},
        {"blocker missing customDomains", withMembers(R"("focusBlocker":{"enabled":true,"adult":false,"youtube":false,"tiktok":false,"social":false})"),
         "focusBlocker.customDomains: missing"},
        {"alert band with a capital", withMembers(R"("alertDeliveries":[{"week":{"start":0,"duration":604800},"band":"Critical","state":"accepted"}])"),
         "alertDeliveries[0].band: unknown value \"Critical\""},
        {"weekday not an integer", withMembers(R"("blocks":[{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","itemID":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","weekdays":[2,"3"],"startMinute":0,"endMinute":60}])"),
         "blocks[0].weekdays[1]: expected an integer"},
        {"context answer not a UUID", withMembers(R"("contextAnswers":{"com.apple.Safari":"nope"})"),
         "contextAnswers.com.apple.Safari: not a UUID"},
        {"lift set in a wellness entry", withMembers(R"("wellness":[{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","at":1,"kind":"Workout","title":"Gym","sets":[{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","exercise":"Row"}]}])"),
         "wellness[0].sets[0].reps: missing"},
    };
    for (const Case& c : cases) {
        const auto decoded = decodeTrackingData(c.json);
        ASSERT_FALSE(decoded.ok()) << c.name;
        EXPECT_TRUE(decoded.error().contains(QString::fromUtf8(c.error)))
            << c.name << ": " << decoded.error().toStdString();
    }
}

TEST(JsonCoding, ReadsValidVariants)
{
    const QUuid lowerId = QUuid::fromString(QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301"));
    struct Case {
        const char* name;
        std::string json;
        std::function<void(TrackingData&)> expected; // applied to the empty record
    };
    const Case cases[] = {
        {"minimal record is the empty record", withMembers(""), [](TrackingData&) {}},
        {"nulls read as absent", withMembers(R"("active":null,"preferences":null,"wellness":null)"),
         [](TrackingData&) {}},
        {"unknown keys are dropped", withMembers(R"("futureField":{"x":[1,2]},"checkIn":{"cutoff":1,"deadline":2,"extra":true})"),
         [](TrackingData& d) { d.checkIn = WorkCheckIn{1, 2, std::nullopt, std::nullopt}; }},
        {"lower-case UUID", withMembers(R"("pausedItemID":"3f2504e0-4f89-11d3-9a0c-0305e82c3301")"),
         [&](TrackingData& d) { d.pausedItemID = lowerId; }},
        {"whole number written as a real", withMembers(R"("switchHolds":[],"preferences":{"checkIns":false,"idleMinutes":3.0,"replySeconds":90,"screenChecks":false,"cameraChecks":false})"),
         [](TrackingData& d) {
             d.switchHolds = std::vector<SwitchHold>{};
             d.preferences = AccountabilityPreferences{};
             d.preferences->idleMinutes = 3;
         }},
        {"date 0", withMembers(R"("breakStartedAt":0)"), [](TrackingData& d) { d.breakStartedAt = 0.0; }},
        {"the last of repeated keys wins", withMembers(R"("onboarded":false,"onboarded":true)"),
         [](TrackingData& d) { d.onboarded = true; }},
        {"session without end, paused on quit", R"({"items":[],"completed":[)" + kSession + R"(,"endReason":"Paused · app closed","evidenceSpans":[]}]})",
         [](TrackingData& d) {
             Session s{kItemId, kItemId, 10, std::nullopt, std::nullopt, std::vector<EvidenceSpan>{},
                       EndReason::quit, std::nullopt, std::nullopt};
             d.completed = {s};
         }},
        {"optional members missing", withMembers(R"("weeklyGoals":[{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","scope":{},"targetHours":5,"basis":"Self-confirmed only","context":""}],"reminders":[{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","title":"T","date":5}],"blocks":[{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","itemID":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","weekdays":[],"startMinute":0,"endMinute":60}],"wellness":[{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","at":1,"kind":"Meal","title":"Lunch"}])"),
         [](TrackingData& d) {
             d.weeklyGoals = std::vector<WeeklyGoal>{{kItemId, GoalScope{}, 5, GoalBasis::confirmed, QString(), std::nullopt}};
             d.reminders = std::vector<WorkReminder>{{kItemId, QStringLiteral("T"), 5, std::nullopt}};
             d.blocks = std::vector<WorkBlock>{{kItemId, kItemId, {}, 0, 60, std::nullopt}};
             d.wellness = std::vector<WellnessEntry>{{kItemId, 1, WellnessEntry::Kind::meal, QStringLiteral("Lunch"),
                                                      std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                      std::nullopt, std::nullopt}};
         }},
    };
    for (const Case& c : cases) {
        TrackingData expected;
        c.expected(expected);
        EXPECT_EQ(decodeOk(c.json), expected) << c.name;
    }
}

TEST(JsonCoding, DeeplyNestedUnknownMemberIsSkipped)
{
    constexpr int kDepth = 1000000;
    const std::string nested = std::string(kDepth, '[') + std::string(kDepth, ']');
    EXPECT_EQ(decodeOk(withMembers("\"future\":" + nested)), TrackingData{});
}

TEST(JsonCoding, FullRecordRoundTripsInTableOrder)
{
    const TrackingData full = fullRecord();
    const std::string text = encodeOk(full);
    EXPECT_EQ(decodeOk(text), full);
    EXPECT_EQ(encodeOk(decodeOk(text)), text);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find("null"), std::string::npos);

    rapidjson::Document document;
    ASSERT_FALSE(json::parse(document, text));
    ASSERT_TRUE(document.IsObject());
    const char* const keys[] = {
        "items", "completed", "active", "blocks", "completions", "presetsInstalled", "schoolSite",
        "locationEnabled", "focusBlocker", "activityEnabled", "overlayEnabled", "weeklyGoals", "preferences",
        "onboarded", "checkIn", "pausedItemID", "pausedReason", "breakStartedAt", "timerCarry", "groupClock",
        "groupHolds", "restoredGroupClockHistory", "switchHolds", "contextAnswers", "contextPromptsEnabled",
        "accentName", "homeDisplayName", "homeAppearance", "homeClock", "homeMusicEnabled", "spotifyShortcuts",
        "focusProgress", "homeWallpaperID", "floatingPreferences", "desktopClockEnabled", "desktopClockQuotes",
        "reminders", "meetingNotes", "wellness", "linkedWellness", "weeklyAlertsEnabledAt", "alertDeliveries"};
    ASSERT_EQ(document.MemberCount(), std::size(keys));
    std::size_t i = 0;
    for (auto it = document.MemberBegin(); it != document.MemberEnd(); ++it, ++i)
        EXPECT_STREQ(it->name.GetString(), keys[i]);
}

// Saves take the texts of unchanged sessions from a cache: the pieces must always make the
// text a full encoding gives, whatever happened to the list in between, while only new or
// changed sessions are encoded again. The record is edited in place, as the one holder of
// its list besides the cache: a kept text must never stand for a session edited since.
TEST(JsonCoding, KeptSessionTextsMakeTheFullEncoding)
{
    TrackingData d = fullRecord();
    const Session model = d.completed.front();
    const auto numbered = [&](int n) {
        Session s = model;
        s.id = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
        s.start = n * 1000.5;
        return s;
    };
    d.completed.clear();
    for (int n = 1; n <= 5; ++n)
        d.completed.push_back(numbered(n));

    struct Step {
        const char* what;
        std::function<void(TrackingData&)> change;
        std::size_t encoded; // sessions encoded again
    };
    const Step steps[] = {
        {"first save", [](TrackingData&) {}, 5},
        {"another field", [](TrackingData& r) { r.onboarded = !r.onboarded.value_or(false); }, 0},
        {"one session edited", [](TrackingData& r) { r.completed[2].end = 77.25; }, 1},
        {"a session's evidence grows", [](TrackingData& r) { r.completed.back().evidenceSpans->push_back({EvidenceLevel::inferred, 30, 40}); }, 1},
        {"a session appended", [&](TrackingData& r) { r.completed.push_back(numbered(6)); }, 1},
        {"a session removed before others", [](TrackingData& r) { r.completed.erase(r.completed.begin() + 1); }, 0},
        {"first and last swapped", [](TrackingData& r) {
             const Session first = r.completed.front();
             r.completed.front() = r.completed.back();
             r.completed.back() = first;
         }, 2},
        {"history emptied", [](TrackingData& r) { r.completed.clear(); }, 0},
        {"history back", [&](TrackingData& r) { r.completed.push_back(numbered(9)); }, 1},
    };
    SessionTextCache cache;
    for (const Step& step : steps) {
        step.change(d);
        const Outcome<EncodedPieces> pieces = encodeTrackingData(d, cache);
        ASSERT_TRUE(pieces.ok()) << step.what;
        EXPECT_EQ(pieces.value().joined(), encodeOk(d)) << step.what;
        EXPECT_EQ(pieces.value().size(), encodeOk(d).size()) << step.what;
        EXPECT_EQ(cache.encodedLastTime(), step.encoded) << step.what;
        EXPECT_EQ(cache.reusedLastTime() + cache.encodedLastTime(), d.completed.size()) << step.what;
        EXPECT_EQ(cache.size(), d.completed.size()) << step.what;
    }
}

TEST(JsonCoding, WritesStoredFormsExactly)
{
    TrackingData d;
    EXPECT_EQ(encodeOk(d), R"({"items":[],"completed":[]})");

    d.items = {WorkItem{QUuid::fromString(QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301")),
                        QStringLiteral("A"), std::nullopt, std::nullopt}};
    d.pausedReason = EndReason::sleep;
    d.breakStartedAt = 0;
    d.alertDeliveries = std::vector<AlertDelivery>{
        {AlertWeek{1234.5, 604800}, AlertBand::progress, AlertDelivery::State::accepted, std::nullopt}};
    EXPECT_EQ(encodeOk(d),
              R"({"items":[{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","name":"A"}],"completed":[],)"
              R"("pausedReason":"Paused · Mac slept or locked","breakStartedAt":0.0,)"
              R"("alertDeliveries":[{"week":{"start":1234.5,"duration":604800.0},"band":"progress","state":"accepted"}]})");
}

TEST(JsonCoding, KeptFieldsSurviveUnchanged)
{
    const std::string stored = withMembers(
        R"("weeklyAlertsEnabledAt":752345678.123456789,"alertDeliveries":[{"week":{"start":751939200.1,"duration":604800},"band":"critical","state":"submitting","failureDetail":"x"},{"week":{"start":0,"duration":0.3},"band":"checkIn","state":"needsReview"}])");
    const TrackingData first = decodeOk(stored);
    ASSERT_TRUE(first.alertDeliveries.has_value());
    EXPECT_EQ(first.alertDeliveries->size(), 2u);
    TrackingData changed = first;
    changed.onboarded = true; // any later change
    const TrackingData second = decodeOk(encodeOk(changed));
    EXPECT_EQ(second.weeklyAlertsEnabledAt, first.weeklyAlertsEnabledAt);
    EXPECT_EQ(second.alertDeliveries, first.alertDeliveries);
}

TEST(JsonCoding, TextsKeepTheirExactCharacters)
{
    TrackingData d;
    const QString name = QStringLiteral("Caf\u00e9 \u2019quote\u2019 \u00b7 \U0001F600 \"q\" \\ /\t\x01") + QChar(0)
        + QStringLiteral("end \u0080\u07ff\u0800\ud7ff\ue000\uffff\U00010000\U0010FFFF"); // the ends of each UTF-8 length
    d.items = {WorkItem{kItemId, name, std::nullopt, QString()}};
    d.contextAnswers = QMap<QString, QUuid>{{QStringLiteral("com.\u00e9x\"ample"), kOtherId}};
    const TrackingData back = decodeOk(encodeOk(d));
    EXPECT_EQ(back, d);
    EXPECT_EQ(back.items.at(0).name.size(), name.size());
}

// The data file's writer lays texts down itself; they must read exactly as rapidjson's
// writer writes them (escapes included), as names and as map keys.
TEST(JsonCoding, TextsAreWrittenAsRapidjsonWritesThem)
{
    const auto rapidjsonText = [](const QString& text) {
        rapidjson::StringBuffer buffer;
        JsonWriter writer(buffer);
        const QByteArray utf8 = text.toUtf8();
        writer.String(utf8.constData(), rapidjson::SizeType(utf8.size()));
        return std::string(buffer.GetString(), buffer.GetSize());
    };
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"plain", QStringLiteral("Essay")},
        {"empty", QString()},
        {"quote and backslash", QStringLiteral("a \"b\" \\ c / d")},
        {"named controls", QStringLiteral("\b\f\n\r\t")},
        {"other controls and delete", QStringLiteral("\x01\x1f\x7f") + QChar(0) + QStringLiteral("x")},
        {"non-ASCII", QStringLiteral("Caf\u00e9 \u2019 \u00b7 \U0001F600")},
        {"non-ASCII with escapes", QStringLiteral("\u00e9\"\n")},
    };
    for (const auto& c : cases) {
        TrackingData d;
        d.items = {WorkItem{kItemId, c.text, std::nullopt, std::nullopt}};
        d.contextAnswers = QMap<QString, QUuid>{{c.text, kOtherId}};
        const std::string expected = R"({"items":[{"id":")" + uuidText(kItemId).toStdString() + R"(","name":)"
            + rapidjsonText(c.text) + R"(}],"completed":[],"contextAnswers":{)" + rapidjsonText(c.text) + R"(:")"
            + uuidText(kOtherId).toStdString() + R"("}})";
        EXPECT_EQ(encodeOk(d), expected) << c.name;
        EXPECT_EQ(decodeOk(expected), d) << c.name;
    }
}

// A history loaded at launch has its texts made a slice at a time before the first save.
// Whatever changed between the slices, the save must still give the full encoding byte for
// byte, and it encodes only what the slices did not make or what changed after them.
TEST(JsonCoding, PreparedSessionTextsMakeTheFullEncoding)
{
    const TrackingData full = fullRecord();
    const Session model = full.completed.front();
    TrackingData base = full;
    base.completed.clear();
    for (int n = 1; n <= 7; ++n) {
        Session s = model;
        s.id = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
        s.start = n * 1000.5;
        base.completed.push_back(s);
    }

    struct Case {
        const char* what;
        std::size_t slices;  // of three sessions, before the change
        std::function<void(TrackingData&)> change;
        std::size_t encoded; // by the save after the change
    };
    const Case cases[] = {
        {"all prepared, nothing changed", 3, [](TrackingData&) {}, 0},
        {"half prepared", 1, [](TrackingData&) {}, 4},
        {"a prepared session edited", 3, [](TrackingData& r) { r.completed[1].end = 4321.25; }, 1},
        {"a session removed inside the prepared ones", 2, [](TrackingData& r) { r.completed.erase(r.completed.begin()); }, 1},
        {"first and last swapped", 3, [](TrackingData& r) {
             const Session first = r.completed.front();
             r.completed.front() = r.completed.back();
             r.completed.back() = first;
         }, 2},
        {"the history replaced", 2, [&](TrackingData& r) { r.completed = SharedList<Session>{model}; }, 1},
    };
    for (const Case& c : cases) {
        TrackingData d = base;
        SessionTextCache cache;
        bool more = true;
        for (std::size_t i = 0; i < c.slices; ++i)
            more = prepareSessionTexts(d.completed, cache, 3);
        EXPECT_EQ(more, c.slices < 3) << c.what;
        c.change(d);
        const Outcome<EncodedPieces> pieces = encodeTrackingData(d, cache);
        ASSERT_TRUE(pieces.ok()) << c.what;
        EXPECT_EQ(pieces.value().joined(), encodeOk(d)) << c.what;
        EXPECT_EQ(cache.encodedLastTime(), c.encoded) << c.what;
        EXPECT_FALSE(prepareSessionTexts(d.completed, cache, 3)) << c.what << ": nothing left after a save";
    }

    // A session that cannot be written stops the slices; the save still names it.
    TrackingData spoiled = base;
    spoiled.completed[4].engagement->observed = std::numeric_limits<double>::quiet_NaN();
    SessionTextCache cache;
    EXPECT_TRUE(prepareSessionTexts(spoiled.completed, cache, 3));
    EXPECT_FALSE(prepareSessionTexts(spoiled.completed, cache, 3));
    const auto pieces = encodeTrackingData(spoiled, cache);
    ASSERT_FALSE(pieces.ok());
    EXPECT_EQ(pieces.error(), encodeTrackingData(spoiled).error());
}

TEST(JsonCoding, NonFiniteNumbersAreNeverWritten)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::function<void(TrackingData&)> spoil;
        const char* error;
    };
    const Case cases[] = {
        {"session engagement", [&](TrackingData& d) { d.completed.at(0).engagement->observed = nan; },
         "completed[0].engagement.observed: not a finite number"},
        {"timer carry", [&](TrackingData& d) { d.timerCarry = inf; }, "timerCarry: not a finite number"},
        {"school site", [&](TrackingData& d) { d.schoolSite->latitude = -inf; }, "schoolSite.latitude"},
        {"lift weight", [&](TrackingData& d) { (*d.linkedWellness)[0].sets->at(0).kg = nan; },
         "linkedWellness[0].sets[0].kg"},
        {"alert week", [&](TrackingData& d) { d.alertDeliveries->at(0).week.duration = inf; },
         "alertDeliveries[0].week.duration"},
        {"a date", [&](TrackingData& d) { d.active->start = nan; }, "active.start"},
    };
    for (const Case& c : cases) {
        TrackingData d = fullRecord();
        c.spoil(d);
        const auto encoded = encodeTrackingData(d);
        ASSERT_FALSE(encoded.ok()) << c.name;
        EXPECT_TRUE(encoded.error().contains(QString::fromUtf8(c.error))) << c.name << ": " << encoded.error().toStdString();
        SessionTextCache cache;
        const auto pieces = encodeTrackingData(d, cache);
        ASSERT_FALSE(pieces.ok()) << c.name;
        EXPECT_EQ(pieces.error(), encoded.error()) << c.name;
    }
}

rapidjson::Document parsed(const std::string& text)
{
    rapidjson::Document document;
    EXPECT_FALSE(json::parse(document, text)) << text;
    return document;
}

TEST(JsonCoding, FocusBlockerPreferencesStandAlone)
{
    const FocusBlockerPreferences prefs{true, false, true, false, true, {QStringLiteral("news.example")}};
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writeJson(writer, prefs);
    const std::string text(buffer.GetString(), buffer.GetSize());
    EXPECT_EQ(text, R"({"enabled":true,"adult":false,"youtube":true,"tiktok":false,"social":true,"customDomains":["news.example"]})");

    const auto back = readFocusBlockerPreferences(parsed(text));
    ASSERT_TRUE(back.ok()) << back.error().toStdString();
    EXPECT_EQ(back.value(), prefs);

    const auto noSocial = readFocusBlockerPreferences(
        parsed(R"({"enabled":true,"adult":false,"youtube":true,"tiktok":false,"customDomains":[]})"));
    ASSERT_FALSE(noSocial.ok());
    EXPECT_EQ(noSocial.error(), QStringLiteral("social: missing"));
    EXPECT_FALSE(readFocusBlockerPreferences(parsed("[]")).ok());
}

TEST(JsonCoding, WellnessEntriesStandAlone)
{
    const std::vector<WellnessEntry> entries = *fullRecord().wellness;
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    ASSERT_TRUE(writeJson(writer, entries));
    const rapidjson::Document list = parsed(std::string(buffer.GetString(), buffer.GetSize()));
    const auto back = readWellnessEntries(list);
    ASSERT_TRUE(back.ok()) << back.error().toStdString();
    EXPECT_EQ(back.value(), entries);
    const auto one = readWellnessEntry(list[0]);
    ASSERT_TRUE(one.ok());
    EXPECT_EQ(one.value(), entries.at(0));

    const auto badKind = readWellnessEntries(parsed(
        R"([{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","at":1,"kind":"workout","title":"Gym"}])"));
    ASSERT_FALSE(badKind.ok());
    EXPECT_EQ(badKind.error(), QStringLiteral("[0].kind: unknown value \"workout\""));

    WellnessEntry spoiled = entries.at(0);
    spoiled.latitude = std::numeric_limits<double>::quiet_NaN();
    rapidjson::StringBuffer spoiledBuffer;
    JsonWriter spoiledWriter(spoiledBuffer);
    QString error;
    EXPECT_FALSE(writeJson(spoiledWriter, spoiled, &error));
    EXPECT_EQ(error, QStringLiteral("latitude: not a finite number"));
}

} // namespace
} // namespace plomvex
