#include "platform/linux/system/application_kind_ids.h"

#include <QSet>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

TEST(ApplicationKindIdsTest, NamesTheKindOfCommonLinuxPrograms)
{
    const std::pair<const char*, const char*> cases[] = {
        {"chromium", "browser"},
        {"org.gnome.Epiphany", "browser"},
        {"code", "development"},
        {"org.kde.konsole", "development"},
        {"gnome-terminal", "development"},
        {"thunderbird", "communication"},
        {"org.gnome.Evolution", "communication"},
        {"libreoffice-writer", "productivity"},
        {"org.kde.okular", "productivity"},
        {"org.gnome.Evince", "productivity"},
        {"org.gnome.Nautilus", ""},
        {"", ""},
        {"chromium-extra", ""}, // whole ids only
    };
    for (const auto& [id, kind] : cases)
        EXPECT_EQ(linuxApplicationKind(id), kind) << id;
}

TEST(ApplicationKindIdsTest, EveryIdIsLowerCaseAndHasOneKind)
{
    const QStringList order = {"browser", "development", "communication", "productivity"};
    QStringList kinds;
    QSet<QString> seen;
    for (const ApplicationKindIds& entry : linuxApplicationKindIds()) {
        kinds.append(entry.kind);
        for (const QString& id : entry.ids) {
            EXPECT_EQ(id, id.toLower());
            EXPECT_FALSE(seen.contains(id)) << id.toStdString();
            seen.insert(id);
        }
    }
    EXPECT_EQ(kinds, order);
}

} // namespace
} // namespace plomvex
