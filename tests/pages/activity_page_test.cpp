#include "pages/activity_page.h"

#include "ui/style_action_button.h"
#include "engine/tracker_fixture.h"
#include "platform/fake/fake_file_manager.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <limits>

namespace plomvex {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(RecentSignalText, SecondsThenDurationsUpToADay)
{
    const std::pair<double, const char*> cases[] = {
        {0, "0s ago"},          {0.4, "0s ago"},       {59.9, "59s ago"},
        {60, "1m ago"},         {3599, "59m ago"},     {3600, "1h 0m ago"},
        {86399, "23h 59m ago"}, {86400, "No recent signal"}, {-1, "No recent signal"},
        {kInfinity, "No recent signal"}, {std::nan(""), "No recent signal"},
    };
    for (const auto& [age, text] : cases)
        EXPECT_EQ(recentSignalText(age), QString::fromUtf8(text)) << age;
}

std::vector<QString> labels(const ActivityDetailsContent& content)
{
    std::vector<QString> out;
    for (const ActivityRow& row : content.rows)
        out.push_back(row.label);
    return out;
}

QString valueOf(const ActivityDetailsContent& content, const QString& label)
{
    for (const ActivityRow& row : content.rows)
        if (row.label == label)
            return row.value;
    return QStringLiteral("<absent>");
}

ActivitySnapshot snapshot()
{
    ActivitySnapshot snap;
    snap.app = QStringLiteral("Editor");
    snap.keyAge = 5;
    snap.clickAge = 75;
    snap.scrollAge = kInfinity;
    snap.pointerAge = 2;
    snap.kind = ForegroundKind::browser;
    return snap;
}

TEST(ActivityDetailsContent, RowsFollowTheSnapshotTheSessionAndTheExpandedFlag)
{
    ActivityDetailsInputs in;
    in.evidenceStatus = QStringLiteral("Nothing selected");
    EXPECT_TRUE(activityDetailsContent(in).rows.empty());

    // Without a session: the schedule, the snapshot rows and the location only.
    in.scheduledItem = test::makeItem(QStringLiteral("Essay"), WorkGroup::school);
    in.snapshot = snapshot();
    in.locationEnabled = true;
    in.presence = Presence::nearSchool;
    EXPECT_EQ(labels(activityDetailsContent(in)),
              (std::vector<QString> {"Scheduled now", "Foreground app", "Last typing", "Location"}));
    in.expanded = true;
    in.previousWorkApp = QStringLiteral("Terminal");
    const ActivityDetailsContent expanded = activityDetailsContent(in);
    EXPECT_EQ(labels(expanded), (std::vector<QString> {"Scheduled now", "Foreground app", "Previous work app",
                                                       "Last typing", "Last click", "Last scroll",
                                                       "Last pointer movement", "Browser in foreground", "Open apps",
                                                       "Location"}));
    EXPECT_EQ(valueOf(expanded, "Scheduled now"), QStringLiteral("School · Essay"));
    EXPECT_EQ(valueOf(expanded, "Last click"), QStringLiteral("1m ago"));
    EXPECT_EQ(valueOf(expanded, "Last scroll"), QStringLiteral("No recent signal"));
    EXPECT_EQ(valueOf(expanded, "Browser in foreground"), QStringLiteral("Yes"));
    EXPECT_EQ(valueOf(expanded, "Open apps"), QStringLiteral("—"));
    EXPECT_EQ(valueOf(expanded, "Location"), QStringLiteral("Near school"));
    in.snapshot->runningApps = {QStringLiteral("Editor"), QStringLiteral("Files")};
    EXPECT_EQ(valueOf(activityDetailsContent(in), "Open apps"), QStringLiteral("Editor, Files"));

    // With a session: its figures; the counts only while activity signals are on.
    in.session = Engagement {};
    in.expanded = false;
    EXPECT_EQ(labels(activityDetailsContent(in)).back(), QStringLiteral("Scroll events"));
    in.expanded = true;
    const std::vector<QString> sessionRows {"Recent-input time", "Clicks", "Scroll events", "Key-down events",
                                            "Browser foreground time", "Measured session time"};
    std::vector<QString> all = labels(activityDetailsContent(in));
    EXPECT_EQ(std::vector<QString>(all.end() - 6, all.end()), sessionRows);
    in.activityEnabled = false;
    all = labels(activityDetailsContent(in));
    EXPECT_EQ(std::vector<QString>(all.end() - 3, all.end()),
              (std::vector<QString> {"Recent-input time", "Browser foreground time", "Measured session time"}));
}

TEST(ActivityDetailsContent, SessionFiguresAddThePendingEngagement)
{
    ActivityDetailsInputs in;
    in.expanded = true;
    in.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    in.session = Engagement {InputEvents {1000, 2, 3}, 600, 300, 120};
    in.pending = Engagement {InputEvents {234, 0, 1}, 60, 30, 0};
    ActivityDetailsContent content = activityDetailsContent(in);
    EXPECT_EQ(valueOf(content, "Clicks"), QStringLiteral("1,234"));
    EXPECT_EQ(valueOf(content, "Scroll events"), QStringLiteral("2"));
    EXPECT_EQ(valueOf(content, "Key-down events"), QStringLiteral("4"));
    EXPECT_EQ(valueOf(content, "Recent-input time"), QStringLiteral("5m"));
    EXPECT_EQ(valueOf(content, "Measured session time"), QStringLiteral("11m"));
    EXPECT_EQ(valueOf(content, "Browser foreground time"), QStringLiteral("2m"));

    // No input on the session's side: the pending counts alone; none anywhere: zeros.
    in.session = Engagement {};
    EXPECT_EQ(valueOf(activityDetailsContent(in), "Clicks"), QStringLiteral("234"));
    in.pending = Engagement {};
    EXPECT_EQ(valueOf(activityDetailsContent(in), "Key-down events"), QStringLiteral("0"));
}

// A GNOME-like Wayland desktop: input ages from the shell, nothing else.
ServiceSources gnomeSources()
{
    return ServiceSources {QStringLiteral("Wayland (GNOME)"),
                           {{DesktopService::inputAges, true, QStringLiteral("From the idle monitor")},
                            {DesktopService::inputCounts, false, QStringLiteral("No counts here")},
                            {DesktopService::frontApplication, false, QStringLiteral("No front app here")},
                            {DesktopService::screenCapture, false, QStringLiteral("No capture here")},
                            {DesktopService::hotKey, false, QStringLiteral("No hot key here")}}};
}

QString sourceOf(const ActivityDetailsContent& content, const QString& label)
{
    for (const ActivityRow& row : content.rows)
        if (row.label == label)
            return row.source;
    return QStringLiteral("<absent>");
}

TEST(ActivityDetailsContent, EachServiceIsNamedUnderItsFirstRowAndWhatIsMissingIsSaid)
{
    ActivityDetailsInputs in;
    in.snapshot = snapshot();
    in.session = Engagement {};
    in.expanded = true;
    // Nothing decided (no desktop behind the Tracker): no source lines at all.
    ActivityDetailsContent content = activityDetailsContent(in);
    for (const ActivityRow& row : content.rows)
        EXPECT_TRUE(row.source.isEmpty()) << row.label.toStdString();
    EXPECT_TRUE(content.unavailable.isEmpty());

    in.sources = gnomeSources();
    content = activityDetailsContent(in);
    EXPECT_EQ(sourceOf(content, "Last typing"), QStringLiteral("From the idle monitor"));
    EXPECT_EQ(sourceOf(content, "Foreground app"), QStringLiteral("No front app here"));
    EXPECT_EQ(sourceOf(content, "Clicks"), QStringLiteral("No counts here"));
    for (const char* label : {"Last click", "Open apps", "Scroll events", "Key-down events"})
        EXPECT_TRUE(sourceOf(content, label).isEmpty()) << label;
    // The services with no row of their own are listed below the table.
    EXPECT_EQ(content.unavailable, (QStringList {"No capture here", "No hot key here"}));

    // Without a session the counts have no row, so their absence joins the list.
    in.session.reset();
    EXPECT_EQ(activityDetailsContent(in).unavailable,
              (QStringList {"No counts here", "No capture here", "No hot key here"}));

    // The compact table names only what is missing, and only on its rows.
    in.expanded = false;
    content = activityDetailsContent(in);
    EXPECT_TRUE(sourceOf(content, "Last typing").isEmpty());
    EXPECT_EQ(sourceOf(content, "Foreground app"), QStringLiteral("No front app here"));
    EXPECT_TRUE(content.unavailable.isEmpty());
}

TEST(ParseCoordinate, OnlyAWholeCLocaleNumberConverts)
{
    const std::pair<const char*, double> numbers[] = {
        {"45.5", 45.5}, {"-73.25", -73.25}, {"+5", 5}, {"1e1", 10}, {".5", 0.5}, {"inf", kInfinity},
    };
    for (const auto& [text, value] : numbers)
        EXPECT_EQ(parseCoordinate(QString::fromUtf8(text)), value) << text;
    for (const char* text : {"", " 45", "45 ", "45,5", "45°", "4 5", "++5", "+-5", "+", "0x10", "1e400", "north"})
        EXPECT_TRUE(std::isnan(parseCoordinate(QString::fromUtf8(text)))) << text;
    EXPECT_TRUE(std::isnan(parseCoordinate(QStringLiteral("nan"))));
}

TEST(ActivityPageContent, SaysWhatToDoOnlyWhenSwitchedOnLocationCannotBeHad)
{
    TrackingData data;
    EXPECT_FALSE(activityPageContent(data, false, Presence::disabled).locationHelp);
    data.locationEnabled = true;
    for (Presence presence : {Presence::pending, Presence::noSchool, Presence::nearSchool, Presence::away})
        EXPECT_FALSE(activityPageContent(data, false, presence).locationHelp);
    const std::optional<QString> help = activityPageContent(data, false, Presence::unavailable).locationHelp;
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->contains(QStringLiteral("GeoClue")));
}

