#pragma once

#include "dashboard/dashboard_state.h"
#include "ui/popover.h"

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace plomvex::Dashboard {

class Wordmark;

// Size and opacity of a glass button face: the gear is smaller and fainter.
struct GlassGlyphLook {
    int size = 35;
    double opacity = 0.78;
};
GlassGlyphLook glassGlyphLook(const QString& symbol);

// A round glass backdrop (at least 37 pt) with a symbol.
class GlassGlyphButton : public QAbstractButton {
public:
    GlassGlyphButton(const QString& symbol, const QString& label, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    GlassGlyphLook look_;
};

// One row of the navigation list.
class NavigationRow : public QAbstractButton {
public:
    NavigationRow(Page page, bool current, const QColor& accent, QWidget* parent = nullptr);
    Page page() const { return page_; }
    bool current() const { return current_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Page page_;
    bool current_;
    QColor accent_;
};

// The bar of glass buttons over the pages: Navigation, the mark, Clock settings
// (Home only) and Settings.
class TopBar : public QWidget {
public:
    struct Actions {
        std::function<void()> navigation;
        std::function<void()> clockSettings;
        std::function<void()> settings;
        std::function<void()> wordmark;
        std::function<void(Page)> navigationRow;
        std::function<void()> navigationClosed;
        std::function<void()> clockControlsClosed;
        // The Home clock settings content; none gives an empty popover.
        std::function<QWidget*(QWidget* parent)> clockControls;
    };

    TopBar(Actions actions, QWidget* parent = nullptr);

    // Redraws the bar and opens or closes the popovers to match the state.
    void apply(const State& state, const QColor& accent);

    GlassGlyphButton* navigationButton() const { return navigation_; }
    GlassGlyphButton* clockSettingsButton() const { return clockSettings_; }
    GlassGlyphButton* settingsButton() const { return settings_; }
    Wordmark* wordmark() const { return wordmark_; }
    Popover* navigationPopover() const { return navigationPopover_; }
    Popover* clockPopover() const { return clockPopover_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutChildren();
    void fillNavigation(Page current, const QColor& accent);

    Actions actions_;
    GlassGlyphButton* navigation_;
    GlassGlyphButton* clockSettings_;
    GlassGlyphButton* settings_;
    Wordmark* wordmark_ = nullptr;
    bool wordmarkClickable_ = false;
    QPointer<Popover> navigationPopover_;
    QPointer<Popover> clockPopover_;
};

} // namespace plomvex::Dashboard
