#pragma once

#include <QProcessEnvironment>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace plomvex {

inline constexpr const char* kContinueAfterUpdateOption = "--continue-after-update";

// The session to continue: only for exactly "<program> --continue-after-update <id>"
// with a well-formed id; any other command line asks for nothing.
std::optional<QUuid> continueAfterUpdateSession(const QStringList& arguments);

// What the command line alone answers: --help, --help-all and --version, printed on
// standard output with status 0, or a mistake (an unknown option, a missing value),
// printed on standard error with status 1.
struct CommandLineAnswer {
    QString text;
    bool mistake = false;

    int exitCode() const { return mistake ? 1 : 0; }
};

// The whole command line checked, Qt's own options included, before the application
// object is made: every answer comes without a display and before the program touches
// its data. Nothing when the program is to start.
std::optional<CommandLineAnswer> answerCommandLine(const QStringList& arguments);

// The line to print, and the program to end with status 1, when the session names no
// display to open: neither DISPLAY nor WAYLAND_DISPLAY, and no platform or display chosen
// by QT_QPA_PLATFORM or Qt's own options (where Qt would otherwise abort).
std::optional<QString> missingDisplay(const QProcessEnvironment& environment, const QStringList& arguments);

} // namespace plomvex
