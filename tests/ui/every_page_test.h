#pragma once

#include "dashboard/every_page_window.h"
#include "engine/tracker_fixture.h"
#include "support/wait_until.h"
#include "ui/control_style.h"

#include <QApplication>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace plomvex::test {

// Tests over the dashboard as the user meets it, in the program's style: a Tracker set up
// and onboarded with the data the test gives, then the dashboard with every page and the
// reminder composer installed as the program installs them, shown and made active.
class EveryPageTest : public TrackerTest {
protected:
    void SetUp() override
    {
        previous_ = QApplication::style()->name();
        QApplication::setStyle(new ControlStyle);
        tracker = makeTracker();
        tracker->setNow(clock.now());
    }

    void TearDown() override
    {
        pages.reset();
        tracker.reset();
        QApplication::setStyle(QStyleFactory::create(previous_));
    }

    // The data the dashboard starts with: onboarded, with what `fill` adds.
    void setUpData(const std::function<void(TrackingData&)>& fill)
    {
        ASSERT_TRUE(tracker->update([&](TrackingData& data) {
            data.onboarded = true;
            data.presetsInstalled = true;
            fill(data);
        }));
    }

    // The dashboard of every page at `size` (its own size unless given), shown and active.
    void showEveryPage(QSize size = {})
    {
        pages = std::make_unique<EveryPageWindow>(*tracker, dir.file("no-native-host"));
        if (size.isValid())
            pages->window.resize(size);
        pages->window.show();
        pages->window.activateWindow();
        ASSERT_TRUE(waitUntil([&] { return pages->window.isActiveWindow(); }));
    }

    std::unique_ptr<Tracker> tracker;
    std::unique_ptr<EveryPageWindow> pages;

private:
    QString previous_;
};

} // namespace plomvex::test
