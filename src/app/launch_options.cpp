#include "app/launch_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace plomvex {

namespace {

// The options QApplication takes off the command line itself on Linux: its own, the
// widgets', and the X11 platform's. The line is checked before the application object
// exists (it needs a display), so they are known here and accepted, and listed only by
// --help-all. An option Qt leaves on another platform (-display under Wayland) is
// accepted and does nothing.
struct QtOption {
    const char* name;
    const char* valueName; // nullptr: a switch
    const char* description;
};
constexpr QtOption kQtOptions[] = {
    {"platform", "platformName[:options]", "Qt's platform plugin, such as xcb, wayland or offscreen."},
    {"platformpluginpath", "path", "Where Qt looks for its platform plugins."},
    {"platformtheme", "theme", "Qt's platform theme."},
    {"plugin", "plugin", "An extra Qt input plugin to load; may be given more than once."},
    {"qwindowgeometry", "geometry", "The first window's geometry, such as 100x100+50+50."},
    {"qwindowicon", "icon", "The windows' default icon."},
    {"qwindowtitle", "title", "The first window's title."},
    {"reverse", nullptr, "Lays the windows out from right to left."},
    {"session", "session", "The desktop session manager's session to restore."},
    {"style", "style", "Qt's widget style (the program's own look is drawn over it)."},
    {"stylesheet", "file", "A Qt style sheet for the widgets."},
    {"widgetcount", nullptr, "Prints how many widgets were left at the end."},
    {"testability", nullptr, "Loads Qt's testability plugin."},
    {"qmljsdebugger", "value", "Qt's QML debugger settings, such as port:1234."},
    {"display", "display", "The X display to open instead of $DISPLAY (X11)."},
    {"name", "name", "The windows' instance name (X11)."},
    {"visual", "id", "The X11 visual to use (X11)."},
    {"nograb", nullptr, "Never grabs the mouse (X11)."},
    {"dograb", nullptr, "Grabs the mouse even under a debugger (X11)."},
    {"geometry", "geometry", "As --qwindowgeometry (X11)."},
    {"icon", "icon", "As --qwindowicon (X11)."},
    {"title", "title", "As --qwindowtitle (X11)."},
};

enum class QtOptionsInHelp { hidden, listed };

// The program's command line for Qt's parser: --help, --help-all and --version, the
// relaunch after an update, Qt's own options, and in the help the environment variables
// the program reads.
void describeLaunchOptions(QCommandLineParser& parser, QtOptionsInHelp qtOptions)
{
    parser.setApplicationDescription(QStringLiteral(
        "Tracks your work hours from the tray: clocks sessions in and out, asks you to check in\n"
        "after a spell without input, and credits each stretch as self-confirmed, inferred or\n"
        "unverified.\n"
        "\n"
        "Environment:\n"
        "  PLOMVEX_DATA_FILE      The data file to use instead of\n"
        "                         $XDG_DATA_HOME/PLOMVEX/tracking.json; the phone link is not\n"
        "                         started with it.\n"
        "  PLOMVEX_LINK_PORT      The TCP port the phone link listens on (1-65535); otherwise\n"
        "                         the system chooses one and the log names it.\n"
        "\n"
        "The desktop's own variables are read too: XDG_DATA_HOME (where the data lives),\n"
        "XDG_SESSION_TYPE, WAYLAND_DISPLAY and DISPLAY (an X11 or a Wayland session; with both\n"
        "displays the windows open through XWayland unless QT_QPA_PLATFORM names Qt's\n"
        "platform), XDG_CURRENT_DESKTOP (the Wayland desktop) and XDG_SESSION_ID (the login\n"
        "session whose lock and sleep are followed).\n"
        "\n"
        "Files:\n"
        "  $XDG_DATA_HOME/PLOMVEX/tracking.json\n"
        "                         The data file: work items, sessions, settings and notes\n"
        "                         ($HOME/.local/share when XDG_DATA_HOME is not set).\n"
        "  $XDG_DATA_HOME/PLOMVEX/Wallpapers/\n"
        "                         Pictures imported as Home wallpapers.\n"
        "  $XDG_DATA_HOME/PLOMVEX/Captures/\n"
        "                         Camera and screen samples kept by the checks.\n"
        "The reminders waiting to be shown, and the phone's last addresses, are kept beside\n"
        "the data file; the phone's pairing code is kept in the desktop's keyring."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(QString::fromLatin1(kContinueAfterUpdateOption).mid(2),
                                        QStringLiteral("Continue the session paused by the quit before an update."),
                                        QStringLiteral("session")));
    for (const QtOption& option : kQtOptions) {
        QCommandLineOption described(QString::fromLatin1(option.name), QString::fromLatin1(option.description));
        if (option.valueName)
            described.setValueName(QString::fromLatin1(option.valueName));
        if (qtOptions == QtOptionsInHelp::hidden)
            described.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(described);
    }
}

QString helpText(const QStringList& arguments, QtOptionsInHelp qtOptions)
{
    QCommandLineParser parser;
    describeLaunchOptions(parser, qtOptions);
    // With no application object yet the parser cannot name the program itself.
    QString text = parser.helpText();
    text.replace(QLatin1String("<executable_name>"), QFileInfo(arguments.value(0)).fileName());
    return text;
}

} // namespace

std::optional<QUuid> continueAfterUpdateSession(const QStringList& arguments)
{
    if (arguments.size() != 3 || arguments.at(1) != QLatin1String(kContinueAfterUpdateOption))
        return std::nullopt;
    const QUuid id = QUuid::fromString(arguments.at(2));
    if (id.isNull())
        return std::nullopt;
    return id;
}

std::optional<CommandLineAnswer> answerCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    describeLaunchOptions(parser, QtOptionsInHelp::hidden);
    // Qt's own options are single-dash words ("-platform offscreen", "-reverse"): each is
    // read as one option, not as a run of short ones that might spell -h or -v.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // In the order Qt's own check answers: a mistake first, then the version, then help.
    if (!parser.parse(arguments))
        return CommandLineAnswer {QCoreApplication::applicationName() + QStringLiteral(": ") + parser.errorText() + u'\n',
                                  true};
    if (parser.isSet(QStringLiteral("version")))
        return CommandLineAnswer {
            QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() + u'\n'};
    if (parser.isSet(QStringLiteral("help")))
        return CommandLineAnswer {helpText(arguments, QtOptionsInHelp::hidden)};
    if (parser.isSet(QStringLiteral("help-all")))
        return CommandLineAnswer {helpText(arguments, QtOptionsInHelp::listed)};
    return std::nullopt;
}

std::optional<QString> missingDisplay(const QProcessEnvironment& environment, const QStringList& arguments)
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!environment.value(QString::fromLatin1(name)).isEmpty())
            return std::nullopt;
    for (const QString& argument : arguments.mid(1))
        for (const char* chosen : {"platform", "display"})
            for (const QString& form : {QStringLiteral("-%1"), QStringLiteral("--%1")})
                if (argument == form.arg(QLatin1String(chosen))
                    || argument.startsWith(form.arg(QLatin1String(chosen)) + u'='))
                    return std::nullopt;
    return QCoreApplication::applicationName()
        + QStringLiteral(": no display found: start it in a desktop session, or name its display with DISPLAY "
                         "(X11, such as DISPLAY=:0) or WAYLAND_DISPLAY (Wayland, such as WAYLAND_DISPLAY=wayland-0).\n");
}

} // namespace plomvex
