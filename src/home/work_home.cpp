#include "home/work_home.h"
#include "ui/sheets.h"

#include "ui/painted_control.h"
#include "ui/dashboard_widgets.h"
#include "ui/name_label.h"
#include "ui/style_action_button.h"
#include "ui/symbols.h"
#include "engine/focus_timer.h"
#include "engine/tracker.h"
#include "home/home_spotify_widget.h"
#include "home/home_wallpapers.h"
#include "home/home_widgets.h"
#include "ui/clock_ring.h"
#include "ui/glass_controls.h"
#include "home/wallpaper_images.h"
#include "model/text.h"
#include "ui/check_in_content.h"
#include "ui/panel_widgets.h"
#include "platform/linux/system/passwd_account_info.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace plomvex {

namespace {

// Sizes are design points, drawn one pixel each, as on every page.
template <typename Label>
Label* homeLook(Label* label, double pointSize, QFont::Weight weight, QColor colour = WallpaperPalette::paper())
{
    label->setFont(pixelFont(pointSize, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

QLabel* homeLabel(QWidget* parent, double pointSize, QFont::Weight weight, QColor colour = WallpaperPalette::paper())
{
    return homeLook(new QLabel(parent), pointSize, weight, colour);
}

void setFontSize(QLabel* label, double size)
{
    const int pixels = std::max(1, qRound(size));
    if (label->font().pixelSize() == pixels)
        return;
    QFont font = label->font();
    font.setPixelSize(pixels);
    label->setFont(font);
}

void shadow(QWidget* widget, double opacity, double radius, QPointF offset)
{
    auto* effect = new QGraphicsDropShadowEffect(widget);
    effect->setColor(QColor::fromRgbF(0, 0, 0, float(opacity)));
    effect->setBlurRadius(radius * 2);
    effect->setOffset(offset);
    widget->setGraphicsEffect(effect);
}

void placeCentred(QWidget* widget, QPointF centre)
{
    widget->adjustSize();
    const QSize size = widget->size();
    widget->move(int(std::round(centre.x() - size.width() / 2.0)), int(std::round(centre.y() - size.height() / 2.0)));
}

// A flat text button on the wallpaper. Its text holds a name, so it gives way to the
// strip beside it and ends in "…" rather than pushing the strip's buttons aside.
class HomeTextButton : public QPushButton {
public:
    HomeTextButton(const QColor& colour, QWidget* parent) : QPushButton(parent), colour_(colour)
    {
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setAutoDefault(false);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return {int(std::ceil(metrics.horizontalAdvance(text()))) + 2, int(std::ceil(metrics.height())) + 2 * kPadding};
    }
    QSize minimumSizeHint() const override
    {
        return {std::min(sizeHint().width(), kMinimumWidth), sizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(isDown() ? 0.6 : 1.0);
        painter.setPen(colour_);
        painter.setFont(font());
        const QRect box = rect().adjusted(0, kPadding, 0, -kPadding);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, nameLines(text(), font(), box.width(), 1).front());
    }

private:
    static constexpr int kPadding = 4;
    static constexpr int kMinimumWidth = 120;
    QColor colour_;
};

// A clickable area holding other widgets: the week summary link.
// The week summary under the greeting: a link to the analytics page.
class HomeLink : public PaintedControl {
public:
    explicit HomeLink(QWidget* parent) : PaintedControl(QAccessible::Link, parent)
    {
        setCursor(Qt::PointingHandCursor);
    }
};

QImage scaledToFill(const QImage& image, QSize size)
{
    return image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
}

} // namespace

WorkHome::WorkHome(Tracker& tracker, HomeWallpapers& wallpapers, MusicPlayer* musicPlayer, Flags flags,
                   Actions actions, std::function<QString()> fullUserName, QWidget* parent)
    : QWidget(parent), tracker_(tracker), wallpapers_(wallpapers), musicPlayer_(musicPlayer),
      flags_(std::move(flags)), actions_(std::move(actions)), fullUserName_(std::move(fullUserName)),
      rendering_(this, [this] { render(); })
{
    if (!fullUserName_)
        fullUserName_ = [] { return PasswdAccountInfo().fullUserName(); };
    reduceMotion_ = tracker_.reduceMotion();
    setAttribute(Qt::WA_OpaquePaintEvent);
    build();

    fade_.setStartValue(0.0);
    fade_.setEndValue(1.0);
    fade_.setDuration(500);
    fade_.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&fade_, &QVariantAnimation::finished, this, [this] {
        previous_image_ = QImage();
        update();
    });
    switching_.setStartValue(0.0);
    switching_.setEndValue(1.0);
    switching_.setDuration(kSwitchMs);
    switching_.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&switching_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&switching_, &QVariantAnimation::finished, this, [this] {
        leaving_ = QPixmap();
        entering_ = QPixmap();
        render();
        update();
    });
    clockTick_.setInterval(1000);
    connect(&clockTick_, &QTimer::timeout, this, &WorkHome::tick);

    const auto schedule = [this] { rendering_.schedule(); };
    connect(&tracker_, &Tracker::dataChanged, this, schedule);
    connect(&tracker_, &Tracker::nowChanged, this, schedule);
    connect(&tracker_, &Tracker::failureChanged, this, schedule);
    connect(&tracker_, &Tracker::homeQuoteChanged, this, schedule);
    connect(&wallpapers_, &HomeWallpapers::changed, this, schedule);
    render();
}

WorkHome::~WorkHome()
{
    ++decodeGeneration_;
}

void WorkHome::setReduceMotion(bool reduce)
{
    reduceMotion_ = reduce;
    dial_->setReduceMotion(reduce);
    if (music_)
        music_->setReduceMotion(reduce);
}

QWidget* WorkHome::make(const Dashboard::PageContext& context, HomeWallpapers& wallpapers, MusicPlayer* musicPlayer,
                        std::function<QString()> fullUserName)
{
    Tracker& tracker = context.tracker;
    Dashboard::State& state = context.state;
    DashboardWindow* window = context.window;
    const auto refresh = context.refresh;
    Actions actions;
    actions.switchView = [&state, refresh] {
        state.showingWork = !state.showingWork;
        if (refresh)
            refresh();
    };
    actions.openAnalytics = [window] {
        if (window)
            window->showPage(Dashboard::Page::analytics);
    };
    actions.addWork = [&state, &tracker, refresh] {
        Dashboard::addWorkFromHome(state, tracker);
        if (refresh)
            refresh();
    };
    Flags flags = [&state, &tracker] { return Dashboard::homeFlags(state, tracker.homeClockPreferences().enabled); };
    auto* home = new WorkHome(tracker, wallpapers, musicPlayer, std::move(flags), std::move(actions),
                              std::move(fullUserName), context.parent);
    if (window)
        connect(window, &DashboardWindow::viewStateChanged, home, [home] { home->rendering_.schedule(); });
    return home;
}

void WorkHome::build()
{
    const QColor paper = WallpaperPalette::paper();

    // The clock column.
    clock_ = new QWidget(this);
    auto* clockColumn = new QVBoxLayout(clock_);
    clockColumn->setContentsMargins(30, 0, 30, 0);
    clockColumn->setSpacing(0);
    clockGoal_ = new HomeGoalDisplay(clock_);
    clockColumn->addWidget(clockGoal_, 0, Qt::AlignHCenter);
    clockGoalGap_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    clockColumn->addSpacerItem(clockGoalGap_);
    auto* timeRow = new QHBoxLayout();
    timeRow->setSpacing(13);
    time_ = homeLabel(clock_, 130, QFont::Light);
    mark_ = homeLabel(clock_, 24, QFont::Medium, QColor::fromRgbF(1, 1, 1, 0.84f));
    timeRow->addStretch(1);
    timeRow->addWidget(time_, 0, Qt::AlignBaseline);
    timeRow->addWidget(mark_, 0, Qt::AlignBaseline);
    timeRow->addStretch(1);
    clockColumn->addLayout(timeRow);
    clockColumn->addSpacing(2);
    clockDate_ = homeLabel(clock_, 15, QFont::Medium, QColor::fromRgbF(1, 1, 1, 0.9f));
    clockColumn->addWidget(clockDate_, 0, Qt::AlignHCenter);
    // The focus capsule's glass: a dark rounded card with a faint white edge.
    capsule_ = new CapsuleFrame(QColor::fromRgbF(0.06f, 0.06f, 0.07f, 0.55f), QColor::fromRgbF(1, 1, 1, 0.18f), 16,
                                clock_);
    auto* capsuleRow = new QHBoxLayout(capsule_);
    capsuleRow->setContentsMargins(13, 7, 13, 7);
    capsuleRow->setSpacing(9);
    auto* timer = new SymbolLabel(QStringLiteral("timer"), 14, paper, capsule_);
    capsuleRow->addWidget(timer);
    capsuleText_ = homeLabel(capsule_, 12, QFont::DemiBold);
    capsuleRow->addWidget(capsuleText_);
    resumeWork_ = new ActionButton(QStringLiteral("Resume work"), true, capsule_);
    connect(resumeWork_, &QPushButton::clicked, this, [this] {
        if (const std::optional<WorkItem> paused = tracker_.pausedItem())
            tracker_.startWork(paused->id, tracker_.currentDate(), false);
    });
    capsuleRow->addWidget(resumeWork_);
    auto* capsuleHolder = new QVBoxLayout();
    capsuleHolder->setContentsMargins(0, 16, 0, 0);
    capsuleHolder->addWidget(capsule_, 0, Qt::AlignHCenter);
    clockColumn->addLayout(capsuleHolder);
    quote_ = new QWidget(clock_);
    auto* quoteColumn = new QVBoxLayout(quote_);
    quoteColumn->setContentsMargins(0, 28, 0, 0);
    quoteColumn->setSpacing(7);
    quoteLine_ = homeLabel(quote_, 19, QFont::Medium);
    quoteLine_->setWordWrap(true);
    quoteLine_->setAlignment(Qt::AlignHCenter);

    quoteAuthor_ = homeLabel(quote_, 12, QFont::DemiBold, QColor::fromRgbF(1, 1, 1, 0.84f));
    quoteAuthor_->setAlignment(Qt::AlignHCenter);
    quoteColumn->addWidget(quoteLine_);
    quoteColumn->addWidget(quoteAuthor_);
    clockColumn->addWidget(quote_, 0, Qt::AlignHCenter);
    shadow(clock_, 0.72, 7, QPointF(0, 2));

    // The dial layout.
    dialGoal_ = new HomeGoalDisplay(this);
    greeting_ = new QWidget(this);
    auto* greetingColumn = new QVBoxLayout(greeting_);
    greetingColumn->setContentsMargins(0, 0, 0, 0);
    greetingColumn->setSpacing(0);
    welcome_ = homeLabel(greeting_, 57, QFont::DemiBold);
    welcome_->setAlignment(Qt::AlignHCenter);
    welcome_->setMinimumWidth(1); // shrinks rather than widening the column
    welcome_->setAccessibleDescription(QStringLiteral("heading"));
    anotherDay_ = homeLabel(greeting_, 31, QFont::Medium);
    anotherDay_->setText(QStringLiteral("to another great day."));
    anotherDay_->setAlignment(Qt::AlignHCenter);
    anotherDay_->setWordWrap(true);
    question_ = homeLabel(greeting_, 15, QFont::DemiBold);
    question_->setText(QStringLiteral("What are we working on?"));
    question_->setAlignment(Qt::AlignHCenter);
    question_->setWordWrap(true);
    auto* link = new HomeLink(greeting_);
    link->setToolTip(QStringLiteral("View analytics"));
    link->setAccessibleName(QStringLiteral("View analytics"));
    link->setAccessibleDescription(QStringLiteral("Opens analytics"));
    connect(link, &QAbstractButton::clicked, this, [this] {
        if (actions_.openAnalytics)
            actions_.openAnalytics();
    });
    auto* linkRow = new QHBoxLayout(link);
    linkRow->setContentsMargins(0, 5, 0, 5);
    linkRow->setSpacing(7);
    weekSummary_ = homeLabel(link, 13, QFont::Medium, WallpaperPalette::mist());
    weekSummary_->setWordWrap(true);
    weekSummary_->setAlignment(Qt::AlignHCenter);
    linkRow->addStretch(1);
    linkRow->addWidget(weekSummary_, 0);
    auto* arrow = homeLabel(link, 9, QFont::DemiBold, WallpaperPalette::mist());
    arrow->setText(QStringLiteral("\u2197"));
    linkRow->addWidget(arrow);
    linkRow->addStretch(1);
    summaryButton_ = link;
    greetingColumn->addWidget(welcome_, 0, Qt::AlignHCenter);
    greetingColumn->addSpacing(2);
    greetingColumn->addWidget(anotherDay_);
    greetingColumn->addSpacing(18);
    greetingColumn->addWidget(question_);
    greetingColumn->addSpacing(4);
    greetingColumn->addWidget(link);
    shadow(greeting_, 0.6, 8, QPointF(0, 2));
    dial_ = new ClockInDial(tracker_, [this] {
        if (actions_.addWork)
            actions_.addWork();
    }, this);

    // The bottom row.
    bottom_ = new QWidget(this);
    auto* row = new QHBoxLayout(bottom_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(19);
    auto* status = new QWidget(bottom_);
    auto* statusColumn = new QVBoxLayout(status);
    statusColumn->setContentsMargins(0, 0, 0, 0);
    statusColumn->setSpacing(6);
    card_ = new QWidget(status);
    auto* cardRow = new QHBoxLayout(card_);
    cardRow->setContentsMargins(0, 0, 0, 0);
    cardRow->setSpacing(9);
    cardSymbol_ = homeLabel(card_, 12, QFont::Medium);
    cardSymbol_->setFixedSize(16, 16);
    cardRow->addWidget(cardSymbol_);
    cardLabel_ = homeLook(new NameLabel(1, card_), 12, QFont::Medium);
    cardRow->addWidget(cardLabel_, 1);
    cardTime_ = homeLabel(card_, 12, QFont::Medium);
    QFont timeFont = cardTime_->font();
    timeFont.setFamily(QStringLiteral("monospace"));
    timeFont.setStyleHint(QFont::Monospace);
    cardTime_->setFont(timeFont);
    cardRow->addWidget(cardTime_);
    cardPrimary_ = new ActionButton(QString(), true, card_);
    cardSecondary_ = new ActionButton(QString(), false, card_);
    cardRow->addWidget(cardPrimary_);
    cardRow->addWidget(cardSecondary_);
    connect(cardPrimary_, &QPushButton::clicked, this, [this] {
        switch (shownCard_.kind) {
        case HomeWorkCard::Kind::checkIn: confirmPresenceNow(tracker_); break;
        case HomeWorkCard::Kind::running: pauseNow(tracker_); break;
        case HomeWorkCard::Kind::paused: resumePausedItemNow(tracker_); break;
        case HomeWorkCard::Kind::none: break;
        }
    });
    connect(cardSecondary_, &QPushButton::clicked, this, [this] {
        switch (shownCard_.kind) {
        case HomeWorkCard::Kind::checkIn: pauseNow(tracker_); break;
        case HomeWorkCard::Kind::running: tracker_.clockOut(); break;
        default: break;
        }
    });
    statusColumn->addWidget(card_, 0, Qt::AlignLeft);
    bottomDate_ = homeLabel(status, 12, QFont::Medium);
    statusColumn->addWidget(bottomDate_, 0, Qt::AlignLeft);
    shadow(status, 0.83, 5, QPointF(0, 1));
    row->addWidget(status, 0, Qt::AlignBottom);
    row->addStretch(1);
    notice_ = homeLabel(bottom_, 12, QFont::Medium);
    notice_->setWordWrap(true);
    notice_->setTextFormat(Qt::PlainText);
    notice_->setMaximumWidth(360);
    row->addWidget(notice_, 0, Qt::AlignBottom);
    auto* scheduled = new HomeTextButton(paper, bottom_);
    connect(scheduled, &QPushButton::clicked, this, [this] {
        if (scheduledItem_)
            tracker_.startWorkNow(scheduledItem_->id);
    });
    scheduled_ = scheduled;
    row->addWidget(scheduled_, 0, Qt::AlignBottom);
    arrows_ = new QWidget(bottom_);
    auto* arrowRow = new QHBoxLayout(arrows_);
    arrowRow->setContentsMargins(0, 0, 0, 0);
    arrowRow->setSpacing(7);
    previous_ = new GlassButton(QStringLiteral("chevron.left"), 38, 0.75, arrows_);
    previous_->setAccessibleName(QStringLiteral("Previous wallpaper"));
    previous_->setToolTip(QStringLiteral("Previous wallpaper"));
    next_ = new GlassButton(QStringLiteral("chevron.right"), 38, 0.75, arrows_);
    next_->setAccessibleName(QStringLiteral("Next wallpaper"));
    next_->setToolTip(QStringLiteral("Next wallpaper"));
    connect(previous_, &QAbstractButton::clicked, this, [this] { wallpapers_.step(-1, true); });
    connect(next_, &QAbstractButton::clicked, this, [this] { wallpapers_.step(1, true); });
    arrowRow->addWidget(previous_);
    arrowRow->addWidget(next_);
    row->addWidget(arrows_, 0, Qt::AlignBottom);

    switch_ = new GlassButton(QStringLiteral("arrow.left.arrow.right"), 29, 0.63, this);
    connect(switch_, &QAbstractButton::clicked, this, [this] {
        if (actions_.switchView)
            actions_.switchView();
    });
}

void WorkHome::render()
{
    const Dashboard::HomeFlags flags = flags_ ? flags_() : Dashboard::HomeFlags {};
    const bool layoutChanged = flags.showingClock != showingClock_;
    // The layouts swap by sliding and fading, the clock to and from the trailing edge,
    // the work selection to and from the leading one; at once with reduced motion.
    const bool slide = layoutChanged && !reduceMotion_ && isVisible() && !size().isEmpty();
    if (slide)
        leaving_ = layoutPicture();
    showingClock_ = flags.showingClock;
    canSwitch_ = flags.canSwitch;
    const LocaleTexts locale;
    const HomeClockPreferences clock = tracker_.homeClockPreferences();
    const HomeAppearance appearance = effectiveHomeAppearance(tracker_.data().homeAppearance);
    const double scale = appearance.typeScale / 100;
    const std::optional<HomeGoalProgress> progress = tracker_.homeGoalProgress();
    const HomeGoalStyle goalStyle = clock.goalStyle.value_or(HomeGoalStyle::bar);

    // The clock.
    const bool sliding = switching_.state() == QAbstractAnimation::Running && !slide;
    clock_->setVisible(showingClock_ && !sliding);
    if (showingClock_) {
        clockGoal_->setVisible(progress.has_value());
        // Without a goal the column starts with the time.
        const int gap = progress ? 16 : 0;
        if (clockGoalGap_->sizeHint().height() != gap) {
            clockGoalGap_->changeSize(0, gap, QSizePolicy::Minimum, QSizePolicy::Fixed);
            clock_->layout()->invalidate();
        }
        if (progress)
            clockGoal_->setProgress(*progress, goalStyle, false);
        const std::optional<DesktopQuote>& quote = tracker_.homeQuote();
        quote_->setVisible(quote.has_value());
        if (quote) {
            const QuoteLines lines = quoteLines(*quote);
            setFontSize(quoteLine_, 19 * clock.quoteSize.value_or(100) / 100);
            setFontSize(quoteAuthor_, 12 * clock.quoteSize.value_or(100) / 100);
            setTextIfChanged(quoteLine_, lines.quote);
            setTextIfChanged(quoteAuthor_, lines.author);
            quote_->setAccessibleName(lines.quote + QLatin1Char(' ') + lines.author);
        }
        tick();
    }

    // The dial layout.
    const bool dialShown = !showingClock_;
    dialGoal_->setVisible(dialShown && !sliding && progress.has_value());
    if (progress)
        dialGoal_->setProgress(*progress, goalStyle, true);
    greeting_->setVisible(dialShown && !sliding);
    dial_->setVisible(dialShown && !sliding);
    if (dialShown) {
        const double s = greetingSize(width(), appearance.typeScale);
        setFontSize(welcome_, s);
        QFont welcomeFont = welcome_->font();
        welcomeFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.033 * s);
        welcome_->setFont(welcomeFont);
        setFontSize(anotherDay_, 31 * scale);
        setFontSize(question_, 15 * scale);
        setFontSize(weekSummary_, 13 * scale);
        // The account's name does not change while the program runs: read it once.
        if (!accountName_)
            accountName_ = fullUserName_();
        // A stored name of any size is laid out only as far as it can show.
        const QString name = laidOutText(homeDisplayName(tracker_.data().homeDisplayName, *accountName_));
        setTextIfChanged(welcome_, welcomeLine(name));
        // One line, shrinking down to half its size before it would be cut.
        const double room = std::max(200, std::min(740, width() - 110));
        QFont natural = welcome_->font();
        natural.setPixelSize(std::max(1, qRound(s)));
        const double wide = QFontMetricsF(natural).horizontalAdvance(welcome_->text());
        if (wide > room)
            setFontSize(welcome_, s * std::max(0.52, room / wide));
        const HomeMetrics metrics = tracker_.homeMetrics();
        setTextIfChanged(weekSummary_, weekProgressText(metrics.thisWeek, metrics.lastWeek, locale));
        // One line when it fits, else wrapped within the column.
        const double summaryWidth = QFontMetricsF(weekSummary_->font()).horizontalAdvance(weekSummary_->text()) + 2;
        weekSummary_->setFixedWidth(int(std::ceil(std::min(summaryWidth, room - 24))));
        dial_->setChoices(metrics.workChoices, metrics.schoolChoices, scale);
        dial_->setReduceMotion(reduceMotion_);
        dial_->refresh();
    }

    // The bottom row.
    const HomeWorkCard card = homeWorkCard(tracker_.data(), tracker_.activeItem(), tracker_.pausedItem(),
                                           tracker_.effectiveNow());
    card_->setVisible(card.kind != HomeWorkCard::Kind::none);
    if (card.kind != shownCard_.kind) {
        using Kind = HomeWorkCard::Kind;
        cardPrimary_->setText(card.kind == Kind::checkIn ? QStringLiteral("Keep tracking")
                              : card.kind == Kind::running ? QStringLiteral("Pause")
                                                           : QStringLiteral("Resume"));
        cardPrimary_->setProminent(card.kind != Kind::running);
        cardSecondary_->setText(card.kind == Kind::checkIn ? QStringLiteral("Pause") : QStringLiteral("Clock out"));
        cardSecondary_->setVisible(card.kind != Kind::paused);
        cardPrimary_->updateGeometry();
        cardSecondary_->updateGeometry();
    }
    if (card.symbol != shownCard_.symbol) {
        QPixmap glyph(32, 32);
        glyph.setDevicePixelRatio(2);
        glyph.fill(Qt::transparent);
        QPainter painter(&glyph);
        paintSymbol(painter, QRectF(0, 0, 16, 16), card.symbol, WallpaperPalette::paper(), 0.85);
        painter.end();
        cardSymbol_->setPixmap(glyph);
    }
    setTextIfChanged(cardLabel_, card.label);
    cardTime_->setVisible(!card.time.isEmpty());
    setTextIfChanged(cardTime_, card.time);
    // The strip shows the group's merged clock, which the floating timer does not: its help says so.
    cardTime_->setAccessibleName(card.timeAccessible);
    cardTime_->setToolTip(card.timeAccessible);
    shownCard_ = card;
    const double rowSize = 12 * scale;
    for (QLabel* label : {cardLabel_, cardTime_, notice_})
        setFontSize(label, rowSize);
    bottomDate_->setVisible(appearance.showDate && !showingClock_);
    setFontSize(bottomDate_, appearance.dateSize);
    setTextIfChanged(bottomDate_, locale.date(tracker_.calendar().localDate(tracker_.now()), false));
    const std::optional<QString>& failure = tracker_.failure();
    // The first-run sheet over the Home page says its own failure: not twice.
    notice_->setVisible(failure.has_value() && !failureShownBySheetOver(this));
    if (failure)
        setTextIfChanged(notice_, *failure);
    scheduledItem_ = scheduledButtonItem(failure, tracker_.scheduledItem(), tracker_.activeItem());
    scheduled_->setVisible(scheduledItem_.has_value());
    if (scheduledItem_) {
        auto* button = static_cast<QPushButton*>(scheduled_);
        if (button->text() != scheduledButtonText(*scheduledItem_))
            button->setText(scheduledButtonText(*scheduledItem_));
        button->setToolTip(QStringLiteral("Clock in for ") + scheduledItem_->name);
        button->setFont(pixelFont(rowSize, QFont::Medium));
    }
    const int available = int(wallpapers_.available().size());
    arrows_->setVisible(showsWallpaperArrows(appearance, available));
    previous_->setFace(appearance.arrowSize, appearance.arrowOpacity / 100);
    next_->setFace(appearance.arrowSize, appearance.arrowOpacity / 100);

    // The switch button and the music card.
    switch_->setVisible(canSwitch_);
    const QString switchText = showingClock_ ? QStringLiteral("Switch to work selection") : QStringLiteral("Switch to clock");
    switch_->setAccessibleName(switchText);
    switch_->setToolTip(switchText);
    const bool musicWanted = tracker_.data().homeMusicEnabled.value_or(false) && musicPlayer_;
    if (musicWanted && !music_) {
        music_ = new HomeSpotifyWidget(tracker_, *musicPlayer_, this);
        music_->setReduceMotion(reduceMotion_);
        music_->show();
    } else if (!musicWanted && music_) {
        delete music_;
    }

    if (layoutChanged)
        update();
    syncQuoteTask();
    syncWallpaperTask();
    syncRotation();
    place();
    if (slide) {
        entering_ = layoutPicture();
        for (QWidget* layer : layoutLayers())
            layer->hide();
        switching_.stop();
        switching_.start();
    } else if (layoutChanged) {
        switching_.stop();
    }
    clockTick_.setInterval(1000);
    if (showingClock_ && isVisible() && !clockTick_.isActive())
        clockTick_.start();
    else if (!showingClock_)
        clockTick_.stop();
}

namespace {
// Room around a layout's widgets for their shadows.
constexpr int kShadowRoom = 16;
} // namespace

std::array<QWidget*, 4> WorkHome::layoutLayers() const
{
    return {clock_, dialGoal_, greeting_, dial_};
}

QPixmap WorkHome::layoutPicture()
{
    // The page draws the layout's widgets with their shadows, without its backdrop.
    QRegion region;
    for (QWidget* layer : layoutLayers()) {
        if (!layer->isVisibleTo(this))
            continue;
        if (layer->layout())
            layer->layout()->activate();
        region += layer->geometry().adjusted(-kShadowRoom, -kShadowRoom, kShadowRoom, kShadowRoom);
    }
    QPixmap picture(size() * devicePixelRatioF());
    picture.setDevicePixelRatio(devicePixelRatioF());
    picture.fill(Qt::transparent);
    paintingLayers_ = true;
    QWidget::render(&picture, region.boundingRect().topLeft(), region, QWidget::DrawChildren);
    paintingLayers_ = false;
    return picture;
}

void WorkHome::tick()
{
    if (!showingClock_)
        return;
    const LocaleTexts locale;
    const HomeClockPreferences clock = tracker_.homeClockPreferences();
    const Date date = tracker_.currentDate();
    const Calendar calendar = tracker_.calendar();
    const QTime wall = calendar.localTime(date);
    const HomeClockTime time = homeClockTime(wall.hour(), wall.minute(), wall.second(), locale);
    const double size = homeTimeSize(QSizeF(this->size()), clock.clockSize);
    if (time_->font().pixelSize() != qRound(size)) {
        QFont font = pixelFont(size, QFont::Light);
        font.setLetterSpacing(QFont::AbsoluteSpacing, -0.043 * size);
        time_->setFont(font);
        setFontSize(mark_, 0.19 * size);
    }
    setTextIfChanged(time_, time.time);
    setTextIfChanged(mark_, time.mark);
    time_->setAccessibleName(time.time + QLatin1Char(' ') + time.mark);
    setTextIfChanged(clockDate_, locale.date(calendar.localDate(date), true));
    const std::optional<FocusTimerState> focus = focusTimerState(tracker_.data(), date);
    capsule_->setVisible(focus.has_value());
    if (focus) {
        setTextIfChanged(capsuleText_, focusCapsuleText(*focus));
        resumeWork_->setVisible(offersResumeWork(*focus, tracker_.pausedItem().has_value()));
    }
}

void WorkHome::place()
{
    const QSizeF page(size());
    if (showingClock_) {
        // Wrapped lines (the quote) need the height for the width the column gets.
        const int clockWidth = std::min(width(), 700);
        const int quoteWidth = std::min(580, clockWidth - 60);
        quote_->setFixedWidth(quoteWidth);
        // At most four lines.
        const int lines = qRound(QFontMetricsF(quoteLine_->font()).lineSpacing() * 4);
        quoteLine_->setFixedHeight(std::min(quoteLine_->heightForWidth(quoteWidth), lines));
        clock_->setFixedSize(clockWidth, clock_->layout()->totalHeightForWidth(clockWidth));
        placeCentred(clock_, homeClockCentre(page));
    } else {
        const int greetingWidth = std::max(200, std::min(740, width() - 110));
        greeting_->setFixedSize(greetingWidth, greeting_->layout()->totalHeightForWidth(greetingWidth));
        const HomeGoalStyle style = tracker_.homeClockPreferences().goalStyle.value_or(HomeGoalStyle::bar);
        const bool goalShown = dialGoal_->isVisibleTo(this);
        const HomeDialHeights heights {goalShown ? double(dialGoal_->sizeHint().height()) : 0,
                                       double(greeting_->height()), kDialHeight / 2.0};
        const HomeDialLayout layout = homeDialLayout(page, goalShown, style, heights);
        if (layout.ringGoal) {
            // The ring and the greeting stack, 14 apart, centred together.
            const QSize goal = dialGoal_->sizeHint();
            const double total = goal.height() + 14 + greeting_->height();
            const double top = layout.greetingCentre.y() - total / 2;
            dialGoal_->resize(goal);
            dialGoal_->move(int(layout.greetingCentre.x() - goal.width() / 2.0), int(top));
            greeting_->move(int(layout.greetingCentre.x() - greeting_->width() / 2.0), int(top + goal.height() + 14));
        } else {
            if (layout.goalCentre) {
                dialGoal_->resize(dialGoal_->sizeHint());
                dialGoal_->move(int(layout.goalCentre->x() - dialGoal_->width() / 2.0),
                                int(layout.goalCentre->y() - dialGoal_->height() / 2.0));
            }
            placeCentred(greeting_, layout.greetingCentre);
        }
        placeCentred(dial_, layout.dialCentre);
    }
    const int rowHeight = bottom_->sizeHint().height();
    bottom_->setGeometry(31, height() - 20 - rowHeight, std::max(0, width() - 62), rowHeight);
    switch_->adjustSize();
    switch_->move((width() - switch_->width()) / 2, height() - 67 - switch_->height());
    if (music_) {
        const HomeAppearance appearance = effectiveHomeAppearance(tracker_.data().homeAppearance);
        music_->adjustSize();
        const double bottom = musicCardBottomMargin(appearance, int(wallpapers_.available().size()));
        music_->move(width() - 31 - music_->width(), int(height() - bottom - music_->height()));
        music_->raise();
    }
    bottom_->raise();
    switch_->raise();
    if (music_)
        music_->raise();
}

void WorkHome::syncQuoteTask()
{
    const std::pair<bool, QuoteMood> key {showingClock_, tracker_.homeClockPreferences().mood};
    if (quoteKey_ == key || !isVisible())
        return;
    quoteKey_ = key;
    if (key.first)
        tracker_.refreshHomeQuote(tracker_.clock().uptime());
}

void WorkHome::syncWallpaperTask()
{
    const std::optional<Wallpaper> current = wallpapers_.current();
    if (!current || displayedID_ == current->id || decodingID_ == current->id || undecodableID_ == current->id)
        return;
    decodingID_ = current->id;
    const int generation = ++decodeGeneration_;
    const QString id = current->id;
    const QString path = current->path;
    // The decode runs on the thread pool; a result whose request was overtaken is dropped.
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, generation, id] {
        watcher->deleteLater();
        if (generation != decodeGeneration_ || watcher->isCanceled())
            return;
        decodingID_.reset();
        const QImage image = watcher->result();
        if (image.isNull())
            undecodableID_ = id;
        else
            undecodableID_.reset();
        applyDecoded(id, image);
    });
    const StopFlag stop = wallpaperWork().stopFlag();
    watcher->setFuture(wallpaperWork().run(
                                         [path, stop] { return downsampledImage(path, kHomeImagePixels, &stop); }));
}

