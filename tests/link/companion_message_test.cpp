#include "link/companion_message.h"

#include <gtest/gtest.h>

namespace plomvex {
namespace {

const QUuid kID = QUuid::fromString(QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427"));
const QUuid kItem = QUuid::fromString(QStringLiteral("6ba7b810-9dad-11d1-80b4-00c04fd430c8"));

QByteArray encoded(const CompanionMessage& message)
{
    return encodeCompanionMessage(message).value();
}

TEST(CompanionMessage, EncodesEachCaseInItsShapeWithUpperCaseIDs)
{
    PhoneClock full;
    full.revision = QStringLiteral("R/running");
    full.phase = PhoneClock::Phase::onBreak;
    full.name = QStringLiteral("Essay");
    full.elapsed = 12.5;
    full.quarnelItems = std::vector<PhoneWorkItem> {{kItem, QStringLiteral("Deck")}};
    full.currentItemID = kItem;
    PhoneClock bare;
    bare.revision = QStringLiteral("none/idle");
    bare.quarnelItems = std::vector<PhoneWorkItem> {};

    struct Case {
        CompanionMessage message;
        const char* json;
    };
    const Case cases[] = {
        {message::Clock {full},
         R"({"clock":{"_0":{"revision":"R/running","phase":"onBreak","name":"Essay","elapsed":12.5,)"
         R"("quarnelItems":[{"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","name":"Deck"}],)"
         R"("currentItemID":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8"}}})"},
        {message::Clock {bare}, R"({"clock":{"_0":{"revision":"none/idle","phase":"idle","elapsed":0.0,"quarnelItems":[]}}})"},
        {message::Action {kID, PhoneClockAction::startBreak, QStringLiteral("x")},
         R"({"action":{"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","action":"startBreak","revision":"x"}})"},
        {message::SelectQuarnel {kID, kItem, QStringLiteral("x")},
         R"({"selectQuarnel":{"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427",)"
         R"("itemID":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","revision":"x"}})"},
        {message::Result {kID, false}, R"({"result":{"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","accepted":false}})"},
        {message::Wellness {}, R"({"wellness":{"_0":[]}})"},
        {message::Handshake {}, R"({"handshake":{}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(encoded(c.message), QByteArray(c.json));
        const Outcome<CompanionMessage> back = decodeCompanionMessage(encoded(c.message));
        ASSERT_TRUE(back) << qPrintable(back.error());
        EXPECT_EQ(back.value(), c.message);
    }
}

TEST(CompanionMessage, DecodingRules)
{
    const QByteArray clock = R"({"revision":"r","phase":"hold","elapsed":3})";
    struct Case {
        const char* name;
        QByteArray json;
        bool decodes;
        const char* error = nullptr;
    };
    const Case cases[] = {
        {"handshake with contents", R"({"handshake":{"x":1}})", true},
        {"extra top-level key", R"({"clock":{"_0":)" + clock + R"(},"extra":1})", true},
        {"two case keys", R"({"clock":{"_0":)" + clock + R"(},"result":{"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","accepted":true}})",
         false, kWrongKeyCount},
        {"no case key", "{}", false, kWrongKeyCount},
        {"only unknown keys", R"({"pause":{}})", false, kWrongKeyCount},
        {"unknown action word", R"({"action":{"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","action":"pause","revision":"x"}})", false},
        {"result without accepted", R"({"result":{"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427"}})", false},
        {"malformed UUID", R"({"result":{"id":"{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}","accepted":true}})", false},
        {"clock missing elapsed", R"({"clock":{"_0":{"revision":"r","phase":"idle"}}})", false},
        {"clock missing phase", R"({"clock":{"_0":{"revision":"r","elapsed":1}}})", false},
        {"unknown phase", R"({"clock":{"_0":{"revision":"r","phase":"away","elapsed":1}}})", false},
        {"payload not an object", R"({"handshake":[]})", false},
        {"top level an array", "[]", false},
        {"not JSON", "{\"handshake\":", false},
        {"wellness entry of an unknown kind",
         R"({"wellness":{"_0":[{"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","at":1,"kind":"Nap","title":"x"}]}})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome<CompanionMessage> decoded = decodeCompanionMessage(c.json);
        EXPECT_EQ(decoded.ok(), c.decodes) << qPrintable(decoded.error());
        if (c.error) {
            EXPECT_EQ(decoded.error(), QString::fromUtf8(c.error));
        }
    }
}

TEST(CompanionMessage, AbsentAndEmptyWorkListsDiffer)
{
    const auto items = [](const char* json) {
        return std::get<message::Clock>(decodeCompanionMessage(json).value()).clock.quarnelItems;
    };
    EXPECT_FALSE(items(R"({"clock":{"_0":{"revision":"r","phase":"idle","elapsed":0}}})"));
    EXPECT_EQ(items(R"({"clock":{"_0":{"revision":"r","phase":"idle","elapsed":0,"quarnelItems":[]}}})"),
              std::vector<PhoneWorkItem> {});
    // Lower-case ids from a peer still read.
    const auto action = decodeCompanionMessage(
        R"({"action":{"id":"1b4e28ba-2fa1-11d2-883f-0016d3cca427","action":"confirm","revision":"x"}})");
    ASSERT_TRUE(action);
    EXPECT_EQ(std::get<message::Action>(action.value()).id, kID);
}

} // namespace
} // namespace plomvex
