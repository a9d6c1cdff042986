#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace plomvex {

// Linux application ids (desktop-file ids, or the lower-cased WM_CLASS) of programs of
// one kind. The kind is named like the foreground kinds: "browser", "development",
// "communication", "productivity".
struct ApplicationKindIds {
    QString kind;
    QStringList ids; // lower case
};

// The table, in the order the kinds are tried. The classifier consults it after its
// keyword lists found nothing, so an id is only needed where no keyword matches.
const std::vector<ApplicationKindIds>& linuxApplicationKindIds();

// The kind whose table holds the application id (compared lower-cased, whole id);
// empty when none does.
QString linuxApplicationKind(const QString& appID);

} // namespace plomvex
