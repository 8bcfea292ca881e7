#pragma once

// The info pane's page control: a tab widget whose tabs may each carry their own colours — a
// fill, a fill while active and a text colour while active — so that marker pages and route or
// track pages can be told apart at a glance. A tab without colours is drawn as the style draws
// it. The colours travel with the tab when tabs are added or removed.
//
// Main thread only.

#include <QColor>
#include <QTabBar>
#include <QTabWidget>

#include <optional>

struct TTabColours {
    QColor Color;           // fill of the tab
    QColor ActiveColor;     // fill while the tab is the current one
    QColor ActiveTextColor; // caption while the tab is the current one
};

class TInfoPaneTabBar : public QTabBar {
public:
    explicit TInfoPaneTabBar(QWidget* aParent = nullptr) : QTabBar(aParent) {}

    void SetTabColours(int aIndex, const TTabColours& aColours);
    void ClearTabColours(int aIndex);
    std::optional<TTabColours> TabColours(int aIndex) const;

protected:
    void paintEvent(QPaintEvent* aEvent) override;
};

class TInfoPanePageControl : public QTabWidget {
public:
    explicit TInfoPanePageControl(QWidget* aParent = nullptr);
    TInfoPaneTabBar* Tabs() const { return fTabs; }

private:
    TInfoPaneTabBar* fTabs;
};