void WorkHome::applyDecoded(const QString& id, const QImage& image)
{
    if (image.isNull())
        return; // the image on screen stays
    const bool first = !displayedID_;
    previous_image_ = first ? QImage() : displayed_;
    displayed_ = image;
    displayedID_ = id;
    fade_.stop();
    if (first || reduceMotion_ || previous_image_.isNull()) {
        previous_image_ = QImage();
        update();
    } else {
        fade_.start();
    }
}

void WorkHome::syncRotation()
{
    const HomeAppearance appearance = effectiveHomeAppearance(tracker_.data().homeAppearance);
    const std::optional<Wallpaper> current = wallpapers_.current();
    const bool enabled = appearance.autoRotate && wallpapers_.available().size() >= 2;
    const std::tuple<bool, std::int64_t, std::optional<QString>> key {
        enabled, appearance.rotationSeconds, current ? std::optional<QString>(current->id) : std::nullopt};
    if (rotationKey_ == key && (rotation_ != 0 || !enabled))
        return;
    rotationKey_ = key;
    stopRotation();
    if (enabled && isVisible()) {
        rotation_ = delays_.schedule(double(appearance.rotationSeconds), [this] {
            rotation_ = 0;
            rotationKey_.reset(); // the step changes the key; the next interval starts then
            wallpapers_.step(1, false);
        });
    }
}