class ActivityPageTest : public test::TrackerTest {
protected:
    void SetUp() override
    {
        tracker = makeTracker();
        tracker->setNow(clock.now());
    }

    std::unique_ptr<ActivityView> makeView()
    {
        auto view = std::make_unique<ActivityView>(*tracker, files, NativeHostLocations {dir.file("none"), {}, {}});
        view->resize(900, 1600);
        view->show();
        settle();
        return view;
    }

    static void settle()
    {
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }

    std::unique_ptr<Tracker> tracker;
    FakeFileManager files;
};

TEST_F(ActivityPageTest, DefaultsAndTheSchoolControls)
{
    auto view = makeView();
    EXPECT_TRUE(view->toggle("Track activity signals")->isChecked());
    EXPECT_FALSE(view->toggle("Use GeoClue location")->isChecked());
    EXPECT_FALSE(view->button("Set school here")->isEnabled());
    EXPECT_FALSE(view->button("Clear school location")->isVisible());
    EXPECT_FALSE(view->button("Confirm I’m working")->isVisible());
    EXPECT_FALSE(view->button("Save coordinates")->isEnabled());

    view->toggle("Use GeoClue location")->click();
    settle();
    EXPECT_EQ(tracker->data().locationEnabled, true);
    EXPECT_TRUE(view->button("Set school here")->isEnabled());

    // Typed coordinates: refused ones stay in the fields with the failure text.
    const std::pair<const char*, const char*> refused[] = {{" 45.5", "-73.25"}, {"45,5", "-73.25"},
                                                           {"45.5°", "-73.25"}, {"91", "0"}, {"0", "-181"}};
    for (const auto& [latitude, longitude] : refused) {
        view->latitude()->setText(QString::fromUtf8(latitude));
        view->longitude()->setText(QString::fromUtf8(longitude));
        view->button("Save coordinates")->click();
        EXPECT_EQ(tracker->failure(), QStringLiteral("Enter a valid latitude and longitude.")) << latitude;
        EXPECT_EQ(view->latitude()->text(), QString::fromUtf8(latitude));
        EXPECT_FALSE(tracker->data().schoolSite);
    }
    view->latitude()->setText(QStringLiteral("45.5"));
    view->longitude()->setText(QStringLiteral("-73.25"));
    view->button("Save coordinates")->click();
    settle();
    EXPECT_EQ(tracker->data().schoolSite, (SchoolSite {45.5, -73.25}));
    EXPECT_TRUE(view->latitude()->text().isEmpty() && view->longitude()->text().isEmpty());
    EXPECT_FALSE(view->button("Save coordinates")->isEnabled());
    EXPECT_TRUE(view->button("Clear school location")->isVisible());
    EXPECT_EQ(view->content().locationCaption, QStringLiteral("School location is saved. PLOMVEX checks proximity within 250 m."));

    view->button("Clear school location")->click();
    settle();
    EXPECT_FALSE(tracker->data().schoolSite);
    EXPECT_FALSE(view->button("Clear school location")->isVisible());
    EXPECT_EQ(view->content().locationCaption,
              QStringLiteral("Set your school location to check whether you are within 250 m of campus."));
}

