#pragma once

// A copy of the dashboard laid out in the test's own process at the program's size, to
// find where the program's window draws a control.

#include "dashboard/dashboard_window.h"
#include "dashboard/top_bar.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QRect>

#include <gtest/gtest.h>

#include <functional>

namespace plomvex::test {

// Lays out what the copy has pending, as the program's window has by the time it is seen.
inline void settleWidgets()
{
    for (int pass = 0; pass < 4; ++pass) {
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    }
}

// Where `widget` of `copy` sits on the screen, with the program's window at `frame`:
// through global positions, since the navigation popover is a window of its own.
inline QPoint onScreen(const QWidget& copy, const QRect& frame, const QWidget* widget, QPoint at)
{
    return frame.topLeft() + widget->mapToGlobal(at) - copy.mapToGlobal(QPoint(0, 0));
}

// Opens `page` through the navigation popover, in the copy and, with `click` at the same
// places, in the program's window at `frame`.
inline void openThroughNavigation(DashboardWindow& copy, const QRect& frame, Dashboard::Page page,
                                  const std::function<bool(const QPoint&)>& click)
{
    Dashboard::GlassGlyphButton* navigation = nullptr;
    for (auto* button : copy.findChildren<Dashboard::GlassGlyphButton*>())
        if (button->accessibleName() == QStringLiteral("Navigation"))
            navigation = button;
    ASSERT_NE(navigation, nullptr);
    click(onScreen(copy, frame, navigation, navigation->rect().center()));
    navigation->click();
    settleWidgets();
    Dashboard::NavigationRow* row = nullptr;
    for (auto* candidate : copy.findChildren<Dashboard::NavigationRow*>())
        if (candidate->page() == page && candidate->isVisible())
            row = candidate;
    ASSERT_NE(row, nullptr);
    const QPoint choice = onScreen(copy, frame, row, row->rect().center());
    row->click();
    settleWidgets();
    ASSERT_EQ(copy.page(), page);
    waitUntil([] { return false; }, 300); // the popover's opening
    click(choice);
}

} // namespace plomvex::test
