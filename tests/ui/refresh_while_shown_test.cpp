#include "ui/refresh_while_shown.h"

#include <QApplication>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace plomvex {
namespace {

// A window holding a view whose refreshes are counted.
struct Host {
    QWidget window;
    QWidget* view = new QWidget(&window);
    int refreshes = 0;
    RefreshWhileShown* following = new RefreshWhileShown(view, [this] { ++refreshes; });

    Host() { (new QVBoxLayout(&window))->addWidget(view); }
};

// Each way a view is off screen: it refreshes for none of the changes meanwhile, then
// exactly once as it comes back, and at once again for each change while it is shown.
TEST(RefreshWhileShownTest, OffScreenChangesWaitForTheNextShowAndCostOneRefresh)
{
    struct Case {
        const char* name;
        std::function<void(Host&)> putAway;
        std::function<void(Host&)> bringBack;
    };
    const Case cases[] = {
        {"never shown yet", [](Host&) {}, [](Host& h) { h.window.show(); }},
        {"window closed",
         [](Host& h) {
             h.window.show();
             h.window.close();
         },
         [](Host& h) { h.window.show(); }},
        {"view hidden in a shown window",
         [](Host& h) {
             h.window.show();
             h.view->hide();
         },
         [](Host& h) { h.view->show(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        c.putAway(host);
        for (int tick = 0; tick < 5; ++tick)
            host.following->follow();
        EXPECT_EQ(host.refreshes, 0) << "no work off screen";
        EXPECT_TRUE(host.following->behind());

        c.bringBack(host);
        EXPECT_EQ(host.refreshes, 1) << "caught up as it is shown, before anything is read or painted";
        EXPECT_FALSE(host.following->behind());

        host.following->follow();
        EXPECT_EQ(host.refreshes, 2) << "on screen a change refreshes at once";
    }
}

TEST(RefreshWhileShownTest, ShowingAViewThatMissedNothingDoesNotRefreshIt)
{
    Host host;
    host.window.show();
    host.window.close();
    host.window.show();
    EXPECT_EQ(host.refreshes, 0);
}

} // namespace
} // namespace plomvex