TEST_F(ActivityPageTest, SignalAgesMoveInTheSameRowsAsTheEngineSamples)
{
    WorkItem essay;
    ASSERT_TRUE(tracker->update([&](TrackingData& d) { essay = test::addItem(d, "Essay", WorkGroup::school); }));
    apps.setFront(ApplicationInfo {QStringLiteral("Editor"), 42, QStringLiteral("org.example.Editor"), true, false});
    input.setAge(InputEventType::keyDown, 3);
    tracker->evaluate(clock.now(), true);
    auto view = makeView();
    QLabel* typing = view->details()->value("Last typing");
    ASSERT_NE(typing, nullptr);
    EXPECT_TRUE(typing->isVisible());
    EXPECT_EQ(typing->text(), QStringLiteral("3s ago"));
    EXPECT_EQ(view->details()->value("Foreground app")->text(), QStringLiteral("Editor"));
    EXPECT_FALSE(view->details()->value("Clicks")->isVisible());

    clock.advance(20);
    input.setAge(InputEventType::keyDown, 95);
    tracker->evaluate(clock.now(), true);
    settle();
    EXPECT_EQ(view->details()->value("Last typing"), typing); // the same label, retitled
    EXPECT_EQ(typing->text(), QStringLiteral("1m ago"));

    tracker->startWorkNow(essay.id);
    settle();
    EXPECT_TRUE(view->button("Confirm I’m working")->isVisible());
    EXPECT_TRUE(view->details()->value("Clicks")->isVisible());

    // Turning the signals off hides the counts and, with the snapshot gone, its rows.
    view->toggle("Track activity signals")->click();
    settle();
    EXPECT_EQ(tracker->data().activityEnabled, false);
    EXPECT_FALSE(view->details()->value("Clicks")->isVisible());
    EXPECT_FALSE(typing->isVisible());
    EXPECT_TRUE(view->details()->value("Recent-input time")->isVisible());
}

TEST_F(ActivityPageTest, SourceLinesFollowTheRowsTheyBelongTo)
{
    serviceSources = gnomeSources();
    tracker = makeTracker();
    tracker->setNow(clock.now());
    apps.setFront(ApplicationInfo {QStringLiteral("Editor"), 42, QStringLiteral("org.example.Editor"), true, false});
    input.setAge(InputEventType::keyDown, 3);
    tracker->evaluate(clock.now(), true);
    auto view = makeView();
    ActivityDetails* details = view->details();
    EXPECT_TRUE(details->source("Last typing")->isVisible());
    EXPECT_EQ(details->source("Last typing")->text(), QStringLiteral("From the idle monitor"));
    EXPECT_FALSE(details->source("Last click")->isVisible());
    EXPECT_FALSE(details->source("Clicks")->isVisible());

    // The signals switched off take the snapshot and with it the rows and their lines.
    view->toggle("Track activity signals")->click();
    settle();
    EXPECT_FALSE(details->source("Last typing")->isVisible());
    EXPECT_FALSE(details->value("Last typing")->isVisible());
}

} // namespace
} // namespace plomvex