void WorkHome::stopRotation()
{
    delays_.cancel(rotation_);
    rotation_ = 0;
}

const QImage& WorkHome::filledImage(const QImage& picture)
{
    for (const Filled& kept : filled_)
        if (kept.picture == picture.cacheKey() && kept.size == size())
            return kept.image;
    // The fade draws two pictures: the older of the two kept makes room.
    std::swap(filled_[0], filled_[1]);
    filled_[0] = Filled{picture.cacheKey(), size(), scaledToFill(picture, size())};
    return filled_[0].image;
}

void WorkHome::paintEvent(QPaintEvent*)
{
    if (paintingLayers_)
        return;
    QPainter p(this);
    p.fillRect(rect(), WallpaperPalette::ink());
    const auto drawImage = [&](const QImage& image, double opacity) {
        if (image.isNull())
            return;
        const QImage& filled = filledImage(image);
        p.setOpacity(opacity);
        p.drawImage(QPoint((width() - filled.width()) / 2, (height() - filled.height()) / 2), filled);
        p.setOpacity(1);
    };
    const double t = fade_.state() == QAbstractAnimation::Running ? fade_.currentValue().toDouble() : 1.0;
    drawImage(previous_image_, 1 - t);
    drawImage(displayed_, previous_image_.isNull() ? 1.0 : t);
    if (showingClock_) {
        const double shade = tracker_.homeClockPreferences().shade / 100;
        p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, float(shade)));
        // From radius 100 out to 53 % of the width: 0.29, 0.1, then clear.
        const double outer = std::max(101.0, 0.53 * width());
        const double inner = 100 / outer;
        QRadialGradient vignette(QRectF(rect()).center(), outer);
        vignette.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.29f));
        vignette.setColorAt(inner, QColor::fromRgbF(0, 0, 0, 0.29f));
        vignette.setColorAt((inner + 1) / 2, QColor::fromRgbF(0, 0, 0, 0.1f));
        vignette.setColorAt(1, Qt::transparent);
        p.fillRect(rect(), vignette);
    } else {
        QLinearGradient scrim(0, 0, 0, height());
        scrim.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.53f));
        scrim.setColorAt(0.35, QColor::fromRgbF(0, 0, 0, 0.55f));
        QColor ink = WallpaperPalette::ink();
        ink.setAlphaF(0.25f);
        scrim.setColorAt(0.66, ink);
        scrim.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.64f));
        p.fillRect(rect(), scrim);
    }
    if (switching_.state() == QAbstractAnimation::Running) {
        const double u = switching_.currentValue().toDouble();
        // The clock's side is the trailing one.
        const double side = showingClock_ ? -1 : 1;
        p.setOpacity(1 - u);
        p.drawPixmap(QPointF(side * u * width(), 0), leaving_);
        p.setOpacity(u);
        p.drawPixmap(QPointF(-side * (1 - u) * width(), 0), entering_);
        p.setOpacity(1);
    }
}

bool WorkHome::event(QEvent* event)
{
    // The page places its children by hand, so a child whose size hint changed (the music
    // card once a track's title arrives) asks for room here.
    if (event->type() == QEvent::LayoutRequest)
        place();
    return QWidget::event(event);
}

void WorkHome::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    rendering_.schedule();
    place();
}

void WorkHome::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    quoteKey_.reset();
    rotationKey_.reset();
    render();
}

void WorkHome::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    clockTick_.stop();
    stopRotation();
}

} // namespace plomvex
