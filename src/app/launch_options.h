#pragma once

#include <QStringList>
#include <QUuid>

#include <optional>

class QCommandLineParser;

namespace plomvex {

inline constexpr const char* kContinueAfterUpdateOption = "--continue-after-update";

// The session to continue: only for exactly "<program> --continue-after-update <id>"
// with a well-formed id; any other command line asks for nothing.
std::optional<QUuid> continueAfterUpdateSession(const QStringList& arguments);

// The program's command line for Qt's parser: --help and --version, the relaunch after an
// update, and in the help the environment variables that change how it runs.
void describeLaunchOptions(QCommandLineParser& parser);

// What --help or --version print, or nothing when the command line asks for neither.
// Read before the application object is made, so both answer without a display and
// before the program touches its data; Qt's own options may still be on the line.
std::optional<QString> helpOrVersionText(const QStringList& arguments);

} // namespace plomvex
