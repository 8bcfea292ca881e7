#pragma once

// The marker info box: the marker's name on a title bar in its group's colour and an HTML
// description built from the fields that matter for its layer kind, with a button that plans
// a route to the marker.

#include "uFrameInfoboxCustom.h"
#include "uMarkerTypes.h"

class QToolButton;
class THTMLText;

using TMarkerEvent = std::function<void(TObject* Sender, TECShapeMarker* aMarker)>;

class TFrameInfobox : public TFrameInfoboxCustom {
public:
    explicit TFrameInfobox(QWidget* aOwner);

    void SetEnableAddToRoute(bool aValue);
    void SetEnableRouteRequest(bool aValue);
    // The route button's picture: 1 "route", 2 "add to route".
    int RouteImageIndex() const { return fRouteImageIndex; }

    // The description of fuel stations and slipways; empty with aMaxLine 0 for other kinds.
    static QString InfoboxDescription(TGroupType aGroupType, const TECShape* aShape, int& aMaxLine);

    TMarkerEvent OnRoute;
    TMarkerEvent OnInspect;

    THTMLText* lblBody = nullptr;
    QToolButton* btnRoute = nullptr;

protected:
    int _DisplayContent() override;
    void ShowInfoEx() override;

private:
    int fRouteImageIndex = 1;
};
