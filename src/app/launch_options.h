#pragma once

#include <QStringList>
#include <QUuid>

#include <optional>

namespace plomvex {

inline constexpr const char* kContinueAfterUpdateOption = "--continue-after-update";

// The session to continue: only for exactly "<program> --continue-after-update <id>"
// with a well-formed id; any other command line asks for nothing.
std::optional<QUuid> continueAfterUpdateSession(const QStringList& arguments);

} // namespace plomvex
