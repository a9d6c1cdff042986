#include "app/launch_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace plomvex {

std::optional<QUuid> continueAfterUpdateSession(const QStringList& arguments)
{
    if (arguments.size() != 3 || arguments.at(1) != QLatin1String(kContinueAfterUpdateOption))
        return std::nullopt;
    const QUuid id = QUuid::fromString(arguments.at(2));
    if (id.isNull())
        return std::nullopt;
    return id;
}

void describeLaunchOptions(QCommandLineParser& parser)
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
        "  PLOMVEX_CAMERA_IMAGES  Pictures read in turn instead of the camera, named by a\n"
        "                         printf-style pattern such as /tmp/desk%02d.png."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(QString::fromLatin1(kContinueAfterUpdateOption).mid(2),
                                        QStringLiteral("Continue the session paused by the quit before an update."),
                                        QStringLiteral("session")));
}

std::optional<QString> helpOrVersionText(const QStringList& arguments)
{
    QCommandLineParser parser;
    describeLaunchOptions(parser);
    // Qt's own options are single-dash words ("-platform offscreen"): read as one unknown
    // option each, not as a run of short ones that might spell -h or -v.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Unknown options are left to the check after the application object has taken its own.
    parser.parse(arguments);
    if (parser.isSet(QStringLiteral("help"))) {
        // With no application object yet the parser cannot name the program itself.
        QString text = parser.helpText();
        text.replace(QLatin1String("<executable_name>"), arguments.value(0));
        return text;
    }
    if (parser.isSet(QStringLiteral("version")))
        return QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() + u'\n';
    return std::nullopt;
}

} // namespace plomvex
