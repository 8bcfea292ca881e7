#pragma once

// The right-hand pane of the AIS target list: the selected target's identification, voyage
// values, when it was last heard, links to three vessel-tracking web sites by MMSI, and the
// pin, show-on-map and copy buttons. The pane shows what it is given; the list window decides
// which target that is and drops it before the registry frees it.
// Main thread only.

#include "uAISTarget.h"
#include "uUnitsAndFormats.h"

#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QStackedWidget;
class QToolButton;
class TBlueBoardControl;

class TAISTargetCard : public QWidget {
public:
    explicit TAISTargetCard(QWidget* aParent);

    // The web address of a "more information" link (tag 1, 2 or 3) for the MMSI; empty for
    // any other tag.
    static QString MoreInfoURL(int aTag, std::int32_t aMMSI);

    // Shows the target, or "Kies een schip" for none.
    void Display(const TAISTarget* aTarget, const TUnitsAndFormatsRec& aFormats, bool aNonMovingHidden);
    void DisplayLifespan(const TAISTarget* aTarget, const TUnitsAndFormatsRec& aFormats);
    // The "not shown on the chart" badge, for a stopped target while those are hidden.
    void UpdateHiddenOnMap(const TAISTarget* aTarget, bool aNonMovingHidden);

    std::function<void()> OnPin;
    std::function<void()> OnShowOnMap;
    // A link was clicked: its tag.
    std::function<void(int aTag)> OnMoreInfo;

    QStackedWidget* tcCard = nullptr;
    QWidget* tiCard_NoContent = nullptr;
    QWidget* tiCard = nullptr;
    QLabel* lblVesselName = nullptr;
    QToolButton* btnPin = nullptr;
    QToolButton* btnShowOnMap = nullptr;
    QWidget* layoutMoreInfo = nullptr;
    QLabel* lblMoreInfo_1 = nullptr;
    QLabel* lblMoreInfo_2 = nullptr;
    QLabel* lblMoreInfo_3 = nullptr;
    QLabel* rectHiddenOnMap = nullptr;
    QLabel* lblMMSIValue = nullptr;
    QToolButton* btnCopyMMSI = nullptr;
    TBlueBoardControl* BlueBoard = nullptr;
    QLabel* lblCallsignValue = nullptr;
    QWidget* layoutTrip = nullptr;
    QWidget* layoutCourse = nullptr;
    QLabel* lblCourseValue = nullptr;
    QWidget* layoutSpeed = nullptr;
    QLabel* lblSpeedValue = nullptr;
    QWidget* layoutPosition = nullptr;
    QLabel* lblPositionValue = nullptr;
    QLabel* lblDestinationValue = nullptr;
    QWidget* layoutHeading = nullptr;
    QLabel* lblHeadingValue = nullptr;
    QWidget* layoutRoT = nullptr;
    QLabel* lblRoTValue = nullptr;
    QFrame* rectLifespan = nullptr;
    QLabel* lblLastSeenValue = nullptr;

private:
    void ClearValues();
};
