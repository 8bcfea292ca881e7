#pragma once

// The details of the selected route alternative in the alternatives chooser: one row per
// object kind (fixed bridges, movable bridges, locks, notices) with its count and verdict, or
// "Geen aandachtspunten gevonden op deze route". A row whose objects need attention can be
// expanded into the list of those objects and why ("Vaste brug: onvoldoende breedte en
// doorvaarthoogte voor het schip"); a second click on it collapses the list, and clicking an
// object asks the map for its details.
//
// Contract: main thread only. The alternative shown is not owned; Clear drops it and every
// object listed, after which nothing refers to an alternative or its summary.

#include "uAdvisedRoutesTypes.h"

#include <QWidget>

#include <functional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class TNotice;

class TFrameAdvisedRouteDetails : public QWidget {
public:
    // Height of one listed object, and the most listed at once before the list scrolls.
    static constexpr int cItemHeight = 44;
    static constexpr int cMaxVisibleItems = 5;

    explicit TFrameAdvisedRouteDetails(QWidget* aParent);

    // Shows aRoute's summary; another alternative than the one shown collapses the list first.
    void Display(TAdvisedRoute* aRoute);
    // The click on a kind's row: expands its objects that need attention, or collapses them
    // when this kind is already expanded.
    void ShowRouteItems(TPointsOnRouteObjectKind aKind);
    void Collapse();
    void Clear();
    // Texts of the language now in use.
    void Translate();

    TAdvisedRoute* DisplayedRoute() const { return fDisplayedRoute; }
    bool HasExpandedObjectKind() const { return fHasExpandedObjectKind; }
    TPointsOnRouteObjectKind ExpandedObjectKind() const { return fExpandedObjectKind; }
    QWidget* Row(TPointsOnRouteObjectKind aKind) const;
    QLabel* CountLabel(TPointsOnRouteObjectKind aKind) const;
    QLabel* Expander(TPointsOnRouteObjectKind aKind) const;
    QLabel* NoPointsLabel() const { return lblNoPointsFound; }
    QListWidget* DetailsList() const { return lbDetails; }
    // The texts of a listed object.
    static QString ItemName(const QListWidgetItem* aItem);
    static QString ItemDetail(const QListWidgetItem* aItem);

    // The alternative chosen now (the planner's choice).
    std::function<TAdvisedRoute*()> ChosenRoute;
    // The most height the list may take (the room left below the chooser); none: no limit.
    std::function<int()> RoomForList;
    // The notice a marker of the notices layer shows; without it the marker's own item.
    std::function<const TNotice*(const TECShape* aMarker)> NoticeLookup;
    std::function<void(TECShape* aMarker)> OnShowMarkerDetails;
    // The rows or the list changed in height.
    std::function<void()> OnLayoutChanged;

private:
    void ConfigureDetailsClickTarget(TPointsOnRouteObjectKind aKind, bool aEnabled);
    void ConfigureDetailsClickTargets();
    void AddItem(const QString& aName, const QString& aDetail, TECShape* aMarker);
    int FitItemHeights();
    QString NoticeDetail(const TECShape* aMarker) const;
    void DoDetailsItemClick(QListWidgetItem* aItem);
    void RestoreTripDetailsLayoutOrder();
    void LayoutChanged();

    QWidget* layoutRows[4] = {};
    QLabel* lblCounts[4] = {};
    QLabel* glyphStates[4] = {};
    QLabel* glyphExpanders[4] = {};
    QLabel* lblNoPointsFound = nullptr;
    QWidget* layoutDetails = nullptr;
    QListWidget* lbDetails = nullptr;

    TAdvisedRoute* fDisplayedRoute = nullptr; // not owned
    TPointsOnRouteObjectKind fExpandedObjectKind = TPointsOnRouteObjectKind::porokFixedBridge;
    bool fHasExpandedObjectKind = false;
};
