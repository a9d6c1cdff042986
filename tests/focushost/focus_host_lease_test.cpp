#include "focushost/focus_host_lease.h"
#include "focushost/lease_path.h"
#include "focushost/native_messaging.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace plomvex::focushost {
namespace {

constexpr double kNow = 500;
constexpr std::int32_t kLivingPid = 4242;
const ProcessProbe kOnlyWriterAlive = [](std::int32_t pid) { return pid == kLivingPid; };

std::string bodyFor(const std::optional<std::string>& leaseText)
{
    return encodeBody(preferencesInForce(leaseText, kNow, kOnlyWriterAlive)).value();
}

std::string lease(const std::string& pid, const std::string& expiresAt, const std::string& preferences)
{
    return R"({"pid":)" + pid + R"(,"expiresAt":)" + expiresAt + R"(,"preferences":)" + preferences + "}";
}

const std::string kPreferences =
    R"({"youtube":true,"enabled":true,"customDomains":["b.example","a.example"],"adult":false,"tiktok":false,"social":true})";
const std::string kSortedBody =
    R"({"adult":false,"customDomains":["b.example","a.example"],"enabled":true,"social":true,"tiktok":false,"youtube":true})";

TEST(FocusHostLease, JudgesLeases)
{
    const std::string living = std::to_string(kLivingPid);
    struct Case {
        const char* name;
        std::optional<std::string> text;
        std::string expectedBody;
    } cases[] = {
        {"no file", std::nullopt, "{}"},
        {"valid, keys sorted, domains kept in order", lease(living, "516.5", kPreferences), kSortedBody},
        {"other top-level keys ignored",
         R"({"note":"x","pid":4242,"expiresAt":600,"preferences":{"enabled":true}})", R"({"enabled":true})"},
        {"expires exactly now", lease(living, "500", kPreferences), "{}"},
        {"expired", lease(living, "499.99", kPreferences), "{}"},
        {"writer gone", lease("4243", "600", kPreferences), "{}"},
        {"pid 1", lease("1", "600", kPreferences), "{}"},
        {"pid 0", lease("0", "600", kPreferences), "{}"},
        {"negative pid", lease("-4242", "600", kPreferences), "{}"},
        {"pid with a fraction", lease("4242.5", "600", kPreferences), "{}"},
        {"pid beyond 32 bits", lease("4294971538", "600", kPreferences), "{}"},
        {"expiry as text", lease(living, "\"600\"", kPreferences), "{}"},
        {"a number as a switch", lease(living, "600", R"({"enabled":1})"), "{}"},
        {"a text preference", lease(living, "600", R"({"enabled":"true"})"), "{}"},
        {"a null preference", lease(living, "600", R"({"enabled":null})"), "{}"},
        {"a nested object", lease(living, "600", R"({"enabled":{"on":true}})"), "{}"},
        {"a number among domains", lease(living, "600", R"({"customDomains":["a.example",3]})"), "{}"},
        {"preferences not an object", lease(living, "600", "[]"), "{}"},
        {"missing preferences", R"({"pid":4242,"expiresAt":600})", "{}"},
        {"malformed JSON", R"({"pid":4242,"expiresAt":600,"preferences":{)", "{}"},
        {"trailing garbage", lease(living, "600", kPreferences) + "x", "{}"},
        {"text after a NUL byte", lease(living, "600", kPreferences) + std::string(1, '\0') + "junk", "{}"},
        {"a NUL byte inside a text", lease(living, "600", std::string(R"({"customDomains":["a)") + '\0' + R"("]})"), "{}"},
        // Far deeper than any stack holds frames for, yet well under the size cap.
        {"150,000 nested arrays", std::string(150000, '['), "{}"},
        {"invalid UTF-8", lease(living, "600", "{\"customDomains\":[\"\xff\"]}"), "{}"},
        {"an escaped lone surrogate in a name", lease(living, "600", R"({"en\uDC00abled":true})"), "{}"},
        {"an escaped lone surrogate in a domain", lease(living, "600", R"({"customDomains":["a\udc00.example"]})"), "{}"},
        {"empty file", std::string(), "{}"},
        {"empty preferences", lease(living, "600", "{}"), "{}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bodyFor(c.text), c.expectedBody) << c.name;
}

TEST(FocusHostLease, ProcessTestSeesLivingAndExitedProcesses)
{
    EXPECT_TRUE(processExists(static_cast<std::int32_t>(getpid())));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    EXPECT_FALSE(processExists(static_cast<std::int32_t>(child)));
}

TEST(FocusHostFrames, HeaderIsTheLittleEndianLength)
{
    EXPECT_EQ(frameHeader(2), (std::array<char, 4> {2, 0, 0, 0}));
    EXPECT_EQ(frameHeader(0x01020304), (std::array<char, 4> {4, 3, 2, 1}));
}

TEST(FocusHostLeasePath, FollowsTheDataHome)
{
    struct Case {
        const char* name;
        const char* xdgDataHome;
        const char* home;
        std::string expected;
    } cases[] = {
        {"data home set", "/data/", "/home/u", "/data/PLOMVEX/focus-blocker.json"},
        {"data home unset", nullptr, "/home/u", "/home/u/.local/share/PLOMVEX/focus-blocker.json"},
        {"data home empty", "", "/home/u", "/home/u/.local/share/PLOMVEX/focus-blocker.json"},
        {"data home relative", "data", "/home/u", "/home/u/.local/share/PLOMVEX/focus-blocker.json"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(focusBlockerLeasePath(c.xdgDataHome, c.home), c.expected) << c.name;
}

} // namespace
} // namespace plomvex::focushost
