#pragma once

#include "model/work_records.h"

#include <QString>

namespace plomvex {

// The category of the front application, from its application id.
enum class ForegroundKind { browser, productivity, development, communication, other };

// Lower-cases the application id and looks for the kinds' keywords in it, browser first,
// then development, communication and productivity; the first hit wins. When no keyword
// matches, the Linux desktop-file ids of the same kinds of program are consulted.
// Anything else, including an empty id, is `other`. Only the id is classified, never the name.
ForegroundKind foregroundKindOf(const QString& appID);

// Whether time in an application of that kind may be credited as inferred work on the item.
// A browser never suits: only screen matches turn browser time into evidence.
bool foregroundKindSuitsItem(const WorkItem& item, ForegroundKind kind);

} // namespace plomvex
